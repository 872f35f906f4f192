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
