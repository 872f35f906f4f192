#pragma once
// Prints "shown" on stdout once, when the program's first window is exposed on the screen, so
// that a benchmark can time a program's start-up from outside. Installed on the application.
#include <QEvent>
#include <QObject>
#include <QWindow>
#include <cstdio>

class ShownReporter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!reported && event->type() == QEvent::Expose && watched->isWindowType()
            && static_cast<QWindow*>(watched)->isExposed()) {
            reported = true;
            std::printf("shown\n");
            std::fflush(stdout);
        }
        return false;
    }

private:
    bool reported = false;
};
