// The yard on the real database: the company's open weighings with a first weight, the longest
// stay first, each coloured by the station's limits (or the defaults); it follows another
// station's saves within a second; the list's toolbar opens it beside the list.
#include "framework/db/connection.h"
#include "framework/db/query.h"
#include "screens/balanca.h"
#include "screens/balancalookup.h"
#include "screens/patio.h"
#include "session/utils.h"
#include "support/test_forms_support.h"
#include "support/esperar.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Weighings 901, 902 and 903 each have one weight, taken 10, 45 and 125 minutes ago. The others
// each miss one condition: 904 has both weights, 905 is cancelled, 906 belongs to company 2 and
// 907 has no weight yet. The ages are counted back from the server's clock at the time of the
// insert, so the expected times hold whenever the test runs.
const char* kDados = R"sql(
DELETE FROM zanto_ven.item_pedido; DELETE FROM zanto_ven.pedido; DELETE FROM zanto_ven.romaneio;
DELETE FROM zanto_pec.pesagem_item; DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_pec.categoria_pesagem_usuario;
DELETE FROM zanto_pec.categoria_pesagem; DELETE FROM zanto_pcp.parametro_balanca_item; DELETE FROM zanto_pcp.parametro_balanca;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Um'), (2, 'Dois')
  ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento)
  VALUES (10, 'Expedição', 0), (20, 'Recebimento', 0);
CREATE OR REPLACE TEMP VIEW agora AS SELECT CAST(clock_timestamp() AS timestamp(0)) AS t;
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, data_peso_bruto, tara, data_tara, peso_liquido,
    id_categoria_pesagem, codigo_empresa, data_criacao, cancelado, usuario, motorista) VALUES
  (901, 'AAA0901', 31000, (SELECT t FROM agora) - interval '10 minutes', 0, NULL, 0, 20, 1, CURRENT_DATE, 0, 'operador', 'JOSÉ'),
  (902, 'AAA0902', 0, NULL, 9000, (SELECT t FROM agora) - interval '45 minutes', 0, 10, 1, CURRENT_DATE, 0, 'operador', NULL),
  (903, 'AAA0903', 29000, (SELECT t FROM agora) - interval '125 minutes', 0, NULL, 0, 20, 1, CURRENT_DATE, 0, 'operador', NULL),
  (904, 'AAA0904', 29000, (SELECT t FROM agora) - interval '300 minutes', 9000, (SELECT t FROM agora) - interval '200 minutes',
   20000, 10, 1, CURRENT_DATE, 0, 'operador', NULL),
  (905, 'AAA0905', 0, NULL, 9000, (SELECT t FROM agora) - interval '50 minutes', 0, 10, 1, CURRENT_DATE, 1, 'operador', NULL),
  (906, 'AAA0906', 0, NULL, 9000, (SELECT t FROM agora) - interval '50 minutes', 0, 10, 2, CURRENT_DATE, 0, 'operador', NULL),
  (907, 'AAA0907', 0, NULL, 0, NULL, 0, 10, 1, CURRENT_DATE, 0, 'operador', NULL);
CALL pkg_zanto.set_empresa(1);
)sql";


class Patio : public DatabaseTest {
protected:
    // Runs before each test and empties parametro_balanca as well, so limits stored by one test do
    // not reach the next.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db->exec(QString::fromUtf8(kDados));
    }
    // Stores limits for company 1 under this machine's station name in lower case. Call it before
    // the yard is opened, and once per test, since it is a plain INSERT.
    void limites(int atencao, int alerta)
    {
        db->exec(QStringLiteral("INSERT INTO zanto_pcp.parametro_balanca (codigo_empresa, estacao, patio_minutos_atencao,"
                                " patio_minutos_alerta) VALUES (1, '%1', %2, %3)")
                     .arg(NomeEstacao().toLower())
                     .arg(atencao)
                     .arg(alerta));
    }
    // Reads from the top row down, so a comparison checks the order as well as the contents.
    static QStringList coluna(const TF_Patio& patio, int c)
    {
        QStringList out;
        for (int r = 0; r < patio.grdPatio->rowCount(); ++r)
            out << patio.grdPatio->item(r, c)->text();
        return out;
    }
    // Turns the background of the plate cell back into a band. A colour that belongs to no band
    // adds nothing and leaves the list too short, so the comparison fails; the three colours have
    // to differ, or a row would be counted twice.
    static QList<FaixaPatio> faixas(const TF_Patio& patio)
    {
        QList<FaixaPatio> out;
        for (int r = 0; r < patio.grdPatio->rowCount(); ++r) {
            const QColor cor = patio.grdPatio->item(r, TF_Patio::Placa)->background().color();
            for (FaixaPatio f : {FaixaPatio::Normal, FaixaPatio::Atencao, FaixaPatio::Alerta})
                if (cor == CorDaFaixa(f))
                    out << f;
        }
        return out;
    }
};

} // namespace

TEST_F(Patio, OpenWeighingsOfTheCompanyLongestStayFirstColouredByTheStationsLimits)
{
    // With limits of 30 and 90 minutes, the 125 of 903 are past the alert, the 45 of 902 lie
    // between the two and the 10 of 901 are below both, so each band appears once.
    limites(30, 90);
    TF_Patio patio;
    patio.Abrir(1);
    // Closed, cancelled, another company's and one that took no weight yet are not on site.
    EXPECT_EQ(coluna(patio, TF_Patio::Pesagem), (QStringList{"903", "902", "901"}));
    // Names the weight still to come: 903 and 901 came in with their gross weight and wait for the
    // tare, 902 the other way round.
    EXPECT_EQ(coluna(patio, TF_Patio::Aguardando), (QStringList{"Tara", "Peso bruto", "Tara"}));
    // Hours without padding and minutes with two digits: 125 minutes read 2h05.
    EXPECT_EQ(coluna(patio, TF_Patio::Tempo), (QStringList{"2h05", "0h45", "0h10"}));
    EXPECT_EQ(faixas(patio), (QList<FaixaPatio>{FaixaPatio::Alerta, FaixaPatio::Atencao, FaixaPatio::Normal}));
    // Row 2 is weighing 901, the one seeded with a driver.
    EXPECT_EQ(patio.grdPatio->item(2, TF_Patio::Motorista)->text(), QStringLiteral("JOSÉ"));
    EXPECT_EQ(patio.lblResumo->text(), QStringLiteral("3 caminhões no pátio"));
    // The legend has to quote the station's own alert limit, here 90, and not the default.
    EXPECT_TRUE(patio.lblLegenda->text().contains(QStringLiteral("Mais de 90 min")));
    if (const QString shots = qEnvironmentVariable("BALANCAO_SCREENSHOT_DIR"); !shots.isEmpty()) {
        ShowActive(patio);
        EXPECT_TRUE(patio.grab().save(shots + QStringLiteral("/patio.png")));
    }
}

TEST_F(Patio, WithoutTheStationsSettingsAnHourAndTwoHoursCount)
{
    // limites() is not called and the seed has emptied the settings table, so the defaults apply.
    TF_Patio patio;
    patio.Abrir(1);
    EXPECT_EQ(patio.limites.atencao, 60);
    EXPECT_EQ(patio.limites.alerta, 120);
    // The same 45 minutes of weighing 902 that counted as attention with a limit of 30 are normal
    // below 60, while 125 still exceed 120.
    EXPECT_EQ(faixas(patio), (QList<FaixaPatio>{FaixaPatio::Alerta, FaixaPatio::Normal, FaixaPatio::Normal}));
}

TEST_F(Patio, AnotherStationsSavesShowWithinASecond)
{
    TF_Patio patio;
    patio.Abrir(1);
    patio.grdPatio->setCurrentCell(1, 0);  // 902
    // Another station's session: a truck arrives, and 901 leaves with its tare.
    QSqlDatabase outra = QSqlDatabase::cloneDatabase(db->connection(), QStringLiteral("patio-outra"));
    ASSERT_TRUE(outra.open()) << outra.lastError().text().toStdString();
    {
        // The inner block ends the query before the connection is closed and removed below.
        QSqlQuery q(outra);
        ASSERT_TRUE(q.exec(QStringLiteral(
            "INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, data_tara, peso_liquido,"
            " id_categoria_pesagem, codigo_empresa, data_criacao, cancelado, usuario) VALUES (908, 'NOV0908', 0, 8800,"
            " CAST(clock_timestamp() AS timestamp(0)), 0, 10, 1, CURRENT_DATE, 0, 'operador')")))
            << q.lastError().text().toStdString();
        // With its tare 901 has both weights (31000 - 9100 = 21900), so it is closed and must
        // leave the yard.
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE zanto_pec.pesagem SET tara = 9100, data_tara = CURRENT_DATE,"
                                          " peso_liquido = 21900 WHERE id_pesagem = 901")))
            << q.lastError().text().toStdString();
    }
    // The whole column is awaited, so the arrival, the departure and the order must hold at the
    // same moment. 908 has just been weighed and comes last, where 901 stood.
    const qint64 ms = Esperar([&] { return coluna(patio, TF_Patio::Pesagem) == QStringList{"903", "902", "908"}; });
    EXPECT_GE(ms, 0) << coluna(patio, TF_Patio::Pesagem).join(u',').toStdString();
    EXPECT_EQ(patio.grdPatio->currentRow(), 1);  // still on 902
    outra.close();
    // The handle is emptied first, because Qt expects none in use when removeDatabase is called.
    outra = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("patio-outra"));
}

TEST_F(Patio, TheListsToolbarOpensTheYardOfItsCompanyBesideIt)
{
    TF_Balanca lista;
    ShowActive(lista);
    // The list has not been searched at this point, so the yard may not depend on the rows it
    // shows.
    lista.findChild<QAbstractButton*>(QStringLiteral("btnPatio"))->click();
    ASSERT_NE(lista.F_Patio, nullptr);
    EXPECT_TRUE(lista.F_Patio->isVisible());
    EXPECT_FALSE(lista.F_Patio->isModal());
    // The three open weighings of company 1; a yard that ignored the company would also show 906
    // and count four.
    EXPECT_EQ(lista.F_Patio->grdPatio->rowCount(), 3);
}
