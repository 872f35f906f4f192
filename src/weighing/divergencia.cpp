/*
 * Builds the statements that total the dispatched weight of a weighing and find its fleet-type
 * limits, and compares that total with the net weight. The statements come back as lists of SQL
 * lines with an ID_PESAGEM parameter. CalcularDiferencaPeso opens the two queries it is handed and
 * reads them by column name, so the quoted aliases in the SQL and the names it asks for must stay
 * equal. The choice of limits and the comparison itself are left to LimitesCarga and
 * CompararCarga.
 */
#include "weighing/divergencia.h"

#include "framework/db/query.h"

// The weight is built from the inside out: i sums the dispatched items of one list, r supplies the
// master and its direct children, and the grouping by m folds them into one row per master. The
// outer window sum then repeats the grand total on each row. A master of 1000 with 10 hooks of 2
// and a child of 500 gives 1520; beside a second master of 480, both rows carry a total of 2000.
QStringList PesoRomaneioSQL()
{
    // SUM over no rows is null, so the test on i.itens drops a list without dispatched items,
    // along with its hooks and pallets. An item without a weight counts as 0 and keeps its list
    // in. The left join on parametros keeps lists whose company has no parameters row, with hooks
    // and pallets weighing 0. POSICAO is numbered without an ORDER BY, so it promises no
    // particular order.
    return {
        QStringLiteral("SELECT CAST(row_number() OVER () AS integer) AS \"POSICAO\","),
        QStringLiteral("       t.\"SEQUENCIAL_ROMANEIO\","),
        QStringLiteral("       t.\"PESO_TOTAL_ROMANEIO\","),
        QStringLiteral("       SUM(t.\"PESO_TOTAL_ROMANEIO\") OVER () AS \"PESO_TOTAL_EXPEDIDO\""),
        QStringLiteral("  FROM (SELECT m.sequencial_romaneio AS \"SEQUENCIAL_ROMANEIO\","),
        QStringLiteral("               SUM(i.itens"),
        QStringLiteral("                   + COALESCE(r.quantidade_gancho, 0) * COALESCE(pa.peso_medio_gancho, 0)"),
        QStringLiteral("                   + COALESCE(r.quantidade_pallet, 0) * COALESCE(pa.peso_medio_pallet, 0))"),
        QStringLiteral("                 AS \"PESO_TOTAL_ROMANEIO\""),
        QStringLiteral("          FROM zanto_ven.romaneio m"),
        QStringLiteral("          JOIN LATERAL (SELECT m.sequencial_romaneio, m.codigo_empresa,"),
        QStringLiteral("                               m.quantidade_gancho, m.quantidade_pallet"),
        QStringLiteral("                        UNION ALL"),
        QStringLiteral("                        SELECT f.sequencial_romaneio, f.codigo_empresa,"),
        QStringLiteral("                               f.quantidade_gancho, f.quantidade_pallet"),
        QStringLiteral("                          FROM zanto_ven.romaneio f"),
        QStringLiteral("                         WHERE f.sequencial_romaneio_mestre = m.sequencial_romaneio) r ON true"),
        QStringLiteral("          JOIN LATERAL (SELECT SUM(COALESCE(ip.quantidade_peso_bruto, 0)) AS itens"),
        QStringLiteral("                          FROM zanto_ven.pedido pd"),
        QStringLiteral("                          JOIN zanto_ven.item_pedido ip ON ip.sequencial_pedido = pd.sequencial_pedido"),
        QStringLiteral("                         WHERE pd.sequencial_romaneio = r.sequencial_romaneio"),
        QStringLiteral("                           AND pd.expedido = 1"),
        QStringLiteral("                           AND ip.expedido = 1) i ON i.itens IS NOT NULL"),
        QStringLiteral("          LEFT JOIN zanto_ven.parametros pa ON pa.codigo_empresa = r.codigo_empresa"),
        QStringLiteral("         WHERE m.id_pesagem = CAST(:ID_PESAGEM AS integer)"),
        QStringLiteral("           AND m.sequencial_romaneio_mestre IS NULL"),
        QStringLiteral("         GROUP BY m.sequencial_romaneio) t"),
    };
}

// Starts from each list r and looks up to its master m, where PesoRomaneioSQL starts from the
// master and looks down. The two WHERE branches accept a top-level list of the weighing and a
// child whose top-level master belongs to it.
QStringList PesoTotalExpedidoSQL(bool itemSemPesoComoZero)
{
    // Without the COALESCE, a list whose items all lack a weight sums to null and is dropped; with
    // it, the list stays at 0. For such a list with 10 hooks of 2, the total gains 20 when the
    // flag is true and nothing when it is false.
    const QString peso = itemSemPesoComoZero ? QStringLiteral("COALESCE(ip.quantidade_peso_bruto, 0)")
                                             : QStringLiteral("ip.quantidade_peso_bruto");
    // An aggregate without GROUP BY returns a row even when nothing matched; HAVING COUNT(*) > 0
    // removes it, so an empty result means nothing was dispatched. The inner join on parametros
    // leaves out lists whose company has no parameters row.
    return {
        QStringLiteral("SELECT SUM(i.itens"),
        QStringLiteral("           + COALESCE(r.quantidade_gancho, 0) * COALESCE(pa.peso_medio_gancho, 0)"),
        QStringLiteral("           + COALESCE(r.quantidade_pallet, 0) * COALESCE(pa.peso_medio_pallet, 0))"),
        QStringLiteral("         AS \"PESO_TOTAL_EXPEDIDO\""),
        QStringLiteral("  FROM zanto_ven.romaneio r"),
        QStringLiteral("  LEFT JOIN zanto_ven.romaneio m ON m.sequencial_romaneio = r.sequencial_romaneio_mestre"),
        QStringLiteral("  JOIN zanto_ven.parametros pa ON pa.codigo_empresa = r.codigo_empresa"),
        QStringLiteral("  JOIN LATERAL (SELECT SUM(%1) AS itens").arg(peso),
        QStringLiteral("                FROM zanto_ven.pedido pd"),
        QStringLiteral("                JOIN zanto_ven.item_pedido ip ON ip.sequencial_pedido = pd.sequencial_pedido"),
        QStringLiteral("               WHERE pd.sequencial_romaneio = r.sequencial_romaneio"),
        QStringLiteral("                 AND pd.expedido = 1"),
        QStringLiteral("                 AND ip.expedido = 1) i ON i.itens IS NOT NULL"),
        QStringLiteral(" WHERE (r.sequencial_romaneio_mestre IS NULL AND r.id_pesagem = CAST(:ID_PESAGEM AS integer))"),
        QStringLiteral("    OR (m.sequencial_romaneio_mestre IS NULL AND m.id_pesagem = CAST(:ID_PESAGEM AS integer))"),
        QStringLiteral("HAVING COUNT(*) > 0"),
    };
}

QStringList PesoTipoFrotaSQL()
{
    // The inner joins leave out a list whose vehicle or fleet type is not found, and a null limit
    // fails the > 0 tests. No row therefore means the company's limits apply.
    return {
        QStringLiteral("SELECT tf.peso_maximo_frota_balancao AS \"PESO_MAXIMO_FROTA_BALANCAO\","),
        QStringLiteral("       tf.peso_minimo_frota_balancao AS \"PESO_MINIMO_FROTA_BALANCAO\""),
        QStringLiteral("  FROM zanto_ven.romaneio r"),
        QStringLiteral("  JOIN zanto_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo"),
        QStringLiteral("  JOIN zanto_fro.tipo_frota tf ON tf.codigo_tipo = e.codigo_tipo"),
        QStringLiteral(" WHERE r.id_pesagem = CAST(:ID_PESAGEM AS integer)"),
        QStringLiteral("   AND tf.peso_maximo_frota_balancao > 0"),
        QStringLiteral("   AND tf.peso_minimo_frota_balancao > 0"),
    };
}

std::optional<TDiferencaCarga> CalcularDiferencaPeso(Query& qPesoRomaneio, Query& qPesoTipoFrota, double pesoLiquido,
                                                     double idPesagem, double pesoMaximoEmpresa,
                                                     double pesoMinimoEmpresa)
{
    qPesoRomaneio.Close();
    qPesoRomaneio.SetParam(QStringLiteral("ID_PESAGEM"), idPesagem);
    qPesoRomaneio.Open();
    // Leaves before the fleet query is touched, so that one keeps the state it had from an earlier
    // call.
    if (qPesoRomaneio.IsEmpty())
        return std::nullopt;
    // One row is enough, because PESO_TOTAL_EXPEDIDO holds the same grand total on each of them.
    qPesoRomaneio.First();

    qPesoTipoFrota.Close();
    qPesoTipoFrota.SetParam(QStringLiteral("ID_PESAGEM"), idPesagem);
    qPesoTipoFrota.Open();
    // Stays empty unless the fleet query has a row, which LimitesCarga takes as a request for the
    // company's limits.
    std::optional<detalhe::Limites> frota;
    if (!qPesoTipoFrota.IsEmpty()) {
        qPesoTipoFrota.First();
        // The order matters: the maximum fills maior, the allowed excess, and the minimum fills
        // menor, the allowed shortfall.
        frota = detalhe::Limites{qPesoTipoFrota.AsFloat(QStringLiteral("PESO_MAXIMO_FROTA_BALANCAO")),
                                 qPesoTipoFrota.AsFloat(QStringLiteral("PESO_MINIMO_FROTA_BALANCAO"))};
    }
    TDiferencaCarga d;
    d.limites = detalhe::LimitesCarga(pesoMaximoEmpresa, pesoMinimoEmpresa, frota);
    d.pesoExpedido = qPesoRomaneio.AsFloat(QStringLiteral("PESO_TOTAL_EXPEDIDO"));
    // A net weight of 12500 against 12000 dispatched, with 300 allowed over, gives a divergent
    // +500.
    d.resultado = detalhe::CompararCarga(pesoLiquido, d.pesoExpedido, d.limites);
    return d;
}
