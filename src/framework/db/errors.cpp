#include "framework/db/errors.h"

void SilentAbort() { throw Abort{}; }

Error::Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

DatabaseError::DatabaseError(const QString& sqlState, const QString& serverText,
                             const QString& statement, const QVariantMap& boundValues)
    : Error(serverText.trimmed()), sqlState_(sqlState),
      serverText_(serverText), statement_(statement), bound_(boundValues)
{
}

QString DatabaseError::technicalText() const
{
    QStringList lines{message()};
    if (!sqlState_.isEmpty())
        lines << QStringLiteral("SQLSTATE: %1").arg(sqlState_);
    if (!statement_.isEmpty())
        lines << QString() << QStringLiteral("Comando:") << statement_;
    if (!bound_.isEmpty()) {
        lines << QString() << QStringLiteral("Parâmetros:");
        for (auto it = bound_.cbegin(); it != bound_.cend(); ++it) {
            const bool secret = it.key().contains(QStringLiteral("SENHA"), Qt::CaseInsensitive)
                || it.key().contains(QStringLiteral("PASSWORD"), Qt::CaseInsensitive);
            lines << QStringLiteral("%1 = %2").arg(it.key(),
                                                 secret ? QStringLiteral("***")
                                                 : it.value().isNull() ? QStringLiteral("<null>")
                                                                       : it.value().toString());
        }
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {
QString lostMessage(const DatabaseError& cause, bool reconnected)
{
    QString motivo = cause.serverText().trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    if (motivo.isEmpty())
        motivo = QStringLiteral("o servidor não respondeu");
    QString text = QStringLiteral("A conexão com o banco de dados foi perdida (%1). Nada foi gravado.").arg(motivo);
    text += reconnected
        ? QStringLiteral(" A conexão foi restabelecida e os valores da tela foram mantidos: grave novamente.")
        : QStringLiteral(" Não foi possível reconectar agora; os valores da tela foram mantidos: "
                         "verifique a rede e grave novamente.");
    return text;
}
} // namespace

ConnectionLostError::ConnectionLostError(const DatabaseError& cause, bool reconnected)
    : DatabaseError(cause.sqlState(), lostMessage(cause, reconnected), cause.statement()),
      reconnected_(reconnected)
{
}

bool IsConnectionLostState(const QString& sqlState)
{
    return sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01") ||
           sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03");
}

bool IsLockTimeoutState(const QString& sqlState)
{
    return sqlState == QLatin1String("55P03") || sqlState == QLatin1String("40P01");
}
