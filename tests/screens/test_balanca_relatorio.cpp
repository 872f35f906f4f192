// The weighing report from the list on the real database: "&Imprime" previews it; its header
// says what the list shows (both boxes empty on "Canceladas"); an empty list still has header
// and footer; a long observation wraps within its column and the line grows.
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "screens/balanca.h"
#include "screens/balancalookup.h"
#include "screens/balancarelatorio.h"
#include "support/test_forms_support.h"
#include "support/test_reportpdf.h"
#include "support/testdb.h"
#include "weighing/maintable.h"

#include <QDialog>
#include <QTabWidget>
#include <QSet>
#include <QTemporaryDir>

namespace {

// Seeds weighings in the test database, opens the list screen on a category and tab, builds the
// report from that list and checks the result. The checks mostly read the saved PDF back as
// positioned words, plus the captions and the built document. Control runs from SetUp through
// lista() to pdf(), so a test that needs other rows changes them before it calls lista(). Here 501
// and 502 are closed weighings of category 10 dated today, 503 is cancelled and dated yesterday,
// and category 20 has no weighing.
const char* kDados = R"sql(
DELETE FROM zanto_ven.item_pedido; DELETE FROM zanto_ven.pedido; DELETE FROM zanto_ven.romaneio;
DELETE FROM zanto_ven.recepcao_produto; DELETE FROM zanto_mat.nota_saida;
DELETE FROM zanto_pec.pesagem_item; DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_pec.controle_veiculo;
DELETE FROM zanto_pec.pesagem_origem_peso;
DELETE FROM zanto_fro.equipamento; DELETE FROM zanto_pec.categoria_pesagem_usuario; DELETE FROM zanto_pec.categoria_pesagem;
DELETE FROM zanto_ven.parametros; DELETE FROM zanto_pec.parametros; DELETE FROM zanto.config_zanto;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Um')
  ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO zanto_pec.parametros (codigo_empresa, balanca) VALUES (1, 'toledo');
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento) VALUES
  (10, 'Expedição', 0), (20, 'Vazia', 0);
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, data_peso_bruto, tara, data_tara, peso_liquido,
    id_categoria_pesagem, codigo_empresa, data_criacao, cancelado, usuario, observacao) VALUES
  (501, 'AAA1111', 31250, CURRENT_DATE + TIME '09:40', 14200, CURRENT_DATE + TIME '08:10', 17050, 10, 1,
   CURRENT_DATE, 0, 'operador', repeat('observação longa da pesagem ', 12) || 'FIM'),
  (502, 'BBB2222', 30000, CURRENT_DATE + TIME '10:00', 10000, CURRENT_DATE + TIME '09:00', 20000, 10, 1,
   CURRENT_DATE, 0, 'operador', 'curta'),
  (503, 'CCC3333', 25000, CURRENT_DATE + TIME '11:00', 9000, CURRENT_DATE + TIME '10:30', 16000, 10, 1,
   CURRENT_DATE - 1, 1, 'operador', NULL);
CALL pkg_zanto.set_empresa(1);
)sql";

class BalancaRelatorio : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db->exec(QString::fromUtf8(kDados));
        // The default locale reaches QLocale objects constructed after this call, so it is set
        // before a test creates the list. The expected texts, such as 31.250 for 31250, depend on
        // Brazilian separators.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    // The default locale belongs to the whole process, so it is put back to C for the tests that
    // run next.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    // Goes through the screen's own controls: category, search button, then the tab, where 0 is
    // pending, 1 closed and 2 cancelled. The caller owns the form and declares it before the
    // report, so the report is destroyed first.
    std::unique_ptr<TF_Balanca> lista(int categoria, int aba)
    {
        auto list = std::make_unique<TF_Balanca>();
        ShowActive(*list);
        list->DBLookupComboBox2->SetKeyValue(categoria);
        list->B_Localiza->click();
        list->PageControl1->setCurrentIndex(aba);
        return list;
    }
    // Goes through a real file, so the words are what a reader of the PDF gets, with positions in
    // points. Each call overwrites the same file; the page texts are read when the caller passes a
    // list for them.
    QVector<PdfWord> pdf(TF_BalancaRelatorio& relatorio, QStringList* pages = nullptr)
    {
        const QString file = dir.filePath(QStringLiteral("relatorio.pdf"));
        relatorio.SavePdf(file);
        if (pages)
            *pages = PdfPages(file);
        return PdfWords(file);
    }
    // Removed with its contents when the fixture is destroyed, and googletest makes a new fixture
    // for each test, so no PDF is shared between tests.
    QTemporaryDir dir;
};

} // namespace

TEST_F(BalancaRelatorio, ImprimeShowsTheWeighingReportInThePreview)
{
    auto list = lista(10, 1);
    // In place before the click, because the preview opens while click() is running. Answering
    // Rejected closes it again, so the test can go on.
    ModalScript modal([](QWidget&) { return int(QDialog::Rejected); });
    ErrorCapture errors;
    list->B_Print->click();
    EXPECT_EQ(modal.shown(), QList<QString>{QStringLiteral("F_Preview")});
    EXPECT_TRUE(errors.errors.isEmpty());
    EXPECT_EQ(list->cxGridBandTV, nullptr);  // no grid listing any more
}

TEST_F(BalancaRelatorio, HeaderSaysWhatTheListShowsAndLinesFollowTheList)
{
    auto list = lista(10, 1);
    TF_BalancaRelatorio relatorio(*list);
    QStringList pages;
    const QVector<PdfWord> words = pdf(relatorio, &pages);
    ASSERT_EQ(pages.size(), 1);
    // The day comes from the server, like CURRENT_DATE in the seed, so a test process in another
    // time zone still expects the same dates.
    const QString dia = db->value(QStringLiteral("SELECT to_char(CURRENT_DATE, 'DD/MM/YYYY')")).toString();
    // The period expected in the header starts seven days before today, which is what the list has
    // when no test touches its dates.
    const QString semana = db->value(QStringLiteral("SELECT to_char(CURRENT_DATE - 7, 'DD/MM/YYYY')")).toString();
    EXPECT_EQ(relatorio.lbEmpresa->caption, QStringLiteral("Empresa: (01) Frigorífico Um"));
    EXPECT_EQ(relatorio.lbData->caption, QStringLiteral("Data: ") + semana + QStringLiteral("  ") + dia);
    EXPECT_EQ(relatorio.lbCategoria->caption, QStringLiteral("Categoria: Expedição"));
    EXPECT_EQ(relatorio.lbSituacao->caption, QStringLiteral("Situação: (   ) Pendentes        ( X ) Fechadas"));
    EXPECT_EQ(relatorio.QRLabel1->caption, QStringLiteral("Balança"));
    // The PDF is read word by word, so a title of two words such as "Peso Bruto" has to be looked
    // up as two entries.
    for (const char* title : {"Nº", "Placa", "Peso", "Bruto", "Horário", "Tara", "Líquido", "Usuário", "Observação",
                              "BRIXELON", "Emissão:", "Página:"})
        EXPECT_TRUE(FindWord(words, QString::fromUtf8(title))) << title;
    // The list's order (newest first) and formats: weights with thousands separators, no decimals.
    const PdfWord* first = FindWord(words, QStringLiteral("502"));
    const PdfWord* second = FindWord(words, QStringLiteral("501"));
    ASSERT_TRUE(first && second);
    // Vertical positions grow downwards, so the smaller yMin means 502 is printed above 501.
    EXPECT_LT(first->yMin, second->yMin);
    const PdfWord* bruto = FindWord(words, QStringLiteral("31.250"));
    ASSERT_TRUE(bruto);
    // The observation of 501 takes several lines, but its number and gross weight both stand on
    // the first one, so their tops agree within half a point.
    EXPECT_NEAR(bruto->yMin, second->yMin, 0.5);
    EXPECT_TRUE(FindWord(words, QStringLiteral("17.050")));
    EXPECT_TRUE(FindWord(words, QStringLiteral("09:40")));
    EXPECT_TRUE(FindWord(words, QStringLiteral("08:10")));
    EXPECT_FALSE(FindWord(words, QStringLiteral("503")));  // cancelled: not on this tab
}

TEST_F(BalancaRelatorio, ATypedWeightIsNamedOnItsLine)
{
    // Inserted before the list is opened. Just the tare of 502 is marked as typed; its gross
    // weight and both weights of 501 have no such row.
    db->exec(QStringLiteral("INSERT INTO zanto_pec.pesagem_origem_peso (id_pesagem, tipo_peso, operacao, origem, peso, "
                            "estacao) VALUES (502, 'TARA', 'LEITURA', 'DIGITADO', 10000, 'E')"));
    auto list = lista(10, 1);
    TF_BalancaRelatorio relatorio(*list);
    const QVector<PdfWord> words = pdf(relatorio);
    const PdfWord* titulo = FindWord(words, QStringLiteral("Digitado"));
    const PdfWord* digitada = FindWord(words, QStringLiteral("502"));
    const PdfWord* lida = FindWord(words, QStringLiteral("501"));
    ASSERT_TRUE(titulo && digitada && lida);
    // What stands in the column on a weighing's line.
    auto naColuna = [&](const PdfWord& linha) {
        QStringList texto;
        // The column is taken as whatever lies right of its title's left edge, less one point of
        // tolerance, so this relies on no other column standing further right. Words share a line
        // when their tops differ by less than half a point.
        for (const PdfWord& w : words)
            if (w.xMin > titulo->xMin - 1 && std::abs(w.yMin - linha.yMin) < 0.5)
                texto << w.text;
        return texto;
    };
    // Compared as a whole list, so naming the gross weight as well would fail the test.
    EXPECT_EQ(naColuna(*digitada), QStringList{QStringLiteral("Tara")});
    EXPECT_TRUE(naColuna(*lida).isEmpty());
}

TEST_F(BalancaRelatorio, CanceladasHasBothBoxesEmptyAndListsTheCancelled)
{
    auto list = lista(10, 2);
    TF_BalancaRelatorio relatorio(*list);
    const QVector<PdfWord> words = pdf(relatorio);
    EXPECT_EQ(relatorio.lbSituacao->caption, QStringLiteral("Situação: (   ) Pendentes        (   ) Fechadas"));
    // The footer's BRIXELON contains an X, so this check depends on FindWord matching whole words.
    EXPECT_FALSE(FindWord(words, QStringLiteral("X")));
    EXPECT_TRUE(FindWord(words, QStringLiteral("503")));
    EXPECT_FALSE(FindWord(words, QStringLiteral("501")));
}

TEST_F(BalancaRelatorio, EmptyListHasHeaderAndFooterAndNoDetailLine)
{
    auto list = lista(20, 0);
    // Guards the premise: the rest proves something about an empty report just when the list
    // really has no rows.
    ASSERT_EQ(list->MainTable->RecordCount(), 0);
    TF_BalancaRelatorio relatorio(*list);
    const ReportDocument doc = relatorio.Build();
    ASSERT_EQ(doc.PageCount(), 1);
    const QVector<PdfWord> words = pdf(relatorio);
    for (const char* text : {"Balança", "Empresa:", "Categoria:", "Vazia", "Situação:", "Observação", "BRIXELON",
                             "Página:", "1"})
        EXPECT_TRUE(FindWord(words, QString::fromUtf8(text))) << text;
    // Nothing between the column header's lower rule and the footer.
    const PdfWord* titulo = FindWord(words, QStringLiteral("Observação"));
    const PdfWord* rodape = FindWord(words, QStringLiteral("BRIXELON"));
    ASSERT_TRUE(titulo && rodape);
    // The band searched starts 2 points below the column title and ends 2 points above the footer,
    // which leaves out the title's own line and the footer itself.
    for (const PdfWord& w : words)
        EXPECT_FALSE(w.yMin > titulo->yMax + 2 && w.yMax < rodape->yMin - 2) << w.text.toStdString();
}

TEST_F(BalancaRelatorio, LongObservationWrapsInItsColumnAndTheLineGrows)
{
    auto list = lista(10, 1);
    TF_BalancaRelatorio relatorio(*list);
    const QVector<PdfWord> words = pdf(relatorio);
    const ReportItem* coluna = relatorio.Item(QStringLiteral("dbObservacao"));
    ASSERT_TRUE(coluna);
    // An item's left is measured from the page margin in report units. The 10 mm margin is added
    // first, then the sum is turned into points to compare with the PDF.
    const double left = UnitsToPoints(MmToUnits(10) + coluna->left);
    const double right = left + UnitsToPoints(coluna->width);
    const PdfWord* numero = FindWord(words, QStringLiteral("501"));
    const PdfWord* fim = FindWord(words, QStringLiteral("FIM"));
    ASSERT_TRUE(numero && fim);
    EXPECT_GT(fim->yMin, numero->yMax + 20);  // several lines below the line's first
    // Distinct rounded tops count the printed lines: words on one line fall on the same value, and
    // the phrase repeated twelve times must give at least four.
    QSet<int> linhas;
    for (const PdfWord& w : words)
        if (w.text == QLatin1String("longa") || w.text == QLatin1String("FIM")) {
            linhas.insert(qRound(w.yMin));
            EXPECT_GE(w.xMin, left - 1);
            EXPECT_LE(w.xMax, right + 1);
        }
    EXPECT_GE(linhas.size(), 4);
    // The footer stays below the grown line.
    const PdfWord* rodape = FindWord(words, QStringLiteral("BRIXELON"));
    ASSERT_TRUE(rodape);
    EXPECT_GT(rodape->yMin, fim->yMax);
}

namespace {
// Positions grow downwards, so a word belongs to the footer when its top is at or below the
// footer's top, with half a point of tolerance.
bool doRodape(const PdfWord& w, double topoRodape)
{
    return w.yMin >= topoRodape - 0.5;
}
} // namespace

// An observation taller than a page (3 850 characters in the 20 mm column) goes on under the
// next pages' headers to its last sentence, and a word of 480 characters without blanks
// breaks inside the column: every word of both is printed, none over the footer or over
// another word.
TEST_F(BalancaRelatorio, AnObservationTallerThanAPageGoesOnOnTheNextPagesAndNothingRunsOverTheFooter)
{
    const QString palavra = PalavraSemEspacos();
    const QString frases = SetentaFrases();
    // Both texts are passed in one arg() call, so a percent sign inside the first cannot be taken
    // for the second placeholder. They stand between SQL quotes, so neither may contain a single
    // quote.
    db->exec(QStringLiteral("UPDATE zanto_pec.pesagem SET observacao = '%1' WHERE id_pesagem = 501;"
                            "UPDATE zanto_pec.pesagem SET observacao = '%2' WHERE id_pesagem = 502")
                 .arg(frases, palavra));
    auto list = lista(10, 1);
    TF_BalancaRelatorio relatorio(*list);
    QStringList pages;
    const QVector<PdfWord> words = pdf(relatorio, &pages);
    ASSERT_GE(pages.size(), 3);
    const ReportItem* coluna = relatorio.Item(QStringLiteral("dbObservacao"));
    const double left = UnitsToPoints(MmToUnits(10) + coluna->left);
    const double right = left + UnitsToPoints(coluna->width);
    const double topoRodape =
        UnitsToPoints(relatorio.PageHeight() - MmToUnits(relatorio.marginBottom) - relatorio.QRBand4->height);

    QStringList observacoes;
    for (const PdfWord& w : words) {
        // Keeps the observation column's words below the page header and above the footer. Without
        // the upper limit the column title, repeated on each page, would land in the middle of the
        // text.
        if (w.xMin < left - 1 || w.xMax > right + 1 || doRodape(w, topoRodape) || w.yMin < UnitsToPoints(MmToUnits(10) + 162))
            continue;
        observacoes << w.text;
    }
    // The list's order: 502 (the word) first, then 501 (the sentences), each whole.
    const QString lido = observacoes.join(QLatin1Char(' '));
    EXPECT_TRUE(lido.startsWith(QStringLiteral("SEM_"))) << lido.left(60).toStdString();
    // The pieces are joined with single blanks, so line and page breaks vanish, while a word lost
    // or printed twice at a page change would break the match.
    EXPECT_TRUE(lido.contains(frases)) << lido.right(200).toStdString();
    // The long word comes back in pieces, one per printed line; removing the blanks puts them
    // together again.
    EXPECT_TRUE(QString(lido).remove(QLatin1Char(' ')).contains(palavra));

    // FindWord counts pages from 1, while the document's pages further down are indexed from 0.
    for (int p = 1; p <= pages.size(); ++p) {
        EXPECT_TRUE(FindWord(words, QStringLiteral("Observação"), p)) << p;  // the column header on every page
        EXPECT_TRUE(FindWord(words, QStringLiteral("Página:"), p)) << p;
    }
    ExpectNoWordOverAnother(words);
    for (const PdfWord& w : words)
        if (!doRodape(w, topoRodape)) {
            EXPECT_LE(w.yMax, topoRodape + 0.5) << w.text.toStdString() << " on page " << w.page;
        }
    // In the document: no row's box overlaps the footer's.
    const ReportDocument doc = relatorio.Build();
    // The same footer limit as topoRodape, left in report units because the steps' rectangles are
    // not in points.
    const double rodape = relatorio.PageHeight() - MmToUnits(relatorio.marginBottom) - relatorio.QRBand4->height;
    for (int p = 0; p < doc.PageCount(); ++p)
        for (const ReportStep& s : doc.pages[size_t(p)].steps)
            if (s.kind == ReportStep::Text && s.rect.top() < rodape) {
                EXPECT_LE(s.rect.bottom(), rodape + 0.01) << s.text.left(30).toStdString() << " on page " << p + 1;
            }
}
