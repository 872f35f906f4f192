// The packet framer: the same packets whatever way the stream is split into reads.
#include "scale/framer.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

// Feeds the reads to one framer in order and gathers what it delivers. The framer keeps its
// unfinished bytes between calls, so a later call goes on from there. Each packet is copied at
// once because the callback receives a view and not bytes of its own.
QList<QByteArray> Enquadrar(PacketFramer& f, const QList<QByteArray>& leituras)
{
    QList<QByteArray> pacotes;
    for (const QByteArray& l : leituras)
        f.Receber(l, [&](QByteArrayView p) { pacotes.append(p.toByteArray()); });
    return pacotes;
}

struct Caso {
    const char* nome;
    QByteArray inicio;
    QByteArray fim;
    QList<QByteArray> pacotes;
    // What must still be held once the stream has ended: the start of a packet whose end has not
    // come.
    QByteArray pendente;
};

// Holds noise before each of two packets and an unfinished third, 14 bytes in all. The pieces are
// separate literals because "\x0212" would be read as one long hex escape.
const QByteArray kFluxo("xx\x02" "12\r" "yy\x02" "34\r" "\x02" "5");

class Framer : public ::testing::TestWithParam<Caso> {};

TEST_P(Framer, SamePacketsForEverySplitOfTheStream)
{
    const Caso& c = GetParam();
    // Every two-read split, and one byte per read.
    for (qsizetype corte = 0; corte <= kFluxo.size(); ++corte) {
        // A new framer for each cut, as bytes left from the previous one would change the result.
        // Cuts at 0 and at the full size make one of the two reads empty, which must do no harm.
        PacketFramer f;
        f.DefinirDelimitadores(c.inicio, c.fim);
        EXPECT_EQ(Enquadrar(f, {kFluxo.left(corte), kFluxo.mid(corte)}), c.pacotes) << c.nome << " cut " << corte;
        EXPECT_EQ(f.Pendente(), c.pendente) << c.nome << " cut " << corte;
    }
    PacketFramer f;
    f.DefinirDelimitadores(c.inicio, c.fim);
    QList<QByteArray> bytes;
    for (char b : kFluxo)
        bytes.append(QByteArray(1, b));
    EXPECT_EQ(Enquadrar(f, bytes), c.pacotes) << c.nome << " byte by byte";
}

// The same stream under four settings. Without a start string the noise stays in the packet ("xx"
// leads the first). Without a stop string a packet ends where the next start begins, so it carries
// the CR and "yy". In the last case start and stop touch with nothing between them, the second
// frame has no matching start, and the final "\x02" "5" cannot begin one, so nothing is pending.
INSTANTIATE_TEST_SUITE_P(
    Configuracoes, Framer,
    ::testing::Values(
        Caso{"start_and_stop", "\x02", "\r", {"\x02" "12\r", "\x02" "34\r"}, "\x02" "5"},
        Caso{"stop_only", "", "\r", {"xx\x02" "12\r", "yy\x02" "34\r"}, "\x02" "5"},
        Caso{"start_only", "\x02", "", {"\x02" "12\ryy", "\x02" "34\r"}, "\x02" "5"},
        Caso{"multi_character", "\x02" "1", "2\r", {"\x02" "12\r"}, ""}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(FramerSemDelimitadores, EveryReadIsOnePacketAsReceived)
{
    PacketFramer f;
    // With no delimiters set there is nothing to wait for: a lone STX or CR is a packet like the
    // rest.
    const QList<QByteArray> leituras{"ab", "\x02" "1", "\r", "x"};
    EXPECT_EQ(Enquadrar(f, leituras), leituras);
    EXPECT_TRUE(f.Pendente().isEmpty());
}

TEST(FramerLimite, RunawayPacketIsDroppedAndFramingRecovers)
{
    PacketFramer f;
    f.DefinirDelimitadores("\x02", "\r");
    f.MaxPendente = 64;
    // 101 bytes without a CR exceed the limit of 64, so the packet is given up and the buffer
    // emptied.
    EXPECT_TRUE(Enquadrar(f, {QByteArray("\x02") + QByteArray(100, '9')}).isEmpty());
    EXPECT_TRUE(f.Pendente().isEmpty());
    // The dropped packet's tail, "9" and CR, now has no start before it and is skipped as noise;
    // the packet after it arrives whole.
    EXPECT_EQ(Enquadrar(f, {"9\r\x02" "7\r"}), QList<QByteArray>{"\x02" "7\r"});
}

TEST(FramerLimite, NoiseWithoutStartIsNotKept)
{
    PacketFramer f;
    f.DefinirDelimitadores("<<", ">>");
    EXPECT_TRUE(Enquadrar(f, {QByteArray(10000, 'z') + "<"}).isEmpty());
    EXPECT_EQ(f.Pendente(), QByteArray("<")); // could be half of a start string
    EXPECT_EQ(Enquadrar(f, {"<1>>"}), QList<QByteArray>{"<<1>>"});
}

} // namespace

namespace {

TEST(FramerByteAposFim, CheckByteTravelsWithItsPacketAndWaitsOnlyWhenAsked)
{
    // A byte after CR that does not begin the next packet travels with its packet, however the
    // reads split, as long as it came in the same read; a packet whose read ends at its CR goes
    // at once, and a byte arriving later is dropped before the next start.
    const QByteArray fluxo("\x02" "12\r" "\x02" "34\r" "K" "\x02" "56\r" "L" "\x02" "78\r" "\x02");
    const QList<QByteArray> esperados{"\x02" "12\r", "\x02" "34\rK", "\x02" "56\rL", "\x02" "78\r"};
    for (qsizetype corte = 0; corte <= fluxo.size(); ++corte) {
        PacketFramer f;
        f.DefinirDelimitadores("\x02", "\r");
        f.ByteAposFim = true;
        QList<QByteArray> e = esperados;
        // Cutting at 8 ends the first read right after the CR: the packet has already gone when K
        // comes. Cutting at 13 does the same to L.
        if (corte == 8)
            e[1] = "\x02" "34\r";
        if (corte == 13)
            e[2] = "\x02" "56\r";
        EXPECT_EQ(Enquadrar(f, {fluxo.left(corte), fluxo.mid(corte)}), e) << "cut " << corte;
    }
    // Asked to wait (the line sends check bytes): a packet at the end of a read waits for it.
    PacketFramer f;
    f.DefinirDelimitadores("\x02", "\r");
    f.ByteAposFim = true;
    f.AguardarByteAposFim = true;
    // The second packet ends the read, so it is held and just the first comes out; the M of the
    // next read releases it.
    EXPECT_EQ(Enquadrar(f, {QByteArray("\x02" "12\r" "K" "\x02" "34\r")}), QList<QByteArray>{"\x02" "12\rK"});
    EXPECT_EQ(Enquadrar(f, {QByteArray("M")}), QList<QByteArray>{"\x02" "34\rM"});
    // An STX cannot be a check byte since it begins the next packet. Its arrival ends the wait and
    // the packet goes without an extra byte.
    EXPECT_EQ(Enquadrar(f, {QByteArray("\x02" "56\r"), QByteArray("\x02")}), QList<QByteArray>{"\x02" "56\r"});
}

// Overlong packets: never delivered, told once each, and framing goes on with the next packet
// whatever way the stream is split.
struct CasoLongo {
    const char* nome;
    QByteArray inicio;
    QByteArray fim;
    QByteArray fluxo;
    QList<QByteArray> pacotes;
    // How often the discard callback must be called: once per overlong packet, however many reads
    // it spans.
    int descartados;
};

class FramerMaxQuadro : public ::testing::TestWithParam<CasoLongo> {};

TEST_P(FramerMaxQuadro, OverlongPacketsAreToldNeverDelivered)
{
    const CasoLongo& c = GetParam();
    auto enquadrar = [&](const QList<QByteArray>& leituras, int& descartados) {
        PacketFramer f;
        f.DefinirDelimitadores(c.inicio, c.fim);
        // The limit counts the delimiters. STX, six digits and CR make 8 and pass; with seven
        // digits the packet is 9 long and is discarded.
        f.MaxQuadro = 8;
        QList<QByteArray> pacotes;
        for (const QByteArray& l : leituras) {
            f.Receber(l, [&](QByteArrayView p) { pacotes.append(p.toByteArray()); }, [&] { ++descartados; });
            // Checked after each read, so an overlong packet may not pile up in memory while its
            // end is awaited.
            EXPECT_LE(f.Pendente().size(), f.MaxQuadro) << c.nome;
        }
        return pacotes;
    };
    for (qsizetype corte = 0; corte <= c.fluxo.size(); ++corte) {
        int descartados = 0;
        EXPECT_EQ(enquadrar({c.fluxo.left(corte), c.fluxo.mid(corte)}, descartados), c.pacotes)
            << c.nome << " cut " << corte;
        EXPECT_EQ(descartados, c.descartados) << c.nome << " cut " << corte;
    }
    QList<QByteArray> bytes;
    for (char b : c.fluxo)
        bytes.append(QByteArray(1, b));
    int descartados = 0;
    EXPECT_EQ(enquadrar(bytes, descartados), c.pacotes) << c.nome << " byte by byte";
    EXPECT_EQ(descartados, c.descartados) << c.nome << " byte by byte";
}

// The long packet sits between two good ones, so each case also proves that framing resumes. In
// the start-only case the last STX is needed to close the packet before it.
INSTANTIATE_TEST_SUITE_P(
    Configuracoes, FramerMaxQuadro,
    ::testing::Values(
        CasoLongo{"start_and_stop", "\x02", "\r", "\x02" "12\r" "\x02" "777777777777\r" "\x02" "34\r",
                  {"\x02" "12\r", "\x02" "34\r"}, 1},
        CasoLongo{"stop_only", "", "\r", "12\r" "777777777777\r" "34\r", {"12\r", "34\r"}, 1},
        CasoLongo{"start_only", "\x02", "", "\x02" "12" "\x02" "777777777777" "\x02" "34" "\x02",
                  {"\x02" "12", "\x02" "34"}, 1},
        CasoLongo{"exactly_the_limit", "\x02", "\r", "\x02" "123456\r" "\x02" "1234567\r",
                  {"\x02" "123456\r"}, 1}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(FramerMaxQuadroSemDelimitadores, AnOverlongReadIsToldNotDelivered)
{
    PacketFramer f;
    f.MaxQuadro = 4;
    int descartados = 0;
    QList<QByteArray> pacotes;
    // Here a read is a packet, so the limit applies to its length: 4 bytes pass, 5 are told and
    // dropped, and the next read is unaffected.
    for (const QByteArray& l : {QByteArray("1234"), QByteArray("12345"), QByteArray("9")})
        f.Receber(l, [&](QByteArrayView p) { pacotes.append(p.toByteArray()); }, [&] { ++descartados; });
    EXPECT_EQ(pacotes, (QList<QByteArray>{"1234", "9"}));
    EXPECT_EQ(descartados, 1);
}

} // namespace
