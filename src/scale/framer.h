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
// With ByteAposFim, a byte that follows the stop string and does not begin the next start
// string is the packet's check byte (a Toledo checksum) and is delivered with it. Once such a
// byte has been seen, every packet waits for the byte after its stop string.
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
    // Drops what is pending; what was learnt of the check byte stays (it is the line's).
    void Limpar();
    const QByteArray& Pendente() const { return pendente_; }

    qsizetype MaxPendente = 8192;
    bool ByteAposFim = false;
    bool ByteAposFimVisto() const { return byteAposFimVisto_; }

private:
    QByteArray inicio_;
    QByteArray fim_;
    QByteArray pendente_;
    bool dentroDoPacote_ = false;
    bool byteAposFimVisto_ = false;
};
