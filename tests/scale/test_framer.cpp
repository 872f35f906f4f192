// The packet framer: the same packets whatever way the stream is split into reads.
#include "scale/framer.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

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
    QByteArray pendente;
};

const QByteArray kFluxo("xx\x02" "12\r" "yy\x02" "34\r" "\x02" "5");

class Framer : public ::testing::TestWithParam<Caso> {};

TEST_P(Framer, SamePacketsForEverySplitOfTheStream)
{
    const Caso& c = GetParam();
    // Every two-read split, and one byte per read.
    for (qsizetype corte = 0; corte <= kFluxo.size(); ++corte) {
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
    const QList<QByteArray> leituras{"ab", "\x02" "1", "\r", "x"};
    EXPECT_EQ(Enquadrar(f, leituras), leituras);
    EXPECT_TRUE(f.Pendente().isEmpty());
}

TEST(FramerLimite, RunawayPacketIsDroppedAndFramingRecovers)
{
    PacketFramer f;
    f.DefinirDelimitadores("\x02", "\r");
    f.MaxPendente = 64;
    EXPECT_TRUE(Enquadrar(f, {QByteArray("\x02") + QByteArray(100, '9')}).isEmpty());
    EXPECT_TRUE(f.Pendente().isEmpty());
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

TEST(FramerByteAposFim, CheckByteTravelsWithItsPacketOnceTheLineSendsOne)
{
    // Without a byte after CR yet, packets go at their CR. Once a byte follows a CR, it is
    // the packet's check byte, and each later packet waits for it, however the reads split.
    const QByteArray fluxo("\x02" "12\r" "\x02" "34\r" "K" "\x02" "56\r" "L" "\x02" "78\r" "\x02");
    const QList<QByteArray> esperados{"\x02" "12\r", "\x02" "34\rK", "\x02" "56\rL", "\x02" "78\r"};
    for (qsizetype corte = 0; corte <= fluxo.size(); ++corte) {
        PacketFramer f;
        f.DefinirDelimitadores("\x02", "\r");
        f.ByteAposFim = true;
        // Until the line has sent a check byte, a packet whose read ends at its CR goes at once,
        // and the byte that follows is dropped as noise before the next start.
        QList<QByteArray> e = esperados;
        if (corte == 8)
            e[1] = "\x02" "34\r";
        EXPECT_EQ(Enquadrar(f, {fluxo.left(corte), fluxo.mid(corte)}), e) << "cut " << corte;
        EXPECT_TRUE(f.ByteAposFimVisto());
    }
    // Once seen, a packet at the end of a read waits for the byte after its CR.
    PacketFramer f;
    f.DefinirDelimitadores("\x02", "\r");
    f.ByteAposFim = true;
    EXPECT_EQ(Enquadrar(f, {QByteArray("\x02" "12\r" "K" "\x02" "34\r")}), QList<QByteArray>{"\x02" "12\rK"});
    EXPECT_EQ(Enquadrar(f, {QByteArray("M")}), QList<QByteArray>{"\x02" "34\rM"});
}

} // namespace
