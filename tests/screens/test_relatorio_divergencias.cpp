// "Relatório de Divergências Balanção X Carregamento" on the real database: opened from the
// list's toolbar on the list's choices; one line per loading list of a divergent weighing with
// the limits it was judged by and its release, the justification whole, the totals counting
// each weighing once; the filters of situation and category; the same lines in a workbook that
// openpyxl reads back.
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/dateedit.h"
#include "screens/balanca.h"
#include "screens/balancalookup.h"
#include "screens/relatoriodivergencias.h"
#include "support/test_forms_support.h"
#include "support/test_reportpdf.h"
#include "support/testdb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Seeds weighings and loading lists whose figures make each rule of the report visible as a
// number, then compares three outputs with that one seed: the query's rows, the PDF's text and the
// workbook's cells. The first test reaches the dialog through the list's toolbar; the others call
// the fixture's dialog directly. Dates are relative to the current day, so expected dates are
// computed in the tests, and expected figures rely on the Brazilian locale set in SetUp.
const char* kDados = R"sql(
DELETE FROM zanto_ven.item_pedido; DELETE FROM zanto_ven.pedido; DELETE FROM zanto_ven.romaneio;
DELETE FROM zanto_pec.pesagem_item; DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_fro.equipamento;
DELETE FROM zanto_pec.categoria_pesagem_usuario; DELETE FROM zanto_pec.categoria_pesagem;
DELETE FROM zanto_ven.parametros;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Um')
  ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO zanto_ven.parametros (codigo_empresa, peso_maximo_balancao, peso_minimo_balancao) VALUES (1, 100, 50);
INSERT INTO zanto_fro.tipo_frota (codigo_tipo, descricao, peso_maximo_frota_balancao, peso_minimo_frota_balancao)
  VALUES (7, 'Carreta', 300, 200) ON CONFLICT (codigo_tipo) DO NOTHING;
INSERT INTO zanto_fro.equipamento (codigo_equipamento, numero_placa, codigo_tipo) VALUES (70, 'BBB2222', 7);
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento)
  VALUES (10, 'Expedição', 1), (20, 'Outra', 1);
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, peso_liquido, id_categoria_pesagem,
    codigo_empresa, data_criacao, cancelado, usuario) VALUES
  (701, 'AAA1111', 30000, 10000, 20000, 10, 1, CURRENT_DATE, 0, 'operador'),
  (702, 'BBB2222', 25000, 10000, 15000, 10, 1, CURRENT_DATE, 0, 'operador'),
  (703, 'CCC3333', 20000, 10000, 10000, 10, 1, CURRENT_DATE, 0, 'operador'),
  (704, 'DDD4444', 18000, 8000, 10000, 20, 1, CURRENT_DATE - 1, 0, 'operador'),
  (705, 'EEE5555', 18000, 8000, 10000, 10, 1, CURRENT_DATE - 40, 0, 'operador');
INSERT INTO zanto_ven.romaneio (sequencial_romaneio, id_pesagem, codigo_empresa, codigo_veiculo, diferenca_peso,
    usuario_liberacao_peso, data_liberacao_peso, justificativa_liberacao_peso) VALUES
  (9001, 701, 1, NULL, 500, 'supervisor', CURRENT_DATE + TIME '10:15',
   repeat('carga conferida na doca com o motorista presente. ', 9) || 'FIM DA JUSTIFICATIVA'),
  (9002, 702, 1, 70, -300, NULL, NULL, NULL),
  (9003, 702, 1, NULL, -300, NULL, NULL, NULL),
  (9004, 703, 1, NULL, 0, NULL, NULL, NULL),
  (9005, 704, 1, NULL, 250, NULL, NULL, NULL),
  (9006, 705, 1, NULL, 900, NULL, NULL, NULL);
INSERT INTO zanto_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_empresa, expedido) VALUES
  (1, 9001, 1, 1), (2, 9002, 1, 1), (3, 9003, 1, 1), (4, 9005, 1, 1);
INSERT INTO zanto_ven.item_pedido (sequencial_pedido, sequencial_item, expedido, quantidade_peso_bruto) VALUES
  (1, 1, 1, 19500), (2, 1, 1, 8000), (3, 1, 1, 7300), (4, 1, 1, 9750);
CALL pkg_zanto.set_empresa(1);
)sql";

class RelatorioDivergencias : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Of the six lists, 9004 drops out because its difference is 0 and 9006 because its
        // weighing is 40 days old. That leaves 9001, 9002, 9003 and 9005 for the tests to find.
        db->exec(QString::fromUtf8(kDados));
        // Set before the dialog is built: the expected texts, such as 20.000,0, use Brazilian
        // separators.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        dialogo = std::make_unique<TF_RelatorioDivergencias>();
        // Company 1 with 0 for the category, which leaves the categories unfiltered: the PDF test
        // finds lines of both 10 and 20. The period runs from seven days ago to today.
        dialogo->Iniciar(1, 0, QDate::currentDate().addDays(-7), QDate::currentDate());
    }
    void TearDown() override
    {
        // The dialog is destroyed before the default locale goes back to C, so it lives under one
        // locale throughout.
        dialogo.reset();
        QLocale::setDefault(QLocale::c());
    }
    QStringList romaneios()
    {
        // Runs the query again with whatever the dialog's controls hold now, so callers set the
        // filters first. The numbers come back in the query's order.
        dialogo->Consultar();
        QStringList out;
        for (int r = 0; r < dialogo->Q_Divergencias->RecordCount(); ++r)
            out << dialogo->Q_Divergencias->ValueAt(r, QStringLiteral("ROMANEIO")).toString();
        return out;
    }
    std::unique_ptr<TF_RelatorioDivergencias> dialogo;
    // The folder and the files written into it are removed with the fixture.
    QTemporaryDir dir;
};

// The line of the page that holds `text`.
QString linhaCom(const QStringList& pages, const QString& text)
{
    // Returns the first match in page order, with runs of spaces reduced to one so that expected
    // lines can be written with single spaces. Not found gives an empty string, which callers test
    // for. The match is on any part of a line, so the text sought has to be distinctive.
    for (const QString& page : pages)
        for (const QString& line : page.split(QLatin1Char('\n')))
            if (line.contains(text))
                return line.simplified();
    return {};
}

} // namespace

TEST_F(RelatorioDivergencias, TheListsToolbarOpensItOnTheListsCompanyCategoryAndDays)
{
    TF_Balanca lista;
    ShowActive(lista);
    // Category 20 is chosen in the list, so finding 20 in the dialog shows that the choice was
    // carried over.
    lista.DBLookupComboBox2->SetKeyValue(20);
    lista.B_Localiza->click();
    QString aberto;
    QVariant empresa, categoria;
    QDate inicio;
    // The choices are copied out while the dialog is open and checked after the click returns.
    // Rejected closes it without producing a report.
    ModalScript modal([&](QWidget& w) {
        aberto = w.objectName();
        auto& d = static_cast<TF_RelatorioDivergencias&>(w);
        empresa = d.cmbEmpresa->KeyValue();
        categoria = d.cmbCategoria->KeyValue();
        inicio = d.dtInicial->Value().date();
        return int(QDialog::Rejected);
    });
    // The button is found by its object name, so renaming it would give a null pointer here. The
    // script above must already be in place, as the click opens the modal dialog.
    lista.findChild<QAbstractButton*>(QStringLiteral("btnRelatorioDivergencias"))->click();
    EXPECT_EQ(aberto, QStringLiteral("F_RelatorioDivergencias"));
    EXPECT_EQ(empresa.toInt(), 1);
    EXPECT_EQ(categoria.toInt(), 20);
    EXPECT_EQ(inicio, lista.AdrockDateTimeEdit1->Value().date());
}

TEST_F(RelatorioDivergencias, ThePdfHasALinePerLoadingListTheWholeJustificationAndTotalsPerWeighing)
{
    const QString file = dir.filePath(QStringLiteral("divergencias.pdf"));
    dialogo->SalvarPdf(file);
    const QStringList pages = PdfPages(file);
    const QString texto = pages.join(QLatin1Char('\n'));
    EXPECT_TRUE(texto.contains(QStringLiteral("Relatório de Divergências Balanção X Carregamento")));
    EXPECT_FALSE(linhaCom(pages, QStringLiteral("Período: %1 a %2")
                                     .arg(QDate::currentDate().addDays(-7).toString(QStringLiteral("dd/MM/yyyy")),
                                          QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
                     .isEmpty());
    EXPECT_FALSE(linhaCom(pages, QStringLiteral("Situação: Todas")).isEmpty());

    // Net 20 000 against 19 500 loaded, judged by the company's limits, released.
    const QString l9001 = linhaCom(pages, QStringLiteral("9001"));
    // List 9001 has no vehicle, so the limits are the company's 100 and 50. A single arg() fills
    // both dates because it replaces every %1. Only the start of the line is compared, since the
    // justification follows on it.
    EXPECT_TRUE(l9001.startsWith(QStringLiteral("701 9001 AAA1111 %1 20.000,0 19.500,0 500,0 100,0 50,0 supervisor %1 10:15")
                                     .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))))
        << l9001.toStdString();
    // Two lists of one weighing, judged by the truck's fleet type; pending.
    for (const char* romaneio : {"9002", "9003"}) {
        const QString l = linhaCom(pages, QString::fromLatin1(romaneio));
        EXPECT_TRUE(l.startsWith(QStringLiteral("702 %1 BBB2222").arg(QString::fromLatin1(romaneio)))) << l.toStdString();
        // The loaded weight is the weighing's, not the list's: 8000 + 7300 = 15300 against a net
        // of 15000 gives -300 on both lines. The limits 300 and 200 belong to fleet type 7, that
        // of vehicle 70; list 9003 names no vehicle and is still expected to show them.
        EXPECT_TRUE(l.contains(QStringLiteral("15.000,0 15.300,0 -300,0 300,0 200,0"))) << l.toStdString();
    }
    EXPECT_FALSE(linhaCom(pages, QStringLiteral("9005")).isEmpty());  // another category, yesterday
    EXPECT_TRUE(linhaCom(pages, QStringLiteral("9004")).isEmpty());   // no divergence
    EXPECT_TRUE(linhaCom(pages, QStringLiteral("9006")).isEmpty());   // outside the period
    // The justification whole, wrapped within its column.
    const QString justificativa = db->value(QStringLiteral("SELECT justificativa_liberacao_peso FROM zanto_ven.romaneio "
                                                           "WHERE sequencial_romaneio = 9001")).toString();
    // Simplifying turns the line breaks of the wrapped column into single spaces, so the text can
    // be matched with the stored one, which itself has no double spaces.
    EXPECT_TRUE(texto.simplified().contains(justificativa)) << texto.toStdString();
    // Weighing 702 counts once in the totals though it has two lines.
    EXPECT_FALSE(linhaCom(pages, QStringLiteral("Pesagens divergentes: 3 Romaneios: 4 (liberados: 1, pendentes: 3)"))
                     .isEmpty());
    // Net is 20000 + 15000 + 10000, loaded 19500 + 15300 + 9750, and difference 500 - 300 + 250 =
    // 450. Counting 702 once per line would raise the net to 60000.
    EXPECT_FALSE(linhaCom(pages, QStringLiteral("Total líquido: 45.000,0 kg Total carregado: 44.550,0 kg "
                                                "Diferença total: 450,0 kg"))
                     .isEmpty());
    // Looks at where the words stand on the page, because the text searches above would pass even
    // if one column were printed over the next.
    ExpectNoWordOverAnother(PdfWords(file));
    // BALANCAO_SCREENSHOT_DIR=<folder>: the README's pictures of the dialog and the report's first page.
    if (const QString shots = qEnvironmentVariable("BALANCAO_SCREENSHOT_DIR"); !shots.isEmpty()) {
        ShowActive(*dialogo);
        EXPECT_TRUE(dialogo->grab().save(shots + QStringLiteral("/relatorio-divergencias-filtro.png")));
        // Needs pdftoppm on the path, but only when pictures are asked for. With -singlefile it
        // writes just one page and adds no page number to the name.
        EXPECT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                    {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                     QStringLiteral("-singlefile"), file,
                                     shots + QStringLiteral("/relatorio-divergencias")}),
                  0);
    }
}

TEST_F(RelatorioDivergencias, TheSituationAndTheCategoryChooseTheLines)
{
    struct Caso {
        QRadioButton* situacao;
        QVariant categoria;
        QStringList esperados;
    };
    // An empty QVariant means no category. 9001 is the one released list and 9005 the one in
    // category 20, so pending lists of category 10 come down to 9002 and 9003.
    const QList<Caso> casos{
        {dialogo->rbTodas, QVariant(), {"9001", "9002", "9003", "9005"}},
        {dialogo->rbLiberadas, QVariant(), {"9001"}},
        {dialogo->rbPendentes, QVariant(), {"9005", "9002", "9003"}},
        {dialogo->rbPendentes, 10, {"9002", "9003"}},
        {dialogo->rbTodas, 20, {"9005"}},
    };
    for (const Caso& c : casos) {
        c.situacao->setChecked(true);
        // Set in every round, empty value included, because the dialog is shared by the cases and
        // would otherwise keep the category of the one before.
        dialogo->cmbCategoria->SetKeyValue(c.categoria);
        // Both sides are sorted, so this test checks which lines are chosen and not their order;
        // the workbook test looks at the order.
        QStringList esperados = c.esperados, obtidos = romaneios();
        esperados.sort();
        obtidos.sort();
        EXPECT_EQ(obtidos, esperados) << c.situacao->objectName().toStdString() << " " << c.categoria.toInt();
    }
}

TEST_F(RelatorioDivergencias, TheWorkbookHoldsTheSameLinesAsOpenpyxlReadsThem)
{
    const QString file = dir.filePath(QStringLiteral("divergencias.xlsx"));
    EXPECT_EQ(dialogo->ExportarPara(file), 0);
    QProcess py;
    // Prints the first sheet as JSON. Numbers, texts and empty cells pass through unchanged; other
    // values, such as dates, become text because JSON has no type for them.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import sys, json, openpyxl\n"
                                                   "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                                   "print(json.dumps([[c.value if isinstance(c.value, (int, float, str)) "
                                                   "or c.value is None else str(c.value) for c in r] "
                                                   "for r in ws.iter_rows()]))\n"),
              file});
    // Allows 30 seconds for Python to finish. The exit code is checked next, so that a missing
    // module shows its own message instead of an empty row list.
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    // One row of titles and four of lines. Fatal, because the rows below are read by position.
    ASSERT_EQ(rows.size(), 5);
    QStringList titulos;
    for (const QJsonValue& v : rows.at(0).toArray())
        titulos << v.toString();
    // The column positions used below follow this order: 4 is net, 5 loaded, 6 difference, 9 to 11
    // the release.
    EXPECT_EQ(titulos, (QStringList{"Pesagem", "Romaneio", "Placa", "Data", "Líquido", "Carregado", "Diferença",
                                    "Limite +", "Limite -", "Liberado por", "Liberado em", "Justificativa"}));
    // The oldest day first: 704 (yesterday), then today's 701 and 702.
    EXPECT_EQ(rows.at(1).toArray().at(1).toDouble(), 9005);
    const QJsonArray primeira = rows.at(2).toArray();
    EXPECT_EQ(primeira.at(0).toDouble(), 701);
    EXPECT_EQ(primeira.at(1).toDouble(), 9001);
    EXPECT_EQ(primeira.at(4).toDouble(), 20000);
    EXPECT_EQ(primeira.at(5).toDouble(), 19500);
    EXPECT_EQ(primeira.at(6).toDouble(), 500);
    EXPECT_EQ(primeira.at(9).toString(), QStringLiteral("supervisor"));
    // The release time arrives as text from the Python side, so just its end is compared and the
    // date does not matter.
    EXPECT_TRUE(primeira.at(10).toString().endsWith(QStringLiteral("10:15:00"))) << primeira.at(10).toString().toStdString();
    const QString justificativa = primeira.at(11).toString();
    EXPECT_TRUE(justificativa.endsWith(QStringLiteral("FIM DA JUSTIFICATIVA")));
    // The seed repeats a 50-character sentence nine times and adds a 20-character ending, 470 in
    // all. Together with the ending checked above, this shows that the cell was not cut short.
    EXPECT_GT(justificativa.size(), 450);
    // Without this flag the checks inside the loop would pass unnoticed if 9002 were missing.
    bool achou = false;
    // Starts at 1 to skip the titles. The line is sought by its list number because 9002 and 9003
    // share weighing and day, so their relative position is not relied on.
    for (int r = 1; r < rows.size(); ++r) {
        const QJsonArray l = rows.at(r).toArray();
        if (l.at(1).toDouble() == 9002) {
            achou = true;
            EXPECT_EQ(l.at(6).toDouble(), -300);
            EXPECT_EQ(l.at(7).toDouble(), 300);
            EXPECT_EQ(l.at(8).toDouble(), 200);
            // A pending list leaves the cell empty, which openpyxl reads as None and JSON carries
            // as null, unlike an empty text.
            EXPECT_TRUE(l.at(9).isNull());
        }
    }
    EXPECT_TRUE(achou);
}
