#include "scale/capturabalanca.h"

#include "scale/pesoarquivo.h"
#include "scale/portas.h"
#include "scale/textos.h"
#include "session/utils.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QColor kVerde(0, 128, 0);
const QColor kAmarelo(255, 255, 0);

void CorDaFonte(QLabel* rotulo, const QColor& cor)
{
    QPalette p = rotulo->palette();
    if (p.color(QPalette::Active, QPalette::WindowText) == cor)
        return;
    p.setColor(QPalette::Active, QPalette::WindowText, cor);
    p.setColor(QPalette::Inactive, QPalette::WindowText, cor);
    rotulo->setPalette(p);
}

QString Caractere(int codigo)
{
    return codigo > 0 && codigo <= 0xFF ? QString(QChar(char16_t(codigo))) : QString();
}

} // namespace

TCapturaBalanca::TCapturaBalanca(Formulario tipo, QWidget* pai, QObject* parent)
    : QObject(parent), tipo_(tipo)
{
    comPort_ = new ComPort(this);
    comDataPacket_ = new ComDataPacket(comPort_, this);
    connect(comDataPacket_, &ComDataPacket::pacote, this, &TCapturaBalanca::ComDataPacketBalancaPacket);
    if (tipo_ == Formulario::Pesagem) {
        ssClientBalanca_ = new ClienteTcpBalanca(this);
        connect(ssClientBalanca_, &QTcpSocket::readyRead, this, &TCapturaBalanca::ssClientBalancaRead);
        connect(ssClientBalanca_, &QAbstractSocket::errorOccurred, this, &TCapturaBalanca::ssClientBalancaError);
    }

    pnlVisorPesagem_ = new QFrame(pai);
    pnlVisorPesagem_->setObjectName(QStringLiteral("pnlVisorPesagem"));
    pnlVisorPesagem_->setFrameShape(QFrame::Panel);
    pnlVisorPesagem_->setAutoFillBackground(true);
    QPalette fundo = pnlVisorPesagem_->palette();
    fundo.setColor(QPalette::Window, QColor(0, 0, 0));
    fundo.setColor(QPalette::WindowText, QColor(255, 255, 255));
    pnlVisorPesagem_->setPalette(fundo);

    Label21_ = new QLabel(QStringLiteral("Peso Bruto"), pnlVisorPesagem_);
    Label21_->setObjectName(QStringLiteral("Label21"));
    lblPesoBruto_ = new QLabel(QStringLiteral("Peso"), pnlVisorPesagem_);
    lblPesoBruto_->setObjectName(QStringLiteral("lblPesoBruto"));
    lblPesoBruto_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont grande = lblPesoBruto_->font();
    grande.setPointSize(28);
    grande.setBold(true);
    lblPesoBruto_->setFont(grande);
    CorDaFonte(lblPesoBruto_, kAmarelo);

    auto* layout = new QVBoxLayout(pnlVisorPesagem_);
    layout->addWidget(Label21_);
    layout->addWidget(lblPesoBruto_);

    espera_.setSingleShot(true);
    connect(&espera_, &QTimer::timeout, this, &TCapturaBalanca::ProcessarProxima);
}

TCapturaBalanca::~TCapturaBalanca() = default;

void TCapturaBalanca::DefinirParametrizacao(const TParametrizacaoPeriferico& parametros)
{
    parametros_ = parametros;
}

void TCapturaBalanca::ExibirFormularioPesagem()
{
    ExibirFormularioPesagem(ValorConfiguracao(QStringLiteral("arquivo_balancao")));
}

void TCapturaBalanca::ExibirFormularioPesagem(const QVariant& arquivo)
{
    arquivo_balancao = arquivo;
    const bool semArquivo = arquivo_balancao.isNull();
    pnlVisorPesagem_->setEnabled(semArquivo);
    Label21_->setEnabled(semArquivo);
    lblPesoBruto_->setEnabled(semArquivo);
    if (semArquivo) {
        AbrirComunicacaoBalanca();
        ConfigurarObjBalanca();
        DefinirDelimitadores();
    }
    Numero = 0;
}

void TCapturaBalanca::ExibirFormularioItem(const QVariant& arquivoDoDetalhe)
{
    arquivo_balancao = arquivoDoDetalhe;
    if (!arquivo_balancao.isNull())
        return;
    AbrirPortaBalanca(*comPort_, parametros_);
    ConfigurarObjBalanca();
    DefinirDelimitadores();
}

void TCapturaBalanca::FecharFormulario()
{
    if (tipo_ == Formulario::Item) {
        FecharPortaBalanca(comPort_);
    } else if (arquivo_balancao.isNull()) {
        if (comPort_->Connected())
            comPort_->Close();
        if (ssClientBalanca_ && ssClientBalanca_->state() != QAbstractSocket::UnconnectedState)
            ssClientBalanca_->abort();
    }
    DescartarPendentes();
}

void TCapturaBalanca::AntesDoFormularioItem()
{
    FecharPortaBalanca(comPort_);
    FecharPortaBalanca(ssClientBalanca_);
    DescartarPendentes();
}

void TCapturaBalanca::DepoisDoFormularioItem()
{
    AbrirComunicacaoBalanca();
}

void TCapturaBalanca::AbrirComunicacaoBalanca()
{
    if (tipo_ == Formulario::Item)
        return;
    const QString& via = parametros_.balancaComunicacao;
    if (via == QLatin1String("S")) {
        AbrirPortaBalanca(*comPort_, parametros_);
        DetectarPortaSerial(parametros_, *comPort_);
    } else if (via == QLatin1String("I")) {
        if (AbrirPortaBalanca(*ssClientBalanca_, parametros_))
            AguardarConexaoBalanca(*ssClientBalanca_);
    }
}

void TCapturaBalanca::ConfigurarObjBalanca()
{
    if (parametros_.TipoRotinaBalanca != QLatin1String("G"))
        return;
    objBalanca.PosicaoCaracterEstabilizacao = qint16(parametros_.PosicoesInicioEstab);
    objBalanca.CaracterPesoEstavel = parametros_.CaracterEstab;
    objBalanca.PosicaoInicioPeso = qint16(parametros_.PosicoesInicioPeso);
    objBalanca.TamanhoPeso = qint16(parametros_.TamanhoString);
    objBalanca.CasasDecimaisPeso = qint16(parametros_.NumeroDecimais);
    objBalanca.UtilizaEstabilizacaoBalanca = qint16(parametros_.UtilizaEstabilizacaoBalanca);
    objBalanca.QuantidadeVerificacoesPeso = qint16(parametros_.QuantidadeVerificacaoPeso);
}

void TCapturaBalanca::DefinirDelimitadores()
{
    const QString inicio = Caractere(parametros_.CaracterInicio);
    const QString fim = Caractere(parametros_.CaracterFim);
    comDataPacket_->DefinirStartString(inicio);
    comDataPacket_->DefinirStopString(fim);
    framerTcp_.DefinirDelimitadores(inicio.toLatin1(), fim.toLatin1());
}

void TCapturaBalanca::ProcessarLeituraBalanca(const QString& leitura)
{
    objBalanca.processarString(leitura);
    lblPesoBruto_->setText(FormatarPesoVisor(objBalanca.Peso(), objBalanca.CasasDecimaisPeso));
    if (objBalanca.PesoEstavel()) {
        Numero = objBalanca.Peso();
        CorDaFonte(lblPesoBruto_, kVerde);
        LimparBuffersSerial(tipo_ == Formulario::Item);
    } else {
        CorDaFonte(lblPesoBruto_, kAmarelo);
    }
    emit leituraProcessada();
}

void TCapturaBalanca::ProcessarLeituraBalancaAntiga(const QString& leitura)
{
    LerStringBalanca(Pesagem, parametros_, leitura);
    if (!Pesagem.LeuString) {
        emit leituraProcessada();
        return;
    }
    lblPesoBruto_->setText(Pesagem.PesoTela);
    const bool estavel = parametros_.UtilizaEstabilizacaoBalancao == 1 ? Pesagem.EstabilizadoModulo
                                                                         : Pesagem.EstabilizadoSistema;
    if (estavel) {
        Numero = Pesagem.Peso;
        CorDaFonte(lblPesoBruto_, kVerde);
        LimparBuffersSerial(false);
    } else {
        CorDaFonte(lblPesoBruto_, kAmarelo);
    }
    emit leituraProcessada();
}

std::optional<double> TCapturaBalanca::LerPesoArquivo()
{
    return ::LerPesoArquivo(arquivo_balancao.toString());
}

void TCapturaBalanca::LimparBuffersSerial(bool sempre)
{
    if (!sempre && !comPort_->Connected())
        return;
    comPort_->ClearBuffer(true, true);
    // What the framer holds belongs to bytes just discarded: a packet completed from it
    // would splice two readings together.
    comDataPacket_->Limpar();
}

void TCapturaBalanca::ComDataPacketBalancaPacket(const QString& pacote)
{
    const bool antiga = tipo_ == Formulario::Pesagem && parametros_.TipoRotinaBalanca != QLatin1String("G");
    Enfileirar(pacote, antiga);
}

void TCapturaBalanca::ssClientBalancaRead()
{
    const QByteArray dados = ssClientBalanca_->readAll();
    // TCP delivers a byte stream: a reading may arrive split or joined to the next one, so
    // it is framed by the configured start and end characters like the serial line is
    // (without them, each read is one reading).
    QStringList leituras;
    framerTcp_.Receber(dados, [&](QByteArrayView p) { leituras.append(QString::fromLatin1(p.data(), p.size())); });
    for (const QString& l : leituras)
        Enfileirar(l, false);
}

void TCapturaBalanca::ssClientBalancaError(QAbstractSocket::SocketError)
{
    // Link errors after opening are neither raised nor shown; the display stops changing.
}

void TCapturaBalanca::Enfileirar(const QString& texto, bool antiga)
{
    if (parametros_.TempoEspera <= 0 && fila_.empty() && !espera_.isActive()) {
        Processar({texto, antiga});
        return;
    }
    fila_.push_back({texto, antiga});
    if (int(fila_.size()) > kMaxPendentes)
        fila_.pop_front();
    if (!espera_.isActive())
        espera_.start(qMax(0, parametros_.TempoEspera));
}

void TCapturaBalanca::ProcessarProxima()
{
    if (fila_.empty())
        return;
    const Pendente p = std::move(fila_.front());
    fila_.pop_front();
    Processar(p);
    if (!fila_.empty())
        espera_.start(qMax(0, parametros_.TempoEspera));
}

void TCapturaBalanca::Processar(const Pendente& p)
{
    if (p.antiga)
        ProcessarLeituraBalancaAntiga(p.texto);
    else
        ProcessarLeituraBalanca(p.texto);
}

void TCapturaBalanca::DescartarPendentes()
{
    fila_.clear();
    espera_.stop();
}
