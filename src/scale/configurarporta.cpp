/*
 * Builds the serial port set-up dialog, copies its choices into a ComPort, and decides who sees
 * the button for it. The short constructor fills the line settings from a ComPort; the long one
 * builds on it and adds the indicator presets and a line monitor. The caller's port stays
 * unchanged until Aplicar runs, which the Mostrar functions do only after OK.
 * ConfigurarPortaBalanca wraps the exchange: it closes the port, runs a dialog, then opens the
 * port again.
 */
#include "scale/configurarporta.h"

#include "scale/monitorporta.h"
#include "scale/monitorindicador.h"
#include "scale/portas.h"
#include "session/utils.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSerialPortInfo>

namespace {

QComboBox* Combo(const QString& nome, const QStringList& itens, QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->addItems(itens);
    return c;
}

} // namespace

TComPortSetupDialog::TComPortSetupDialog(const ComPort& porta, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TComPortSetupDialog"));
    setWindowTitle(QStringLiteral("Configuração da porta"));

    // COM1 to COM20 are offered whether or not they exist, then the device paths present now, so
    // one device may appear under both kinds of name.
    QStringList portas;
    for (int i = 1; i <= 20; ++i)
        portas << QStringLiteral("COM%1").arg(i);
    const QList<QSerialPortInfo> disponiveis = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : disponiveis)
        portas << info.systemLocation();
    cbPorta = Combo(QStringLiteral("cbPorta"), portas, this);
    cbPorta->setEditable(true);
    // An editable box shows this text even when no item matches, so an unlisted stored port is
    // kept.
    cbPorta->setCurrentText(porta.Port);

    QStringList taxas;
    // Items follow the enum from brCustom at 0, so the index is the enum value: br2400 is 5, here
    // and when Aplicar casts it back.
    for (int r = brCustom; r <= br256000; ++r)
        taxas << TextoBaudRate(static_cast<TBaudRate>(r));
    cbBaudRate = Combo(QStringLiteral("cbBaudRate"), taxas, this);
    cbBaudRate->setCurrentIndex(int(porta.BaudRate));
    // These lists must keep the order of their enums: "None" is index 0 for parity (prNone) but
    // index 2 for flow control (fcNone).
    cbDataBits = Combo(QStringLiteral("cbDataBits"), {"5", "6", "7", "8"}, this);
    cbDataBits->setCurrentIndex(int(porta.DataBits));
    cbStopBits = Combo(QStringLiteral("cbStopBits"), {"1", "1.5", "2"}, this);
    cbStopBits->setCurrentIndex(int(porta.StopBits));
    cbParity = Combo(QStringLiteral("cbParity"), {"None", "Odd", "Even", "Mark", "Space"}, this);
    cbParity->setCurrentIndex(int(porta.Parity));
    cbFlowControl = Combo(QStringLiteral("cbFlowControl"), {"Hardware", "Software", "None", "Custom"}, this);
    cbFlowControl->setCurrentIndex(int(porta.FlowControl));

    auto* raiz = new QHBoxLayout(this);
    auto* form = new QFormLayout;
    raiz->addLayout(form);
    form->addRow(QStringLiteral("Porta"), cbPorta);
    form->addRow(QStringLiteral("Bits por segundo"), cbBaudRate);
    form->addRow(QStringLiteral("Bits de dados"), cbDataBits);
    form->addRow(QStringLiteral("Bits de parada"), cbStopBits);
    form->addRow(QStringLiteral("Paridade"), cbParity);
    form->addRow(QStringLiteral("Controle de fluxo"), cbFlowControl);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(botoes);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TComPortSetupDialog::TComPortSetupDialog(const ComPort& porta, const TParametrizacaoPeriferico& parametros,
                                         QWidget* parent)
    : TComPortSetupDialog(porta, parent)
{
    // Set before the signals are connected, because PresetAlterado works from this copy.
    parametros_ = parametros;
    // The casts hold because the other constructor installs a QHBoxLayout with the form layout as
    // item 0.
    auto* raiz = static_cast<QHBoxLayout*>(layout());
    auto* form = static_cast<QFormLayout*>(raiz->itemAt(0)->layout());
    cbPreset = new QComboBox(this);
    cbPreset->setObjectName(QStringLiteral("cbPreset"));
    cbPreset->addItem(QStringLiteral("(manter a configuração atual)"), QString());
    for (const PresetIndicador& p : PresetsIndicador())
        cbPreset->addItem(p.nome, p.id);
    lblPreset = new QLabel(this);
    lblPreset->setObjectName(QStringLiteral("lblPreset"));
    lblPreset->setWordWrap(true);
    lblPreset->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Inserting at rowCount() - 1 keeps the buttons last: with seven rows the preset goes in at 6,
    // then with eight the label at 7.
    form->insertRow(form->rowCount() - 1, QStringLiteral("Indicador"), cbPreset);
    form->insertRow(form->rowCount() - 1, QString(), lblPreset);

    auto* grupo = new QGroupBox(QStringLiteral("Monitor da linha"), this);
    auto* g = new QVBoxLayout(grupo);
    Monitor = new TMonitorPorta(grupo);
    g->addWidget(Monitor);

    raiz->addWidget(grupo, 1);
    resize(1000, 520);

    connect(cbPreset, &QComboBox::currentIndexChanged, this, [this] { PresetAlterado(); });
    connect(Monitor, &TMonitorPorta::alternar, this, [this] { MonitorarClick(); });
    if (const PresetIndicador* atual = PresetDaConfiguracao(parametros_))
        cbPreset->setCurrentIndex(cbPreset->findData(atual->id));
    // Index 0 is already current when no preset matches, so no signal comes and this call must
    // fill the label and configure the monitor.
    PresetAlterado();
}

TComPortSetupDialog::~TComPortSetupDialog() = default;

std::optional<PresetIndicador> TComPortSetupDialog::PresetEscolhido() const
{
    if (!cbPreset)
        return std::nullopt;
    if (const PresetIndicador* p = PresetPorId(cbPreset->currentData().toString()))
        return *p;
    return std::nullopt;
}

// Each call starts from the station's own parametros_, so switching presets leaves nothing of the
// previous one behind.
TParametrizacaoPeriferico TComPortSetupDialog::ParametrizacaoEscolhida() const
{
    const std::optional<PresetIndicador> p = PresetEscolhido();
    return p ? AplicarPreset(parametros_, *p) : parametros_;
}

void TComPortSetupDialog::PresetAlterado()
{
    const TParametrizacaoPeriferico p = ParametrizacaoEscolhida();
    const std::optional<PresetIndicador> preset = PresetEscolhido();
    // The two-argument arg() fills %1 and %2 at once; each later one fills the lowest number left,
    // so their order must follow %3 to %7. A delimiter code of 0 reads "nenhum".
    lblPreset->setText(
        (preset ? QStringLiteral("Exemplo: %1\n").arg(preset->exemplo) : QString()) +
        QStringLiteral("Início %1, fim %2; peso na posição %3, %4 caracteres, %5 decimais; estabilidade \"%6\" na "
                       "posição %7")
            .arg(p.CaracterInicio ? BytesImprimiveis(CaractereDelimitador(p.CaracterInicio).toLatin1())
                                  : QStringLiteral("nenhum"),
                 p.CaracterFim ? BytesImprimiveis(CaractereDelimitador(p.CaracterFim).toLatin1())
                               : QStringLiteral("nenhum"))
            .arg(p.PosicoesInicioPeso)
            .arg(p.TamanhoString)
            .arg(p.NumeroDecimais)
            .arg(p.CaracterEstab)
            .arg(p.PosicoesInicioEstab));
    Monitor->Configurar(p);
}

void TComPortSetupDialog::MonitorarClick()
{
    if (!Monitor)
        return;
    // Starting hands over Aplicar, so the monitor's port takes the settings on screen before they
    // are confirmed.
    if (Monitor->Monitorando())
        Monitor->Parar();
    else
        Monitor->Iniciar([this](ComPort& porta) { Aplicar(porta); });
}

// accept() and reject() both end here, so the monitor stops on OK and on Cancel, before the caller
// reopens the port.
void TComPortSetupDialog::done(int resultado)
{
    // The line is the form's again once the dialog closes.
    if (Monitor)
        Monitor->Parar();
    QDialog::done(resultado);
}

// CustomBaudRate has no field in the dialog, so `porta` keeps the value it already holds.
void TComPortSetupDialog::Aplicar(ComPort& porta) const
{
    porta.Port = cbPorta->currentText().trimmed();
    porta.BaudRate = static_cast<TBaudRate>(cbBaudRate->currentIndex());
    porta.DataBits = static_cast<TDataBits>(cbDataBits->currentIndex());
    porta.StopBits = static_cast<TStopBits>(cbStopBits->currentIndex());
    porta.Parity = static_cast<TParityBits>(cbParity->currentIndex());
    porta.FlowControl = static_cast<TFlowControl>(cbFlowControl->currentIndex());
}

void MostrarDialogoPorta(ComPort& porta)
{
    TComPortSetupDialog dialogo(porta);
    if (dialogo.exec() == QDialog::Accepted)
        dialogo.Aplicar(porta);
}

// Returns a preset only when it differs from the one the station already matches. Line settings
// are applied on every OK, so an empty result does not mean the port is unchanged.
std::optional<PresetIndicador> MostrarDialogoPortaPreset(ComPort& porta, const TParametrizacaoPeriferico& parametros)
{
    TComPortSetupDialog dialogo(porta, parametros);
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    dialogo.Aplicar(porta);
    const std::optional<PresetIndicador> escolhido = dialogo.PresetEscolhido();
    const PresetIndicador* atual = PresetDaConfiguracao(parametros);
    if (escolhido && atual && atual->id == escolhido->id)
        return std::nullopt; // already the station's
    return escolhido;
}

bool BotaoConfigurarVisivel(bool possuiPapelAdmin, const QString& usuarioAtual)
{
    return possuiPapelAdmin || usuarioAtual.toUpper() == QLatin1String("ZANTO");
}

bool BotaoConfigurarVisivel()
{
    return BotaoConfigurarVisivel(UsuarioPossuiPapel(QStringLiteral("ZANTO_ADMIN")), UsuarioAtual());
}

// Other kinds of link return with the port untouched. Closing first frees the device for the
// dialog's monitor; reopening follows Cancel too, since the callback reports no result.
void ConfigurarPortaBalanca(ComPort& porta, const TParametrizacaoPeriferico& parametros,
                            const std::function<void(ComPort&)>& dialogo)
{
    if (parametros.balancaComunicacao != QLatin1String("S"))
        return;
    porta.Close();
    dialogo(porta);
    AbrirPortaBalanca(porta, parametros);
}
