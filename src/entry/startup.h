#pragma once
// The module's outer shell: load-time start-up, the three entry points, and shut-down.
// The exported C functions only forward here, so the tests drive the same code.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

class TF_Balanca;

// Creates the process-wide objects (search dialogs, error dialog, data module) and sets the date format.
// `hostFolder` is the folder of the host program.
void LibraryLoad(const QString& hostFolder);

// Binds the module to the host's open connection and takes its session parameters.
void DBSyncWith(const QSqlDatabase& host);

// Shows the weighing list; modal: waits until it closes. Returns false when the clock rule
// refused to show it. `local` is the workstation's clock (now when invalid).
bool ExFBalancao(bool modal, QDateTime local = {});

// Frees the process-wide objects (not the multi-select search dialog).
void LibraryExit();

// The server's clock may differ from the workstation's by at most three hours (inclusive).
bool RelogioAceitavel(const QDateTime& servidor, const QDateTime& local);

// The short date format of every date the module shows and parses.
QString ShortDateFormat();

extern TF_Balanca* F_Balanca;
