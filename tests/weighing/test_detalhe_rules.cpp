// The detail form's rules without a screen: capture permission and order, button looks,
// tare tolerance, loaded-weight limits, panel layout, height and check-weighing refusals.
#include "weighing/detalherules.h"

#include <gtest/gtest.h>

using namespace detalhe;

namespace {
const QLocale kBR(QLocale::Portuguese, QLocale::Brazil);
}

TEST(DetalheCaptura, PermissionTable)
{
    struct Caso {
        int estornar;
        double peso;
        bool segue;
    };
    for (const Caso& c : {Caso{0, 0, true}, Caso{0, 8000, false}, Caso{1, 0, true}, Caso{1, 8000, true}})
        EXPECT_EQ(CapturaPermitida(c.estornar, c.peso), c.segue) << c.estornar << " " << c.peso;
    EXPECT_EQ(MensagemSemPermissaoEstorno(7, QStringLiteral("Expedição")),
              QStringLiteral("Atenção! Operação não permitida, usuário sem permissão de estorno na Categoria de "
                             "Pesagem 7-Expedição"));
    EXPECT_EQ(MensagemRomaneioFaturado(1234),
              QStringLiteral("Atenção! A Pesagem não pode ser alterada, romaneio 1234 já foi faturado."));
}

TEST(DetalheCaptura, LiveScaleReversesOnlyADatedWeight)
{
    EXPECT_EQ(AcaoCapturaAoVivo(0, true), AcaoAoVivo::Ler);
    EXPECT_EQ(AcaoCapturaAoVivo(0, false), AcaoAoVivo::Ler);
    EXPECT_EQ(AcaoCapturaAoVivo(8000, true), AcaoAoVivo::Ler);  // typed without a date: read again
    EXPECT_EQ(AcaoCapturaAoVivo(8000, false), AcaoAoVivo::Estornar);
}

TEST(DetalheCaptura, TareOrderRule)
{
    const QDateTime t1(QDate(2026, 1, 1), QTime(8, 0));
    const QDateTime t2(QDate(2026, 1, 1), QTime(9, 0));
    struct Caso {
        QDateTime tara, bruto;
        double pesoBruto, pesoTara;
        bool bloqueia;
    };
    const Caso casos[] = {
        {QDateTime(), t2, 30000, 0, false},        // gross taken first, no tare yet: the tare may follow
        {QDateTime(), t2, 30000, 9000, true},      // a typed tare without a date, the gross dated
        {t1, t2, 30000, 9000, true},               // tare earlier than the gross
        {t2, t1, 30000, 9000, false},              // tare later than the gross
        {t1, t1, 30000, 9000, false},              // same moment: not earlier
        {QDateTime(), QDateTime(), 30000, 9000, false},  // both empty
        {QDateTime(), t2, 0, 9000, false},         // no gross weight
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TaraBloqueadaPeloBruto(c.tara, c.bruto, c.pesoBruto, c.pesoTara), c.bloqueia)
            << c.tara.toString().toStdString() << " / " << c.bruto.toString().toStdString();
}

TEST(DetalheCaptura, ButtonLooks)
{
    // mode gross / tare: weight, edit enabled, may type
    EXPECT_EQ(VisualModoUnico(8000, true, 0), Visual::Estorno);
    // The look follows the weight alone: a weight to reverse, or none to read.
    EXPECT_EQ(VisualModoUnico(8000, false, 1), Visual::Estorno);
    EXPECT_EQ(VisualModoUnico(0, false, 1), Visual::Leitura);
    EXPECT_EQ(VisualModoUnico(0, true, 0), Visual::Leitura);
    // mode both: weight, may type, may reverse
    EXPECT_EQ(VisualModoAmbos(8000, 0, 0), Visual::Estorno);
    EXPECT_EQ(VisualModoAmbos(0, 0, 1), Visual::Leitura);  // nothing to reverse: no reversal look
    EXPECT_EQ(VisualModoAmbos(0, 1, 1), Visual::Leitura);
    EXPECT_EQ(VisualModoAmbos(0, 1, 0), Visual::Leitura);
    EXPECT_EQ(VisualModoAmbos(0, 0, 0), Visual::Leitura);
}

TEST(DetalheTolerancia, NumbersAroundTheLimits)
{
    struct Caso {
        double V, T;
        SituacaoTara situacao;
        double diferenca;
        const char* mensagem;
    };
    const Caso casos[] = {
        {9000, 8550, SituacaoTara::Dentro, 450, ""},
        {9000, 9450, SituacaoTara::Dentro, 450, ""},
        {9000, 8549, SituacaoTara::Menor, 451, "A tara pesada está menor do que a permitida(8550), deve-se justificar!"},
        {9000, 9451, SituacaoTara::Maior, 451, "A tara pesada está maior do que a permitida(9450), deve-se justificar!"},
        {0, 8000, SituacaoTara::Maior, 8000, "A tara pesada está maior do que a permitida(0), deve-se justificar!"},
        {9000, 0, SituacaoTara::Menor, 9000, "A tara pesada está menor do que a permitida(8550), deve-se justificar!"},
        {9000, 9000, SituacaoTara::Dentro, 0, ""},
        {9625, 9000, SituacaoTara::Menor, 625,
         "A tara pesada está menor do que a permitida(9143,75), deve-se justificar!"},
    };
    for (const Caso& c : casos) {
        const ResultadoTara r = VerificarToleranciaTara(1, 1, c.V, c.T, 5, kBR);
        EXPECT_EQ(r.situacao, c.situacao) << c.V << " " << c.T;
        EXPECT_DOUBLE_EQ(r.diferenca, c.diferenca) << c.V << " " << c.T;
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem)) << c.V << " " << c.T;
    }
}

TEST(DetalheTolerancia, SwitchedOffUnlessBothFlagsAreOne)
{
    EXPECT_EQ(VerificarToleranciaTara(0, 1, 9000, 1, 5, kBR).situacao, SituacaoTara::Desligada);
    EXPECT_EQ(VerificarToleranciaTara(1, 0, 9000, 1, 5, kBR).situacao, SituacaoTara::Desligada);
    EXPECT_EQ(VerificarToleranciaTara(1, 2, 9000, 1, 5, kBR).situacao, SituacaoTara::Desligada);
}

TEST(DetalheTolerancia, ShortestNumberOfTheLocale)
{
    EXPECT_EQ(NumeroCurto(9500, kBR), QStringLiteral("9500"));
    EXPECT_EQ(NumeroCurto(9312.5, kBR), QStringLiteral("9312,5"));
    EXPECT_EQ(NumeroCurto(1234567, kBR), QStringLiteral("1234567"));
    EXPECT_EQ(NumeroCurto(9312.5, QLocale::c()), QStringLiteral("9312.5"));
}

TEST(DetalheCarga, LimitsOfCompanyAndFleetType)
{
    const Limites empresa = LimitesCarga(300, 200, std::nullopt);
    struct Caso {
        double liquido;
        bool divergente;
        double n;
    };
    for (const Caso& c : {Caso{20300, false, 0}, Caso{20300.1, true, 20300.1 - 20000}, Caso{19800, false, 0},
                          Caso{19799, true, -201}}) {
        const ResultadoCarga r = CompararCarga(c.liquido, 20000, empresa);
        EXPECT_EQ(r.divergente, c.divergente) << c.liquido;
        EXPECT_DOUBLE_EQ(r.nDiferencaPeso, c.n) << c.liquido;
    }
    // A fleet type with one limit 0 is ignored; with both above 0 it replaces the company's.
    EXPECT_DOUBLE_EQ(LimitesCarga(300, 200, Limites{500, 0}).maior, 300);
    EXPECT_DOUBLE_EQ(LimitesCarga(300, 200, Limites{0, 300}).menor, 200);
    const Limites frota = LimitesCarga(200, 200, Limites{500, 300});
    EXPECT_FALSE(CompararCarga(20300, 20000, frota).divergente);
    EXPECT_TRUE(CompararCarga(20300, 20000, LimitesCarga(200, 200, std::nullopt)).divergente);
    // Empty limits: any difference diverges.
    EXPECT_TRUE(CompararCarga(20000.5, 20000, Limites{}).divergente);
    EXPECT_FALSE(CompararCarga(20000, 20000, Limites{}).divergente);
    EXPECT_EQ(FormatarCarga(-1234.56, kBR), QStringLiteral("-1.234,6"));
    EXPECT_EQ(FormatarCarga(0, kBR), QStringLiteral("0,0"));
}

TEST(DetalheLayout, RuleTable)
{
    struct Caso {
        const char* layout;
        bool G, D, F;
        PaineisDetalhe esperado;  // detalhes, adicionais, tara, graos, documento
    };
    const Caso casos[] = {
        {"LAYOUT_B", true, false, false, {true, true, false, true, false}},
        {"LAYOUT_C", false, true, true, {true, true, true, false, true}},
        {"LAYOUT_A", false, false, false, {false, false, false, false, false}},
        {"LAYOUT_A", false, false, true, {true, false, true, false, false}},
        {"LAYOUT_A", true, true, false, {true, true, false, true, true}},
        {"LAYOUT_A", true, false, false, {true, false, false, true, false}},
        {"LAYOUT_D", false, false, false, {true, true, false, false, false}},
        {"LAYOUT_D", false, false, true, {true, true, true, false, false}},
        {"LAYOUT_D", true, false, false, {true, true, true, false, false}},
        {"OUTRO", true, true, false, {true, true, true, false, false}},
        {"", false, false, false, {true, true, true, false, false}},
    };
    for (const Caso& c : casos) {
        const PaineisDetalhe p = RegraLayout(QString::fromLatin1(c.layout), c.G, c.D, c.F);
        const auto tag = std::string(c.layout) + " G" + std::to_string(c.G) + " D" + std::to_string(c.D) + " F" +
                         std::to_string(c.F);
        EXPECT_EQ(p.PnlDetalhes, c.esperado.PnlDetalhes) << tag;
        EXPECT_EQ(p.pnlDadosAdicionais, c.esperado.pnlDadosAdicionais) << tag;
        EXPECT_EQ(p.PnlTaraVeiculo, c.esperado.PnlTaraVeiculo) << tag;
        EXPECT_EQ(p.pnlDadosClassificacaoGraos, c.esperado.pnlDadosClassificacaoGraos) << tag;
        EXPECT_EQ(p.pnlDocumentoControle, c.esperado.pnlDocumentoControle) << tag;
    }
}

TEST(DetalheLayout, HeightRule)
{
    AlturasDetalhe a{60, 200, 40, 110, 80, 50, 50};
    const PaineisDetalhe todos{true, true, true, true, true};
    // Grain classification (50) and the control document (50) share a row.
    EXPECT_EQ(AlturaFormulario(a, todos, false), 60 + 200 + 40 + 67 + 110 + 80 + 50);
    EXPECT_EQ(AlturaFormulario(AlturasDetalhe{60, 200, 40, 110, 80, 55, 50}, PaineisDetalhe{true, false, false, false, true},
                               false),
              60 + 200 + 40 + 67 + 50);
    EXPECT_EQ(AlturaFormulario(a, todos, true) - AlturaFormulario(a, todos, false), 162);
    EXPECT_EQ(AlturaFormulario(a, PaineisDetalhe{true, false, true, false, false}, false), 60 + 200 + 40 + 67 + 110);
    // The vehicle's tare beside the additional data: the row is as high as the higher one.
    AlturasDetalhe lado = a;
    lado.taraAoLadoDosAdicionais = true;
    EXPECT_EQ(AlturaFormulario(lado, todos, false), 60 + 200 + 40 + 67 + 110 + 50);
    EXPECT_EQ(AlturaFormulario(lado, PaineisDetalhe{true, true, false, false, false}, false), 60 + 200 + 40 + 67 + 80);
    // An item grid that needs more than 162 pixels for its rows gets them.
    lado.itens = 190;
    EXPECT_EQ(AlturaFormulario(lado, todos, true) - AlturaFormulario(lado, todos, false), 190);
    // Never taller than the screen less the title bar; an unknown screen leaves it.
    EXPECT_EQ(AlturaNaTela(800, 768), 768 - kMolduraJanela);
    EXPECT_EQ(AlturaNaTela(600, 768), 600);
    EXPECT_EQ(AlturaNaTela(800, 0), 800);
    EXPECT_EQ(LarguraNaTela(1400, 1366), 1366 - kBordaJanela);
    EXPECT_EQ(LarguraNaTela(1100, 1366), 1100);
}

TEST(DetalheConferencia, Refusals)
{
    EXPECT_EQ(RecusaConferenciaBruto(0).value_or(QString()),
              QStringLiteral("Não é possível conferir o Peso Bruto, pois o mesmo ainda não foi capturado! Verifique! "));
    EXPECT_FALSE(RecusaConferenciaBruto(30000));
    // A tare check after the gross weight is refused even with the tare present.
    EXPECT_EQ(RecusaConferenciaTara(30000, 9000).value_or(QString()),
              QStringLiteral("Não é possível conferir a Tara pois o Peso Bruto já foi capturado! Verifique! "));
    EXPECT_EQ(RecusaConferenciaTara(0, 0).value_or(QString()),
              QStringLiteral("Não é possível conferir a Tara pois a mesma ainda não foi capturada! Verifique! "));
    EXPECT_FALSE(RecusaConferenciaTara(0, 9000));
}
