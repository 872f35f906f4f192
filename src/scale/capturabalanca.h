#pragma once
// Live weight capture of a weighing form: the form embeds one of these. It owns the link to the
// indicator (ComPort with its packet framer, or a TCP client, as the station is configured),
// the form's parsers and the live display, and keeps the current stable weight `Numero` for the
// capture buttons.
//
// `Numero` is the weight stable on the scale now: a stable reading sets it; an unstable
// reading, a reading whose weight cannot be read, a frame that is damaged (longer than the
// layout can hold, a failed check byte), a lost link, or no readable reading for the
// configuration's TempoSemLeitura sets it to 0. The display says which state the scale is in.
//
// Nothing here waits: a TCP link connects in the background, the serial ports are probed for
// the indicator on a thread of their own (TDeteccaoPorta), and a lost link (TCP or serial)
// is opened again by itself, first after kReligarInicialMs and then at doubling intervals up
// to kReligarMaximoMs. Link problems after opening are reported as state, never as messages.
//
// The newest frame wins: of the frames one read delivers, the last complete one decides, and
// readings are paced by the configuration's TempoEspera by dropping, never queueing: one
// reading at most waits, and a newer frame takes its place, so what the display shows and a
// button takes is never older than one pacing period.
#include "scale/balanca.h"
#include "scale/checksumtoledo.h"
#include "scale/clientetcp.h"
#include "scale/comport.h"
#include "scale/deteccaoporta.h"
#include "scale/framer.h"
#include "scale/periferico.h"
#include "scale/pesagem.h"
#include "scale/visorbalanca.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QWidget;

class TCapturaBalanca : public QObject {
    Q_OBJECT
public:
    enum class Formulario {
        Pesagem, // the two weighing detail forms: older routine available, port detection
        Item,    // the item-weighing form: generic parser only, no port detection
    };

    // `pai` receives the display panel pnlVisorPesagem (the form places it in its layout).
    TCapturaBalanca(Formulario tipo, QWidget* pai, QObject* parent = nullptr);
    ~TCapturaBalanca() override;

    // The workstation's configuration as the list form loaded it (a copy; never written).
    void DefinirParametrizacao(const TParametrizacaoPeriferico& parametros);
    const TParametrizacaoPeriferico& Parametrizacao() const { return parametros_; }
    // A configuration changed while the form is open (a preset stored for the station): the
    // parser and the framing follow it at once; what was pending is dropped.
    void AplicarParametrizacao(const TParametrizacaoPeriferico& parametros);

    // --- the form's state
    double Numero = 0;
    TBalanca objBalanca;
    TPesagem Pesagem;
    QVariant arquivo_balancao;

    // The state the display shows.
    EstadoBalanca Estado() const { return estado_; }
    // The weight a capture button may record: the stable weight on the scale now, not yet
    // taken by a capture. Nothing while the weight moves, the link is down or stale.
    std::optional<double> PesoAtual() const;
    // Of the weight PesoAtual offers: the frame it was read from, as it arrived (check byte
    // included), and how long the scale has shown that weight stable.
    QByteArray QuadroAtual() const { return quadroEstavel_; }
    qint64 EstavelHaMs() const;

    // --- what the form's show, close and item-dialog steps call
    // Weighing detail form shown: reads arquivo_balancao, enables or greys the display,
    // opens the link and configures the parser when there is no weight file, Numero := 0.
    void ExibirFormularioPesagem();
    // Same, with the weight-file setting already known (what ExibirFormularioPesagem uses).
    void ExibirFormularioPesagem(const QVariant& arquivo);
    // Item form shown, with the weight-file setting of the detail form that opened it.
    void ExibirFormularioItem(const QVariant& arquivoDoDetalhe);
    // The form closes.
    void FecharFormulario();
    // Around the item dialog of a weighing detail form: free the serial port, then reopen.
    void AntesDoFormularioItem();
    void DepoisDoFormularioItem();

    // The port set-up button: `configurar` closes the serial port, sets it up and opens it
    // again; the capture stands aside meanwhile and starts afresh on the reopened port.
    void ConfigurarPorta(const std::function<void(ComPort&)>& configurar);

    // --- the operations of the form
    void AbrirComunicacaoBalanca();
    void ConfigurarObjBalanca();
    // Process one reading now (the pacing wait, if any, has already happened).
    void ProcessarLeituraBalanca(const QString& leitura);
    void ProcessarLeituraBalancaAntiga(const QString& leitura);
    // Weight of the weight file (see pesoarquivo.h): a missing, unreadable, negative or stale
    // file warns and aborts.
    std::optional<double> LerPesoArquivo();

    // --- event handlers
    void ComDataPacketBalancaPacket(const QString& pacote);
    void ssClientBalancaRead();
    void ssClientBalancaError(QAbstractSocket::SocketError erro);

    // --- components
    ComPort& Porta() { return *comPort_; }
    ComDataPacket& Pacotes() { return *comDataPacket_; }
    ClienteTcpBalanca* Cliente() { return ssClientBalanca_; }
    QFrame* pnlVisorPesagem() const { return visor_.pnlVisorPesagem; }
    QLabel* Label21() const { return visor_.Label21; }
    QLabel* lblPesoBruto() const { return visor_.lblPesoBruto; }
    QLabel* lblEstadoBalanca() const { return visor_.lblEstadoBalanca; }

    // Readings waiting for their turn: the newest frame only, 0 or 1.
    int LeiturasPendentes() const { return ultima_ ? 1 : 0; }
    // Serial port detection under way (the port stays closed until it answers).
    bool Detectando() const { return deteccao_->Ativa(); }
    // Of the check bytes: what the line is known to send.
    const TChecksumLinha& Checksum() const { return checksum_; }

    static constexpr int kReligarInicialMs = 250;
    static constexpr int kReligarMaximoMs = 4000;

signals:
    // After each processed reading (the display and Numero are up to date).
    void leituraProcessada();
    // The display's state changed.
    void estadoAlterado(EstadoBalanca estado);

private:
    enum class Rotina { Generica, Antiga, Danificada };
    struct Pendente {
        QString texto;
        Rotina rotina;
        QByteArray quadro; // as received
    };
    void Receber(QByteArrayView quadro, Rotina rotina);
    void ReceberDanificado();
    void Aguardar(Pendente p);
    void AbrirLink(bool detectar);
    void PortaDetectada(const QString& encontrada, bool atual);
    void ProcessarProxima();
    void Processar(const Pendente& p);
    void LeituraLida(bool estavel, double peso);
    void LeituraIlegivel();
    void MostrarEstado(EstadoBalanca estado);
    void LimparEntrada();
    void DefinirDelimitadores();
    void DescartarPendentes();
    bool Serial() const;

    // The link's life after opening: loss, staleness, reconnection.
    void Desligar();
    void LinkPerdido();
    void SemLeitura();
    void AgendarReligar();
    void Religar();
    void LinkAberto();

    Formulario tipo_;
    TParametrizacaoPeriferico parametros_;
    ComPort* comPort_;
    ComDataPacket* comDataPacket_;
    ClienteTcpBalanca* ssClientBalanca_ = nullptr;
    TDeteccaoPorta* deteccao_;
    PacketFramer framerTcp_;
    TVisorBalanca visor_;
    QTimer espera_;
    std::optional<Pendente> ultima_;
    TChecksumLinha checksum_;
    QByteArray quadroEmProcesso_;
    QByteArray quadroEstavel_;
    QElapsedTimer estavelDesde_;

    EstadoBalanca estado_ = EstadoBalanca::SemComunicacao;
    bool linkDesejado_ = false; // between opening and closing: a lost link is opened again
    QTimer semLeitura_;
    QTimer religar_;
    int atrasoReligar_ = kReligarInicialMs;
};
