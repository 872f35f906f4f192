#include "session/utils.h"

#include "framework/db/errors.h"
#include "framework/db/query.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSysInfo>
#include <QTextEdit>
#include <QWidget>

namespace {
// One row, one statement: the pattern of every look-up below.
Query& openOne(Query& q, const QString& sql)
{
    q.SetSQL(sql);
    q.Open();
    return q;
}
}

QDateTime DataHoraServidor()
{
    Query q;
    return openOne(q, QStringLiteral(R"sql(SELECT CAST(clock_timestamp() AS timestamp(0)) AS "Data")sql"))
        .AsDateTime(QStringLiteral("Data"));
}

QString UsuarioAtual()
{
    Query q;
    return openOne(q, QStringLiteral(R"sql(SELECT CAST(session_user AS text) AS "USER")sql"))
        .AsString(QStringLiteral("USER"));
}

int EmpresaAtual()
{
    Query q;
    return int(openOne(q, QStringLiteral(R"sql(SELECT pkg_zanto.get_empresa() AS "EMPRESA")sql"))
                   .AsInteger(QStringLiteral("EMPRESA")));
}

QString NomeEmpresa(double empresa)
{
    if (empresa <= 0)
        return QStringLiteral("<Todas>");
    Query q;
    q.SetSQL(QStringLiteral(
        R"sql(SELECT razao_social AS "NOME" FROM zanto_fis.empresa WHERE codigo_empresa = :empresa)sql"));
    q.SetParam(QStringLiteral("empresa"), empresa);
    q.Open();
    return q.IsEmpty() ? QString() : q.AsString(QStringLiteral("NOME")).toUpper();
}

std::optional<QImage> LogotipoEmpresa()
{
    try {
        Query q;
        openOne(q, QStringLiteral(R"sql(SELECT logotipo AS "LOGOTIPO" FROM zanto_fis.empresa
 WHERE codigo_empresa = pkg_zanto.get_empresa())sql"));
        if (q.IsEmpty() || q.IsNull(QStringLiteral("LOGOTIPO")))
            return std::nullopt;
        QImage logo;
        if (!logo.loadFromData(q.Value(QStringLiteral("LOGOTIPO")).toByteArray()))
            return std::nullopt;
        return logo;
    } catch (...) {
        return std::nullopt;
    }
}

QVariant ValorConfiguracao(const QString& coluna)
{
    // The column is always one of the module's own constants, never user input; it is still
    // quoted as an identifier so no text can change the statement.
    QString identifier = coluna.toLower();
    identifier.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    Query q;
    openOne(q, QStringLiteral("SELECT \"%1\" FROM zanto.config_zanto LIMIT 1").arg(identifier));
    return q.IsEmpty() ? QVariant() : q.Value(q.FieldName(0));
}

double ProximoSequencial(const QString& sequencia)
{
    const QString name = sequencia.trimmed();
    try {
        Query q;
        q.SetSQL(QStringLiteral(R"sql(SELECT nextval(CAST(:sequencia AS regclass)) AS "SEQUENCIAL")sql"));
        q.SetParam(QStringLiteral("sequencia"), name.toLower());
        q.Open();
        return q.AsFloat(QStringLiteral("SEQUENCIAL"));
    } catch (...) {
        throw Error(QStringLiteral("Sequence %1 não existe!").arg(name));
    }
}

bool UsuarioPossuiPapel(const QString& papel)
{
    // Only roles granted directly to the login count, as the original dictionary look-up did.
    Query q;
    q.SetSQL(QStringLiteral(R"sql(SELECT u.rolname AS "USERNAME", CAST(u.oid AS bigint) AS "USER_ID"
  FROM pg_roles u
 WHERE u.rolname = session_user
   AND EXISTS (SELECT 1
                 FROM pg_auth_members m
                 JOIN pg_roles r ON r.oid = m.roleid
                WHERE m.member = u.oid
                  AND r.rolname = :ROLE))sql"));
    q.SetParam(QStringLiteral("ROLE"), papel.trimmed().toLower());
    q.Open();
    return !q.IsEmpty();
}

QString NomeEstacaoDe(const QString& clientName, const QString& hostName)
{
    const QString trimmed = clientName.trimmed();
    const bool usable = !trimmed.isEmpty() && trimmed != QLatin1String("Console")
        && trimmed != QLatin1String("MS Sans Serif") && trimmed.size() >= 4
        && !trimmed.contains(QLatin1Char('?')) && !trimmed.contains(QChar(0x00FF));
    return (usable ? clientName : hostName).toUpper();
}

QString NomeEstacao()
{
    return NomeEstacaoDe(qEnvironmentVariable("ClientName"), QSysInfo::machineHostName());
}

namespace {
// Controls that Qt builds from inner widgets (a combo's line edit, a spin box's editor, a
// grid's viewport) are switched as one control, never walked into.
bool isCompositeControl(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractButton*>(w)
        || qobject_cast<const QLineEdit*>(w);
}
}

void HabilitarControles(QWidget* container, bool habilitar)
{
    if (!container)
        return;
    for (QObject* child : container->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control || control->isWindow())
            continue;
        // A panel is walked into but keeps its own state: a panel the form switched off (the
        // check-weighing panel without the right, the item buttons of a weighed truck) stays
        // off, and with it everything inside.
        if (!isCompositeControl(control) && !control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) {
            HabilitarControles(control, habilitar);
            continue;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setReadOnly(!habilitar);  // stays enabled so its text can be read and copied
        else
            control->setEnabled(habilitar);
    }
}

QString LerParametrosSessao()
{
    Query q;
    q.SetSQL(QStringLiteral(R"sql(SELECT name, c_value FROM zanto.zanto_session
 WHERE name LIKE '*BDE*%' ORDER BY n_value)sql"));
    q.Open();
    QStringList lines;
    for (q.First(); !q.Eof(); q.Next())
        lines << q.AsString(QStringLiteral("name")).remove(QStringLiteral("*BDE*")) + QLatin1Char('=')
                + q.AsString(QStringLiteral("c_value"));
    q.SetSQL(QStringLiteral("DELETE FROM zanto.zanto_session WHERE name LIKE '*BDE*%'"));
    q.ExecSQL();
    return lines.join(QLatin1Char('\n'));
}
