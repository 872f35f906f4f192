/*
 * Asks the server to assign this workstation's name to the connection's session, and turns every
 * failure into false so that the set-up of a connection can go on.
 */
#include "session/estacaosessao.h"

#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "session/utils.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(logEstacao, "balancao.estacao")
}

bool DeclararEstacao(SharedConnection& connection) noexcept
{
    try {
        Query q(connection);
        q.SetSQL(QStringLiteral(
            R"sql(SELECT pkg_parametro_balanca_item.declarar_estacao(CAST(:ESTACAO AS varchar)) AS "DECLARADA")sql"));
        q.SetParam(QStringLiteral("ESTACAO"), NomeEstacao());
        q.Open();
        return q.Value(QStringLiteral("DECLARADA")).toBool();
    } catch (const Error& e) {
        qCWarning(logEstacao).noquote() << QStringLiteral("estação %1 não declarada: %2").arg(NomeEstacao(), e.message());
        return false;
    } catch (...) {
        // The function is noexcept: an exception of another type that got past this point would
        // terminate the program.
        return false;
    }
}
