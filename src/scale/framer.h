#pragma once
// Packet framing of a byte stream by a start string and a stop string; the delimiters stay
// in the packet. Plain code, no Qt objects: the serial link feeds it, tests and the fuzz
// target drive it directly.
//
// Behaviour by configuration:
//   start and stop: bytes before a start string are dropped; a packet runs from the start
//                   string to the first stop string after it, both included.
//   stop only:      a packet is everything up to and including the next stop string.
//   start only:     a packet runs from one start string up to (not including) the next
//                   one, so it is delivered when the following start string arrives.
//   neither:        every chunk of received bytes is delivered as it came, one packet each.
// Pending bytes that grow beyond MaxPendente without completing a packet are dropped, so a
// line that never sends the stop string cannot grow memory without bound.
#include <QByteArray>
#include <QByteArrayView>
#include <functional>

class PacketFramer {
public:
    using Entrega = std::function<void(QByteArrayView pacote)>;

    void DefinirDelimitadores(const QByteArray& inicio, const QByteArray& fim);
    const QByteArray& StartString() const { return inicio_; }
    const QByteArray& StopString() const { return fim_; }

    void Receber(QByteArrayView dados, const Entrega& entregar);
    void Limpar();
    const QByteArray& Pendente() const { return pendente_; }

    qsizetype MaxPendente = 8192;

private:
    QByteArray inicio_;
    QByteArray fim_;
    QByteArray pendente_;
    bool dentroDoPacote_ = false;
};
