// The item-weighing rules without widgets: which sides of the item dialog are usable, the
// order of the refusals, the 15-character justification and the colours.
#include "weighing/itempesagem.h"

#include <gtest/gtest.h>

namespace {

TEST(ItemPesagem, SidesOfTheDialogFollowTheItemsState)
{
    struct Caso {
        const char* nome;
        bool novo;
        double saida, entrada;
        const char* justificativa;
        bool ladoSaida, ladoEntrada;
    };
    const Caso casos[] = {
        {"new item", true, 0, 0, "", true, false},
        {"justified", false, 12000, 11500, "carga devolvida na doca", false, false},
        {"complete", false, 12000, 11500, "  ", true, true},
        {"exit only", false, 12000, 0, "", false, true},
        {"no exit", false, 0, 0, "", true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const item::LadosItem l = item::Lados(c.novo, c.saida, c.entrada, QString::fromUtf8(c.justificativa));
        EXPECT_EQ(l.saida, c.ladoSaida);
        EXPECT_EQ(l.entrada, c.ladoEntrada);
    }
}

TEST(ItemPesagem, RefusalsComeInTheirOrder)
{
    // Posting: the tare first, then the entry date, then the exit date.
    EXPECT_EQ(item::RecusaGravarItem(9000, 8999, 0, true, true), item::MsgSaidaMenorTara());
    EXPECT_EQ(item::RecusaGravarItem(9000, 9000, 0, true, false), std::nullopt);
    EXPECT_EQ(item::RecusaGravarItem(9000, 9000, 8000, true, true), item::MsgDataEntrada());
    EXPECT_EQ(item::RecusaGravarItem(9000, 9000, 8000, false, true), item::MsgDataSaida());
    // A new item: the tare, the newest item's open exit, then any unjustified divergence.
    const QList<item::ResumoItem> divergenteAntigo = {{12000, 12100, 0, {}}, {12000, 11500, 1, {}}};
    EXPECT_EQ(item::RecusaNovoItem(0, {}), item::MsgTara());
    EXPECT_EQ(item::RecusaNovoItem(9000, {{12000, 0, 0, {}}, {12000, 11500, 1, {}}}), item::MsgSaidaSemEntrada());
    EXPECT_EQ(item::RecusaNovoItem(9000, divergenteAntigo), item::MsgJustificarDivergente());
    EXPECT_EQ(item::RecusaNovoItem(9000, {{12000, 11500, 1, QStringLiteral("devolvida por avaria")}}), std::nullopt);
    // Justifying: both weights, a divergence, not yet justified.
    EXPECT_EQ(item::RecusaJustificarItem(0, 0, 1, {}), item::MsgPesosParaJustificar());
    EXPECT_EQ(item::RecusaJustificarItem(12000, 12150, 0, {}), item::MsgSemDivergencia());
    EXPECT_EQ(item::RecusaJustificarItem(12000, 11500, 1, QStringLiteral(" x ")), item::MsgJaJustificado());
    EXPECT_EQ(item::RecusaJustificarItem(12000, 11500, 1, QStringLiteral("   ")), std::nullopt);
}

TEST(ItemPesagem, FifteenCharactersAfterTrimmingAreEnough)
{
    EXPECT_FALSE(item::JustificativaSuficiente(QStringLiteral("   abcdefghijklmn   ")));
    EXPECT_TRUE(item::JustificativaSuficiente(QStringLiteral("   abcdefghijklmno  ")));
}

TEST(ItemPesagem, Colours)
{
    EXPECT_EQ(item::CorDiferenca(-150), QColor(Qt::red));
    EXPECT_EQ(item::CorDiferenca(500), QColor(0, 0, 128));
    EXPECT_EQ(item::CorLinhaItem(false, 1).texto, QColor(Qt::red));
    EXPECT_EQ(item::CorLinhaItem(false, 0).texto, QColor(Qt::black));
    EXPECT_EQ(item::CorLinhaItem(true, 1).fundo, QColor(10, 36, 106));
    EXPECT_EQ(item::CorLinhaItem(true, 1).texto, QColor(Qt::white));
}

}  // namespace
