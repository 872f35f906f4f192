#include "scale/capturabalanca.h"

#include "framework/forms/guard.h"
#include "scale/checksumtoledo.h"
#include "scale/pesoarquivo.h"
#include "scale/portas.h"
#include "scale/textos.h"
#include "session/utils.h"

#include <QFrame>
#include <QLabel>

TCapturaBalanca::TCapturaBalanca(Formulario tipo, QWidget* pai, QObject* parent)
    : QObject(parent), tipo_(tipo), visor_(pai)
{
    comPort_ = new ComPort(this);
    comDataPacket_ = new ComDataPacket(comPort_, this);
    connect(comDataPacket_, &ComDataPacket::pacote, this, &TCapturaBalanca::ComDataPacketBalancaPacket);
    connect(comDataPacket_, &ComDataPacket::pacoteDescartado, this, &TCapturaBalanca::ReceberDanificado);
    deteccao_ = new TDeteccaoPorta(this);
    connect(deteccao_, &TDeteccaoPorta::concluida, this, Guarded([this](const QString& encontrada, bool atual) {
        PortaDetectada(encontrada, atual);
    }));
    // Queued: the port is closed outside the serial component's own notification.
    connect(comPort_, &ComPort::linhaPerdida, this, [this] {
        if (Serial() && linkDesejado_ && comPort_->Connected())
            LinkPerdido();
    }, Qt::QueuedConnection);
    {
        ssClientBalanca_ = new ClienteTcpBalanca(this);
        connect(ssClientBalanca_, &QTcpSocket::readyRead, this, &TCapturaBalanca::ssClientBalancaRead);
        connect(ssClientBalanca_, &QAbstractSocket::errorOccurred, this, &TCapturaBalanca::ssClientBalancaError);
        connect(ssClientBalanca_, &QAbstractSocket::connected, this, &TCapturaBalanca::LinkAberto);
        connect(ssClientBalanca_, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
            if (s == QAbstractSocket::UnconnectedState && !Serial() && linkDesejado_)
                LinkPerdido();
        });
    }

    espera_.setSingleShot(true);
    connect(&espera_, &QTimer::timeout, this, &TCapturaBalanca::ProcessarProxima);
    semLeitura_.setSingleShot(true);
    connect(&semLeitura_, &QTimer::timeout, this, &TCapturaBalanca::SemLeitura);
    religar_.setSingleShot(true);
    connect(&religar_, &QTimer::timeout, this, &TCapturaBalanca::Religar);
}

TCapturaBalanca::~TCapturaBalanca()
{
    linkDesejado_ = false;
}

void TCapturaBalanca::DefinirParametrizacao(const TParametrizacaoPeriferico& parametros)
{
    parametros_ = parametros;
}

qint64 TCapturaBalanca::EstavelHaMs() const
{
    return estado_ == EstadoBalanca::Estavel && estavelDesde_.isValid() ? estavelDesde_.elapsed() : 0;
}

void TCapturaBalanca::AplicarParametrizacao(const TParametrizacaoPeriferico& parametros)
{
    parametros_ = parametros;
    ConfigurarObjBalanca();
    DefinirDelimitadores();
    LimparEntrada();
}

std::optional<double> TCapturaBalanca::PesoAtual() const
{
    if (estado_ != EstadoBalanca::Estavel || Numero <= 0)
        return std::nullopt;
    return Numero;
}

bool TCapturaBalanca::Serial() const
{
    return parametros_.balancaComunicacao == QLatin1String("S");
}

void TCapturaBalanca::ExibirFormularioPesagem()
{
    ExibirFormularioPesagem(ValorConfiguracao(QStringLiteral("arquivo_balancao")));
}

void TCapturaBalanca::ExibirFormularioPesagem(const QVariant& arquivo)
{
    arquivo_balancao = arquivo;
    const bool semArquivo = arquivo_balancao.isNull();
    visor_.Habilitar(semArquivo);
    Numero = 0;
    MostrarEstado(EstadoBalanca::SemComunicacao);
    if (semArquivo) {
        ConfigurarObjBalanca();
        DefinirDelimitadores();
        AbrirComunicacaoBalanca();
    }
}

void TCapturaBalanca::ExibirFormularioItem(const QVariant& arquivoDoDetalhe)
{
    arquivo_balancao = arquivoDoDetalhe;
    if (!arquivo_balancao.isNull())
        return;
    MostrarEstado(EstadoBalanca::SemComunicacao);
    ConfigurarObjBalanca();
    DefinirDelimitadores();
    AbrirLink(false);
}

void TCapturaBalanca::Desligar()
{
    deteccao_->Cancelar();
    linkDesejado_ = false;
    religar_.stop();
    semLeitura_.stop();
}

void TCapturaBalanca::FecharFormulario()
{
    Desligar();
    if (tipo_ == Formulario::Item) {
        FecharPortaBalanca(comPort_);
        FecharPortaBalanca(ssClientBalanca_);
    } else if (arquivo_balancao.isNull()) {
        if (comPort_->Connected())
            comPort_->Close();
        if (ssClientBalanca_ && ssClientBalanca_->state() != QAbstractSocket::UnconnectedState)
            ssClientBalanca_->abort();
    }
    LimparEntrada();
    Numero = 0;
    MostrarEstado(EstadoBalanca::SemComunicacao);
}

void TCapturaBalanca::AntesDoFormularioItem()
{
    Desligar();
    FecharPortaBalanca(comPort_);
    FecharPortaBalanca(ssClientBalanca_);
    LimparEntrada();
    Numero = 0;
    MostrarEstado(EstadoBalanca::SemComunicacao);
}

void TCapturaBalanca::DepoisDoFormularioItem()
{
    LimparEntrada();
    AbrirComunicacaoBalanca();
}

void TCapturaBalanca::ConfigurarPorta(const std::function<void(ComPort&)>& configurar)
{
    if (!Serial()) {
        configurar(*comPort_);
        return;
    }
    const bool desejado = linkDesejado_;
    Desligar(); // no reconnection behind the set-up dialog's back
    LimparEntrada();
    Numero = 0;
    MostrarEstado(EstadoBalanca::SemComunicacao);
    configurar(*comPort_);
    linkDesejado_ = desejado;
    if (comPort_->Connected())
        LinkAberto();
    else if (linkDesejado_)
        AgendarReligar();
}

void TCapturaBalanca::AbrirComunicacaoBalanca()
{
    if (tipo_ == Formulario::Item)
        return;
    AbrirLink(true);
}

// The station's link, serial or TCP; `detectar` probes for the serial port when the
// configuration asks for it (the weighing detail forms).
void TCapturaBalanca::AbrirLink(bool detectar)
{
    Desligar(); // closing on the way to reopening is no loss
    atrasoReligar_ = kReligarInicialMs;
    const QString& via = parametros_.balancaComunicacao;
    if (via == QLatin1String("S")) {
        const bool aberta = AbrirPortaBalanca(*comPort_, parametros_);
        if (detectar && parametros_.detectar_porta_serial == 1) {
            // The probe opens the current name too: the port is closed until it has answered.
            comPort_->Close();
            linkDesejado_ = true;
            deteccao_->Iniciar(comPort_->Port, comPort_->Configuracao());
            return;
        }
        linkDesejado_ = !parametros_.PortaComunicacao.isEmpty();
        if (aberta && comPort_->Connected())
            LinkAberto();
        else if (linkDesejado_)
            AgendarReligar();
    } else if (via == QLatin1String("I")) {
        const bool conectando = AbrirPortaBalanca(*ssClientBalanca_, parametros_);
        // A port number the configuration cannot hold is no link to wait for.
        linkDesejado_ = parametros_.balancaIpPortaValida();
        if (!conectando && linkDesejado_)
            AgendarReligar();
    }
}

// The probe's answer: the port that delivered data is opened (a name other than the configured
// one is stored for the station); when none did, the warning, and the configured port is tried
// again as after any loss.
void TCapturaBalanca::PortaDetectada(const QString& encontrada, bool atual)
{
    if (!linkDesejado_)
        return;
    if (encontrada.isEmpty()) {
        Advertir(MensagemBalancaNaoLocalizada());
        linkDesejado_ = !parametros_.PortaComunicacao.isEmpty();
        if (linkDesejado_)
            AgendarReligar();
        return;
    }
    comPort_->Port = encontrada;
    if (comPort_->Open())
        LinkAberto();
    else
        AgendarReligar();
    if (!atual && encontrada != parametros_.PortaComunicacao)
        SalvarPortaDetectada(parametros_, encontrada);
}

void TCapturaBalanca::ConfigurarObjBalanca()
{
    if (parametros_.TipoRotinaBalanca != QLatin1String("G"))
        return;
    ConfigurarParser(objBalanca, parametros_);
}

void TCapturaBalanca::DefinirDelimitadores()
{
    const QString inicio = CaractereDelimitador(parametros_.CaracterInicio);
    const QString fim = CaractereDelimitador(parametros_.CaracterFim);
    comDataPacket_->DefinirStartString(inicio);
    comDataPacket_->DefinirStopString(fim);
    framerTcp_.DefinirDelimitadores(inicio.toLatin1(), fim.toLatin1());
    const bool checksum = UsaChecksumToledo(parametros_);
    checksum_.Configurar(checksum, parametros_.ExigeChecksum);
    const qsizetype maximo = TamanhoMaximoQuadro(parametros_);
    for (PacketFramer* f : {&comDataPacket_->Framer(), &framerTcp_}) {
        f->ByteAposFim = checksum;
        f->AguardarByteAposFim = checksum_.AguardarByte();
        f->MaxQuadro = maximo;
    }
}

// ------------------------------------------------------------------ readings

void TCapturaBalanca::ProcessarLeituraBalanca(const QString& leitura)
{
    objBalanca.processarString(leitura);
    if (!objBalanca.PesoLegivel()) {
        LeituraIlegivel();
        return;
    }
    visor_.MostrarPeso(FormatarPesoVisor(objBalanca.Peso(), objBalanca.CasasDecimaisPeso));
    LeituraLida(objBalanca.PesoEstavel(), objBalanca.Peso());
}

void TCapturaBalanca::ProcessarLeituraBalancaAntiga(const QString& leitura)
{
    LerStringBalanca(Pesagem, parametros_, leitura);
    if (!Pesagem.LeuString) {
        if (Pesagem.LeituraIlegivel)
            LeituraIlegivel();
        else
            emit leituraProcessada(); // no complete reading yet: nothing changes
        return;
    }
    visor_.MostrarPeso(Pesagem.PesoTela);
    const bool estavel = parametros_.UtilizaEstabilizacaoBalancao == 1 ? Pesagem.EstabilizadoModulo
                                                                         : Pesagem.EstabilizadoSistema;
    LeituraLida(estavel, Pesagem.Peso);
}

// A reading that was read: the link is alive; a stable one is the weight on offer and clears
// what waits behind it, an unstable one withdraws it.
void TCapturaBalanca::LeituraLida(bool estavel, double peso)
{
    semLeitura_.start(qMax(1, parametros_.TempoSemLeitura));
    atrasoReligar_ = kReligarInicialMs;
    if (estavel) {
        if (estado_ != EstadoBalanca::Estavel || Numero != peso)
            estavelDesde_.start();
        quadroEstavel_ = quadroEmProcesso_;
        Numero = peso;
        MostrarEstado(EstadoBalanca::Estavel);
    } else {
        Numero = 0;
        MostrarEstado(EstadoBalanca::EmMovimento);
    }
    emit leituraProcessada();
}

// A reading whose weight cannot be read: the digits stay as they were, no weight is on offer,
// and the link is not counted as alive by it.
void TCapturaBalanca::LeituraIlegivel()
{
    Numero = 0;
    if (estado_ == EstadoBalanca::Estavel)
        MostrarEstado(EstadoBalanca::EmMovimento);
    emit leituraProcessada();
}

void TCapturaBalanca::MostrarEstado(EstadoBalanca estado)
{
    visor_.Mostrar(estado);
    if (estado == estado_)
        return;
    estado_ = estado;
    emit estadoAlterado(estado);
}

std::optional<double> TCapturaBalanca::LerPesoArquivo()
{
    return ::LerPesoArquivo(arquivo_balancao.toString(), parametros_.IdadeMaximaArquivoPeso);
}

void TCapturaBalanca::LimparEntrada()
{
    // ClearBuffer does nothing on a closed port.
    comPort_->ClearBuffer(true, true);
    // What the framers hold belongs to bytes just discarded: a packet completed from it
    // would splice two readings together. Readings waiting for their turn are older than
    // the one that cleared them.
    comDataPacket_->Limpar();
    framerTcp_.Limpar();
    Pesagem.StringLida.clear(); // what the older routine gathers, the same way
    if (ssClientBalanca_ && ssClientBalanca_->bytesAvailable() > 0)
        ssClientBalanca_->readAll();
    DescartarPendentes();
}

void TCapturaBalanca::ComDataPacketBalancaPacket(const QString& pacote)
{
    const bool antiga = tipo_ == Formulario::Pesagem && parametros_.TipoRotinaBalanca != QLatin1String("G");
    Receber(pacote.toLatin1(), antiga ? Rotina::Antiga : Rotina::Generica);
}

void TCapturaBalanca::ssClientBalancaRead()
{
    // TCP delivers a byte stream: a reading may arrive split or joined to the next one, so
    // it is framed by the configured start and end characters like the serial line is
    // (without them, each read is one reading). The socket holds at most
    // kBufferLeituraLink bytes, so one read is framed at once.
    const QByteArray dados = ssClientBalanca_->readAll();
    framerTcp_.Receber(
        dados, [&](QByteArrayView p) { Receber(p, Rotina::Generica); }, [&] { ReceberDanificado(); });
}

void TCapturaBalanca::ssClientBalancaError(QAbstractSocket::SocketError)
{
    // Link errors after opening are neither raised nor shown: the display says the link is
    // down (through the socket's state) and the link is opened again.
}

// Every frame goes through the check-byte rule (it learns from each, in order); the newest
// takes the place of the one waiting.
void TCapturaBalanca::Receber(QByteArrayView quadro, Rotina rotina)
{
    const std::optional<qsizetype> tamanho = checksum_.Conferir(quadro);
    const bool aguardar = checksum_.AguardarByte();
    comDataPacket_->Framer().AguardarByteAposFim = aguardar;
    framerTcp_.AguardarByteAposFim = aguardar;
    // Damaged on the way: its weight is not read, and it counts as a reading that cannot be
    // read, in its turn.
    Pendente p;
    p.rotina = tamanho ? rotina : Rotina::Danificada;
    if (tamanho)
        p.texto = QString::fromLatin1(quadro.data(), *tamanho);
    p.quadro = quadro.toByteArray();
    Aguardar(std::move(p));
}

// A frame longer than the layout can hold: damaged or foreign, never read.
void TCapturaBalanca::ReceberDanificado()
{
    Aguardar({QString(), Rotina::Danificada, QByteArray()});
}

void TCapturaBalanca::Aguardar(Pendente p)
{
    // Processed once the read that brought it is over (the last frame of a read decides), and
    // not before TempoEspera has passed since the first frame that found nothing waiting.
    ultima_ = std::move(p);
    if (!espera_.isActive())
        espera_.start(qMax(0, parametros_.TempoEspera));
}

void TCapturaBalanca::ProcessarProxima()
{
    if (!ultima_)
        return;
    const Pendente p = std::move(*ultima_);
    ultima_.reset();
    Processar(p);
}

void TCapturaBalanca::Processar(const Pendente& p)
{
    quadroEmProcesso_ = p.quadro;
    switch (p.rotina) {
    case Rotina::Generica: ProcessarLeituraBalanca(p.texto); return;
    case Rotina::Antiga: ProcessarLeituraBalancaAntiga(p.texto); return;
    case Rotina::Danificada: LeituraIlegivel(); return;
    }
}

void TCapturaBalanca::DescartarPendentes()
{
    ultima_.reset();
    espera_.stop();
}

// ------------------------------------------------------------------ the link's life

void TCapturaBalanca::LinkAberto()
{
    // Up, but no weight until a reading says so; silence from here on counts as loss.
    LimparEntrada();
    semLeitura_.start(qMax(1, parametros_.TempoSemLeitura));
}

void TCapturaBalanca::LinkPerdido()
{
    semLeitura_.stop();
    Numero = 0;
    MostrarEstado(EstadoBalanca::SemComunicacao);
    if (Serial())
        comPort_->Close();
    LimparEntrada();
    if (linkDesejado_)
        AgendarReligar();
}

void TCapturaBalanca::SemLeitura()
{
    if (!linkDesejado_) {
        Numero = 0;
        MostrarEstado(EstadoBalanca::SemComunicacao);
        DescartarPendentes();
        return;
    }
    // A peer that went silent may be gone without a word (power cut, cable, an adapter
    // unplugged): the link is opened again, as after any loss.
    if (!Serial()) {
        linkDesejado_ = false;
        ssClientBalanca_->abort();
        linkDesejado_ = true;
    }
    LinkPerdido();
}

void TCapturaBalanca::AgendarReligar()
{
    if (religar_.isActive())
        return;
    religar_.start(atrasoReligar_);
    atrasoReligar_ = qMin(atrasoReligar_ * 2, kReligarMaximoMs);
}

void TCapturaBalanca::Religar()
{
    if (!linkDesejado_)
        return;
    if (Serial()) {
        comPort_->Close();
        if (comPort_->Open())
            LinkAberto();
        else
            AgendarReligar();
        return;
    }
    linkDesejado_ = false; // dropping a half-open attempt is no new loss
    ssClientBalanca_->abort();
    linkDesejado_ = true;
    ssClientBalanca_->Open();
    if (ssClientBalanca_->state() == QAbstractSocket::UnconnectedState)
        AgendarReligar();
}
