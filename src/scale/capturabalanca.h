#pragma once
// Live weight capture of a weighing form: the form embeds one of these. It owns the serial
// link (ComPort with its packet framer), the TCP link (weighing detail forms only), the
// form's parsers and the live display, and keeps the current stable weight `Numero` for the
// capture buttons.
//
// `Numero` is the weight stable on the scale now: a stable reading sets it; an unstable
// reading, a reading whose weight cannot be read, a lost link, or no readable reading for the
// configuration's TempoSemLeitura sets it to 0. The display says which state the scale is in.
//
// Nothing here waits: a TCP link connects in the background, and a lost link (TCP or serial)
// is opened again by itself, first after kReligarInicialMs and then at doubling intervals up
// to kReligarMaximoMs. Link problems after opening are reported as state, never as messages.
//
// Readings are paced by the configuration's TempoEspera: each one is processed that many
// milliseconds after the previous one was (or after it arrived, when none is waiting), in
// arrival order, by a timer, so the screen keeps running while readings wait. Wherever the
// port's buffers are cleared, the framers and the waiting readings go with them.
#include "scale/balanca.h"
#include "scale/clientetcp.h"
#include "scale/comport.h"
#include "scale/framer.h"
#include "scale/periferico.h"
#include "scale/pesagem.h"
#include "scale/visorbalanca.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVariant>
#include <deque>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QWidget;

class TCapturaBalanca : public QObject {
    Q_OBJECT
public:
    enum class Formulario {
        Pesagem, // the two weighing detail forms: serial or TCP, older routine available
        Item,    // the item-weighing form: serial only, generic parser only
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
    // Weight of the weight file (see pesoarquivo.h): a missing file warns and aborts.
    std::optional<double> LerPesoArquivo();

    // --- event handlers
    void ComDataPacketBalancaPacket(const QString& pacote);
    void ssClientBalancaRead();
    void ssClientBalancaError(QAbstractSocket::SocketError erro);

    // --- components
    ComPort& Porta() { return *comPort_; }
    ComDataPacket& Pacotes() { return *comDataPacket_; }
    ClienteTcpBalanca* Cliente() { return ssClientBalanca_; } // null in the item form
    QFrame* pnlVisorPesagem() const { return visor_.pnlVisorPesagem; }
    QLabel* Label21() const { return visor_.Label21; }
    QLabel* lblPesoBruto() const { return visor_.lblPesoBruto; }
    QLabel* lblEstadoBalanca() const { return visor_.lblEstadoBalanca; }

    // Readings waiting for their turn.
    int LeiturasPendentes() const { return int(fila_.size()); }
    // At most this many readings wait; beyond it the oldest is dropped (a TempoEspera longer
    // than the indicator's interval would otherwise show an ever older weight).
    static constexpr int kMaxPendentes = 100;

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
        QString quadro; // as received
    };
    void Receber(QString texto, Rotina rotina);
    void Enfileirar(Pendente p);
    void ProcessarProxima();
    void Processar(const Pendente& p);
    void LeituraLida(bool estavel, double peso);
    void LeituraIlegivel();
    void MostrarEstado(EstadoBalanca estado);
    void LimparEntrada();
    void DefinirDelimitadores();
    void DescartarPendentes();
    bool Serial() const;
    bool ChecksumToledo() const;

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
    PacketFramer framerTcp_;
    quint64 geracaoTcp_ = 0;
    TVisorBalanca visor_;
    QTimer espera_;
    std::deque<Pendente> fila_;
    QString quadroEmProcesso_;
    QByteArray quadroEstavel_;
    QElapsedTimer estavelDesde_;

    EstadoBalanca estado_ = EstadoBalanca::SemComunicacao;
    bool linkDesejado_ = false; // between opening and closing: a lost link is opened again
    QTimer semLeitura_;
    QTimer religar_;
    int atrasoReligar_ = kReligarInicialMs;
};
