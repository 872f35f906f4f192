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
// string is the packet's check byte (a Toledo checksum) and is delivered with it. While
// AguardarByteAposFim is set (the line is known, or believed, to send one), a packet whose
// stop string ends the received bytes waits for the byte after it.
//
// A packet longer than MaxQuadro (when above 0) is damaged or foreign: it is never delivered;
// `descartar` is told instead, and the bytes up to the end of that packet (its stop string, or
// the next start string when there is no stop string) are dropped with it. Without MaxQuadro,
// pending bytes that grow beyond MaxPendente are dropped, so a line that never sends the stop
// string cannot grow memory without bound.
#include <QByteArray>
#include <QByteArrayView>
#include <functional>

// What a scale link holds of received bytes not yet read, serial or TCP: beyond it the link
// stops reading until the form has taken what it holds, so an indicator that floods the line
// cannot grow memory, and each read is small enough to frame without stalling the screen.
inline constexpr qint64 kBufferLeituraLink = 64 * 1024;

class PacketFramer {
public:
    using Entrega = std::function<void(QByteArrayView pacote)>;
    using Descarte = std::function<void()>;

    void DefinirDelimitadores(const QByteArray& inicio, const QByteArray& fim);
    const QByteArray& StartString() const { return inicio_; }
    const QByteArray& StopString() const { return fim_; }

    void Receber(QByteArrayView dados, const Entrega& entregar, const Descarte& descartar = {});
    // Drops what is pending, including the rest of a packet being discarded.
    void Limpar();
    const QByteArray& Pendente() const { return pendente_; }

    qsizetype MaxPendente = 8192;
    qsizetype MaxQuadro = 0;
    bool ByteAposFim = false;
    bool AguardarByteAposFim = false;

private:
    void Descartar(const Descarte& descartar);

    QByteArray inicio_;
    QByteArray fim_;
    QByteArray pendente_;
    bool dentroDoPacote_ = false;
    bool descartando_ = false; // the rest of an overlong packet is on its way
};
