/*
 * Classifies how long a truck has been on site and supplies the queries behind that. The stored
 * limits pass through LimitesDoPatio, which puts them in order; FaixaDoTempo relies on that order
 * to pick a band, and CorDaFaixa gives the band its colour. Stays are handled in seconds and
 * limits in minutes. Nothing here keeps state or runs a query.
 */
#include "weighing/patio.h"

#include <algorithm>

// A null, non-numeric, zero or negative setting converts to a number not above 0 and leaves the
// default in place. With attention 180 and no alert, the alert starts at 120 and is raised to 180;
// the attention band is then empty and a stay goes straight from normal to alert.
LimitesPatio LimitesDoPatio(const QVariant& atencao, const QVariant& alerta)
{
    LimitesPatio l;
    if (atencao.toInt() > 0)
        l.atencao = atencao.toInt();
    if (alerta.toInt() > 0)
        l.alerta = alerta.toInt();
    l.alerta = std::max(l.alerta, l.atencao);
    return l;
}

// The higher limit is tested first, as a stay beyond it also exceeds the lower one. Both limits
// are inclusive: with 60 and 120 minutes, 3599 s is Normal, 3600 s Atencao and 7200 s Alerta.
// Widening to qint64 before multiplying keeps a large limit from overflowing int.
FaixaPatio FaixaDoTempo(qint64 segundos, const LimitesPatio& limites)
{
    if (segundos >= qint64(limites.alerta) * 60)
        return FaixaPatio::Alerta;
    if (segundos >= qint64(limites.atencao) * 60)
        return FaixaPatio::Atencao;
    return FaixaPatio::Normal;
}

QColor CorDaFaixa(FaixaPatio faixa)
{
    switch (faixa) {
    case FaixaPatio::Atencao:
        return QColor(255, 236, 140);
    case FaixaPatio::Alerta:
        return QColor(255, 160, 160);
    case FaixaPatio::Normal:
        break;
    }
    // Reached by Normal and by a value outside the enumeration.
    return QColor(210, 240, 210);
}

QString TextoTempoPatio(qint64 segundos)
{
    // Leftover seconds are dropped, not rounded: 9959 s is 165 whole minutes, shown as 2h45. A
    // negative stay, possible when two clocks differ, counts as 0.
    const qint64 minutos = std::max<qint64>(segundos, 0) / 60;
    return QStringLiteral("%1h%2").arg(minutos / 60).arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

QStringList LegendasPatio(const LimitesPatio& l)
{
    return {QStringLiteral("Até %1 min").arg(l.atencao), QStringLiteral("%1 a %2 min").arg(l.atencao).arg(l.alerta),
            QStringLiteral("Mais de %1 min").arg(l.alerta)};
}

// A date counts towards PRIMEIRA_PESAGEM only if its weight is non-zero, and LEAST skips the nulls
// that the other CASE branches give. The WHERE clause wants the gross weight or the tare still
// missing and at least one of the three weights taken. Rows without a date sort last, as
// PostgreSQL puts nulls at the end.
QStringList PatioSQL()
{
    return {
        QStringLiteral("SELECT p.id_pesagem AS \"ID_PESAGEM\","),
        QStringLiteral("       p.placa AS \"PLACA\","),
        QStringLiteral("       c.descricao AS \"CATEGORIA\","),
        QStringLiteral("       CASE WHEN COALESCE(p.tara, 0) = 0 THEN 'Tara' ELSE 'Peso bruto' END AS \"AGUARDANDO\","),
        QStringLiteral("       LEAST(CASE WHEN COALESCE(p.peso_bruto, 0) <> 0 THEN p.data_peso_bruto END,"),
        QStringLiteral("             CASE WHEN COALESCE(p.tara, 0) <> 0 THEN p.data_tara END,"),
        QStringLiteral("             CASE WHEN COALESCE(p.peso_bruto_parcial, 0) <> 0 THEN p.data_peso_bruto_parcial END)"),
        QStringLiteral("         AS \"PRIMEIRA_PESAGEM\","),
        QStringLiteral("       p.motorista AS \"MOTORISTA\","),
        QStringLiteral("       p.transportadora AS \"TRANSPORTADORA\","),
        QStringLiteral("       CAST(clock_timestamp() AS timestamp(0)) AS \"AGORA\""),
        QStringLiteral("  FROM zanto_pec.pesagem p"),
        QStringLiteral("  LEFT JOIN zanto_pec.categoria_pesagem c ON c.id_categoria_pesagem = p.id_categoria_pesagem"),
        QStringLiteral(" WHERE p.codigo_empresa = CAST(:CODIGO_EMPRESA AS integer)"),
        QStringLiteral("   AND COALESCE(p.cancelado, 0) = 0"),
        QStringLiteral("   AND (COALESCE(p.peso_bruto, 0) = 0 OR COALESCE(p.tara, 0) = 0)"),
        QStringLiteral("   AND (COALESCE(p.peso_bruto, 0) <> 0 OR COALESCE(p.tara, 0) <> 0"),
        QStringLiteral("        OR COALESCE(p.peso_bruto_parcial, 0) <> 0)"),
        QStringLiteral(" ORDER BY \"PRIMEIRA_PESAGEM\", p.id_pesagem"),
    };
}

// The station name matches in any letter case, so several rows may qualify; the lowest
// id_parametro_balanca wins, which keeps the choice stable.
QStringList LimitesPatioSQL()
{
    return {
        QStringLiteral("SELECT pb.patio_minutos_atencao AS \"ATENCAO\", pb.patio_minutos_alerta AS \"ALERTA\""),
        QStringLiteral("  FROM zanto_pcp.parametro_balanca pb"),
        QStringLiteral(" WHERE pb.codigo_empresa = CAST(:CODIGO_EMPRESA AS integer)"),
        QStringLiteral("   AND upper(pb.estacao) = upper(CAST(:ESTACAO AS varchar))"),
        QStringLiteral(" ORDER BY pb.id_parametro_balanca"),
        QStringLiteral(" LIMIT 1"),
    };
}
