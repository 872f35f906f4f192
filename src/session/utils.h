#pragma once
// Small database and workstation routines used everywhere. Each database routine runs its
// own temporary query on Database1 and keeps no state between calls.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>
#include <optional>

class Query;
class QWidget;

QDateTime DataHoraServidor();          // the server's clock
QString UsuarioAtual();                // the session's database user
int EmpresaAtual();                    // the session's current company
QString NomeEmpresa(double empresa);   // upper-case name, "<Todas>" for 0 or less
std::optional<QImage> LogotipoEmpresa();  // the current company's logo; never raises
QVariant ValorConfiguracao(const QString& coluna);  // null when the table has no row
double ProximoSequencial(const QString& sequencia);
bool UsuarioPossuiPapel(const QString& papel);
QString NomeEstacao();
// Locks (false) or unlocks (true) the controls inside a container: line edits become read-only
// or writable, other controls disabled or enabled; panels inside are walked into, never
// switched themselves.
void HabilitarControles(QWidget* container, bool habilitar);
QString LerParametrosSessao();

// The workstation name rule, apart from the environment (for tests): `clientName` is the
// value of "ClientName", `hostName` the computer's own name.
QString NomeEstacaoDe(const QString& clientName, const QString& hostName);

template <class T>
T SeSenao(bool condicao, const T& verdadeiro, const T& falso)
{
    return condicao ? verdadeiro : falso;
}
