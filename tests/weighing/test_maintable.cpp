// The weighing list query and UPD_MainTable on the real schema.
#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/markers.h"
#include "framework/db/query.h"
#include "framework/db/querypaging.h"
#include "framework/db/registroalterado.h"
#include "support/testdb.h"
#include "weighing/maintable.h"
#include "weighing/veiculo.h"

#include <QLocale>

namespace {

using namespace MainTableField;

// Company 1, categories 10 (compared with its loading lists) and 20 (not compared); days
// 2024-03-01 to 2024-03-07.
const char* kData = R"sql(
DELETE FROM zanto_ven.item_pedido; DELETE FROM zanto_ven.pedido; DELETE FROM zanto_ven.romaneio;
DELETE FROM zanto_pec.pesagem_item; DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_pec.controle_veiculo;
DELETE FROM zanto_fro.equipamento; DELETE FROM zanto_pec.categoria_pesagem;
DELETE FROM zanto_ven.parametros; DELETE FROM zanto_pec.parametros; DELETE FROM zanto_fis.empresa;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Um'), (2, 'Dois');
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento, pesagem_local_embarque)
  VALUES (10, 'Expedição', 1, NULL), (20, 'Grãos', 0, 1);
INSERT INTO zanto_fro.equipamento (codigo_equipamento, numero_placa, ativo_inativo, tara_kg, capacidade_carga) VALUES
  (100, 'ABC-1234', 'A', 9000, 20000), (101, 'ABC1234', 'A', 9500, 21000), (99, 'ABC 1234', 'A', 1, 1),
  (103, 'abc1234', 'I', 7000, 17000), (102, 'DEF 5678', 'I', 8000, 18000);
INSERT INTO zanto_pec.controle_veiculo (sequencial_controle_veiculo, codigo_empresa, placa_veiculo, motorista,
    data_chegada, data_entrada, data_saida)
  VALUES (70, 1, 'XYZ0001', 'JOSE', '2024-03-07 09:40:00', '2024-03-07 10:00:00', NULL),
         (71, 1, 'XYZ0003', NULL, NULL, NULL, '2024-03-05 18:00:00');
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, data_peso_bruto, tara, data_tara, peso_liquido,
    id_categoria_pesagem, codigo_empresa, data_criacao, cancelado, sequencial_controle_veiculo) VALUES
  (1, 'ABC 1234', 30000, '2024-03-05 08:15:00', 10000, '2024-03-05 07:50:00', 20000, 10, 1, '2024-03-05', 0, NULL),
  (2, 'DEF5678', 25000, '2024-03-05 09:00:00', 0, NULL, 0, 10, 1, '2024-03-01', 0, NULL),
  (3, 'XYZ0001', 0, NULL, 8000, '2024-03-06 10:30:00', 0, 10, 1, '2024-03-07', NULL, 70),
  (4, 'XYZ0002', 20000, NULL, 8000, NULL, 12000, 10, 1, '2024-03-05', 1, NULL),
  (5, 'XYZ0003', 20000, NULL, 8000, NULL, 12000, 20, 1, '2024-03-05', 0, 71),
  (6, 'XYZ0004', 22000, NULL, 8000, NULL, 14000, 10, 1, '2024-03-05', 0, NULL),
  (7, 'XYZ0005', 22000, NULL, 8000, NULL, 14000, 10, 1, '2024-03-05', 0, NULL),
  (8, 'XYZ0006', 22000, NULL, 8000, NULL, 14000, 10, 1, '2024-03-05', 0, NULL),
  (9, 'XYZ0007', NULL, NULL, NULL, NULL, NULL, 10, 1, '2024-03-05', 0, NULL),
  (10, 'XYZ0008', 0, NULL, 0, NULL, 0, 10, 2, '2024-03-05', 0, NULL),
  (11, 'XYZ0009', 0, NULL, 0, NULL, 0, 10, 1, '2024-03-08', 0, NULL);
INSERT INTO zanto_pec.pesagem_item (id_pesagem_item, id_pesagem, data_saida, peso_saida)
  VALUES (1, 2, '2024-03-05 09:30:00', 26000);
INSERT INTO zanto_ven.romaneio (sequencial_romaneio, id_pesagem, codigo_empresa, diferenca_peso, data_liberacao_peso) VALUES
  (500, 5, 1, 300, NULL),
  (600, 6, 1, 100, NULL), (601, 6, 1, -100, NULL),
  (700, 7, 1, 100, NULL), (701, 7, 1, 50, NULL),
  (800, 8, 1, 100, '2024-03-05 12:00:00'), (801, 8, 1, 50, NULL);
INSERT INTO zanto_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_empresa, expedido) VALUES
  (5000, 500, 1, 1), (6000, 600, 1, 1);
INSERT INTO zanto_ven.item_pedido (sequencial_pedido, sequencial_item, expedido, quantidade_peso_bruto) VALUES
  (5000, 1, 1, 11000), (6000, 1, 1, 15000);
)sql";

// Runs the weighing list's query and its update statements against known rows in a real database.
// Set-up loads the base data and prepares the query; a test then lists one state and category,
// moves to a weighing and reads that current row, in this order. Tests that need further shapes
// insert their rows before listing. Expected values are literals, the results of the database
// routines for the same weighing, or a whole read set against a paged one.
class MainTableTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the next line already uses db. kData starts by
        // deleting from the tables it fills, so the expected numbers below do not depend on rows
        // left there earlier.
        DatabaseTest::SetUp();
        db->exec(QString::fromUtf8(kData));
        SetUpMainTable(q, upd);
    }

    // Company 1 and the window from 1 to 7 March are fixed here. Weighing 10 belongs to company 2
    // and weighing 11 was created on 8 March, so neither may turn up in a result.
    void list(const char* situacao, qlonglong categoria = 10)
    {
        // The query is closed before binding, so that Open runs it again with the new values.
        q.Close();
        SetMainTableParams(q, QString::fromLatin1(situacao), 1, QDate(2024, 3, 1), QDate(2024, 3, 7), categoria);
        q.Open();
    }

    // Keeps the row order, so comparing the result also checks the sorting. The walk leaves the
    // cursor at the end, and a test has to call at() before it reads fields again.
    QList<int> numbers()
    {
        QList<int> out;
        for (q.First(); !q.Eof(); q.Next())
            out << int(q.AsInteger(NumeroPesagem));
        return out;
    }

    // ASSERT_TRUE needs a function returning void. When it fails it leaves this helper alone, and
    // the calling test goes on with its next line.
    void at(int numero) { ASSERT_TRUE(q.Locate(NumeroPesagem, numero)) << numero; }

    Query q;
    UpdateSql upd;
};

TEST_F(MainTableTest, TheStateFilterSplitsWeighingsIntoPendingClosedAndCancelled)
{
    q.Open(); // as the list base opens it on showing, before any parameter is bound
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_TRUE(q.HasField(NumeroPesagem) && q.HasField(QStringLiteral("DIFERENCA_CARGA")));
    // All three lack a weight: 9 has neither, 3 has no gross weight and 2 has no tare.
    list("P");
    EXPECT_EQ(numbers(), (QList<int>{9, 3, 2})); // newest first; a missing CANCELADO counts as 0
    at(2);
    EXPECT_EQ(q.AsString(QStringLiteral("SITUACAO")), QStringLiteral("PENDENTE"));
    // Closed weighings have both weights. Weighing 4 has them too but is cancelled, and 5 belongs
    // to category 20, so both are left out here.
    list("F");
    EXPECT_EQ(numbers(), (QList<int>{8, 7, 6, 1}));
    at(1);
    EXPECT_EQ(q.AsString(QStringLiteral("situacao")), QStringLiteral("FECHADA"));
    list("C");
    EXPECT_EQ(numbers(), QList<int>{4});
    list("F", 20);
    EXPECT_EQ(numbers(), QList<int>{5});
    // An unknown state letter must give an empty list and not fall back to listing everything.
    list("X");
    EXPECT_EQ(q.RecordCount(), 0);
}

// What the list does not show of the registered vehicle and the gate entry it leaves to the
// detail form: its columns are there, typed and empty, on every row; the form's one-row
// look-up finds what the list used to.
const char* const kLidosPeloDetalhe[] = {"TARA_VEICULO", "CAPACIDADE_CARGA", "DIFERENCA_TARA",
                                        "DATA_SAIDA_CONTROLE", "DATA_ENTRADA_CONTROLE", "DATA_CHEGADA_CONTROLE",
                                        "MOTORISTA_CONTROLE", "DESCRICAO_CONTROLE"};

TEST_F(MainTableTest, PlatesMatchActiveVehiclesWithoutBlanksAndHyphensTakingTheHighestCode)
{
    // A null pointer means that the field is expected to be null. For weighing 1, vehicles 99, 100
    // and 101 are active and share the plate once blanks and hyphens are dropped; 101 wins with
    // 9500, so the difference is 9500 - 10000 = -500. Without a matching vehicle the difference is
    // 0, not null.
    const struct {
        const char* situacao;
        qlonglong categoria;
        int numero;
        const char *taraVeiculo, *capacidade, *diferenca, *motorista, *descricao, *chegada, *entrada, *saida;
    } cases[] = {
        // the highest code of three active plates in other forms; an inactive one higher still
        {"F", 10, 1, "9500", "21000", "-500", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"P", 10, 2, nullptr, nullptr, "0", nullptr, nullptr, nullptr, nullptr, nullptr},  // only an inactive one
        {"P", 10, 3, nullptr, nullptr, "0", "JOSE", "JOSE - Data Entrada: 2024-03-07 10:00:00", "2024-03-07T09:40:00",
         "2024-03-07T10:00:00", nullptr},
        // a gate entry the truck has left by, without driver or entry time
        {"F", 20, 5, nullptr, nullptr, "0", nullptr, " - Data Entrada: ", nullptr, nullptr, "2024-03-05T18:00:00"},
    };
    // A value as text, "-" for null.
    auto valor = [&](const char* f) {
        const QString campo = QString::fromLatin1(f);
        if (q.IsNull(campo))
            return QStringLiteral("-");
        // Dates are compared in ISO form and floats through QString::number, which ignores the
        // default locale, so display formats cannot influence these checks.
        return q.Kind(campo) == FieldKind::DateTime ? q.AsDateTime(campo).toString(Qt::ISODate)
             : q.Kind(campo) == FieldKind::Float    ? QString::number(q.AsFloat(campo))
                                                    : q.AsString(campo);
    };
    auto esperado = [](const char* v) { return v ? QString::fromUtf8(v) : QStringLiteral("-"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numero);
        list(c.situacao, c.categoria);
        at(c.numero);
        // Before the look-up all eight columns have to be null, otherwise the later comparison
        // could pass on values that came from the list.
        for (const char* f : kLidosPeloDetalhe)
            EXPECT_EQ(valor(f), QStringLiteral("-")) << f;
        // Fills the columns of the row the cursor is on, so at() must come first.
        veiculo::LerVeiculoEControle(q);
        // The order must match kLidosPeloDetalhe, because the loop below pairs the two arrays by
        // index. The struct declares its fields in another order.
        const char* const esperados[] = {c.taraVeiculo, c.capacidade, c.diferenca, c.saida,
                                         c.entrada,     c.chegada,    c.motorista, c.descricao};
        for (size_t i = 0; i < std::size(kLidosPeloDetalhe); ++i)
            EXPECT_EQ(valor(kLidosPeloDetalhe[i]), esperado(esperados[i])) << kLidosPeloDetalhe[i];
        // The looked-up values were written into the row's own fields, yet they must not count as
        // a user's change. Cancel leaves edit mode before the next case lists again.
        q.Edit();
        EXPECT_FALSE(RegistroAlterado(&q)) << "read, not typed";
        q.Cancel();
    }
    list("F");
    at(1);
    // The weighing's own tare stays 10000 although the registered vehicle's is 9500. The two times
    // are the hour and minute of the stored timestamps.
    EXPECT_EQ(q.AsFloat(QStringLiteral("TARA")), 10000.0);
    EXPECT_EQ(q.AsString(HorarioPeso), QStringLiteral("08:15"));
    EXPECT_EQ(q.AsString(HorarioTara), QStringLiteral("07:50"));
    EXPECT_EQ(q.AsString(CategoriaPesagem), QStringLiteral("Expedição"));
    list("P");
    at(2);
    EXPECT_EQ(q.AsFloat(QStringLiteral("PESAGEM_LOCAL_EMBARQUE")), 0.0); // missing flag counts as 0
}

// The list's columns keep their types without the look-ups, and its plan reads neither the
// vehicles nor the gate entries; the form's look-up by number does.
TEST_F(MainTableTest, TheListReadsNoVehicleNorGateEntry)
{
    list("P");
    for (const char* f : kLidosPeloDetalhe) {
        const QString campo = QString::fromLatin1(f);
        // The DATA_ prefix has to be tested before the _CONTROLE suffix, since a name such as
        // DATA_SAIDA_CONTROLE has both and is a date.
        const FieldKind tipo = campo.startsWith(QLatin1String("DATA_")) ? FieldKind::DateTime
                             : campo.endsWith(QLatin1String("_CONTROLE")) ? FieldKind::Text
                                                                          : FieldKind::Float;
        EXPECT_EQ(q.Kind(campo), tipo) << f;
    }
    // Puts EXPLAIN in front of a statement and returns its plan as text. It binds the list's
    // parameters and the look-up's number together, so one helper serves both statements.
    auto plan = [&](const QStringList& text) {
        Query explain(q.Connection());
        explain.SetSQL(QStringList{QStringLiteral("EXPLAIN (COSTS OFF)")} + text);
        SetMainTableParams(explain, QStringLiteral("P"), 1, QDate(2024, 3, 1), QDate(2024, 3, 7), 10);
        explain.SetParam(QStringLiteral("ID_PESAGEM"), 3);
        explain.Open();
        QString out;
        // The plan comes back as one row per line. Its single column is fetched by position, which
        // avoids relying on its name.
        for (explain.First(); !explain.Eof(); explain.Next())
            out += explain.AsString(explain.FieldName(0)) + u'\n';
        return out;
    };
    const QString lista = plan(MainTableSQL());
    // Shows that the text really is a plan over the weighings. Without this, an empty result would
    // satisfy the checks below that a table name is absent.
    EXPECT_TRUE(lista.contains(QStringLiteral(" on pesagem "))) << lista.toStdString();
    const QString detalhe = plan(veiculo::SqlVeiculoEControle());
    for (const char* tabela : {"equipamento", "controle_veiculo"}) {
        // The look-up's plan is the counterpart: finding both names there proves that the search
        // would notice these tables if the list read them.
        EXPECT_FALSE(lista.contains(QString::fromLatin1(tabela))) << tabela << "\n" << lista.toStdString();
        EXPECT_TRUE(detalhe.contains(QString::fromLatin1(tabela))) << tabela << "\n" << detalhe.toStdString();
    }
}

TEST_F(MainTableTest, DivergenceIsSetOnlyForANonZeroUnreleasedSum)
{
    list("F");
    // The sum decides, not the single lists: 100 and -100 cancel out for weighing 6. For weighing
    // 8, the release of list 800 clears the whole weighing even though 801 has no release date.
    const struct {
        int numero;
        int divergent;
    } cases[] = {{1, 0} /* no loading list */, {6, 0} /* sum 0 */, {7, 1} /* 150, none released */,
                 {8, 0} /* 150, one released */};
    for (const auto& c : cases) {
        at(c.numero);
        EXPECT_EQ(q.AsInteger(QStringLiteral("EXISTE_DIVERGENCIA")), c.divergent) << c.numero;
    }
}

TEST_F(MainTableTest, VehicleStatusAndLoadedWeightOnlyWhereTheListAndCategoryAskForThem)
{
    list("P");
    at(2);
    // Weighing 2 has a tare of 0 and owns the one item in the base data, which has an exit weight
    // and no entry weight. Weighing 3 has a tare and no item.
    EXPECT_EQ(q.AsString(QStringLiteral("STATUS_VEICULO")), QStringLiteral("Aguardando Pesagem"));
    EXPECT_EQ(q.AsString(QStringLiteral("PENDENTE_SAIDA")), QStringLiteral("Sim"));
    EXPECT_EQ(q.AsFloat(QStringLiteral("PESO_CARREGADO")), 0.0);
    at(3);
    EXPECT_EQ(q.AsString(QStringLiteral("STATUS_VEICULO")), QStringLiteral("Liberado para Carregamento"));
    EXPECT_EQ(q.AsString(QStringLiteral("PENDENTE_SAIDA")), QStringLiteral("Não"));
    // The cancelled list shows a vehicle status as the pending list does; the closed list below
    // leaves it empty.
    list("C");
    at(4);
    EXPECT_EQ(q.AsString(QStringLiteral("STATUS_VEICULO")), QStringLiteral("Liberado para Carregamento"));

    list("F");
    at(6);
    EXPECT_TRUE(q.AsString(QStringLiteral("STATUS_VEICULO")).isEmpty());
    // The dispatched item of list 600 weighs 15000 and the net weight is 14000, so the difference
    // is 14000 - 15000 = -1000.
    EXPECT_EQ(q.AsFloat(QStringLiteral("PESO_CARREGADO")), 15000.0);
    EXPECT_EQ(q.AsFloat(QStringLiteral("DIFERENCA_CARGA")), -1000.0);
    at(1); // no loading list: nothing loaded, no difference
    EXPECT_EQ(q.AsFloat(QStringLiteral("PESO_CARREGADO")), 0.0);
    // Without a loading list the difference has to be 0 and not the full net weight of 20000.
    EXPECT_EQ(q.AsFloat(QStringLiteral("DIFERENCA_CARGA")), 0.0);

    list("F", 20); // category not compared with its loading lists
    // List 500 holds a dispatched item of 11000 against a net weight of 12000, so a comparison
    // would show 1000. Both zeros therefore come from the category's flag.
    at(5);
    EXPECT_EQ(q.AsFloat(QStringLiteral("PESO_CARREGADO")), 0.0);
    EXPECT_EQ(q.AsFloat(QStringLiteral("DIFERENCA_CARGA")), 0.0);
    EXPECT_TRUE(q.AsString(QStringLiteral("STATUS_VEICULO")).isEmpty());
    list("P", 20);
    EXPECT_EQ(q.RecordCount(), 0);
}

// Loading lists in every shape the status and the loaded weight know: orders partly, wholly or
// not dispatched, an item dispatched on an undispatched order, an unknown dispatch flag, a
// master list with children (one bound to the master's weighing itself, one to another
// weighing), hooks and pallets at the company's average weights.
const char* kLoadingLists = R"sql(
INSERT INTO zanto_ven.parametros (codigo_empresa, peso_medio_gancho, peso_medio_pallet) VALUES (1, 1.5, 20.25);
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, peso_liquido, id_categoria_pesagem,
    codigo_empresa, data_criacao, cancelado) VALUES
  (20, 'LST0020', 0, 9000, 0, 10, 1, '2024-03-04', 0), (21, 'LST0021', 0, 9000, 0, 10, 1, '2024-03-04', 0),
  (22, 'LST0022', 0, 9000, 0, 10, 1, '2024-03-04', 0), (23, 'LST0023', 0, 9000, 0, 10, 1, '2024-03-04', 0),
  (24, 'LST0024', 0, 9000, 0, 10, 1, '2024-03-04', 0), (25, 'LST0025', 0, 9000, 0, 10, 1, '2024-03-04', 1),
  (30, 'LST0030', 30000, 9000, 21000, 10, 1, '2024-03-04', 0), (31, 'LST0031', 30000, 9000, 21000, 10, 1, '2024-03-04', 0),
  (32, 'LST0032', 30000, 9000, 21000, 10, 1, '2024-03-04', 0), (33, 'LST0033', 0, 9000, 0, 10, 1, '2024-03-04', 0);
INSERT INTO zanto_ven.romaneio (sequencial_romaneio, sequencial_romaneio_mestre, id_pesagem, codigo_empresa,
    quantidade_gancho, quantidade_pallet) VALUES
  (2000, NULL, 20, 1, NULL, NULL), (2100, NULL, 21, 1, NULL, NULL), (2200, NULL, 22, 1, NULL, NULL),
  (2300, NULL, 23, 1, NULL, NULL), (2301, 2300, NULL, 1, NULL, NULL), (2400, NULL, 24, 1, NULL, NULL),
  (2500, NULL, 25, 1, NULL, NULL), (3000, NULL, 30, 1, 10, 2), (3001, NULL, 30, 1, 3, NULL),
  (3100, NULL, 31, 1, 4, NULL), (3101, 3100, 31, 1, 1, 1), (3102, 3100, 32, 1, 2, 0), (3300, NULL, 33, 1, NULL, NULL);
INSERT INTO zanto_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_empresa, expedido) VALUES
  (20000, 2000, 1, 1), (20001, 2000, 1, 0), (21000, 2100, 1, 1), (21001, 2100, 1, 1), (22000, 2200, 1, 0),
  (23000, 2300, 1, 0), (23010, 2301, 1, 1), (24000, 2400, 1, NULL), (25000, 2500, 1, 1),
  (30000, 3000, 1, 1), (30001, 3000, 1, 0), (31000, 3100, 1, 1), (31010, 3101, 1, 1), (31020, 3102, 1, 1);
INSERT INTO zanto_ven.item_pedido (sequencial_pedido, sequencial_item, expedido, quantidade_peso_bruto) VALUES
  (22000, 1, 1, 100), (30000, 1, 1, 1000.5), (30000, 2, 0, 999), (30000, 3, 1, NULL), (30001, 1, 1, 500),
  (31000, 1, 1, 700.25), (31010, 1, 1, 40), (31020, 1, 1, 3);
)sql";

// The list looks the loading lists up for the whole window at once; each row must still show
// exactly what the routines compute for that weighing alone.
TEST_F(MainTableTest, StatusAndLoadedWeightOfEveryRowAgreeWithTheRoutines)
{
    // The extra rows go in before the first list() call, and the base weighings stay, so cases 1
    // and 2 below still refer to kData.
    db->exec(QString::fromUtf8(kLoadingLists));
    Query check(q.Connection());
    // Turns the routine's letters into the labels the list shows and a missing weight into 0, so
    // that both sides can be compared directly.
    check.SetSQL(QStringList{
        QStringLiteral("SELECT CASE pkg_pesagem.status_veiculo(p.id_pesagem, p.tara)"),
        QStringLiteral("         WHEN 'A' THEN 'Aguardando Pesagem' WHEN 'L' THEN 'Liberado para Carregamento'"),
        QStringLiteral("         WHEN 'E' THEN 'Em Carregamento' WHEN 'C' THEN 'Carregamento Concluído' END AS status,"),
        QStringLiteral("       COALESCE(pkg_pesagem.peso_romaneio(p.id_pesagem), 0) AS peso"),
        QStringLiteral("  FROM zanto_pec.pesagem p WHERE p.id_pesagem = :ID")});
    // A null status marks a closed weighing, for which the weight is checked instead. At 1.5 per
    // hook and 20.25 per pallet, weighing 30 gives 1000.5 + 15 + 40.5 + 4.5 = 1060.5; the
    // undispatched item, the item without weight and the undispatched order add nothing. Weighing
    // 31 gives 706.25 + 61.75 + 6 = 774. Child list 3102 counts for 31 through its master and for
    // 32 through its own link, while 3101 counts once although both ways lead to 31.
    const struct {
        const char* situacao;
        int numero;
        const char* status; // what the routine says as well, checked below
        double peso;
    } cases[] = {
        {"P", 20, "Em Carregamento", 0},            // one order of two dispatched
        {"P", 21, "Carregamento Concluído", 0},     // every order dispatched
        {"P", 22, "Em Carregamento", 0},            // only an item dispatched
        {"P", 23, "Em Carregamento", 0},            // the master's child counts
        {"P", 24, "Liberado para Carregamento", 0}, // unknown dispatch flag: not dispatched
        {"P", 33, "Liberado para Carregamento", 0}, // a list without orders
        {"P", 2, "Aguardando Pesagem", 0},          // no tare
        {"C", 25, "Carregamento Concluído", 0},
        {"F", 30, nullptr, 1060.5}, // 1000.5 + 10 hooks + 2 pallets; 3 hooks on a list without orders
        {"F", 31, nullptr, 774.0},  // its own two lists, and the master's child bound to 32
        {"F", 32, nullptr, 6.0},
        {"F", 1, nullptr, 0.0},
    };
    for (const auto& c : cases) {
        list(c.situacao);
        at(c.numero);
        // The routine's query has to be closed, bound and opened again for each weighing, or it
        // would still hold the previous one's result.
        check.Close();
        check.SetParam(QStringLiteral("ID"), c.numero);
        check.Open();
        if (c.status) {
            // The list is compared with a literal and with the routine, so an error shared by list
            // and routine would still show.
            EXPECT_EQ(q.AsString(QStringLiteral("STATUS_VEICULO")), QString::fromUtf8(c.status)) << c.numero;
            EXPECT_EQ(q.AsString(QStringLiteral("STATUS_VEICULO")), check.AsString(QStringLiteral("status"))) << c.numero;
        } else {
            EXPECT_DOUBLE_EQ(q.AsFloat(QStringLiteral("PESO_CARREGADO")), c.peso) << c.numero;
            EXPECT_DOUBLE_EQ(q.AsFloat(QStringLiteral("PESO_CARREGADO")), check.AsFloat(QStringLiteral("peso"))) << c.numero;
        }
    }
}

// A weight counts as typed while its latest reading or reversal is a typed reading; the list
// finds that for the whole window at once, and each row must agree with the routine.
TEST_F(MainTableTest, TypedWeightsOfEveryRowAgreeWithTheRoutine)
{
    // The rows carry no time of their own, so the cases rely on their order within VALUES to
    // decide which reading is the latest. Keep that order when adding rows: swapping the two tare
    // rows of weighing 1 would describe the opposite case.
    db->exec(QStringLiteral(
        "INSERT INTO zanto_pec.pesagem_origem_peso (id_pesagem, id_pesagem_item, tipo_peso, operacao, origem, peso, estacao)"
        " VALUES (1, NULL, 'BRUTO', 'LEITURA', 'DIGITADO', 30000, 'E1'),"
        " (1, NULL, 'TARA', 'LEITURA', 'DIGITADO', 9000, 'E1'), (1, NULL, 'TARA', 'LEITURA', 'INDICADOR', 10000, 'E1'),"
        " (6, NULL, 'TARA', 'LEITURA', 'INDICADOR', 8000, 'E1'), (6, NULL, 'TARA', 'LEITURA', 'DIGITADO', 8000, 'E1'),"
        " (6, NULL, 'BRUTO', 'LEITURA', 'DIGITADO', 22000, 'E1'),"
        " (7, NULL, 'BRUTO', 'LEITURA', 'DIGITADO', 22000, 'E1'), (7, NULL, 'BRUTO', 'ESTORNO', NULL, 0, 'E1'),"
        " (2, NULL, 'CONFERENCIA_BRUTO', 'LEITURA', 'DIGITADO', 25000, 'E1'),"
        " (2, 1, 'ITEM_SAIDA', 'LEITURA', 'DIGITADO', 26000, 'E1'),"
        " (3, NULL, 'TARA', 'LEITURA', 'DIGITADO', 8000, 'E1'), (4, NULL, 'BRUTO', 'LEITURA', 'DIGITADO', 1, 'E1')"));
    // Gross weight and tare are judged separately. In weighing 7 the reversal comes last and
    // cancels the typed mark, and in weighing 2 the typed rows belong to other kinds of weight.
    const struct {
        const char* situacao;
        int numero;
        const char* digitado;
    } cases[] = {
        {"F", 1, "Bruto"},        // the tare was typed, then read from the scale
        {"F", 6, "Bruto e tara"}, // the tare was read, then typed
        {"F", 7, ""},             // typed, then reversed
        {"F", 8, ""},             // never recorded
        {"P", 2, ""},             // only a check weight and an item's weight were typed
        {"P", 3, "Tara"},
        {"C", 4, "Bruto"},
    };
    for (const auto& c : cases) {
        list(c.situacao);
        at(c.numero);
        EXPECT_EQ(q.AsString(QStringLiteral("PESO_DIGITADO")), QString::fromUtf8(c.digitado)) << c.numero;
    }
    Query check(q.Connection());
    // ID occurs twice in the statement but is bound once per weighing, and the single result row
    // answers for both weights.
    check.SetSQL(QStringLiteral("SELECT zanto_pec.peso_digitado(:ID, 'BRUTO') AS bruto, zanto_pec.peso_digitado(:ID, 'TARA') AS tara"));
    // The table above checks the label on chosen rows. This loop compares the two underlying flags
    // on every listed row in all three states, including weighings that have no recorded reading.
    for (const char* situacao : {"P", "F", "C"}) {
        list(situacao);
        for (q.First(); !q.Eof(); q.Next()) {
            check.Close();
            check.SetParam(QStringLiteral("ID"), q.AsInteger(NumeroPesagem));
            check.Open();
            EXPECT_EQ(q.AsInteger(QStringLiteral("BRUTO_DIGITADO")), check.AsInteger(QStringLiteral("bruto")));
            EXPECT_EQ(q.AsInteger(QStringLiteral("TARA_DIGITADA")), check.AsInteger(QStringLiteral("tara")));
        }
    }
}

TEST_F(MainTableTest, DisplayFormatsUseTheWorkstationSeparators)
{
    // The default locale belongs to the whole process, so it is set before the formats are built
    // and the C locale is put back at the end. Otherwise later tests in the same run would inherit
    // the Brazilian separators.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    SetMainTableDisplayFormats(q);
    list("F");
    at(1);
    // The list leaves the vehicle's columns empty, so they have to be looked up before their
    // format can be checked.
    veiculo::LerVeiculoEControle(q);
    EXPECT_EQ(q.DisplayText(PesoBruto), QStringLiteral("30.000"));
    // Tares and differences show one decimal, while the gross weight above shows none.
    EXPECT_EQ(q.DisplayText(QStringLiteral("TARA_VEICULO")), QStringLiteral("9.500,0"));
    EXPECT_EQ(q.DisplayText(QStringLiteral("DIFERENCA_TARA")), QStringLiteral("-500,0"));
    at(6);
    EXPECT_EQ(q.DisplayText(QStringLiteral("DIFERENCA_CARGA")), QStringLiteral("-1.000,0"));
    QLocale::setDefault(QLocale::c());
}

TEST_F(MainTableTest, AReorderingReplacesTheDefaultOrder)
{
    const QStringList text = MainTableSQL();
    // The default ordering must stay the last line, after both markers, because the paging test
    // swaps it by removing exactly that line.
    EXPECT_EQ(text.mid(text.size() - 3),
              (QStringList{QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
                           QStringLiteral("ORDER BY \"Número Pesagem\" DESC")}));
    // Looks at the first line of each statement, so the tag has to stay there when the SQL is
    // edited.
    for (const QStringList& statement : {UpdMainTableModifySQL(), UpdMainTableInsertSQL(), UpdMainTableDeleteSQL()})
        EXPECT_TRUE(statement.first().contains(QStringLiteral("/*PRG# 3284*/"))) << statement.first().toStdString();
}

TEST_F(MainTableTest, AnUnchangedRowIsWrittenBackExactlyAsRead)
{
    // Casting the row to text covers every column at once. Weighing 3 suits this because it holds
    // nulls: its missing CANCELADO is listed as if it were 0, yet must be written back as null.
    const QString before = db->value(QStringLiteral("select p::text from zanto_pec.pesagem p where id_pesagem = 3")).toString();
    list("P");
    at(3);
    q.Edit();
    q.Post();
    // Post keeps the row in the query, ApplyUpdates sends it to the server and CommitUpdates then
    // closes the pending set. Nothing was typed, so the stored text must not change.
    q.ApplyUpdates();
    q.CommitUpdates();
    EXPECT_EQ(db->value(QStringLiteral("select p::text from zanto_pec.pesagem p where id_pesagem = 3")).toString(), before);
}

TEST_F(MainTableTest, InsertUpdateAndDeleteThroughTheUpdateStatementsInATransaction)
{
    list("P");
    // a new weighing, with the client-side columns the detail forms fill
    q.Append();
    q.SetValue(NumeroPesagem, 50);
    q.SetValue(QStringLiteral("ID_CATEGORIA_PESAGEM"), 10);
    q.SetValue(QStringLiteral("CODIGO_EMPRESA"), 1);
    q.SetValue(QStringLiteral("DATA_CRIACAO"), QDate(2024, 3, 7));
    q.SetValue(Placa, QStringLiteral("NEW1A23"));
    // The new row gets zeros, not nulls, which is why the server text further down shows its tare
    // as 0.
    for (const QString& f : {PesoBruto, PesoBrutoParcial, Tara, Liquido})
        q.SetValue(f, 0);
    q.SetValue(Usuario, QStringLiteral("operador"));
    q.SetValue(QStringLiteral("DIFERENCA_TARA"), 0);
    q.SetValue(QStringLiteral("TARA_VEICULO"), 0);
    q.Post();
    // the tare of weighing 2 is taken: it becomes closed
    at(2);
    q.Edit();
    q.SetValue(Tara, 9000);
    // The timestamp carries seconds while the display column holds "11:22". The server must end up
    // with 11:22:33, which proves that the full date is stored and not the shortened time.
    q.SetValue(DataTara, QDateTime(QDate(2024, 3, 5), QTime(11, 22, 33)));
    q.SetValue(HorarioTara, QStringLiteral("11:22"));
    // Gross weight 25000 less the tare of 9000.
    q.SetValue(Liquido, 16000);
    q.SetValue(QStringLiteral("DIFERENCA_TARA"), -1000);
    q.Post();
    // weighing 9 goes
    at(9);
    q.Delete();

    // Reads the three affected weighings past the query, as number, tare and tare time, with "-"
    // for null. A deleted or not yet inserted weighing is simply missing. It has to see
    // uncommitted changes too, because it is called in the middle of a transaction.
    auto server = [&] {
        return db->value(QStringLiteral(
                             "select string_agg(id_pesagem || ':' || coalesce(tara::int::text, '-') || ':' "
                             "|| coalesce(to_char(data_tara, 'HH24:MI:SS'), '-'), ' ' order by id_pesagem) "
                             "from zanto_pec.pesagem where id_pesagem in (2, 9, 50)"))
            .toString();
    };
    // The insert, the edit and the delete are all posted by now, yet the server still holds the
    // original rows.
    const QString original = server();
    EXPECT_EQ(original, QStringLiteral("2:0:- 9:-:-"));

    SharedConnection& c = q.Connection();
    // The first round applies the changes and rolls them back. They must stay pending afterwards,
    // so that the same set can be sent again without retyping.
    c.StartTransaction();
    q.ApplyUpdates();
    EXPECT_EQ(server(), QStringLiteral("2:9000:11:22:33 50:0:-"));
    c.Rollback();
    EXPECT_EQ(server(), original);
    EXPECT_TRUE(q.UpdatesPending());

    // The second round commits on the server first and clears the pending set after that. In the
    // reverse order, a failed commit would lose the changes.
    c.StartTransaction();
    q.ApplyUpdates();
    c.Commit();
    q.CommitUpdates();
    EXPECT_EQ(server(), QStringLiteral("2:9000:11:22:33 50:0:-"));
    EXPECT_EQ(db->value(QStringLiteral("select placa || ' ' || usuario || ' ' || id_categoria_pesagem || ' ' || "
                                       "codigo_empresa || ' ' || data_criacao from zanto_pec.pesagem where id_pesagem = 50"))
                  .toString(),
              QStringLiteral("NEW1A23 operador 10 1 2024-03-07 00:00:00"));

    // Weighing 2 has moved to the closed list now that it has a tare, 9 is gone and 50 is pending
    // because both its weights are 0.
    list("F");
    EXPECT_EQ(numbers(), (QList<int>{8, 7, 6, 2, 1}));
    list("P");
    EXPECT_EQ(numbers(), (QList<int>{50, 3}));
}

// The list by pages lists what the whole window lists, row for row, under each ordering and
// filter the window can be cut by; anything else is read whole.
TEST_F(MainTableTest, PagesListWhatTheWholeWindowListsUnderEachOrderingAndFilter)
{
    // The remainders spread nulls, zeros, equal values and all three states over 41 weighings. For
    // 103 they give plate P5, gross 20001 at 08:21, tare 9000, creation on 6 March and not
    // cancelled, so it is closed; its loading list differs by 100, so it also diverges.
    db->exec(QStringLiteral(
        "INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, data_peso_bruto, tara, peso_liquido,"
        "    id_categoria_pesagem, codigo_empresa, data_criacao, cancelado)"
        " SELECT n, 'P' || (n % 7), CASE WHEN n % 4 = 0 THEN 0 WHEN n % 6 = 0 THEN NULL ELSE 20000 + n % 3 END,"
        "        CASE WHEN n % 3 = 0 THEN NULL ELSE timestamp '2024-03-05 08:00' + (n % 5) * interval '7 minutes' END,"
        "        CASE WHEN n % 5 = 0 THEN NULL ELSE 9000 END, 0, 10, 1, date '2024-03-01' + n % 7,"
        "        CASE WHEN n % 9 = 0 THEN 1 WHEN n % 4 = 1 THEN NULL ELSE 0 END"
        "   FROM generate_series(100, 140) n;"
        "INSERT INTO zanto_ven.romaneio (sequencial_romaneio, id_pesagem, codigo_empresa, diferenca_peso)"
        " SELECT 1000 + n, n, 1, n % 2 * 100 FROM generate_series(100, 140, 3) n"));
    // Each ordering includes the unique weighing number. Without it, rows with equal plates,
    // weights or times could swap places between two reads and the comparison would fail at
    // random.
    const QStringList orderings{
        QStringLiteral("ORDER BY \"Número Pesagem\" DESC"),
        QStringLiteral("ORDER BY \"Número Pesagem\" ASC"),
        QStringLiteral("ORDER BY \"Placa\" ASC, \"Número Pesagem\" ASC"),
        QStringLiteral("ORDER BY \"Peso Bruto (Kg)\" DESC, \"Número Pesagem\" DESC"),
        QStringLiteral("ORDER BY \"Horário Peso\" ASC, \"DATA_CRIACAO\" DESC, \"Número Pesagem\" ASC"),
    };
    // The first criterion has no leading AND and the following one brings its own. The second
    // filter keeps the generated plates except P3 and drops the base rows, whose plates do not
    // start with P.
    const QList<QStringList> filters{{}, {QStringLiteral("  \"Placa\" LIKE 'P%'"), QStringLiteral("AND  \"Placa\" <> 'P3'")}};
    Paging small = MainTablePaging();
    // Four rows a page make the reads cross several page borders with this little data.
    small.pageRows = 4;
    // Besides the number, each line holds values derived from other tables, so a page that
    // computes them for the wrong rows is noticed as well.
    auto rows = [](Query& t) {
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            out << QStringLiteral("%1/%2/%3/%4").arg(t.AsString(NumeroPesagem), t.AsString(QStringLiteral("EXISTE_DIVERGENCIA")),
                                                    t.AsString(QStringLiteral("STATUS_VEICULO")),
                                                    t.AsString(QStringLiteral("PESO_CARREGADO")));
        return out;
    };
    for (const char* situacao : {"P", "F", "C"})
        for (const QString& ordering : orderings)
            for (const QStringList& filter : filters) {
                QStringList text = MainTableSQL();
                // The default ordering is the last line; it is taken off and the tested one
                // appended before the criteria are put at their marker.
                text.removeLast();
                text = PutFilterCriteria(text << ordering, filter);
                Query paged, whole, rest;  // rest: the first page, then the rest at once (export, report)
                for (Query* t : {&paged, &whole, &rest}) {
                    t->SetSQL(text);
                    SetMainTableParams(*t, QString::fromLatin1(situacao), 1, QDate(2024, 3, 1), QDate(2024, 3, 7), 10);
                }
                // Paging is set on two of the three queries before they open. The third stays
                // whole and serves as the reference.
                paged.SetPaging(small);
                rest.SetPaging(small);
                paged.Open();
                whole.Open();
                rest.Open();
                // Fetches everything after the first page in one step, so nothing may remain to
                // fetch and no row may be doubled or skipped where the two parts meet.
                rest.FetchAll();
                const QString what = QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(situacao), ordering, filter.join(u' '));
                // Without this the test could pass with both queries reading the whole window,
                // which would compare nothing.
                ASSERT_TRUE(paged.Paged()) << what.toStdString();
                ASSERT_FALSE(whole.Paged());
                const QStringList all = rows(whole);
                // The full row count has to be known right after opening, before the walk below
                // reaches the later pages.
                EXPECT_EQ(paged.WindowRows(), all.size()) << what.toStdString();
                EXPECT_EQ(rows(paged), all) << what.toStdString();
                EXPECT_FALSE(rest.CanFetchMore()) << what.toStdString();
                EXPECT_EQ(rows(rest), all) << what.toStdString();
                // Guards against empty comparisons: unfiltered pending and closed lists need more
                // than 8 rows, hence at least three pages of four, and the other combinations at
                // least one row.
                EXPECT_GT(all.size(), filter.isEmpty() && QLatin1String(situacao) != QLatin1String("C") ? 8 : 0)
                    << what.toStdString();
            }

    // By a value of other tables, or one computed from them, the whole window is read.
    SetUpMainTable(q, upd);
    // The query is prepared again with its usual paging, so it is the ordering column alone that
    // makes it read the whole window.
    for (const char* derivado : {"STATUS_VEICULO", "EXISTE_DIVERGENCIA", "Categoria Pesagem", "SITUACAO"}) {
        QStringList text = MainTableSQL();
        OrderAtMarkers(text, QString::fromUtf8(derivado));
        q.SetSQL(text);
        list("F");
        EXPECT_FALSE(q.Paged()) << derivado;
        EXPECT_FALSE(q.CanFetchMore()) << derivado;
        // The base data has four closed weighings in this category, so a larger count shows that
        // the generated ones were read too.
        EXPECT_GT(q.RecordCount(), 4) << derivado;
    }
}

// The list's page size reads a screen of rows, and what the grid shows of a weighing's own row
// can order and filter a page.
TEST(MainTablePaging, TheGridsOwnColumnsCutPages)
{
    // The key has to be the weighing number, the unique column that the orderings above use to
    // settle ties.
    const Paging p = MainTablePaging();
    EXPECT_EQ(p.key, NumeroPesagem);
    EXPECT_GE(p.pageRows, 50);
    for (const QString& f : {NumeroPesagem, Placa, PesoBruto, HorarioPeso, Tara, HorarioTara, Liquido, Usuario,
                             QStringLiteral("DATA_CRIACAO"), QStringLiteral("DATA_ALTERACAO"),
                             QStringLiteral("USUARIO_CANCELAMENTO")})
        EXPECT_TRUE(p.fields.contains(f)) << f.toStdString();
    // These columns are looked up or computed outside the weighing's own fields, so they must stay
    // off the list; ordering by one of them has to lead to a whole read.
    for (const char* f : {"STATUS_VEICULO", "PESO_CARREGADO", "EXISTE_DIVERGENCIA", "VERSAO_REGISTRO", "TARA_VEICULO"})
        EXPECT_FALSE(p.fields.contains(QString::fromLatin1(f))) << f;
}

} // namespace
