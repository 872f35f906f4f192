#include "scale/configurarporta.h"

#include "scale/portas.h"
#include "session/utils.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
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

    QStringList portas;
    for (int i = 1; i <= 20; ++i)
        portas << QStringLiteral("COM%1").arg(i);
    const QList<QSerialPortInfo> disponiveis = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : disponiveis)
        portas << info.systemLocation();
    cbPorta = Combo(QStringLiteral("cbPorta"), portas, this);
    cbPorta->setEditable(true);
    cbPorta->setCurrentText(porta.Port);

    QStringList taxas;
    for (int r = brCustom; r <= br256000; ++r)
        taxas << TextoBaudRate(static_cast<TBaudRate>(r));
    cbBaudRate = Combo(QStringLiteral("cbBaudRate"), taxas, this);
    cbBaudRate->setCurrentIndex(int(porta.BaudRate));
    cbDataBits = Combo(QStringLiteral("cbDataBits"), {"5", "6", "7", "8"}, this);
    cbDataBits->setCurrentIndex(int(porta.DataBits));
    cbStopBits = Combo(QStringLiteral("cbStopBits"), {"1", "1.5", "2"}, this);
    cbStopBits->setCurrentIndex(int(porta.StopBits));
    cbParity = Combo(QStringLiteral("cbParity"), {"None", "Odd", "Even", "Mark", "Space"}, this);
    cbParity->setCurrentIndex(int(porta.Parity));
    cbFlowControl = Combo(QStringLiteral("cbFlowControl"), {"Hardware", "Software", "None", "Custom"}, this);
    cbFlowControl->setCurrentIndex(int(porta.FlowControl));

    auto* form = new QFormLayout(this);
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

bool BotaoConfigurarVisivel(bool possuiPapelAdmin, const QString& usuarioAtual)
{
    return possuiPapelAdmin || usuarioAtual.toUpper() == QLatin1String("ZANTO");
}

bool BotaoConfigurarVisivel()
{
    return BotaoConfigurarVisivel(UsuarioPossuiPapel(QStringLiteral("ZANTO_ADMIN")), UsuarioAtual());
}

void ConfigurarPortaBalanca(ComPort& porta, const TParametrizacaoPeriferico& parametros,
                            const std::function<void(ComPort&)>& dialogo)
{
    if (parametros.balancaComunicacao != QLatin1String("S"))
        return;
    porta.Close();
    dialogo(porta);
    AbrirPortaBalanca(porta, parametros);
}
