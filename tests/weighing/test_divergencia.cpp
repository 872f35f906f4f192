// The loaded-weight statements of the list, the comparison and its recording on the loading
// lists, on the real schema.
#include "framework/db/query.h"
#include "support/testdb.h"
#include "weighing/divergencia.h"

namespace {

// Weighing 1: master list 500 (10 hooks) with child 501 (2 pallets), master 520, and master
// 510 with nothing dispatched. Weighing 2 has no loading list.
const char* kDados = R"sql(
DELETE FROM zanto_ven.item_pedido; DELETE FROM zanto_ven.pedido; DELETE FROM zanto_ven.romaneio;
DELETE FROM zanto_pec.pesagem_item; DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_fro.equipamento;
DELETE FROM zanto_fro.tipo_frota; DELETE FROM zanto_pec.categoria_pesagem; DELETE FROM zanto_ven.parametros;
DELETE FROM zanto_pec.parametros; DELETE FROM zanto_fis.empresa;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Um');
INSERT INTO zanto_ven.parametros (codigo_empresa, peso_medio_gancho, peso_medio_pallet) VALUES (1, 20, 30);
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento) VALUES (10, 'Expedição', 1);
INSERT INTO zanto_fro.tipo_frota (codigo_tipo, descricao, peso_maximo_frota_balancao, peso_minimo_frota_balancao)
  VALUES (1, 'Truck', 500, 0);
INSERT INTO zanto_fro.equipamento (codigo_equipamento, numero_placa, codigo_tipo) VALUES (100, 'ABC1234', 1);
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, id_categoria_pesagem, codigo_empresa, data_criacao)
  VALUES (1, 'ABC1234', 10, 1, '2024-03-05'), (2, 'DEF5678', 10, 1, '2024-03-05');
INSERT INTO zanto_ven.romaneio (sequencial_romaneio, sequencial_romaneio_mestre, id_pesagem, codigo_empresa,
    codigo_veiculo, quantidade_gancho, quantidade_pallet, diferenca_peso, data_liberacao_peso,
    usuario_liberacao_peso, justificativa_liberacao_peso) VALUES
  (500, NULL, 1, 1, 100, 10, NULL, 50, '2024-03-05 12:00:00', 'supervisor', 'ok'),
  (501, 500, NULL, 1, NULL, NULL, 2, 7, NULL, NULL, NULL),
  (510, NULL, 1, 1, NULL, NULL, NULL, 0, NULL, NULL, NULL),
  (520, NULL, 1, 1, NULL, NULL, NULL, 0, NULL, NULL, NULL);
INSERT INTO zanto_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_empresa, expedido) VALUES
  (5000, 500, 1, 1), (5001, 501, 1, 1), (5002, 500, 1, 0), (5100, 510, 1, 0), (5200, 520, 1, 1);
INSERT INTO zanto_ven.item_pedido (sequencial_pedido, sequencial_item, expedido, quantidade_peso_bruto) VALUES
  (5000, 1, 1, 10000), (5000, 2, 0, 999), (5001, 1, 1, 5000), (5002, 1, 1, 777), (5100, 1, 1, 111),
  (5200, 1, 1, 4740), (5200, 2, 1, NULL);
)sql";

class Divergencia : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db->exec(QString::fromUtf8(kDados));
        romaneio.SetSQL(PesoRomaneioSQL());
        frota.SetSQL(PesoTipoFrotaSQL());
    }
    Query romaneio, frota;
};

TEST_F(Divergencia, LoadedWeightPerMasterList)
{
    romaneio.SetParam(QStringLiteral("ID_PESAGEM"), 1.0);
    romaneio.Open();
    ASSERT_EQ(romaneio.RecordCount(), 2);  // 510 has nothing dispatched of dispatched orders
    QMap<int, double> porLista;
    for (romaneio.First(); !romaneio.Eof(); romaneio.Next()) {
        porLista[int(romaneio.AsInteger(QStringLiteral("SEQUENCIAL_ROMANEIO")))] =
            romaneio.AsFloat(QStringLiteral("PESO_TOTAL_ROMANEIO"));
        EXPECT_DOUBLE_EQ(romaneio.AsFloat(QStringLiteral("PESO_TOTAL_EXPEDIDO")), 20000);
        EXPECT_EQ(romaneio.AsInteger(QStringLiteral("POSICAO")), romaneio.RecNo() + 1);
    }
    // 500: items 10000 + child's 5000 + 10 hooks x 20 + the child's 2 pallets x 30.
    EXPECT_DOUBLE_EQ(porLista.value(500), 15260);
    EXPECT_DOUBLE_EQ(porLista.value(520), 4740);

    romaneio.Close();
    romaneio.SetParam(QStringLiteral("ID_PESAGEM"), 2.0);
    romaneio.Open();
    EXPECT_TRUE(romaneio.IsEmpty());
}

TEST_F(Divergencia, ComparisonWithCompanyAndFleetLimits)
{
    // Fleet type 500 / 0 is ignored: the company's 200 / 200 apply.
    auto d = CalcularDiferencaPeso(romaneio, frota, 20300, 1, 200, 200);
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->pesoExpedido, 20000);
    EXPECT_TRUE(d->resultado.divergente);
    EXPECT_DOUBLE_EQ(d->resultado.nDiferencaPeso, 300);
    d = CalcularDiferencaPeso(romaneio, frota, 20200, 1, 200, 200);
    EXPECT_FALSE(d->resultado.divergente);
    EXPECT_DOUBLE_EQ(d->resultado.nDiferencaPeso, 0);

    db->exec(QStringLiteral("UPDATE zanto_fro.tipo_frota SET peso_minimo_frota_balancao = 300"));
    d = CalcularDiferencaPeso(romaneio, frota, 20300, 1, 200, 200);
    EXPECT_DOUBLE_EQ(d->limites.maior, 500);
    EXPECT_DOUBLE_EQ(d->limites.menor, 300);
    EXPECT_FALSE(d->resultado.divergente);
    d = CalcularDiferencaPeso(romaneio, frota, 19699, 1, 200, 200);
    EXPECT_DOUBLE_EQ(d->resultado.nDiferencaPeso, -301);

    // No loading list: nothing to compare.
    EXPECT_FALSE(CalcularDiferencaPeso(romaneio, frota, 20300, 2, 200, 200));
}

// The server computes what the loading lists record, in the transaction that writes the
// weighing, from the weighing's net weight and the lists' dispatched weight (20 000 here):
// each bound list (never a child list) takes the divergence, and loses its release only when
// its divergence changes.
TEST_F(Divergencia, TheServerRecordsTheDivergenceWhenTheNetWeightChanges)
{
    const auto listas = [] {
        return db->value(QStringLiteral("SELECT string_agg(sequencial_romaneio || ':' || diferenca_peso || ':' || "
                                        "(data_liberacao_peso IS NOT NULL), ',' ORDER BY sequencial_romaneio) "
                                        "FROM zanto_ven.romaneio"))
            .toString();
    };
    const auto pesar = [](const char* sets) {
        db->exec(QStringLiteral("UPDATE zanto_pec.pesagem SET %1 WHERE id_pesagem = 1").arg(QLatin1String(sets)));
    };
    // Only the tare: the net weight of an open weighing is not compared.
    pesar("tara = 9000");
    EXPECT_EQ(listas(), QStringLiteral("500:50.000:true,501:7.000:false,510:0.000:false,520:0.000:false"));
    // A gross weight 300.5 above what was dispatched, no limits.
    pesar("peso_bruto = 29300.5");
    EXPECT_EQ(listas(), QStringLiteral("500:300.500:false,501:7.000:false,510:300.500:false,520:300.500:false"));
    // Released again, then both weights read again with the same net weight: the divergence is
    // the same and the release stays.
    db->exec(QStringLiteral("UPDATE zanto_ven.romaneio SET data_liberacao_peso = now() WHERE sequencial_romaneio = 500"));
    pesar("peso_bruto = 29301.5, tara = 9001");
    EXPECT_EQ(listas(), QStringLiteral("500:300.500:true,501:7.000:false,510:300.500:false,520:300.500:false"));
    // Within the company's limits: 0, and the release goes with the old divergence.
    db->exec(QStringLiteral("UPDATE zanto_ven.parametros SET peso_maximo_balancao = 300, peso_minimo_balancao = 200"));
    pesar("peso_bruto = 29300");  // net 20 299
    EXPECT_EQ(listas(), QStringLiteral("500:0.000:false,501:7.000:false,510:0.000:false,520:0.000:false"));
    // A new tare under the gross weight changes the net weight too: 201 short.
    pesar("tara = 9501");
    EXPECT_EQ(listas(), QStringLiteral("500:-201.000:false,501:7.000:false,510:-201.000:false,520:-201.000:false"));
    // The fleet type's limits once both are above 0.
    db->exec(QStringLiteral("UPDATE zanto_fro.tipo_frota SET peso_minimo_frota_balancao = 300"));
    pesar("tara = 9502");
    EXPECT_EQ(listas(), QStringLiteral("500:0.000:false,501:7.000:false,510:0.000:false,520:0.000:false"));
}

} // namespace

TEST_F(Divergencia, DetailFormsOwnStatementGivesTheListsTotal)
{
    // List 530: a dispatched order whose only item has no weight yet, 3 hooks.
    db->exec(QStringLiteral(
        "INSERT INTO zanto_ven.romaneio (sequencial_romaneio, id_pesagem, codigo_empresa, quantidade_gancho) "
        "VALUES (530, 1, 1, 3);"
        "INSERT INTO zanto_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_empresa, expedido) "
        "VALUES (5300, 530, 1, 1);"
        "INSERT INTO zanto_ven.item_pedido (sequencial_pedido, sequencial_item, expedido, quantidade_peso_bruto) "
        "VALUES (5300, 1, 1, NULL);"));
    struct Caso {
        bool itemSemPesoComoZero;
        double idPesagem;
        std::optional<double> total;
    };
    for (const Caso& c : {Caso{false, 1, 20000}, Caso{true, 1, 20060}, Caso{false, 2, std::nullopt},
                          Caso{true, 2, std::nullopt}}) {
        Query proprio;
        proprio.SetSQL(PesoTotalExpedidoSQL(c.itemSemPesoComoZero));
        proprio.SetParam(QStringLiteral("ID_PESAGEM"), c.idPesagem);
        proprio.Open();
        SCOPED_TRACE(testing::Message() << c.itemSemPesoComoZero << " " << c.idPesagem);
        if (!c.total) {
            EXPECT_TRUE(proprio.IsEmpty());
            continue;
        }
        ASSERT_EQ(proprio.RecordCount(), 1);
        EXPECT_DOUBLE_EQ(proprio.AsFloat(QStringLiteral("PESO_TOTAL_EXPEDIDO")), *c.total);
    }
    // The list's statement counts the item without a weight as 0, as the two-stage form does.
    romaneio.SetParam(QStringLiteral("ID_PESAGEM"), 1.0);
    romaneio.Open();
    EXPECT_DOUBLE_EQ(romaneio.AsFloat(QStringLiteral("PESO_TOTAL_EXPEDIDO")), 20060);
}
