/*
 * Supplies the divergence report with its SQL, filter binding, column formats, header lines and
 * totals. A caller puts the statement in a Query, binds the filter and opens it; the totals are
 * then summed from the rows that Query holds, without asking the server again. Rows come per
 * loading list while the net and loaded weights belong to the weighing, so lists and weights are
 * counted differently.
 */
#include "weighing/relatoriodivergencias.h"

#include "framework/db/query.h"
#include "framework/db/queryformat.h"

#include <QLocale>
#include <QSet>

namespace {
// Shared by the weight columns and the summary lines, so totals are printed in the same pattern as
// the figures above them.
const QString FormatoPeso = QStringLiteral("##,###,##0.0");
}

QStringList RelatorioDivergenciasSQL()
{
    // The last day is included by comparing with the day after it: 18/12 takes everything created
    // before 19/12 at 00:00. Category 0 switches its condition off. 'T' passes every situation;
    // otherwise the 'L' test must equal the "has a releasing user" test, so 'P' gives false =
    // false and keeps the lists nobody released. The lateral joins are LEFT JOINs so that a list
    // still appears when a function returns no row.
    return {
        QStringLiteral("SELECT p.id_pesagem AS \"ID_PESAGEM\","),
        QStringLiteral("       r.sequencial_romaneio AS \"ROMANEIO\","),
        QStringLiteral("       p.placa AS \"PLACA\","),
        QStringLiteral("       p.data_criacao AS \"DATA_CRIACAO\","),
        QStringLiteral("       COALESCE(p.peso_bruto, 0) - COALESCE(p.tara, 0) AS \"PESO_LIQUIDO\","),
        QStringLiteral("       pr.peso AS \"PESO_CARREGADO\","),
        QStringLiteral("       r.diferenca_peso AS \"DIFERENCA\","),
        QStringLiteral("       l.maior AS \"LIMITE_MAIOR\","),
        QStringLiteral("       l.menor AS \"LIMITE_MENOR\","),
        QStringLiteral("       r.usuario_liberacao_peso AS \"USUARIO_LIBERACAO\","),
        QStringLiteral("       r.data_liberacao_peso AS \"DATA_LIBERACAO\","),
        QStringLiteral("       r.justificativa_liberacao_peso AS \"JUSTIFICATIVA\""),
        QStringLiteral("  FROM zanto_ven.romaneio r"),
        QStringLiteral("  JOIN zanto_pec.pesagem p ON p.id_pesagem = r.id_pesagem"),
        QStringLiteral("  LEFT JOIN LATERAL pkg_pesagem.peso_romaneio_pesagem(p.id_pesagem) pr ON true"),
        QStringLiteral("  LEFT JOIN LATERAL pkg_pesagem.limites_divergencia(p.id_pesagem) l ON true"),
        QStringLiteral(" WHERE COALESCE(r.diferenca_peso, 0) <> 0"),
        QStringLiteral("   AND p.codigo_empresa = CAST(:CODIGO_EMPRESA AS integer)"),
        QStringLiteral("   AND p.data_criacao >= CAST(:DATA_INICIAL AS date)"),
        QStringLiteral("   AND p.data_criacao < CAST(:DATA_FINAL AS date) + 1"),
        QStringLiteral("   AND (CAST(:ID_CATEGORIA AS integer) = 0 OR p.id_categoria_pesagem = CAST(:ID_CATEGORIA AS integer))"),
        QStringLiteral("   AND (CAST(:SITUACAO AS varchar) = 'T'"),
        QStringLiteral("        OR (CAST(:SITUACAO AS varchar) = 'L') = (r.usuario_liberacao_peso IS NOT NULL))"),
        QStringLiteral(" ORDER BY p.data_criacao, p.id_pesagem, r.sequencial_romaneio"),
    };
}

void AplicarFiltroDivergencias(Query& q, const TFiltroDivergencias& f)
{
    q.SetParam(QStringLiteral("DATA_INICIAL"), f.inicio);
    q.SetParam(QStringLiteral("DATA_FINAL"), f.fim);
    q.SetParam(QStringLiteral("CODIGO_EMPRESA"), f.empresa);
    q.SetParam(QStringLiteral("ID_CATEGORIA"), f.categoria);
    // These letters must stay the ones the statement compares :SITUACAO with.
    const char* situacao = f.situacao == SituacaoDivergencia::Liberadas   ? "L"
                           : f.situacao == SituacaoDivergencia::Pendentes ? "P"
                                                                          : "T";
    q.SetParam(QStringLiteral("SITUACAO"), QString::fromLatin1(situacao));
}

void FormatarDivergencias(Query& q)
{
    for (const char* f : {"PESO_LIQUIDO", "PESO_CARREGADO", "DIFERENCA", "LIMITE_MAIOR", "LIMITE_MENOR"})
        q.SetDisplayFormat(QString::fromLatin1(f), FormatoPeso);
    // Here mm is the month and nn the minutes; the Qt pattern in CabecalhoDivergencias needs MM,
    // because mm means minutes there.
    q.SetDisplayFormat(QStringLiteral("DATA_CRIACAO"), QStringLiteral("dd/mm/yyyy"));
    q.SetDisplayFormat(QStringLiteral("DATA_LIBERACAO"), QStringLiteral("dd/mm/yyyy hh:nn"));
}

QString TextoSituacaoDivergencia(SituacaoDivergencia situacao)
{
    switch (situacao) {
    case SituacaoDivergencia::Liberadas:
        return QStringLiteral("Somente liberadas");
    case SituacaoDivergencia::Pendentes:
        return QStringLiteral("Somente pendentes");
    case SituacaoDivergencia::Todas:
        break;
    }
    return QStringLiteral("Todas");
}

QStringList CabecalhoDivergencias(const TFiltroDivergencias& f)
{
    auto dia = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    return {
        QStringLiteral("Período: %1 a %2").arg(dia(f.inicio), dia(f.fim)),
        QStringLiteral("Empresa: ") + f.nomeEmpresa,
        QStringLiteral("Categoria: ") + (f.categoria == 0 ? QStringLiteral("Todas") : f.nomeCategoria),
        QStringLiteral("Situação: ") + TextoSituacaoDivergencia(f.situacao),
    };
}

TTotaisDivergencias TotaisDivergencias(const Query& q)
{
    TTotaisDivergencias t;
    // A query that is not open gives totals of zero.
    if (!q.Active())
        return t;
    // Only the first row of each weighing adds to the weights. A weighing of 30000 kg net with two
    // lists, one released, gives 2 romaneios, 1 liberado and 1 pendente, but 1 pesagem and 30000
    // in liquido.
    QSet<qlonglong> vistas;
    for (int row = 0; row < q.RecordCount(); ++row) {
        ++t.romaneios;
        if (q.ValueAt(row, QStringLiteral("USUARIO_LIBERACAO")).toString().isEmpty())
            ++t.pendentes;
        else
            ++t.liberados;
        const qlonglong pesagem = q.ValueAt(row, QStringLiteral("ID_PESAGEM")).toLongLong();
        if (vistas.contains(pesagem))
            continue;
        vistas.insert(pesagem);
        ++t.pesagens;
        t.liquido += q.ValueAt(row, QStringLiteral("PESO_LIQUIDO")).toDouble();
        t.carregado += q.ValueAt(row, QStringLiteral("PESO_CARREGADO")).toDouble();
        t.diferenca += q.ValueAt(row, QStringLiteral("DIFERENCA")).toDouble();
    }
    return t;
}

QStringList LinhasTotaisDivergencias(const TTotaisDivergencias& t, const QLocale& locale)
{
    auto peso = [&](double v) { return FormatFloat(FormatoPeso, v, locale); };
    return {
        QStringLiteral("Pesagens divergentes: %1   Romaneios: %2 (liberados: %3, pendentes: %4)")
            .arg(t.pesagens)
            .arg(t.romaneios)
            .arg(t.liberados)
            .arg(t.pendentes),
        QStringLiteral("Total líquido: %1 kg   Total carregado: %2 kg   Diferença total: %3 kg")
            .arg(peso(t.liquido), peso(t.carregado), peso(t.diferenca)),
    };
}
