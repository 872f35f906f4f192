// The weighing ticket from the list on the real database: the layout the configuration
// chooses, each page layout read back from its PDF with every label and value at its place,
// layout C's entry and exit order, the logo fetched once per list, the printer dialog of the
// text layout, and the text layout's bytes from the current row.
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/report/textprintjob.h"
#include "framework/widgets/bandedgrid.h"
#include "screens/balanca.h"
#include "screens/balancalookup.h"
#include "screens/balancaticket.h"
#include "support/test_forms_support.h"
#include "support/test_reportpdf.h"
#include "support/testdb.h"
#include "weighing/maintable.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cmath>

namespace {

using namespace MainTableField;

// Company 1 with its address; weighing 1042 weighed empty first (tare 08:10, gross 09:40) and
// bound to two loading lists, 1043 weighed loaded first, 1044 with equal times. Days relative
// to the server's day.
const char* kDados = R"sql(
DELETE FROM zanto_ven.item_pedido; DELETE FROM zanto_ven.pedido; DELETE FROM zanto_ven.romaneio;
DELETE FROM zanto_ven.recepcao_produto; DELETE FROM zanto_mat.nota_saida;
DELETE FROM zanto_pec.pesagem_item; DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_pec.controle_veiculo;
DELETE FROM zanto_pec.pesagem_impressao;
DELETE FROM zanto_fro.equipamento; DELETE FROM zanto_pec.categoria_pesagem_usuario; DELETE FROM zanto_pec.categoria_pesagem;
DELETE FROM zanto_ven.parametros; DELETE FROM zanto_pec.parametros; DELETE FROM zanto.config_zanto;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'x') ON CONFLICT (codigo_empresa) DO NOTHING;
UPDATE zanto_fis.empresa SET razao_social = 'FRIGORIFICO VALE VERDE', endereco = 'RODOVIA SC-283', numero = 'KM12',
    cidade = 'CONCORDIA', uf = 'SC', telefone = '4934410000', bairro = 'DISTRITO INDUSTRIAL', logotipo = NULL
  WHERE codigo_empresa = 1;
INSERT INTO zanto_pec.parametros (codigo_empresa, balanca) VALUES (1, 'toledo');
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento) VALUES (10, 'EXPEDICAO', 0);
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, uf_placa, peso_bruto, data_peso_bruto, tara, data_tara, peso_liquido,
    id_categoria_pesagem, codigo_empresa, data_criacao, cancelado, usuario, transportadora, marca_caminhao, motorista,
    identidade, numero_container, placa_container, uf_placa_container, observacao) VALUES
  (1042, 'ABC1D23', 'SC', 31250, CURRENT_DATE + TIME '09:40', 14200, CURRENT_DATE + TIME '08:10', 17050, 10, 1,
   CURRENT_DATE, 0, 'operador', 'TRANSPORTES SUL', 'SCANIA', 'JOAO SILVA', '4455667', 'MSCU1234567', 'XYZ9K88', 'PR',
   'LACRES CONFERIDOS'),
  (1043, 'DEF4567', 'PR', 29000, CURRENT_DATE + TIME '07:30', 13000, CURRENT_DATE + TIME '08:45', 16000, 10, 1,
   CURRENT_DATE, 0, 'operador', 'TRANSPORTES SUL', 'VOLVO', 'ANA LIMA', '1', NULL, NULL, NULL, NULL),
  (1044, 'GHI8901', 'SC', 28000, CURRENT_DATE + TIME '10:00', 12000, CURRENT_DATE + TIME '10:00', 16000, 10, 1,
   CURRENT_DATE, 0, 'operador', 'TRANSPORTES SUL', 'VOLVO', 'ANA LIMA', '1', NULL, NULL, NULL, NULL);
INSERT INTO zanto_ven.romaneio (sequencial_romaneio, id_pesagem, codigo_empresa, lacre_navio, lacre_inspecao,
    numero_lacre_agencia, numero_container, numero_lacre) VALUES
  (601, 1042, 1, 'NAV-601', 'INS-601', 'AGE-601', 'CONT-601', 'FRI-601'),
  (602, 1042, 1, 'NAV-602', 'INS-602', 'AGE-602', 'CONT-602', 'FRI-602');
INSERT INTO zanto.config_zanto (id_config) VALUES (1);
CALL pkg_zanto.set_empresa(1);
)sql";

// One text and the place where it must be printed. The text is held as a bare pointer, so a value
// computed at run time has to stay in a named QByteArray for as long as the entry is used.
struct Esperado {
    const char* texto;  // one or more words
    char alinhamento;   // 'L' left edge at x, 'R' right edge at x, 'C' centred on x
    double x, top;      // mm from the paper's top-left corner
};

// A point is 1/72 inch and an inch 25.4 mm, so one point is about 0.353 mm. Multiplying turns PDF
// positions into mm, dividing turns mm into points.
constexpr double MmPorPonto = 25.4 / 72.0;

class BalancaTicket : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db->exec(QString::fromUtf8(kDados));
        // Set before a test opens the list, since the default locale applies to QLocale objects
        // made afterwards; 31250 is expected as 31.250 or 31.250,00.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    // Puts the process-wide default back to C, so later tests do not inherit Brazilian formats.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // A null pointer stores SQL NULL, meaning no layout was chosen. The UPDATE has no WHERE
    // because the seed leaves a single configuration row.
    void layout(const char* valor)
    {
        db->exec(valor ? QStringLiteral("UPDATE zanto.config_zanto SET layout_ticket_balancao = '%1'").arg(QLatin1String(valor))
                       : QStringLiteral("UPDATE zanto.config_zanto SET layout_ticket_balancao = NULL"));
    }
    // The list on the closed tab of category 10, on weighing `numero`.
    std::unique_ptr<TF_Balanca> lista(int numero)
    {
        auto list = std::make_unique<TF_Balanca>();
        ShowActive(*list);
        list->DBLookupComboBox2->SetKeyValue(10);
        list->PageControl1->setCurrentIndex(1);
        // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and
        // cannot be used in a function that returns one. A row that is not found is reported and
        // the test goes on.
        EXPECT_TRUE(list->MainTable->Locate(NumeroPesagem, numero)) << numero;
        return list;
    }
    // Builds the ticket, writes it as PDF and reads the words back, so positions are checked as
    // printed. Each call overwrites ticket.pdf, but the returned words are independent of the
    // file.
    QVector<PdfWord> palavras(Report& ticket)
    {
        const QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));
        ticket.Build().SavePdf(pdf);
        return PdfWords(pdf);
    }
    // Every expected text stands where it belongs, within 0.5 mm.
    static void conferir(const QVector<PdfWord>& words, const QList<Esperado>& esperados)
    {
        for (const Esperado& e : esperados) {
            // The PDF gives single words, so an expected text such as "PESO BRUTO" is searched as
            // two neighbours in the word list.
            const QStringList partes = QString::fromUtf8(e.texto).split(QLatin1Char(' '));
            // The run of words nearest to the expected top.
            int melhor = -1;
            double distancia = 1e9;
            // The bound keeps the whole run inside the list: two parts in five words try starts 0
            // to 3. With more parts than words the loop does not run and the text is reported as
            // not printed.
            for (int i = 0; i + partes.size() <= words.size(); ++i) {
                bool igual = true;
                for (int k = 0; k < partes.size() && igual; ++k)
                    igual = words[i + k].text == partes[k];
                // The same text can be printed more than once. On layout C weighing 1042 has
                // 31.250,00 at 72.0 mm as the exit weight and at 87.8 mm as the gross; looking for
                // 87.8 picks the second, as the first is 15.8 mm away.
                if (igual && std::fabs(words[i].yMin * MmPorPonto - e.top) < distancia) {
                    distancia = std::fabs(words[i].yMin * MmPorPonto - e.top);
                    melhor = i;
                }
            }
            // A failed ASSERT leaves this function but not the calling test: the remaining texts
            // of this call are skipped, and the test's later checks still run.
            ASSERT_GE(melhor, 0) << e.texto << " not printed";
            const PdfWord& first = words[melhor];
            const PdfWord& last = words[melhor + partes.size() - 1];
            // The run is measured as one block: the first word's left edge, the last word's right
            // edge, or the middle between those two.
            const double x = e.alinhamento == 'L'   ? first.xMin * MmPorPonto
                             : e.alinhamento == 'R' ? last.xMax * MmPorPonto
                                                    : (first.xMin + last.xMax) / 2 * MmPorPonto;
            EXPECT_NEAR(x, e.x, 0.5) << e.texto;
            EXPECT_NEAR(first.yMin * MmPorPonto, e.top, 0.5) << e.texto;
        }
    }
    // Asks the server, whose CURRENT_DATE also dated the seeded weighings, so the test process's
    // own clock and time zone play no part.
    static QString hoje() { return db->value(QStringLiteral("SELECT to_char(CURRENT_DATE, 'DD/MM/YYYY')")).toString(); }

    // A new folder for each test, deleted with the fixture.
    QTemporaryDir dir;
};

// 1.5-point lines (2 report units) of the layout's document, as mm rectangles' corners.
QList<QLineF> molduras(const ReportDocument& doc)
{
    QList<QLineF> out;
    // Looks at the first page and keeps the lines whose pen is 2 units wide. Lines of another
    // width are left out, so the size of the result counts frame lines alone.
    for (const ReportStep& s : doc.pages.at(0).steps)
        if (s.kind == ReportStep::Line && std::fabs(s.penWidth - 2.0) < 1e-9)
            out << QLineF(UnitsToMm(s.line.x1()), UnitsToMm(s.line.y1()), UnitsToMm(s.line.x2()), UnitsToMm(s.line.y2()));
    return out;
}

// The two ends are compared in order, so a line drawn from right to left or from bottom to top
// does not match the same line given the other way round. Each coordinate may differ by less than
// 0.05 mm.
bool temLinha(const QList<QLineF>& linhas, double x1, double y1, double x2, double y2)
{
    for (const QLineF& l : linhas)
        if (std::fabs(l.x1() - x1) < 0.05 && std::fabs(l.y1() - y1) < 0.05 && std::fabs(l.x2() - x2) < 0.05
            && std::fabs(l.y2() - y2) < 0.05)
            return true;
    return false;
}

// Makes a plain PNG in memory, with no image file needed. The 200 x 70 size matters: the logo test
// checks that the picture comes back from the database with exactly these dimensions.
QByteArray logoPng()
{
    QImage logo(200, 70, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return png;
}

} // namespace

TEST_F(BalancaTicket, LayoutBEveryItemAtItsPlaceAndFramedWeightRows)
{
    auto list = lista(1042);
    const auto ticket = list->TicketPagina(LayoutTicket::B);
    const QString dia = hoje();
    // Labels and values are placed by their left edge, the title by its right edge and the weights
    // by the middle of their column: (133.4 + 168.8) / 2 = 151.1 mm. The second number is the top
    // of the text.
    const QList<Esperado> esperados{
        {"PESAJES GENERALES", 'R', 180.4, 11.6},
        {"EMPRESA", 'L', 5.9, 31.0},      {"TRANSPORTES SUL", 'L', 31.5, 31.0},
        {"Nº PESAJE", 'L', 5.9, 36.8},    {"1042", 'L', 31.5, 36.8},
        {"PRODUCTO", 'L', 5.9, 42.6},     {"EXPEDICAO", 'L', 31.5, 42.6},
        {"MATRICULA", 'L', 5.9, 55.6},    {"ABC1D23", 'L', 31.5, 55.6},
        {"MARCA", 'L', 5.9, 61.4},        {"SCANIA", 'L', 31.5, 61.4},
        {"CHOFER", 'L', 5.9, 67.2},       {"JOAO SILVA", 'L', 31.5, 67.2},
        {"C.I.", 'L', 115.9, 67.2},       {"4455667", 'L', 124.0, 67.2},
        {"FECHA / HORA", 'L', 64.8, 76.2}, {"PESO KG", 'L', 143.4, 76.2},
        {"PESO BRUTO", 'L', 5.9, 87.3},   {"31.250", 'C', (133.4 + 168.8) / 2, 87.3},
        {"TARA", 'L', 5.9, 103.7},        {"14.200", 'C', (133.4 + 168.8) / 2, 103.7},
        {"LIQUIDO", 'L', 5.9, 120.1},     {"17.050", 'C', (133.4 + 168.8) / 2, 120.1},
        {"OBSERVACIONES", 'L', 5.9, 135.7}, {"LACRES CONFERIDOS", 'L', 5.9, 140.2},
    };
    const QVector<PdfWord> words = palavras(*ticket);
    conferir(words, esperados);
    // The dates centred in 46.6-107.7 on their rows.
    const QByteArray bruto = (dia + QStringLiteral(" 09:40")).toUtf8(), tara = (dia + QStringLiteral(" 08:10")).toUtf8();
    // bruto and tara are named arrays because the entries keep just pointers to their bytes. The
    // dates are centred at (46.6 + 107.7) / 2 = 77.15 mm.
    conferir(words, {{bruto.constData(), 'C', (46.6 + 107.7) / 2, 87.3}, {tara.constData(), 'C', (46.6 + 107.7) / 2, 103.7}});

    // The frames are read from the built document, since the PDF reader used here returns words
    // and no lines.
    const QList<QLineF> linhas = molduras(ticket->Build());
    // Gross and tare have the same frame, 8.2 mm high, with verticals at both ends and one at
    // 116.2 between the date and the weight.
    for (double top : {85.2, 101.6}) {
        const double bottom = top + 8.2;
        EXPECT_TRUE(temLinha(linhas, 38.4, top, 181.8, top)) << top;
        EXPECT_TRUE(temLinha(linhas, 38.4, bottom, 181.8, bottom)) << top;
        for (double x : {38.4, 116.2, 181.8})
            EXPECT_TRUE(temLinha(linhas, x, top, x, bottom)) << top << " " << x;
    }
    EXPECT_TRUE(temLinha(linhas, 116.2, 118.0, 181.8, 118.0));
    EXPECT_TRUE(temLinha(linhas, 116.2, 126.2, 181.8, 126.2));
    EXPECT_FALSE(temLinha(linhas, 38.4, 118.0, 38.4, 126.2));  // the net weight's frame starts at 116.2
    // Two full rows have two horizontals and three verticals each, and the net weight's box has
    // four sides: 5 * 2 + 4 = 14. The exact count also catches a frame line drawn twice or in
    // excess.
    EXPECT_EQ(linhas.size(), 5 * 2 + 4);
    // No page footer: nothing below the observation.
    for (const PdfWord& w : words)
        EXPECT_LT(w.yMax * MmPorPonto, 170) << w.text.toStdString();
}

TEST_F(BalancaTicket, LayoutDEveryItemAtItsPlaceWithTheFirstListsSeals)
{
    // Weighing 1042 is bound to loading lists 601 and 602, so the seals expected below show which
    // of the two the ticket takes.
    auto list = lista(1042);
    const auto ticket = list->TicketPagina(LayoutTicket::D);
    const QList<Esperado> esperados{
        {"PESAJES GENERALES", 'R', 180.4, 8.5},
        {"EMPRESA", 'R', 57.3, 17.5},     {"TRANSPORTES SUL", 'L', 59.3, 17.5},
        {"Nº PESAJE", 'R', 57.3, 22.5},   {"1042", 'L', 59.3, 22.5},
        {"PRODUCTO", 'R', 57.3, 27.5},    {"EXPEDICAO", 'L', 59.3, 27.5},
        {"CHAPA", 'R', 57.3, 34.1},       {"ABC1D23", 'L', 59.3, 34.1},
        {"MARCA", 'R', 57.3, 39.2},       {"SCANIA", 'L', 59.3, 39.2},
        {"CHOFER", 'R', 57.3, 44.2},      {"JOAO SILVA", 'L', 59.3, 44.2},
        {"C.I.", 'L', 140.5, 44.2},       {"4455667", 'L', 148.6, 44.2},
        {"CONTENEDOR", 'R', 57.3, 49.2},  {"MSCU1234567", 'L', 59.3, 49.2},
        {"CHAPA CONTENEDOR / FURGON", 'R', 57.3, 54.0}, {"PR", 'L', 59.3, 54.0}, {"XYZ9K88", 'L', 65.6, 54.0},
        {"PRECINTO NAVIERA", 'R', 57.3, 59.0},     {"NAV-601", 'L', 59.3, 59.0},
        {"PRECINTO FRIGORIFICO", 'R', 57.3, 63.8}, {"FRI-601", 'L', 59.3, 63.8},
        {"PRECINTO ADUANA", 'R', 57.3, 68.5},      {"AGE-601", 'L', 59.3, 68.5},
        {"PRECINTO INSPECCION", 'R', 57.3, 73.3},  {"INS-601", 'L', 59.3, 73.3},
        {"FECHA / HORA", 'L', 64.8, 79.1}, {"PESO KG", 'L', 143.4, 79.1},
        {"PESO BRUTO", 'R', 36.4, 86.3},  {"31.250", 'C', (133.4 + 168.8) / 2, 86.3},
        {"TARA", 'R', 36.4, 96.3},        {"14.200", 'C', (133.4 + 168.8) / 2, 96.3},
        {"LIQUIDO", 'R', 36.4, 106.6},    {"17.050", 'C', (133.4 + 168.8) / 2, 106.6},
        {"OBSERVACIONES", 'L', 5.9, 113.2}, {"LACRES CONFERIDOS", 'L', 5.9, 118.0},
        {"FIRMA DEL CHOFER", 'C', (28.5 + 63.3) / 2, 135.7},
        {"ENCARGADO DE AREA", 'C', (124.6 + 163.8) / 2, 135.7},
    };
    const QVector<PdfWord> words = palavras(*ticket);
    conferir(words, esperados);
    EXPECT_FALSE(FindWord(words, QStringLiteral("NAV-602")));  // one ticket, the first list's seals
    const QList<QLineF> linhas = molduras(ticket->Build());
    // Two samples place the frames, the top of the gross row and the left side of the net box
    // (104.5 to 112.7 mm); the count of 14 that follows covers the number of lines.
    EXPECT_TRUE(temLinha(linhas, 38.4, 84.2, 181.8, 84.2));
    EXPECT_TRUE(temLinha(linhas, 116.2, 104.5, 116.2, 112.7));
    EXPECT_EQ(linhas.size(), 5 * 2 + 4);
}

TEST_F(BalancaTicket, LayoutCEveryItemAtItsPlaceAndTheEntryLineTakesTheFirstWeight)
{
    const QString dia = hoje();
    // Kept in a variable that outlives the tables below, which store a pointer to its bytes.
    const QByteArray diaUtf8 = dia.toUtf8();
    // The company's lines centred as designed, 2.1 mm lower and the labels at 5 mm instead
    // of 2 mm: every text keeps 5 mm from the paper's edges.
    const QList<Esperado> fixos{
        {"FRIGORIFICO VALE VERDE", 'C', 188.9 / 2, 5.0},
        {"RODOVIA SC-283 KM12", 'C', 188.9 / 2, 11.1},
        {"CONCORDIA - SC / 4934410000", 'C', 188.9 / 2, 15.6},
        {"DISTRITO INDUSTRIAL", 'C', 188.9 / 2, 20.1},
        {"FORNECEDOR", 'L', 5.0, 35.5},   {"TRANSPORTES SUL", 'L', 31.0, 35.5},
        {"DATA", 'L', 108.0, 35.5},       {diaUtf8.constData(), 'L', 120.0, 35.5},
        {"PRODUTO", 'L', 5.0, 41.0},      {"EXPEDICAO", 'L', 31.0, 41.0},
        {"Nº PESAGEM", 'L', 95.5, 41.0},
        {"MOTORISTA", 'L', 5.0, 46.6},    {"PLACA", 'L', 105.6, 46.6},
        {"OPERADOR", 'L', 5.0, 52.1},     {"operador", 'L', 31.0, 52.1},
        {"PESO ENTRADA", 'L', 5.0, 66.1}, {"PESO SAIDA", 'L', 5.0, 72.0},
        {"PESO BRUTO", 'L', 5.0, 87.8},   {"TARA", 'L', 5.0, 93.7}, {"LIQUIDO", 'L', 5.0, 99.2},
        {"OBSERVAÇÕES", 'L', 5.0, 108.5}, {"BALANÇA", 'C', (116.4 + 163.8) / 2, 149.2},
    };
    // The entry line shows the weight taken first. For 1042 the tare at 08:10 precedes the gross
    // at 09:40, so entry is 14.200,00 and exit 31.250,00. For 1043 the gross at 07:30 comes first
    // and the order turns round. With equal times, as in 1044, the gross weight counts as the
    // entry.
    const struct {
        int numero;
        const char *placa, *bruto, *tara, *liquido, *entrada, *horaEntrada, *saida, *horaSaida;
    } cases[] = {
        {1042, "ABC1D23", "31.250,00", "14.200,00", "17.050,00", "14.200,00", "08:10", "31.250,00", "09:40"},  // tare first
        {1043, "DEF4567", "29.000,00", "13.000,00", "16.000,00", "29.000,00", "07:30", "13.000,00", "08:45"},  // gross first
        {1044, "GHI8901", "28.000,00", "12.000,00", "16.000,00", "28.000,00", "10:00", "12.000,00", "10:00"},  // equal
    };
    for (const auto& c : cases) {
        // Adds the weighing's number to failure messages, since the same checks run for three
        // rows.
        SCOPED_TRACE(c.numero);
        auto list = lista(c.numero);
        const auto ticket = list->TicketPagina(LayoutTicket::C);
        const QVector<PdfWord> words = palavras(*ticket);
        // These texts are equal for the three weighings, which share carrier, category, operator
        // and day. What differs from row to row is checked separately below.
        conferir(words, fixos);
        // Named so that its bytes stay valid while conferir reads them through the entry's
        // pointer.
        const QByteArray numero = QByteArray::number(c.numero);
        conferir(words, {
            {numero.constData(), 'L', 120.0, 41.0}, {c.placa, 'L', 120.0, 46.6},
            {c.entrada, 'R', 57.7, 66.1}, {diaUtf8.constData(), 'L', 70.0, 66.1}, {c.horaEntrada, 'L', 96.0, 66.1},
            {c.saida, 'R', 57.7, 72.0}, {c.horaSaida, 'L', 96.0, 72.0},
            {c.bruto, 'R', 57.7, 87.8}, {c.tara, 'R', 57.7, 93.7}, {c.liquido, 'R', 57.7, 99.2},
        });
        // The unit stands after entry, exit, gross, tare and net, so five are expected. Each
        // starts at 59.0 mm, just right of the weights, which end at 57.7 mm.
        int kgs = 0;
        for (const PdfWord& w : words)
            if (w.text == QLatin1String("KG")) {
                ++kgs;
                EXPECT_NEAR(w.xMin * MmPorPonto, 59.0, 0.5);
            }
        EXPECT_EQ(kgs, 5);
    }
    // Checked outside the loop because 1042 is the one seeded weighing with an observation; the
    // other two store NULL.
    auto list = lista(1042);
    conferir(palavras(*list->TicketPagina(LayoutTicket::C)), {{"LACRES CONFERIDOS", 'L', 5.0, 113.0}});
}

TEST_F(BalancaTicket, PageLayoutsShowInThePreviewAndTheLogoIsFetchedOncePerList)
{
    // The picture's bytes travel as base64 text, which contains no quote that could end the SQL
    // literal, and PostgreSQL's decode turns them back into binary.
    db->exec(QStringLiteral("UPDATE zanto_fis.empresa SET logotipo = decode('%1', 'base64') WHERE codigo_empresa = 1")
                 .arg(QString::fromLatin1(logoPng().toBase64())));
    // One list serves the three layouts, so the button has to follow a configuration changed while
    // the list is open.
    auto list = lista(1042);
    for (const char* valor : {"LAYOUT_B", "LAYOUT_C", "LAYOUT_D"}) {
        layout(valor);
        // A new script for each pass, so shown() holds the dialogs of this click alone.
        ModalScript modal([](QWidget&) { return int(QDialog::Rejected); });
        ErrorCapture errors;
        list->SpeedButton11->click();
        EXPECT_EQ(modal.shown(), QList<QString>{QStringLiteral("F_Preview")}) << valor;
        EXPECT_TRUE(errors.errors.isEmpty()) << valor;
    }
    const auto b = list->TicketPagina(LayoutTicket::B);
    ASSERT_TRUE(b->Logo);
    // The picture keeps its own pixel size, 200 x 70; fitting it into the box is left to
    // keepAspect.
    EXPECT_EQ(b->Logo->picture.size(), QSize(200, 70));
    EXPECT_TRUE(b->Logo->keepAspect);
    EXPECT_FALSE(list->TicketPagina(LayoutTicket::C)->Logo);  // layout C has none
    // Fetched once: a logo removed afterwards still prints on this list's tickets...
    db->exec(QStringLiteral("UPDATE zanto_fis.empresa SET logotipo = NULL"));
    // The database no longer has a logo, so a picture here can come just from what this list
    // fetched earlier.
    EXPECT_FALSE(list->TicketPagina(LayoutTicket::D)->Logo->picture.isNull());
    // ...and a new list without one leaves the box empty.
    auto other = lista(1042);
    // The logo item still exists on the ticket, with a null picture. The loop over the steps then
    // confirms that such an item draws no image at all.
    EXPECT_TRUE(other->TicketPagina(LayoutTicket::B)->Logo->picture.isNull());
    const ReportDocument doc = other->TicketPagina(LayoutTicket::B)->Build();
    for (const ReportStep& s : doc.pages.at(0).steps)
        EXPECT_NE(s.kind, ReportStep::Image);
}

TEST_F(BalancaTicket, TextLayoutAsksForThePrinterFirstAndCancelPrintsNothing)
{
    // The cast gives both entries the type const char*; a bare nullptr beside a string literal
    // would stop the braced list from being deduced. NULL and LAYOUT_A must both lead to the text
    // layout.
    for (const char* valor : {static_cast<const char*>(nullptr), "LAYOUT_A"}) {
        layout(valor);
        auto list = lista(1042);
        ModalScript modal([](QWidget&) { return int(QDialog::Rejected); });
        ErrorCapture errors;
        list->SpeedButton11->click();
        EXPECT_EQ(modal.shown(), QList<QString>{QStringLiteral("TextPrintDialog")});
        EXPECT_TRUE(errors.errors.isEmpty());
        // The ticket's query is still closed after the cancel, which shows that the printer is
        // asked for before data is read.
        EXPECT_FALSE(list->Q_Ticket->Active());  // nothing was filled
    }
}

// The text ticket printed to a file from the button: the file holds the ticket and the
// operator is told where it went.
TEST_F(BalancaTicket, TextTicketPrintedToAFileSaysWhereItWent)
{
    layout("LAYOUT_A");
    auto list = lista(1042);
    const QString file = dir.filePath(QStringLiteral("ticket-botao.prn"));
    // Plays the operator who chooses a file in the printer dialog. If another kind of dialog
    // appears the cast gives null and the answer is Rejected, so no file is written and the test
    // fails when opening it.
    ModalScript modal([&](QWidget& w) {
        auto* dialog = qobject_cast<QPrintDialog*>(&w);
        if (!dialog)
            return int(QDialog::Rejected);
        // The name is set on the dialog's own printer, before the dialog is accepted, so it is
        // there when the caller reads the chosen destination.
        dialog->printer()->setOutputFileName(file);
        return int(QDialog::Accepted);
    });
    // Created before the click, because the message about the file appears while click() is still
    // running.
    PromptScript prompts;
    ErrorCapture errors;
    list->SpeedButton11->click();
    EXPECT_TRUE(errors.errors.isEmpty()) << errors.errors.join(QLatin1Char('|')).toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The ticket is generated again from the same row and compared byte for byte, so a change made
    // on the way to the file, such as converted line ends, would show.
    EXPECT_EQ(f.readAll(), list->TicketTexto());
    // The whole list is compared: exactly one message, ending in the full path of the file.
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Impressão gravada no arquivo:\n") + file});
}

TEST_F(BalancaTicket, TextLayoutPrintsTheCurrentRowToTheChosenDestination)
{
    // Set before the list is opened. This setting decides how the net weight's line is written,
    // which the check on "Liquido" below depends on.
    db->exec(QStringLiteral("UPDATE zanto.config_zanto SET calculo_faturamento = 'METODO_C'"));
    auto list = lista(1042);
    const QString file = dir.filePath(QStringLiteral("ticket.prn"));
    // Passes the destination directly, with no printer name and a file path, so the dialog plays
    // no part in this test.
    list->ImprimirTicketTexto(TextPrintDestination{QString(), file});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, list->TicketTexto());
    EXPECT_TRUE(bytes.contains("1042"));
    // With METODO_C the net weight stays in the bold of its label.
    EXPECT_TRUE(bytes.contains(QByteArray("Liquido") + QByteArray(27, ' ') + QByteArray("17.050,00 Kg")));
    EXPECT_TRUE(bytes.contains("LACRES CONFERIDOS"));
    // The header box starts unchecked, and then the company's lines are left out of the ticket.
    EXPECT_FALSE(bytes.contains("FRIGORIFICO VALE VERDE"));
    list->CheckBox3->setChecked(true);  // "Cabeçalho": the company's lines from the list
    const QByteArray com = list->TicketTexto();
    // The same list and row give the company's lines once the box is checked. They are composed
    // from several columns: street and number make "RODOVIA SC-283 KM12", and city, state and
    // telephone make the third line.
    EXPECT_TRUE(com.contains("FRIGORIFICO VALE VERDE"));
    EXPECT_TRUE(com.contains("RODOVIA SC-283 KM12"));
    EXPECT_TRUE(com.contains("CONCORDIA - SC / 4934410000"));
}

TEST_F(BalancaTicket, AnErrorWhileFillingReachesTheErrorDialogWithoutAPreview)
{
    layout("LAYOUT_D");
    auto list = lista(1042);
    // Renaming a column that the ticket reads makes its query fail. It is done after the list is
    // open, so the error belongs to the ticket and not to opening the list.
    db->exec(QStringLiteral("ALTER TABLE zanto_ven.romaneio RENAME COLUMN lacre_navio TO lacre_navio_x"));
    ModalScript modal([](QWidget&) { return int(QDialog::Rejected); });
    ErrorCapture errors;
    list->SpeedButton11->click();
    // The name is restored before the first check, because a failed ASSERT leaves the test at once
    // and the table would stay changed for the tests that follow.
    db->exec(QStringLiteral("ALTER TABLE zanto_ven.romaneio RENAME COLUMN lacre_navio_x TO lacre_navio"));
    EXPECT_TRUE(modal.shown().isEmpty());
    // Exactly one error is expected, and the ASSERT also protects the access to errors[0] below.
    ASSERT_EQ(errors.errors.size(), 1);
    EXPECT_TRUE(errors.errors[0].contains(QLatin1String("lacre_navio"))) << errors.errors[0].toStdString();
}

namespace {

// The paper (A4) and the 5 mm every text keeps from its edges, in points.
constexpr double A4LarguraPt = 595.28, A4AlturaPt = 841.89, MargemPt = 5 / MmPorPonto;

// Ties a layout to its observation box, in mm from the paper's corner. abaixo is null when the
// test has no text to look for under the box, as with layout B.
struct Caixa {
    LayoutTicket layout;
    const char* nome;
    double left, top, width, height;  // mm: the layout's observation box
    const char* abaixo;               // the text printed under the box
};

} // namespace

// Every field long, the observation 3 850 characters (then one word of 480 without blanks),
// the company's address long, both weights typed: on each page layout the observation is cut
// at its box with "…", no word is drawn over another, and every text keeps 5 mm from the
// paper's edges.
TEST_F(BalancaTicket, LongTextsStayInTheirBoxesAndEveryTextInsideThePaper)
{
    const QString palavra = PalavraSemEspacos();
    // Fills the fields of weighing 1042, loading list 601 and the company with texts wider than
    // their places. The two origin rows mark gross and tare as typed, which adds the word DIGITADO
    // to the ticket.
    db->exec(QStringLiteral(R"sql(
UPDATE zanto_pec.pesagem SET transportadora = repeat('TRANSPORTADORA ', 10), motorista = repeat('MOTORISTA ', 15),
    marca_caminhao = repeat('MARCA ', 10), identidade = repeat('9', 30), numero_container = repeat('CONT', 7),
    placa_container = repeat('P', 10)
  WHERE id_pesagem = 1042;
UPDATE zanto_ven.romaneio SET lacre_navio = repeat('NAVIO ', 5), numero_lacre = repeat('FRIG ', 6)
  WHERE sequencial_romaneio = 601;
UPDATE zanto_fis.empresa SET razao_social = repeat('FRIGORIFICO ', 12), endereco = repeat('AVENIDA DOS FRIGORIFICOS ', 6),
    cidade = repeat('CONCORDIA ', 10), bairro = repeat('DISTRITO ', 11)
  WHERE codigo_empresa = 1;
INSERT INTO zanto_pec.pesagem_origem_peso (id_pesagem, tipo_peso, operacao, origem, peso, estacao) VALUES
  (1042, 'BRUTO', 'LEITURA', 'DIGITADO', 31250, 'ESTACAO'), (1042, 'TARA', 'LEITURA', 'DIGITADO', 14200, 'ESTACAO');
)sql"));
    const Caixa caixas[] = {
        {LayoutTicket::B, "B", 5.9, 140.2, 175.9, 23.5, nullptr},
        {LayoutTicket::D, "D", 5.9, 118.0, 175.9, 10.3, "FIRMA"},
        {LayoutTicket::C, "C", 5.0, 113.0, 175.9, 21.2, "BALANÇA"},
    };
    // The two observations overflow in different ways: sentences can break at blanks, while the
    // single long word has to be broken inside.
    for (const QString& observacao : {SetentaFrases(), palavra}) {
        db->exec(QStringLiteral("UPDATE zanto_pec.pesagem SET observacao = '%1' WHERE id_pesagem = 1042").arg(observacao));
        for (const Caixa& c : caixas) {
            SCOPED_TRACE(testing::Message() << "layout " << c.nome << ", observation of " << observacao.left(3).toStdString());
            // A new list after each update, so that the ticket is built from the observation just
            // stored.
            auto list = lista(1042);
            const QVector<PdfWord> words = palavras(*list->TicketPagina(c.layout));
            // Makes sure the mark for typed weights is really on the page; otherwise the overlap
            // check would pass without having tested it.
            ASSERT_TRUE(FindWord(words, QStringLiteral("DIGITADO")));
            ExpectNoWordOverAnother(words);
            for (const PdfWord& a : words) {
                // The four limits are the paper's edges less the margin, with 0.1 point allowed
                // for rounding in the PDF's coordinates.
                EXPECT_GE(a.xMin, MargemPt - 0.1) << a.text.toStdString();
                EXPECT_LE(a.xMax, A4LarguraPt - MargemPt + 0.1) << a.text.toStdString();
                EXPECT_GE(a.yMin, MargemPt - 0.1) << a.text.toStdString();
                EXPECT_LE(a.yMax, A4AlturaPt - MargemPt + 0.1) << a.text.toStdString();
            }
            // The observation: inside its box, the last word shown ends in "…".
            const double top = c.top / MmPorPonto, bottom = (c.top + c.height) / MmPorPonto;
            const PdfWord* ultima = nullptr;
            int dentro = 0;
            for (const PdfWord& w : words) {
                // A word is taken by its top alone, so one that starts inside the box and runs
                // past its bottom is kept and fails the yMax check below.
                if (w.yMin < top - 0.5 || w.yMin > bottom)
                    continue;
                ++dentro;
                EXPECT_LE(w.yMax, bottom + 0.5) << w.text.toStdString();
                EXPECT_GE(w.xMin, c.left / MmPorPonto - 0.5) << w.text.toStdString();
                EXPECT_LE(w.xMax, (c.left + c.width) / MmPorPonto + 0.5) << w.text.toStdString();
                // Finds the last word in reading order, whatever order the PDF lists them in: a
                // word more than 1 point lower wins, and on the same line the one further right.
                if (!ultima || w.yMin > ultima->yMin + 1 || (std::fabs(w.yMin - ultima->yMin) <= 1 && w.xMin > ultima->xMin))
                    ultima = &w;
            }
            // At least two pieces must be in the box, so the long word without blanks cannot pass
            // by being printed as one cut piece.
            EXPECT_GE(dentro, 2);
            ASSERT_TRUE(ultima);
            // U+2026 is the single character "…", not three full stops.
            EXPECT_TRUE(ultima->text.endsWith(QChar(0x2026))) << ultima->text.toStdString();
            if (c.abaixo) {
                const PdfWord* abaixo = FindWord(words, QString::fromUtf8(c.abaixo));
                ASSERT_TRUE(abaixo);
                EXPECT_GT(abaixo->yMin, ultima->yMax);
            }
        }
    }
    // The stored text is whole.
    EXPECT_EQ(db->value(QStringLiteral("SELECT length(observacao) FROM zanto_pec.pesagem WHERE id_pesagem = 1042")).toInt(),
              480);
}

// Gross - tare = net on every ticket, as printed: layouts B and D print the decimals the
// weights have (no longer rounded each to a whole kilogram), C at least two, the text layout
// two with the net the printed difference.
TEST_F(BalancaTicket, PrintedFiguresAgreeOnEveryLayout)
{
    // Stored weights, then the figures expected on B and D, on C and on the text ticket. In the
    // second case 1000.125 has three decimals, so the page layouts print 0.5 as 0,500. The text
    // ticket keeps two: 1.000,13 less 0,50 gives 999,63.
    const struct {
        const char *bruto, *tara, *liquido;  // as stored
        const char *b[3], *c[3], *texto[3];  // printed gross, tare, net
    } cases[] = {
        {"31250.5", "14200.25", "17050.25",
         {"31.250,50", "14.200,25", "17.050,25"}, {"31.250,50", "14.200,25", "17.050,25"},
         {"31.250,50", "14.200,25", "17.050,25"}},
        {"1000.125", "0.5", "999.625",
         {"1.000,125", "0,500", "999,625"}, {"1.000,125", "0,500", "999,625"}, {"1.000,13", "0,50", "999,63"}},
        {"31250", "14200", "17050", {"31.250", "14.200", "17.050"}, {"31.250,00", "14.200,00", "17.050,00"},
         {"31.250,00", "14.200,00", "17.050,00"}},
    };
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // Reads a printed figure back as a number, taking the point as thousands separator and the
    // comma as decimal sign.
    auto numero = [&](const char* texto) { return brasil.toDouble(QString::fromLatin1(texto)); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bruto);
        // The stored figures go into the SQL unquoted, so they are written with a decimal point,
        // unlike the printed ones.
        db->exec(QStringLiteral("UPDATE zanto_pec.pesagem SET peso_bruto = %1, tara = %2, peso_liquido = %3 "
                                "WHERE id_pesagem = 1042")
                     .arg(QLatin1String(c.bruto), QLatin1String(c.tara), QLatin1String(c.liquido)));
        // Checks the table of expected figures before the tickets: in each printed triple gross
        // less tare must equal net, with 1e-9 left for binary rounding. The tickets are then
        // compared with figures known to agree.
        for (const auto* printed : {c.b, c.c, c.texto})
            EXPECT_NEAR(numero(printed[0]) - numero(printed[1]), numero(printed[2]), 1e-9) << printed[0];
        auto list = lista(1042);
        const double centro = (133.4 + 168.8) / 2;
        conferir(palavras(*list->TicketPagina(LayoutTicket::B)),
                 {{c.b[0], 'C', centro, 87.3}, {c.b[1], 'C', centro, 103.7}, {c.b[2], 'C', centro, 120.1}});
        conferir(palavras(*list->TicketPagina(LayoutTicket::D)),
                 {{c.b[0], 'C', centro, 86.3}, {c.b[1], 'C', centro, 96.3}, {c.b[2], 'C', centro, 106.6}});
        conferir(palavras(*list->TicketPagina(LayoutTicket::C)),
                 {{c.c[0], 'R', 57.7, 87.8}, {c.c[1], 'R', 57.7, 93.7}, {c.c[2], 'R', 57.7, 99.2}});
        // The text ticket ends its lines with CR LF, so splitting there gives one entry per
        // printed line.
        const QStringList texto = QString::fromLatin1(list->TicketTexto()).split(QStringLiteral("\r\n"));
        // Takes the first line that contains the label. If there is none, value(0) gives an empty
        // string, and the check below fails instead of reading outside the list.
        const QString bruto = texto.filter(QStringLiteral("Peso Bruto")).value(0);
        const QString tara = texto.filter(QStringLiteral("Tara")).value(0);
        const QString liquido = texto.filter(QStringLiteral("Liquido")).value(0);
        EXPECT_TRUE(bruto.contains(QLatin1String(c.texto[0]))) << bruto.toStdString();
        EXPECT_TRUE(tara.contains(QLatin1String(c.texto[1]))) << tara.toStdString();
        EXPECT_TRUE(liquido.contains(QLatin1String(c.texto[2]))) << liquido.toStdString();
    }
}

// Emoji, a script beyond U+FFFF and a character no font has, in the driver's name, the
// observation and (layout C, in bold) the company's name: every page layout's PDF gives each
// back whole in its text.
TEST_F(BalancaTicket, RareCharactersReadBackFromEveryPageLayout)
{
    // Characters above U+FFFF take two UTF-16 units in a QString, so code that handles text unit
    // by unit could split one in half. Each of the three texts holds at least one.
    const QString empresa = QStringLiteral("FRIGORIFICO \U0001F402 VALE");
    const QString motorista = QStringLiteral("JOAO \U0001F69A SILVA \U00010330");
    const QString observacao = QStringLiteral("LACRES \U0001F404 OK \U0002000B");
    QSqlQuery q(db->connection());
    // The texts are bound as parameters and not pasted into the statement, so they reach the
    // database without quoting.
    q.prepare(QStringLiteral("UPDATE zanto_pec.pesagem SET motorista = :m, observacao = :o WHERE id_pesagem = 1042"));
    q.bindValue(QStringLiteral(":m"), motorista);
    q.bindValue(QStringLiteral(":o"), observacao);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // The same query object is prepared again for the company; its earlier bindings belong to the
    // previous statement.
    q.prepare(QStringLiteral("UPDATE zanto_fis.empresa SET razao_social = :e WHERE codigo_empresa = 1"));
    q.bindValue(QStringLiteral(":e"), empresa);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    const struct {
        LayoutTicket layout;
        const char* nome;
        // Tells whether the company's name is looked for on this layout; of the three it is
        // checked on C alone.
        bool comEmpresa;
    } cases[] = {{LayoutTicket::B, "B", false}, {LayoutTicket::D, "D", false}, {LayoutTicket::C, "C", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        auto list = lista(1042);
        const QString pdf = dir.filePath(QStringLiteral("raro.pdf"));
        list->TicketPagina(c.layout)->Build().SavePdf(pdf);
        QString texto;
        for (const QString& page : PdfPages(pdf))
            texto += page;
        // Turns line breaks and runs of blanks into single blanks, so the comparison depends on
        // the characters and their order and not on how the PDF's text is laid out in lines.
        texto = texto.simplified();
        EXPECT_TRUE(texto.contains(motorista)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(observacao)) << texto.toStdString();
        if (c.comEmpresa) {
            EXPECT_TRUE(texto.contains(empresa)) << texto.toStdString();
        }
    }
}
