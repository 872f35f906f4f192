/*
 * Builds the texts of the database errors and sorts SQLSTATEs into lost sessions and lock
 * failures. A DatabaseError carries a short text for the user, from message(), and a technical one
 * that is put together on demand. For a lost connection a fixed Portuguese message takes the place
 * of the server's words, which come back as the last part of the technical text.
 */
#include "framework/db/errors.h"

// Abort does not derive from std::exception, so a handler for std::exception lets it pass and
// shows no second message.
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
            // The parameter's name alone decides the masking, in upper or lower case: a key such
            // as Senha_Nova prints as ***.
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

QString MensagemConexaoPerdida(bool reconnected)
{
    QString text = QStringLiteral("A conexão com o banco de dados foi perdida. Nada foi gravado.");
    text += reconnected
        ? QStringLiteral(" A conexão foi restabelecida e os valores da tela foram mantidos: repita a operação.")
        : QStringLiteral(" Não foi possível reconectar agora; os valores da tela foram mantidos: "
                         "verifique a rede e repita a operação.");
    return text;
}

// The Portuguese text goes in as the base's server text, so serverText() returns it too; the
// cause's bound values are not carried over.
ConnectionLostError::ConnectionLostError(const DatabaseError& cause, bool reconnected)
    : DatabaseError(cause.sqlState(), MensagemConexaoPerdida(reconnected), cause.statement()),
      reconnected_(reconnected), cause_(cause.serverText().trimmed())
{
}

QString ConnectionLostError::technicalText() const
{
    QString text = DatabaseError::technicalText();
    if (!cause_.isEmpty())
        text += QStringLiteral("\n\nCausa: ") + cause_;
    return text;
}

bool IsConnectionLostState(const QString& sqlState)
{
    // The prefix takes in the whole class, 08006 for example, while the 57P codes are matched one
    // by one.
    return sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01") ||
           sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03");
}

bool IsLockTimeoutState(const QString& sqlState)
{
    return sqlState == QLatin1String("55P03") || sqlState == QLatin1String("40P01");
}
