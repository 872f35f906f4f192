#include "weighing/maintable.h"

#include "framework/db/markers.h"
#include "framework/db/query.h"
#include "framework/db/querypaging.h"
#include "framework/db/queryparams.h"

#include <QRegularExpression>

#include <optional>

namespace {

// Columns of ZANTO_PEC.PESAGEM that UPD_MainTable writes on update, in its order, with the
// record field each one is written from.
struct Written {
    const char* column;
    const char* field;
};

const Written kUpdated[] = {
    {"placa", "Placa"},
    {"uf_placa", "UF Placa"},
    {"peso_bruto", "Peso Bruto (Kg)"},
    {"data_peso_bruto", "Data Peso Bruto"},
    {"tara", "Tara (Kg)"},
    {"data_tara", "Data Tara"},
    {"peso_liquido", "Líquido (Kg)"},
    {"data_criacao", "DATA_CRIACAO"},
    {"observacao", "OBSERVACAO"},
    {"usuario", "Usuário"},
    {"transportadora", "TRANSPORTADORA"},
    {"marca_caminhao", "MARCA_CAMINHAO"},
    {"motorista", "MOTORISTA"},
    {"identidade", "IDENTIDADE"},
    {"diferenca_peso_tara", "DIFERENCA_PESO_TARA"},
    {"usuario_divergencia_tara", "USUARIO_DIVERGENCIA_TARA"},
    {"justificativa_divergencia_tara", "JUSTIFICATIVA_DIVERGENCIA_TARA"},
    {"numero_container", "NUMERO_CONTAINER"},
    {"placa_container", "PLACA_CONTAINER"},
    {"uf_placa_container", "UF_PLACA_CONTAINER"},
    {"umidade", "UMIDADE"},
    {"ard_avar", "ARD_AVAR"},
    {"impureza", "IMPUREZA"},
    {"esverdeado", "ESVERDEADO"},
    {"documento_controle", "DOCUMENTO_CONTROLE"},
    {"justificativa_tara", "JUSTIFICATIVA_TARA"},
    {"peso_bruto_conferencia", "PESO_BRUTO_CONFERENCIA"},
    {"peso_tara_conferencia", "PESO_TARA_CONFERENCIA"},
    {"data_conferencia_tara", "DATA_CONFERENCIA_TARA"},
    {"data_conferencia_bruto", "DATA_CONFERENCIA_BRUTO"},
    {"usuario_conferencia_tara", "USUARIO_CONFERENCIA_TARA"},
    {"usuario_conferencia_bruto", "USUARIO_CONFERENCIA_BRUTO"},
    {"observacao_conferencia", "OBSERVACAO_CONFERENCIA"},
    {"sequencial_controle_veiculo", "SEQUENCIAL_CONTROLE_VEICULO"},
    {"peso_bruto_parcial", "Peso Bruto Parcial (Kg)"},
    {"local_pesagem_parcial", "LOCAL_PESAGEM_PARCIAL"},
    {"local_pesagem_final", "LOCAL_PESAGEM_FINAL"},
    {"data_peso_bruto_parcial", "Data Peso Bruto Parcial"},
    {"data_encerramento_manual", "DATA_ENCERRAMENTO_MANUAL"},
    {"usuario_encerramento_manual", "USUARIO_ENCERRAMENTO_MANUAL"},
};

// The insert writes these first, then the rest of the update's columns in the update's order.
const Written kInsertedFirst[] = {
    {"id_pesagem", "Número Pesagem"},
    {"placa", "Placa"},
    {"uf_placa", "UF Placa"},
    {"peso_bruto", "Peso Bruto (Kg)"},
    {"data_peso_bruto", "Data Peso Bruto"},
    {"tara", "Tara (Kg)"},
    {"data_tara", "Data Tara"},
    {"peso_liquido", "Líquido (Kg)"},
    {"id_categoria_pesagem", "ID_CATEGORIA_PESAGEM"},
    {"data_criacao", "DATA_CRIACAO"},
    {"observacao", "OBSERVACAO"},
    {"codigo_empresa", "CODIGO_EMPRESA"},
    {"usuario", "Usuário"},
};

QString param(const char* field) { return QStringLiteral(":") + QuotedIdentifier(QString::fromUtf8(field)); }

// The columns of a weighing in the list.
QStringList selectItems()
{
    return {
        QStringLiteral("SELECT p.id_pesagem AS \"Número Pesagem\","),
        QStringLiteral("       p.placa AS \"Placa\","),
        QStringLiteral("       p.uf_placa AS \"UF Placa\","),
        QStringLiteral("       p.peso_bruto AS \"Peso Bruto (Kg)\","),
        QStringLiteral("       p.data_peso_bruto AS \"Data Peso Bruto\","),
        QStringLiteral("       to_char(p.data_peso_bruto, 'HH24:mi') AS \"Horário Peso\","),
        QStringLiteral("       p.tara AS \"TARA\","),
        QStringLiteral("       p.tara AS \"Tara (Kg)\","),
        QStringLiteral("       p.data_tara AS \"Data Tara\","),
        QStringLiteral("       to_char(p.data_tara, 'HH24:mi') AS \"Horário Tara\","),
        QStringLiteral("       p.usuario AS \"Usuário\","),
        QStringLiteral("       p.peso_liquido AS \"Líquido (Kg)\","),
        QStringLiteral("       p.id_categoria_pesagem AS \"ID_CATEGORIA_PESAGEM\","),
        QStringLiteral("       c.descricao AS \"Categoria Pesagem\","),
        QStringLiteral("       p.data_criacao AS \"DATA_CRIACAO\","),
        QStringLiteral("       p.observacao AS \"OBSERVACAO\","),
        QStringLiteral("       p.codigo_empresa AS \"CODIGO_EMPRESA\","),
        QStringLiteral("       p.transportadora AS \"TRANSPORTADORA\","),
        QStringLiteral("       p.marca_caminhao AS \"MARCA_CAMINHAO\","),
        QStringLiteral("       p.motorista AS \"MOTORISTA\","),
        QStringLiteral("       p.identidade AS \"IDENTIDADE\","),
        QStringLiteral("       p.diferenca_peso_tara AS \"DIFERENCA_PESO_TARA\","),
        QStringLiteral("       p.usuario_divergencia_tara AS \"USUARIO_DIVERGENCIA_TARA\","),
        QStringLiteral("       p.justificativa_divergencia_tara AS \"JUSTIFICATIVA_DIVERGENCIA_TARA\","),
        QStringLiteral("       p.numero_container AS \"NUMERO_CONTAINER\","),
        QStringLiteral("       p.placa_container AS \"PLACA_CONTAINER\","),
        QStringLiteral("       p.uf_placa_container AS \"UF_PLACA_CONTAINER\","),
        QStringLiteral("       p.umidade AS \"UMIDADE\","),
        QStringLiteral("       p.ard_avar AS \"ARD_AVAR\","),
        QStringLiteral("       p.impureza AS \"IMPUREZA\","),
        QStringLiteral("       p.esverdeado AS \"ESVERDEADO\","),
        QStringLiteral("       p.documento_controle AS \"DOCUMENTO_CONTROLE\","),
        QStringLiteral("       p.justificativa_tara AS \"JUSTIFICATIVA_TARA\","),
        QStringLiteral("       p.peso_bruto_conferencia AS \"PESO_BRUTO_CONFERENCIA\","),
        QStringLiteral("       p.peso_tara_conferencia AS \"PESO_TARA_CONFERENCIA\","),
        QStringLiteral("       p.data_conferencia_bruto AS \"DATA_CONFERENCIA_BRUTO\","),
        QStringLiteral("       p.data_conferencia_tara AS \"DATA_CONFERENCIA_TARA\","),
        QStringLiteral("       p.usuario_conferencia_bruto AS \"USUARIO_CONFERENCIA_BRUTO\","),
        QStringLiteral("       p.usuario_conferencia_tara AS \"USUARIO_CONFERENCIA_TARA\","),
        QStringLiteral("       p.observacao_conferencia AS \"OBSERVACAO_CONFERENCIA\","),
        QStringLiteral("       p.sequencial_controle_veiculo AS \"SEQUENCIAL_CONTROLE_VEICULO\","),
        QStringLiteral("       p.cancelado AS \"CANCELADO\","),
        QStringLiteral("       p.usuario_alteracao AS \"USUARIO_ALTERACAO\","),
        QStringLiteral("       p.data_alteracao AS \"DATA_ALTERACAO\","),
        QStringLiteral("       p.usuario_cancelamento AS \"USUARIO_CANCELAMENTO\","),
        QStringLiteral("       p.data_cancelamento AS \"DATA_CANCELAMENTO\","),
        QStringLiteral("       p.peso_bruto_parcial AS \"Peso Bruto Parcial (Kg)\","),
        QStringLiteral("       p.local_pesagem_parcial AS \"LOCAL_PESAGEM_PARCIAL\","),
        QStringLiteral("       p.local_pesagem_final AS \"LOCAL_PESAGEM_FINAL\","),
        QStringLiteral("       p.data_peso_bruto_parcial AS \"Data Peso Bruto Parcial\","),
        QStringLiteral("       to_char(p.data_peso_bruto_parcial, 'HH24:mi') AS \"Horário Peso Parcial\","),
        QStringLiteral("       p.data_encerramento_manual AS \"DATA_ENCERRAMENTO_MANUAL\","),
        QStringLiteral("       p.usuario_encerramento_manual AS \"USUARIO_ENCERRAMENTO_MANUAL\","),
        QStringLiteral("       p.versao_registro AS \"VERSAO_REGISTRO\","),
        QStringLiteral("       CASE WHEN COALESCE(p.peso_bruto, 0) = 0 OR COALESCE(p.tara, 0) = 0"),
        QStringLiteral("            THEN 'PENDENTE' ELSE 'FECHADA' END AS \"SITUACAO\","),
        QStringLiteral("       c.confere_faturamento AS \"CONFERE_FATURAMENTO\","),
        QStringLiteral("       COALESCE(c.pesagem_local_embarque, 0) AS \"PESAGEM_LOCAL_EMBARQUE\","),
        // Divergent: the loading lists' differences do not add up to 0 and none was released.
        QStringLiteral("       CASE WHEN p.id_pesagem IN (SELECT r.id_pesagem FROM rb r"),
        QStringLiteral("                                   GROUP BY r.id_pesagem"),
        QStringLiteral("                                  HAVING SUM(COALESCE(r.diferenca_peso, 0)) <> 0"),
        QStringLiteral("                                     AND bool_and(r.data_liberacao_peso IS NULL))"),
        QStringLiteral("            THEN 1 ELSE 0 END AS \"EXISTE_DIVERGENCIA\","),
        // Released: the differences do not add up to 0 and a supervisor released them.
        QStringLiteral("       CASE WHEN p.id_pesagem IN (SELECT r.id_pesagem FROM rb r"),
        QStringLiteral("                                   GROUP BY r.id_pesagem"),
        QStringLiteral("                                  HAVING SUM(COALESCE(r.diferenca_peso, 0)) <> 0"),
        QStringLiteral("                                     AND bool_or(r.data_liberacao_peso IS NOT NULL))"),
        QStringLiteral("            THEN 1 ELSE 0 END AS \"DIVERGENCIA_LIBERADA\","),
        // The registered vehicle and the gate entry are the detail form's to read, for its one
        // weighing (veiculo::LerVeiculoEControle): the list shows neither. Their columns stay,
        // typed, so that the record has the same fields.
        QStringLiteral("       CAST(NULL AS numeric(14,3)) AS \"TARA_VEICULO\","),
        QStringLiteral("       CAST(NULL AS numeric(14,3)) AS \"CAPACIDADE_CARGA\","),
        // Items out and not back are few (ix_pesagem_item_saida_aberta holds just them).
        QStringLiteral("       CASE WHEN p.id_pesagem IN (SELECT pi.id_pesagem FROM zanto_pec.pesagem_item pi"),
        QStringLiteral("                                   WHERE pi.data_saida IS NOT NULL AND pi.data_entrada IS NULL)"),
        QStringLiteral("            THEN 'Sim' ELSE 'Não' END AS \"PENDENTE_SAIDA\","),
        QStringLiteral("       CASE WHEN CAST(:SITUACAO AS varchar) IN ('P', 'C') AND c.confere_faturamento = 1"),
        QStringLiteral("            THEN CASE CASE WHEN COALESCE(p.tara, 0) = 0 THEN 'A'"),
        QStringLiteral("                           WHEN p.id_pesagem IN (SELECT st.dono FROM st WHERE st.status = 'C') THEN 'C'"),
        QStringLiteral("                           WHEN p.id_pesagem IN (SELECT st.dono FROM st WHERE st.status = 'E') THEN 'E'"),
        QStringLiteral("                           ELSE 'L' END"),
        QStringLiteral("                   WHEN 'A' THEN 'Aguardando Pesagem'"),
        QStringLiteral("                   WHEN 'L' THEN 'Liberado para Carregamento'"),
        QStringLiteral("                   WHEN 'E' THEN 'Em Carregamento'"),
        QStringLiteral("                   WHEN 'C' THEN 'Carregamento Concluído' END"),
        QStringLiteral("       END AS \"STATUS_VEICULO\","),
        QStringLiteral("       CASE WHEN CAST(:SITUACAO AS varchar) = 'F' AND c.confere_faturamento = 1"),
        QStringLiteral("            THEN COALESCE(CAST((SELECT pc.pesos FROM pc) ->> CAST(p.id_pesagem AS text) AS numeric), 0)"),
        QStringLiteral("            ELSE 0 END AS \"PESO_CARREGADO\","),
        QStringLiteral("       CAST(NULL AS timestamp(0)) AS \"DATA_SAIDA_CONTROLE\","),
        QStringLiteral("       CAST(NULL AS timestamp(0)) AS \"DATA_ENTRADA_CONTROLE\","),
        QStringLiteral("       CAST(NULL AS timestamp(0)) AS \"DATA_CHEGADA_CONTROLE\","),
        QStringLiteral("       CAST(NULL AS varchar(100)) AS \"MOTORISTA_CONTROLE\","),
        QStringLiteral("       CAST(NULL AS text) AS \"DESCRICAO_CONTROLE\""),
    };
}

// The weighings of the list: its company, category and days, in the tab's state.
QStringList window()
{
    return {
        QStringLiteral("WITH w AS MATERIALIZED ("),
        QStringLiteral("  SELECT p.*, CAST(p.xmin AS text) AS versao_registro"),
        QStringLiteral("    FROM zanto_pec.pesagem p"),
        QStringLiteral("   WHERE p.codigo_empresa = :CODIGO_EMPRESA"),
        QStringLiteral("     AND p.data_criacao BETWEEN :DATA_INICIAL AND :DATA_FINAL"),
        QStringLiteral("     AND p.id_categoria_pesagem = :CATEGORIA_PESAGEM"),
        // A weight never taken may be stored as null: it counts as 0, so that every weighing
        // is in exactly one of the three lists.
        QStringLiteral("     AND ((CAST(:SITUACAO AS varchar) = 'P' AND COALESCE(p.cancelado, 0) <> 1"),
        QStringLiteral("           AND (COALESCE(p.peso_bruto, 0) = 0 OR COALESCE(p.tara, 0) = 0))"),
        QStringLiteral("       OR (CAST(:SITUACAO AS varchar) = 'F' AND COALESCE(p.cancelado, 0) <> 1"),
        QStringLiteral("           AND COALESCE(p.peso_bruto, 0) <> 0 AND COALESCE(p.tara, 0) <> 0)"),
        QStringLiteral("       OR (CAST(:SITUACAO AS varchar) = 'C' AND p.cancelado = 1))"),
        QStringLiteral("),"),
    };
}

// The list's own columns of a weighing that its window can be ordered and filtered by, as
// (expression over the weighing, name): the select items above that read nothing but the row.
QList<std::pair<QString, QString>> rowItems()
{
    static const QRegularExpression item(
        QStringLiteral("^\\s*(?:SELECT\\s+)?(p\\.\\w+|to_char\\(p\\.\\w+, 'HH24:mi'\\)) AS \"([^\"]+)\",?$"));
    QList<std::pair<QString, QString>> out;
    for (const QString& line : selectItems()) {
        const QRegularExpressionMatch m = item.match(line);
        if (m.hasMatch() && m.captured(1) != QLatin1String("p.versao_registro"))
            out << std::make_pair(m.captured(1), m.captured(2));
    }
    return out;
}

// The window's rows with the list's names of their own columns (the filter's and the
// ordering's names), for a page to be cut from.
QStringList namedRows()
{
    QStringList lines{QStringLiteral("    SELECT p.*, CAST(p.xmin AS text) AS versao_registro")};
    for (const auto& [expression, name] : rowItems())
        lines << QStringLiteral("         , %1 AS %2").arg(expression, QuotedIdentifier(name));
    lines << QStringLiteral("      FROM zanto_pec.pesagem p")
          << QStringLiteral("     WHERE p.codigo_empresa = :CODIGO_EMPRESA")
          << QStringLiteral("       AND p.id_categoria_pesagem = :CATEGORIA_PESAGEM")
          // The state as ix_pesagem_pagina holds it (the same three lists as the window's).
          << QStringLiteral("       AND zanto_pec.situacao_pesagem(p.cancelado, p.peso_bruto, p.tara) = CAST(:SITUACAO AS text)")
          << QStringLiteral("       AND p.data_criacao BETWEEN :DATA_INICIAL AND :DATA_FINAL");
    return lines;
}

// The window as the list reads it whole, cut by `condition` (over the list's names) written over
// the weighing's own columns: the rest of a window is read in the shape of the whole list,
// without the page's detour through the names. Nothing when a name is not one of them.
std::optional<QStringList> wholeWindowWhere(const QString& condition)
{
    QStringList lines = window();
    if (condition.isEmpty())
        return lines;
    const QList<std::pair<QString, QString>> items = rowItems();
    const std::optional<QString> own = RenameFields(condition, [&](const QString& field) -> std::optional<QString> {
        for (const auto& [expression, name] : items)
            if (NameKey(name) == NameKey(field))
                return QLatin1Char('(') + expression + QLatin1Char(')');
        return std::nullopt;
    });
    if (!own)
        return std::nullopt;
    lines.insert(lines.size() - 1, QStringLiteral("     AND (") + *own + QLatin1Char(')'));
    return lines;
}

// The window cut to a page: the numbers of the rows meeting `condition`, in `ordering`, at most
// PAGINA_LINHAS of them (by the default ordering read from ix_pesagem_pagina alone), then those
// weighings by number. Everything the list reads besides the weighing's own row is then read
// for those rows only. Not `limited`, the rows meeting `condition`, read in the whole list's shape.
QStringList pagedWindow(const QString& condition, const QString& ordering, bool limited)
{
    const QString key = QuotedIdentifier(MainTableField::NumeroPesagem);
    if (!limited) {
        if (std::optional<QStringList> whole = wholeWindowWhere(condition))
            return *whole;
    }
    QStringList lines{QStringLiteral("WITH w AS MATERIALIZED ("), QStringLiteral("  SELECT b.* FROM (")};
    lines << namedRows() << QStringLiteral("  ) b");
    if (!limited) {
        if (!condition.isEmpty())
            lines << QStringLiteral("  WHERE ") + condition;
        return lines << QStringLiteral("),");
    }
    lines << QStringLiteral("  WHERE b.%1 = ANY (ARRAY(SELECT c.%1 FROM (").arg(key) << namedRows()
          << QStringLiteral("  ) c");
    if (!condition.isEmpty())
        lines << QStringLiteral("  WHERE ") + condition;
    lines << QStringLiteral("  ORDER BY ") + ordering << QStringLiteral("  LIMIT :") + PageRowsParam + QStringLiteral("))")
          << QStringLiteral("),");
    return lines;
}

// What the list shows of the loading lists and of the typed weights, for the window as a
// whole: each row then tests membership in sets built once per statement (hashed) instead of
// running subqueries of its own; a window may hold tens of thousands of weighings.
QStringList lookups()
{
    return {
        // The window's numbers go to the look-ups below as one array: a single index scan
        // over the sorted numbers costs less than one probe per weighing.
        // The loading lists bound to the window's weighings (rb), and those of each weighing
        // as zanto_ven.romaneios_pesagem gives them (rl): the ones bound to it, and the
        // children of those that are not bound to it themselves.
        QStringLiteral("rb AS MATERIALIZED ("),
        QStringLiteral("  SELECT r.id_pesagem, r.sequencial_romaneio, r.codigo_empresa, r.quantidade_gancho,"),
        QStringLiteral("         r.quantidade_pallet, r.diferenca_peso, r.data_liberacao_peso"),
        QStringLiteral("    FROM zanto_ven.romaneio r"),
        QStringLiteral("   WHERE r.id_pesagem = ANY (ARRAY(SELECT w.id_pesagem FROM w))"),
        QStringLiteral("),"),
        QStringLiteral("rl AS ("),
        QStringLiteral("  SELECT b.id_pesagem AS dono, b.sequencial_romaneio, b.codigo_empresa,"),
        QStringLiteral("         b.quantidade_gancho, b.quantidade_pallet"),
        QStringLiteral("    FROM rb b"),
        QStringLiteral("  UNION ALL"),
        QStringLiteral("  SELECT m.id_pesagem, f.sequencial_romaneio, f.codigo_empresa,"),
        QStringLiteral("         f.quantidade_gancho, f.quantidade_pallet"),
        QStringLiteral("    FROM rb m"),
        QStringLiteral("    JOIN zanto_ven.romaneio f ON f.sequencial_romaneio_mestre = m.sequencial_romaneio"),
        QStringLiteral("   WHERE f.id_pesagem IS DISTINCT FROM m.id_pesagem"),
        QStringLiteral("),"),
        // The vehicle's status where it has orders (pkg_pesagem.status_veiculo_pesagem): every
        // order dispatched C, some order or item dispatched E, else L.
        QStringLiteral("st AS ("),
        QStringLiteral("  SELECT l.dono,"),
        QStringLiteral("         CASE WHEN count(*) FILTER (WHERE COALESCE(pd.expedido, 0) = 1) = count(*) THEN 'C'"),
        QStringLiteral("              WHEN count(*) FILTER (WHERE COALESCE(pd.expedido, 0) = 1) > 0"),
        QStringLiteral("                OR count(*) FILTER (WHERE EXISTS (SELECT 1 FROM zanto_ven.item_pedido ip"),
        QStringLiteral("                                                   WHERE ip.sequencial_pedido = pd.sequencial_pedido"),
        QStringLiteral("                                                     AND ip.expedido = 1)) > 0 THEN 'E'"),
        QStringLiteral("              ELSE 'L' END AS status"),
        QStringLiteral("    FROM rl l"),
        QStringLiteral("    JOIN zanto_ven.pedido pd ON pd.sequencial_romaneio = l.sequencial_romaneio"),
        QStringLiteral("   WHERE CAST(:SITUACAO AS varchar) IN ('P', 'C')"),
        QStringLiteral("   GROUP BY l.dono"),
        QStringLiteral("),"),
        // The loaded weight of each weighing with loading lists (pkg_pesagem.peso_romaneio_pesagem),
        // as one object keyed by the weighing's number, so that each row finds its own at once.
        QStringLiteral("pc AS ("),
        QStringLiteral("  SELECT jsonb_object_agg(x.dono, x.peso) AS pesos"),
        QStringLiteral("    FROM (SELECT l.dono,"),
        QStringLiteral("                 sum(COALESCE(ir.peso, 0)"),
        QStringLiteral("                     + COALESCE(l.quantidade_gancho, 0) * COALESCE(pa.peso_medio_gancho, 0)"),
        QStringLiteral("                     + COALESCE(l.quantidade_pallet, 0) * COALESCE(pa.peso_medio_pallet, 0)) AS peso"),
        QStringLiteral("            FROM rl l"),
        QStringLiteral("            LEFT JOIN (SELECT pd.sequencial_romaneio, sum(COALESCE(ip.quantidade_peso_bruto, 0)) AS peso"),
        QStringLiteral("                         FROM zanto_ven.pedido pd"),
        QStringLiteral("                         JOIN zanto_ven.item_pedido ip ON ip.sequencial_pedido = pd.sequencial_pedido"),
        QStringLiteral("                        WHERE pd.expedido = 1 AND ip.expedido = 1"),
        QStringLiteral("                          AND pd.sequencial_romaneio IN (SELECT rl.sequencial_romaneio FROM rl)"),
        QStringLiteral("                        GROUP BY pd.sequencial_romaneio) ir"),
        QStringLiteral("                   ON ir.sequencial_romaneio = l.sequencial_romaneio"),
        QStringLiteral("            LEFT JOIN zanto_ven.parametros pa ON pa.codigo_empresa = l.codigo_empresa"),
        QStringLiteral("           WHERE CAST(:SITUACAO AS varchar) = 'F'"),
        QStringLiteral("           GROUP BY l.dono) x"),
        QStringLiteral("),"),
        // The weights last typed by hand (zanto_pec.peso_digitado): the latest reading or
        // reversal of each weighing's gross and tare, kept where it is a typed reading.
        QStringLiteral("dg AS ("),
        QStringLiteral("  SELECT o.id_pesagem, o.tipo_peso"),
        QStringLiteral("    FROM (SELECT DISTINCT ON (o.id_pesagem, o.tipo_peso) o.id_pesagem, o.tipo_peso, o.operacao, o.origem"),
        QStringLiteral("            FROM zanto_pec.pesagem_origem_peso o"),
        QStringLiteral("           WHERE o.id_pesagem = ANY (ARRAY(SELECT w.id_pesagem FROM w))"),
        QStringLiteral("             AND o.tipo_peso IN ('BRUTO', 'TARA')"),
        QStringLiteral("           ORDER BY o.id_pesagem DESC, o.tipo_peso DESC, o.id_origem_peso DESC) o"),
        QStringLiteral("   WHERE o.operacao = 'LEITURA' AND o.origem = 'DIGITADO'"),
        QStringLiteral(")"),
    };
}

QStringList source()
{
    return {
        QStringLiteral("  FROM w p"),
        QStringLiteral("  JOIN zanto_pec.categoria_pesagem c ON c.id_categoria_pesagem = p.id_categoria_pesagem"),
    };
}

} // namespace

// A weighing is written only as it was read: its row version (the server's xmin, which every
// write of the row changes) must still be the one the list read, else the statement touches
// no row and the save is refused. The new version comes back into the record.
const QString RowVersionCondition = QStringLiteral("  and CAST(xmin AS text) = :\"OLD_VERSAO_REGISTRO\"");
const QString RowVersionReturning = QStringLiteral("returning CAST(xmin AS text) AS \"VERSAO_REGISTRO\"");

QStringList MainTableSQL()
{
    // The window and its look-ups come first, so that every level below can use them.
    QStringList lines = window() + lookups();
    lines << QStringList{
        QStringLiteral("SELECT X.*,"),
        QStringLiteral("       CASE WHEN X.\"BRUTO_DIGITADO\" = 1 AND X.\"TARA_DIGITADA\" = 1 THEN 'Bruto e tara'"),
        QStringLiteral("            WHEN X.\"BRUTO_DIGITADO\" = 1 THEN 'Bruto'"),
        QStringLiteral("            WHEN X.\"TARA_DIGITADA\" = 1 THEN 'Tara' END AS \"PESO_DIGITADO\""),
        QStringLiteral("  FROM ("),
        QStringLiteral("SELECT M.*,"),
        QStringLiteral("       CASE WHEN M.\"Número Pesagem\" IN (SELECT dg.id_pesagem FROM dg WHERE dg.tipo_peso = 'BRUTO')"),
        QStringLiteral("            THEN 1 ELSE 0 END AS \"BRUTO_DIGITADO\","),
        QStringLiteral("       CASE WHEN M.\"Número Pesagem\" IN (SELECT dg.id_pesagem FROM dg WHERE dg.tipo_peso = 'TARA')"),
        QStringLiteral("            THEN 1 ELSE 0 END AS \"TARA_DIGITADA\","),
        QStringLiteral("       CAST(NULL AS numeric) AS \"DIFERENCA_TARA\","),
        QStringLiteral("       CASE WHEN CAST(:SITUACAO AS varchar) = 'F' AND COALESCE(M.\"PESO_CARREGADO\", 0) <> 0"),
        QStringLiteral("            THEN COALESCE(M.\"Líquido (Kg)\", 0) - M.\"PESO_CARREGADO\""),
        QStringLiteral("            ELSE 0 END AS \"DIFERENCA_CARGA\""),
        QStringLiteral("  FROM ("),
    };
    // OFFSET 0 keeps M a subquery of its own: each of its values (the loaded weight, the
    // vehicle's status) is computed once per row, not again wherever the outer level uses it.
    lines << selectItems()
          << source()
          << QStringLiteral("OFFSET 0")
          << QStringLiteral("       ) M")
          << QStringLiteral(") X")
          << WhereMarker
          << OrderByMarker
          << QStringLiteral("ORDER BY \"Número Pesagem\" DESC");
    return lines;
}

Paging MainTablePaging()
{
    Paging paging;
    paging.pageRows = MainTablePageRows;
    paging.key = MainTableField::NumeroPesagem;
    for (const auto& item : rowItems())
        paging.fields << item.second;
    paging.window = [](const QStringList& head, const QString& condition, const QString& ordering, bool limited) {
        const QStringList whole = window();
        if (head.mid(0, whole.size()) != whole)
            return QStringList{};
        return pagedWindow(condition, ordering, limited) + head.mid(whole.size());
    };
    paging.count = [](const QStringList& head, const QString& criteria) {
        if (head.mid(0, window().size()) != window())
            return QStringList{};
        QStringList lines{QStringLiteral("SELECT count(*) FROM (")};
        lines << namedRows() << QStringLiteral(") b");
        if (!criteria.isEmpty())
            lines << QStringLiteral("WHERE ") + criteria;
        return lines;
    };
    return paging;
}

QStringList UpdMainTableModifySQL()
{
    QStringList lines{QStringLiteral("update /*PRG# 3284*/ zanto_pec.pesagem set")};
    const int n = int(std::size(kUpdated));
    for (int i = 0; i < n; ++i)
        lines << QStringLiteral("  %1 = %2%3")
                     .arg(QString::fromUtf8(kUpdated[i].column), param(kUpdated[i].field),
                          i + 1 < n ? QStringLiteral(",") : QString());
    lines << QStringLiteral("where id_pesagem = :\"OLD_Número Pesagem\"")
          << RowVersionCondition
          << RowVersionReturning;
    return lines;
}

QStringList UpdMainTableInsertSQL()
{
    QList<Written> columns(std::begin(kInsertedFirst), std::end(kInsertedFirst));
    for (const Written& w : kUpdated) {
        const bool already = std::any_of(columns.begin(), columns.end(), [&](const Written& c) {
            return qstrcmp(c.column, w.column) == 0;
        });
        if (!already)
            columns << w;
    }
    QStringList names, values;
    for (const Written& w : columns) {
        names << QString::fromUtf8(w.column);
        values << param(w.field);
    }
    return {QStringLiteral("insert into /*PRG# 3284*/ zanto_pec.pesagem"),
            QStringLiteral("  (%1)").arg(names.join(QStringLiteral(", "))),
            QStringLiteral("values"),
            QStringLiteral("  (%1)").arg(values.join(QStringLiteral(", "))),
            RowVersionReturning};
}

QStringList UpdMainTableDeleteSQL()
{
    // Through the server's routine (no privilege on the table to delete, which would also lock
    // it): one row back when the weighing was deleted as it was read, none otherwise.
    return {QStringLiteral("select id_pesagem from /*PRG# 3284*/ pkg_pesagem.excluir_pesagem("),
            QStringLiteral("  CAST(:\"OLD_Número Pesagem\" AS numeric), CAST(:\"OLD_VERSAO_REGISTRO\" AS text))")};
}

void SetUpdMainTableStatements(UpdateSql& update)
{
    update.ModifySQL = UpdMainTableModifySQL();
    update.InsertSQL = UpdMainTableInsertSQL();
    update.DeleteSQL = UpdMainTableDeleteSQL();
}

void SetUpMainTable(Query& mainTable, UpdateSql& update)
{
    SetUpdMainTableStatements(update);
    mainTable.SetSQL(MainTableSQL());
    mainTable.SetPaging(MainTablePaging());
    mainTable.SetCachedUpdates(true);
    mainTable.SetUpdateObject(&update);
}

void SetMainTableParams(Query& mainTable, const QString& situacao, qlonglong codigoEmpresa,
                        const QDate& dataInicial, const QDate& dataFinal, qlonglong categoriaPesagem)
{
    mainTable.SetParam(QStringLiteral("SITUACAO"), situacao);
    mainTable.SetParam(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    mainTable.SetParam(QStringLiteral("DATA_INICIAL"), dataInicial);
    mainTable.SetParam(QStringLiteral("DATA_FINAL"), dataFinal);
    mainTable.SetParam(QStringLiteral("CATEGORIA_PESAGEM"), categoriaPesagem);
}

void SetMainTableDisplayFormats(Query& mainTable)
{
    const QString weight = QStringLiteral(",0");
    for (const QString& f : {MainTableField::PesoBruto, MainTableField::PesoBrutoParcial,
                             MainTableField::Tara, MainTableField::Liquido})
        mainTable.SetDisplayFormat(f, weight);
    for (const char* f : {"UMIDADE", "ARD_AVAR", "IMPUREZA", "ESVERDEADO"})
        mainTable.SetDisplayFormat(QString::fromLatin1(f), QStringLiteral("##,###,##0.00"));
    for (const char* f : {"TARA_VEICULO", "DIFERENCA_TARA"})
        mainTable.SetDisplayFormat(QString::fromLatin1(f), QStringLiteral("###,##0.0"));
    for (const char* f : {"PESO_CARREGADO", "DIFERENCA_CARGA"})
        mainTable.SetDisplayFormat(QString::fromLatin1(f), QStringLiteral("##,###,##0.0"));
}
