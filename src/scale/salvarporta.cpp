/*
 * Stores a detected serial port for a scale item by calling a database procedure.
 */
#include "scale/portas.h"

#include "framework/db/query.h"

void SalvarPortaDetectada(const TParametrizacaoPeriferico& p, const QString& porta)
{
    // A blank name is dropped, so it cannot replace the configured port.
    if (porta.trimmed().isEmpty())
        return;
    Query q;
    q.SetSQL(QStringList{
        QStringLiteral("CALL pkg_parametro_balanca_item.setar_porta_serial_balanca("),
        QStringLiteral("       p_id_parametro_balanca_item => CAST(:p_id_parametro_balanca_item AS numeric),"),
        QStringLiteral("       p_porta                     => CAST(:p_porta AS varchar))"),
    });
    // The number is bound as a double and cast to numeric in the statement.
    q.SetParam(QStringLiteral("p_id_parametro_balanca_item"), p.id_parametro_balanca_item.toDouble());
    q.SetParam(QStringLiteral("p_porta"), porta);
    q.ExecSQL();
}
