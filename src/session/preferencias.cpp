/*
 * Reads and writes the station's preferences in an INI file. Each function asks Arquivo for the
 * path again and opens its own short-lived QSettings, so nothing is cached between calls. An empty
 * path makes reads return their defaults and writes do nothing.
 */
#include "session/preferencias.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace preferencias {

namespace {

// The part before the slash becomes the INI section, so each company has its own key under
// [lista].
QString chaveCategoria(int empresa) { return QStringLiteral("lista/categoria_empresa_%1").arg(empresa); }
const QString kTicketAutomatico = QStringLiteral("ticket/automatico");

} // namespace

QString Arquivo()
{
    if (qEnvironmentVariableIsSet("BALANCAO_PREFERENCIAS"))
        return qEnvironmentVariable("BALANCAO_PREFERENCIAS");
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return pasta.isEmpty() ? QString() : QDir(pasta).filePath(QStringLiteral("brixelon/balancao.ini"));
}

int UltimaCategoria(int empresa)
{
    const QString arquivo = Arquivo();
    if (arquivo.isEmpty())
        return 0;
    // A missing entry or one that is not a number leaves ok false and gives 0.
    bool ok = false;
    const int categoria = QSettings(arquivo, QSettings::IniFormat).value(chaveCategoria(empresa)).toInt(&ok);
    return ok ? categoria : 0;
}

void GuardarUltimaCategoria(int empresa, int categoria)
{
    const QString arquivo = Arquivo();
    if (arquivo.isEmpty())
        return;
    QSettings s(arquivo, QSettings::IniFormat);
    // Writes only on a change. A missing entry reads as 0, so storing 0 for a new company adds no
    // key.
    if (s.value(chaveCategoria(empresa)).toInt() != categoria)
        s.setValue(chaveCategoria(empresa), categoria);
}

bool TicketAutomatico()
{
    const QString arquivo = Arquivo();
    return !arquivo.isEmpty() && QSettings(arquivo, QSettings::IniFormat).value(kTicketAutomatico, false).toBool();
}

void DefinirTicketAutomatico(bool automatico)
{
    const QString arquivo = Arquivo();
    // The temporary object writes its change to the file when it is destroyed, at the end of this
    // statement.
    if (!arquivo.isEmpty())
        QSettings(arquivo, QSettings::IniFormat).setValue(kTicketAutomatico, automatico);
}

} // namespace preferencias
