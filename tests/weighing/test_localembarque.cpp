// The two-stage weighing's rules without a screen: the order of the reading buttons with
// empty dates, the button looks, the stage validation in its order, the close and partial
// button states, the moves of closing and reopening, and the item rule for the weight edits.
#include "weighing/localembarque.h"

#include <gtest/gtest.h>

using namespace embarque;

namespace {
// Checks the decision functions of the two-stage weighing by passing literal states in and
// comparing what comes back. A Pesagem holds a tare plus a partial and a final Etapa, each with
// weight, date and location. The pesagem() helper builds it for the validation and button tests,
// while the closing test fills it by hand because it needs dates. A default-constructed QDateTime
// stands for a stage without a date.
const QDateTime kVazia;
const QDateTime k8h(QDate(2026, 3, 2), QTime(8, 0));
const QDateTime k9h(QDate(2026, 3, 2), QTime(9, 0));

// Leaves both stage dates null and the closing mark unset, so it suits rules that look at weights
// and locations. A test that needs a closed weighing sets encerramento afterwards.
Pesagem pesagem(double tara, double parcial, QVariant localParcial, double final, QVariant localFinal)
{
    Pesagem p;
    p.tara = tara;
    p.parcial = Etapa{parcial, QVariant(), localParcial};
    p.final = Etapa{final, QVariant(), localFinal};
    return p;
}
} // namespace

TEST(LocalEmbarqueOrdem, EmptyDateIsEarlierThanEveryDate)
{
    struct Caso {
        QDateTime tara, outra;
        bool recusada;
    };
    // The gross buttons are refused when the tare is dated later than their own date.
    const Caso casos[] = {
        {kVazia, kVazia, false},  // live scale: no dates at all
        {k8h, kVazia, true},      // weight file: a dated tare, the stage not taken yet
        {k8h, k9h, false},
        {k9h, k8h, true},
        {k8h, k8h, false},
        {kVazia, k8h, false},
    };
    // One table serves both gross buttons: the second date plays the final stage's date in the
    // first call and the partial stage's in the second. Equal dates are accepted, so the tare must
    // be strictly later to cause a refusal.
    for (const Caso& c : casos) {
        EXPECT_EQ(OrdemBrutoFinal(c.tara, c.outra).has_value(), c.recusada) << c.tara.toString().toStdString();
        EXPECT_EQ(OrdemBrutoParcial(c.tara, c.outra).has_value(), c.recusada) << c.tara.toString().toStdString();
    }
    EXPECT_EQ(OrdemBrutoFinal(k8h, kVazia).value(),
              QStringLiteral("Atenção! Antes de estornar o Peso Bruto Final é necessário estornar a Tara"));
    EXPECT_EQ(OrdemBrutoParcial(k8h, kVazia).value(),
              QStringLiteral("Atenção! Antes de estornar o Peso Bruto Parcial é necessário estornar a Tara"));
}

TEST(LocalEmbarqueOrdem, TareWaitsForTheLaterStages)
{
    const QString parcial = QStringLiteral("Atenção! Antes de estornar a Tara é necessário estornar o Peso Bruto Parcial");
    const QString final = QStringLiteral("Atenção! Antes de estornar a Tara é necessário estornar o Peso Bruto Final");
    struct Caso {
        bool parcialHabilitado;
        QDateTime tara, dataParcial, dataFinal;
        QString mensagem;  // empty: accepted
    };
    // The tare is refused when an enabled partial stage or the final stage is dated later than it.
    // An empty tare date counts as earlier, so a final date of 8h alone already refuses it, while
    // a tare at 9h passes with both stages at 8h.
    const Caso casos[] = {
        {true, kVazia, kVazia, kVazia, {}},
        {true, k8h, k9h, kVazia, parcial},
        {false, k8h, k9h, kVazia, {}},    // the partial stage locked: its date does not count
        {false, k8h, k9h, k9h, final},
        {true, k8h, k9h, k9h, parcial},   // the partial is asked for first
        {true, kVazia, kVazia, k8h, final},
        {true, k9h, k8h, k8h, {}},
    };
    // An accepted order returns no value, which value_or turns into the empty string used in the
    // table.
    for (const Caso& c : casos)
        EXPECT_EQ(OrdemTara(c.parcialHabilitado, c.tara, c.dataParcial, c.dataFinal).value_or(QString()), c.mensagem)
            << c.parcialHabilitado << " " << c.tara.toString().toStdString();
}

TEST(LocalEmbarqueVisual, ReversalLookFollowsTheWeight)
{
    using detalhe::Visual;
    EXPECT_EQ(VisualDoPeso(0), Visual::Leitura);
    EXPECT_EQ(VisualDoPeso(18000), Visual::Estorno);
}

TEST(LocalEmbarqueEtapas, ValidationInItsOrder)
{
    const QString tara = QStringLiteral("Primeiro deve-se registrar a pesagem da \"Tara\".");
    const QString local1 = QStringLiteral("Informe o Local de Carregamento da \"1ª Pesagem\".");
    const QString local2 = QStringLiteral("Informe o Local de Carregamento da \"2ª Pesagem\".");
    const QString mesmo =
        QStringLiteral("A \"1ª Pesagem\" e a \"2ª Pesagem\" não podem ter o mesmo \"Local de carregamento\".");
    // The default-constructed variant means that no location was chosen; the other two hold
    // different location codes.
    const QVariant nenhum, caixaria(1), tendal(2);
    struct Caso {
        Pesagem p;
        QString mensagem;
        Foco foco;
    };
    // The order is final stage, partial stage, then equal locations. With tare 9000 and both
    // stages weighed but no locations, the answer is therefore local2 and not local1. Two missing
    // locations do not count as equal, whereas 1.0 and 1 do, although their variant types differ.
    // A missing tare puts the focus on BrutoFinal when the final weight exposes it, and on Tara
    // when the partial one does.
    const Caso casos[] = {
        {pesagem(0, 0, nenhum, 0, nenhum), {}, Foco::Tara},
        {pesagem(9000, 0, nenhum, 0, nenhum), {}, Foco::Tara},
        {pesagem(0, 0, nenhum, 30000, tendal), tara, Foco::BrutoFinal},
        {pesagem(9000, 0, nenhum, 30000, nenhum), local2, Foco::Local2},
        {pesagem(0, 18000, caixaria, 0, nenhum), tara, Foco::Tara},
        {pesagem(9000, 18000, nenhum, 0, nenhum), local1, Foco::Local1},
        {pesagem(9000, 18000, nenhum, 30000, nenhum), local2, Foco::Local2},  // the final stage first
        {pesagem(9000, 18000, caixaria, 30000, caixaria), mesmo, Foco::Local2},
        {pesagem(9000, 18000, caixaria, 30000, tendal), {}, Foco::Tara},
        {pesagem(9000, 0, caixaria, 0, caixaria), mesmo, Foco::Local2},  // locations without weights too
        {pesagem(9000, 18000, QVariant(1.0), 30000, QVariant(1)), mesmo, Foco::Local2},
    };
    for (const Caso& c : casos) {
        const std::optional<Recusa> r = ValidarEtapas(c.p);
        EXPECT_EQ(r ? r->mensagem : QString(), c.mensagem) << c.p.tara << " " << c.p.parcial.peso << " " << c.p.final.peso;
        // Accepted rows carry Foco::Tara merely as a filler, so the focus is compared just for
        // expected refusals.
        if (r && !c.mensagem.isEmpty()) {
            EXPECT_EQ(r->foco, c.foco) << c.mensagem.toStdString();
        }
    }
}

TEST(LocalEmbarqueEtapas, CloseAndPartialButtons)
{
    struct Caso {
        double tara, parcial, final;
        bool encerrada;
        bool fechar;
        QString caption;
        bool parcialHabilitado;
    };
    const QString fechar = QStringLiteral("&Fechar Pesagem");
    const QString reabrir = QStringLiteral("&Reabrir Pesagem");
    // Closing needs a tare and a partial weight with no final weight yet. Once tare and final both
    // exist the partial stage is disabled, but a final weight without a tare leaves it enabled.
    const Caso casos[] = {
        {0, 0, 0, false, false, fechar, true},
        {9000, 0, 0, false, false, fechar, true},
        {9000, 18000, 0, false, true, fechar, true},
        {9000, 18000, 30000, false, false, fechar, false},  // tare and final: the partial stage is over
        {9000, 0, 18000, true, true, reabrir, false},       // closed by hand: can be reopened
        {0, 0, 30000, false, false, fechar, true},
    };
    for (const Caso& c : casos) {
        Pesagem p = pesagem(c.tara, c.parcial, {}, c.final, {});
        // This mark is what separates a weighing closed by hand from one with a real final
        // reading: both have tare and final weight, but just the marked one offers reopening.
        if (c.encerrada)
            p.encerramento = k9h;
        const EstadoBotoes e = Botoes(p);
        EXPECT_EQ(e.fecharHabilitado, c.fechar) << c.tara << " " << c.parcial << " " << c.final;
        EXPECT_EQ(e.captionFechar, c.caption) << c.tara << " " << c.parcial << " " << c.final;
        EXPECT_EQ(e.parcialHabilitado, c.parcialHabilitado) << c.tara << " " << c.parcial << " " << c.final;
    }
}

TEST(LocalEmbarqueEtapas, ClosingMovesThePartialStageAndReopeningMovesItBack)
{
    Pesagem p;
    p.tara = 9000;
    p.parcial = Etapa{18000, k8h, 2};
    // Weight, date and location move together, and the tare stays where it was.
    const Pesagem fechada = Encerrar(p);
    EXPECT_EQ(fechada.final.peso, 18000);
    EXPECT_EQ(fechada.final.data.toDateTime(), k8h);
    EXPECT_EQ(fechada.final.local.toInt(), 2);
    // The source stage must be emptied completely. A location left behind would equal the one that
    // moved, and ValidarEtapas refuses equal locations even without weights.
    EXPECT_EQ(fechada.parcial.peso, 0);
    EXPECT_TRUE(fechada.parcial.data.isNull());
    EXPECT_TRUE(fechada.parcial.local.isNull());
    EXPECT_EQ(fechada.tara, 9000);

    // Reopening must undo closing exactly, so the stage returns with its original date and
    // location and the final stage ends up empty.
    const Pesagem reaberta = Reabrir(fechada);
    EXPECT_EQ(reaberta.parcial.peso, 18000);
    EXPECT_EQ(reaberta.parcial.data.toDateTime(), k8h);
    EXPECT_EQ(reaberta.parcial.local.toInt(), 2);
    EXPECT_EQ(reaberta.final.peso, 0);
    EXPECT_TRUE(reaberta.final.data.isNull());
    EXPECT_TRUE(reaberta.final.local.isNull());

    // An empty date or location moves as empty.
    Pesagem semData;
    semData.parcial = Etapa{18000, QVariant(), QVariant()};
    EXPECT_TRUE(Encerrar(semData).final.data.isNull());
    EXPECT_TRUE(Encerrar(semData).final.local.isNull());
}

TEST(LocalEmbarqueItens, NewestItemDecidesTheWeightEdits)
{
    struct Caso {
        std::optional<double> saida;
        int alterar;
        bool brutos, tara;
    };
    // An absent exit weight and a zero one are different cases: with the right to type weights,
    // nullopt allows both edits, while 0.0 blocks both.
    const Caso casos[] = {
        {std::nullopt, 1, true, true},
        {12000.0, 1, true, false},  // the item went out: the tare stays
        {0.0, 1, false, false},
        {std::nullopt, 0, false, false},  // never beyond the right to type weights
        {12000.0, 0, false, false},
    };
    for (const Caso& c : casos) {
        const EdicaoPesos e = EdicaoPorItem(c.saida, c.alterar);
        // The -1 appears just in the failure message, to tell an absent exit weight from zero.
        EXPECT_EQ(e.brutos, c.brutos) << c.saida.value_or(-1) << " " << c.alterar;
        EXPECT_EQ(e.tara, c.tara) << c.saida.value_or(-1) << " " << c.alterar;
    }
}
