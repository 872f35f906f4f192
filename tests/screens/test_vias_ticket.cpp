// Reprinted tickets on the real database: the first ticket of a weighing is the original,
// every later one says "2ª VIA", "3ª VIA", ... on the page (each page layout, from the
// preview's PDF) and on the text ticket; the server numbers the prints with the login,
// station and time, for the weighings the login sees only; the history window lists them.
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/report/preview.h"
#include "framework/report/textprintjob.h"
#include "screens/balanca.h"
#include "screens/balancalookup.h"
#include "screens/historicopesos.h"
#include "session/utils.h"
#include "support/test_forms_support.h"
#include "support/test_reportpdf.h"
#include "support/testdb.h"
#include "weighing/maintable.h"
#include "weighing/viasticket.h"

#include <QFile>
#include <QProcess>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

using namespace MainTableField;

// Prints weighing 801 as text, as page PDFs and by direct calls to RegistrarImpressao, then reads
// the resulting rows of pesagem_impressao back through SQL, ProximaVia and the history window.
// Copy numbers go on from the rows already stored, so these statements empty the tables before
// each test. Weighing 801 belongs to company 1, the one set for the main connection, and 802 to
// company 2, the only one given to the second login. The last test works through that login's own
// connection and uses the main one to see what was really stored.
const char* kDados = R"sql(
DELETE FROM zanto_ven.item_pedido; DELETE FROM zanto_ven.pedido; DELETE FROM zanto_ven.romaneio;
DELETE FROM zanto_pec.pesagem_item; DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_pec.categoria_pesagem_usuario;
DELETE FROM zanto_pec.pesagem_impressao;
DELETE FROM zanto_pec.categoria_pesagem; DELETE FROM zanto.usuario_empresa; DELETE FROM zanto.config_zanto;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Um'), (2, 'Dois')
  ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO zanto.usuario_empresa (usuario, codigo_empresa) VALUES ('balancao_teste_vias', 2);
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento) VALUES (10, 'EXPEDICAO', 0);
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, uf_placa, peso_bruto, data_peso_bruto, tara, data_tara, peso_liquido,
    id_categoria_pesagem, codigo_empresa, data_criacao, cancelado, usuario) VALUES
  (801, 'ABC1D23', 'SC', 31250, CURRENT_DATE + TIME '09:40', 14200, CURRENT_DATE + TIME '08:10', 17050, 10, 1,
   CURRENT_DATE, 0, 'operador'),
  (802, 'XYZ2222', 'SC', 30000, CURRENT_DATE + TIME '09:40', 10000, CURRENT_DATE + TIME '08:10', 20000, 10, 2,
   CURRENT_DATE, 0, 'operador');
INSERT INTO zanto.config_zanto (id_config) VALUES (1);
CALL pkg_zanto.set_empresa(1);
)sql";

// Each test starts with the list open on weighing 801 and no print recorded.
class ViasTicket : public DatabaseTest {
protected:
    // The order matters: the base class comes first because db is used right after it, and the
    // rows and the company must be there before the list is opened and searches for them.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db->ensureLogin(QStringLiteral("balancao_teste_vias"), QStringLiteral("vias-teste"));
        db->exec(QString::fromUtf8(kDados));
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        list = std::make_unique<TF_Balanca>();
        ShowActive(*list);
        list->DBLookupComboBox2->SetKeyValue(10);
        list->PageControl1->setCurrentIndex(1);
        // The printing buttons take no weighing number, so the tests rely on 801 being the current
        // record of the list.
        EXPECT_TRUE(list->MainTable->Locate(NumeroPesagem, 801));
    }
    // The default locale belongs to the whole process; left in Portuguese it would change how
    // later suites format numbers.
    void TearDown() override
    {
        list.reset();
        QLocale::setDefault(QLocale::c());
    }
    // The update has no WHERE because kDados leaves a single configuration row.
    void layout(const char* valor)
    {
        db->exec(QStringLiteral("UPDATE zanto.config_zanto SET layout_ticket_balancao = '%1'").arg(QLatin1String(valor)));
    }
    // Gives the prints of 801 in copy order, such as "1 TEXTO login station|2 TEXTO login
    // station". With no prints string_agg yields NULL, which becomes an empty string; a row with a
    // NULL in one of the joined columns would drop out of the text.
    QString impressoes()
    {
        return db->value(QStringLiteral("SELECT string_agg(via || ' ' || formato || ' ' || usuario || ' ' || estacao, '|'"
                                        " ORDER BY via) FROM zanto_pec.pesagem_impressao WHERE id_pesagem = 801"))
            .toString();
    }
    std::unique_ptr<TF_Balanca> list;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ViasTicket, TheTextTicketSaysWhichCopyItIsAndTheServerCountsEachPrint)
{
    QList<QByteArray> impressos;
    for (int i = 1; i <= 3; ++i) {
        // A file for each print, so that all three can be compared after the loop.
        const QString file = dir.filePath(QStringLiteral("ticket%1.prn").arg(i));
        list->ImprimirTicketTexto(TextPrintDestination{QString(), file});
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        impressos << f.readAll();
    }
    // The original has no mark and is what the ticket always was.
    EXPECT_FALSE(impressos[0].contains("VIA"));
    // TicketTexto only builds the text: it is called twice here, and the list of prints below
    // still has exactly three entries.
    EXPECT_EQ(impressos[0], list->TicketTexto());
    // The printer has no "ª": the mark is transliterated like every text of the ticket.
    EXPECT_TRUE(impressos[1].contains("2a VIA"));
    EXPECT_TRUE(impressos[2].contains("3a VIA"));
    EXPECT_EQ(impressos[1], list->TicketTexto(QStringLiteral("2ª VIA")));
    const QString estacao = NomeEstacao(), usuario = UsuarioAtual();
    EXPECT_EQ(impressoes(), QStringLiteral("1 TEXTO %1 %2|2 TEXTO %1 %2|3 TEXTO %1 %2").arg(usuario, estacao));
}

TEST_F(ViasTicket, EveryPageLayoutMarksTheCopiesPrintedFromThePreview)
{
    for (const char* nome : {"LAYOUT_B", "LAYOUT_C", "LAYOUT_D"}) {
        SCOPED_TRACE(nome);
        // Numbering starts again for each layout. Without this the two prints of LAYOUT_B would
        // make the first PDF of LAYOUT_C a third copy, and the check for an unmarked original
        // would fail.
        db->exec(QStringLiteral("DELETE FROM zanto_pec.pesagem_impressao"));
        layout(nome);
        QList<QStringList> paginas;
        QList<QVector<PdfWord>> palavras;
        ModalScript modal([&](QWidget& w) {
            auto* preview = qobject_cast<TF_Preview*>(&w);
            // EXPECT with a return by hand, since ASSERT cannot be used in a lambda that returns a
            // value. The size check after the click then stops the test if no PDF was made.
            EXPECT_NE(preview, nullptr);
            if (!preview)
                return int(QDialog::Rejected);
            // Two PDFs from the same preview: the original, then the copy it turned into.
            for (int i = 1; i <= 2; ++i) {
                const QString pdf = dir.filePath(QStringLiteral("ticket%1.pdf").arg(i));
                // Saving the PDF is what counts as a print here, so the second save from the still
                // open preview comes out as copy 2.
                preview->SalvarPdf(pdf);
                paginas << PdfPages(pdf);
                palavras << PdfWords(pdf);
            }
            return int(QDialog::Rejected);
        });
        list->SpeedButton11->click();
        ASSERT_EQ(paginas.size(), 2);
        EXPECT_FALSE(paginas[0].join(QString()).contains(QStringLiteral("VIA")));
        EXPECT_TRUE(paginas[1].join(QString()).contains(QStringLiteral("2ª VIA")));
        // The mark is extra text on the page, so the marked copy is the one checked for
        // overlapping words.
        ExpectNoWordOverAnother(palavras[1]);
        if (const QString shots = qEnvironmentVariable("BALANCAO_SCREENSHOT_DIR");
            !shots.isEmpty() && QLatin1String(nome) == QLatin1String("LAYOUT_C")) {
            // Done inside the loop because the next layout overwrites ticket2.pdf. With
            // -singlefile the picture is named ticket-2a-via.png, without a page number; execute
            // returns a negative value if the program cannot be started, which fails the check
            // too.
            EXPECT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                         QStringLiteral("-singlefile"), dir.filePath(QStringLiteral("ticket2.pdf")),
                                         shots + QStringLiteral("/ticket-2a-via")}),
                      0);
        }

        // A preview closed without printing counts nothing; the next ticket is the third.
        ModalScript fechar([](QWidget&) { return int(QDialog::Rejected); });
        list->SpeedButton11->click();
        EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM zanto_pec.pesagem_impressao")).toInt(), 2);
        // Two rows are stored, one for each PDF, so the next number is 2 + 1 = 3.
        EXPECT_EQ(ProximaVia(801), 3);
    }
}

TEST_F(ViasTicket, TheHistoryWindowListsTheOriginalAndEachCopy)
{
    // The middle print is a text one, so the format column must read Página, Texto, Página and
    // cannot pass by showing one fixed value.
    for (int i = 0; i < 3; ++i)
        RegistrarImpressao(801, i == 1 ? FormatoTicket::Texto : FormatoTicket::Pagina);
    TF_HistoricoPesos historico;
    historico.Abrir(801);
    EXPECT_EQ(historico.lblImpressoes->text(), QStringLiteral("Tickets impressos: 3 (o original e 2 vias)"));
    // ASSERT, because item() returns null for a row that does not exist and the loop below would
    // dereference it.
    ASSERT_EQ(historico.grdImpressoes->rowCount(), 3);
    QStringList vias, formatos;
    for (int r = 0; r < 3; ++r) {
        vias << historico.grdImpressoes->item(r, 0)->text();
        formatos << historico.grdImpressoes->item(r, 1)->text();
        EXPECT_EQ(historico.grdImpressoes->item(r, 2)->text(), NomeEstacao());
        EXPECT_EQ(historico.grdImpressoes->item(r, 3)->text(), UsuarioAtual());
        // The time differs from run to run, so it is only required to be filled in.
        EXPECT_FALSE(historico.grdImpressoes->item(r, 4)->text().isEmpty());
    }
    EXPECT_EQ(vias, (QStringList{"Original", "2ª VIA", "3ª VIA"}));
    EXPECT_EQ(formatos, (QStringList{"Página", "Texto", "Página"}));
    TF_HistoricoPesos nenhum;
    nenhum.Abrir(802);
    EXPECT_EQ(nenhum.lblImpressoes->text(), QStringLiteral("Tickets impressos: nenhum"));
}

TEST_F(ViasTicket, OnlyTheServerNumbersPrintsAndOnlyForTheLoginsCompanies)
{
    // A named connection of its own, so that the server applies this login's rights while db keeps
    // those of the main connection.
    QSqlDatabase op = db->connectAs(QStringLiteral("balancao_teste_vias"), QStringLiteral("vias-teste"),
                                    QStringLiteral("vias-operador"));
    ASSERT_TRUE(op.isOpen()) << op.lastError().text().toStdString();
    // Runs a statement that must be refused and returns the server's SQLSTATE; 42501 is
    // PostgreSQL's insufficient privilege. A statement that went through fails here and again at
    // the caller, where the code would be empty.
    auto falha = [&](const QString& sql) {
        QSqlQuery q(op);
        EXPECT_FALSE(q.exec(sql)) << sql.toStdString();
        return q.lastError().nativeErrorCode();
    };
    // Company 1 is not the login's: no print of its weighing, and its prints stay unseen.
    RegistrarImpressao(801, FormatoTicket::Pagina);
    EXPECT_EQ(falha(QStringLiteral("SELECT pkg_pesagem.registrar_impressao(801, 'X', 'PAGINA')")), QStringLiteral("42501"));
    {
        QSqlQuery q(op);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM zanto_pec.pesagem_impressao")));
        ASSERT_TRUE(q.next());
        // Reading is allowed but the row just recorded for 801 is filtered out: the query succeeds
        // and counts 0 instead of raising an error.
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
    // Nor does it mark that weighing as being edited, while its own one is marked.
    for (const char* sql : {"SELECT pkg_pesagem.marcar_edicao(801, true)", "SELECT pkg_pesagem.marcar_edicao(802, true)"}) {
        QSqlQuery q(op);
        // Both calls succeed, the one for 801 without effect, so the difference shows only in the
        // list read next through the main connection.
        EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << q.lastError().text().toStdString();
    }
    EXPECT_EQ(db->value(QStringLiteral("SELECT string_agg(id_pesagem::text || ' ' || usuario, ',') "
                                       "FROM pkg_pesagem.pesagens_em_edicao()"))
                  .toString(),
              QStringLiteral("802 balancao_teste_vias"));
    // No row is written, changed or removed by hand, not even of its own weighings.
    EXPECT_EQ(falha(QStringLiteral("INSERT INTO zanto_pec.pesagem_impressao (id_pesagem, via, formato, estacao) "
                                   "VALUES (802, 1, 'PAGINA', 'X')")),
              QStringLiteral("42501"));
    // No row is visible to the login at this point, so the refusal comes from the missing right to
    // update and not from the rows chosen.
    EXPECT_EQ(falha(QStringLiteral("UPDATE zanto_pec.pesagem_impressao SET via = 9")), QStringLiteral("42501"));
    EXPECT_EQ(falha(QStringLiteral("DELETE FROM zanto_pec.pesagem_impressao")), QStringLiteral("42501"));
    // Its own company's weighing: numbered by the server, in its own name.
    {
        QSqlQuery q(op);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT pkg_pesagem.registrar_impressao(802, 'PATIO-2', 'TEXTO')")))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.next());
        // Numbers run per weighing: 802 gets 1 although 801 already has a print.
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
    // The call passed only the station, so the user name stored is the one the server took from
    // the connection.
    EXPECT_EQ(db->value(QStringLiteral("SELECT usuario || ' ' || estacao FROM zanto_pec.pesagem_impressao "
                                       "WHERE id_pesagem = 802"))
                  .toString(),
              QStringLiteral("balancao_teste_vias PATIO-2"));
    // Qt wants no query or connection object left when a connection is removed. The queries ended
    // with their blocks, and op is replaced by an empty object before its name is dropped.
    op.close();
    op = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("vias-operador"));
}
