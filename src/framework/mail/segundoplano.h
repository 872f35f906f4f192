#pragma once
// Blocking work (a mail sent to a slow server) run on a thread of its own, so that the screen
// never waits for it: the busy cursor shows while any such work runs, and the caller hears of
// the end on the UI thread. The work touches no widget and no database connection.
#include <QString>
#include <functional>

// Starts `trabalho` on a new thread. When it ends, `terminou` runs on the UI thread with the
// text of the error it raised (empty when it ended well). Work still running when the
// application ends is waited for (its own time-outs bound it).
void EmSegundoPlano(std::function<void()> trabalho, std::function<void(const QString& erro)> terminou);

// How many started works have not yet reported their end.
int TrabalhosEmSegundoPlano();
// Runs the event loop until every started work has reported its end; false when `ms` ran out.
bool AguardarSegundoPlano(int ms);
