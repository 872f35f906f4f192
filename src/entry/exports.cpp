// The three functions the host calls. Everything else of the module stays hidden.
#include "entry/startup.h"
#include "framework/forms/guard.h"
#include "framework/log/log.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <stdexcept>

#define BALANCAO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
QString moduleHostFolder()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

// Whether the module logs through its own handler (its host installed none).
bool ownLog = false;

// Load-time start-up runs when the host loads the module.
__attribute__((constructor)) void onLoad()
{
    ownLog = InstallLogUnlessHandled(LogSettingsFromEnvironment());
    if (QCoreApplication::instance())
        LibraryLoad(moduleHostFolder());
}
}

// `hostDatabase` points to the host's open QSqlDatabase.
BALANCAO_EXPORT void DBSync(void* /*application*/, void* hostDatabase, void* /*screen*/)
{
    LibraryLoad(moduleHostFolder());
    if (!hostDatabase)
        throw std::invalid_argument("DBSync: no database handle");
    DBSyncWith(*static_cast<QSqlDatabase*>(hostDatabase));
}

BALANCAO_EXPORT void Ex_F_Balancao(void* /*application*/, bool modal)
{
    // The host has no use for an exception: errors go to the error dialog.
    Guard([modal] { ExFBalancao(modal); });
}

BALANCAO_EXPORT void LibExit()
{
    LibraryExit();
    // The handler's code goes with the module when the host unloads it.
    if (ownLog)
        RemoveLog();
    ownLog = false;
}
