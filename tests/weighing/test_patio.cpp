// The yard's rules: the age bands at their limits, the station's settings and their defaults,
// the time on site as the yard prints it.
#include "weighing/patio.h"

#include <gtest/gtest.h>

TEST(Patio, TheBandOfAStayFollowsTheStationsLimits)
{
    struct Caso {
        QVariant atencao, alerta;
        qint64 segundos;
        FaixaPatio faixa;
    };
    const Caso casos[] = {
        {30, 90, 30 * 60 - 1, FaixaPatio::Normal},
        {30, 90, 30 * 60, FaixaPatio::Atencao},
        {30, 90, 90 * 60 - 1, FaixaPatio::Atencao},
        {30, 90, 90 * 60, FaixaPatio::Alerta},
        {QVariant(), QVariant(), 59 * 60, FaixaPatio::Normal},   // not set: 60 and 120
        {0, 0, 60 * 60, FaixaPatio::Atencao},
        {0, 0, 120 * 60, FaixaPatio::Alerta},
        {45, 20, 44 * 60, FaixaPatio::Normal},                     // an alert before attention counts from it
        {45, 20, 45 * 60, FaixaPatio::Alerta},
        {30, 90, -300, FaixaPatio::Normal},                        // a clock behind the first weight
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FaixaDoTempo(c.segundos, LimitesDoPatio(c.atencao, c.alerta)), c.faixa)
            << c.atencao.toInt() << '/' << c.alerta.toInt() << ' ' << c.segundos;
    EXPECT_NE(CorDaFaixa(FaixaPatio::Normal), CorDaFaixa(FaixaPatio::Atencao));
    EXPECT_NE(CorDaFaixa(FaixaPatio::Atencao), CorDaFaixa(FaixaPatio::Alerta));
}

TEST(Patio, TimeOnSiteInHoursAndMinutes)
{
    EXPECT_EQ(TextoTempoPatio(0), QStringLiteral("0h00"));
    EXPECT_EQ(TextoTempoPatio(7 * 60 + 59), QStringLiteral("0h07"));
    EXPECT_EQ(TextoTempoPatio(2 * 3600 + 45 * 60), QStringLiteral("2h45"));
    EXPECT_EQ(TextoTempoPatio(26 * 3600 + 5 * 60), QStringLiteral("26h05"));
    EXPECT_EQ(TextoTempoPatio(-90), QStringLiteral("0h00"));
    EXPECT_EQ(LegendasPatio(LimitesDoPatio(30, 90)),
              (QStringList{"Até 30 min", "30 a 90 min", "Mais de 90 min"}));
}
