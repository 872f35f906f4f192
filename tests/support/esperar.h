#pragma once
// Waiting for something another session makes happen (a notification, a refresh).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

// Processes events until `ok` holds or `ms` pass; the milliseconds it took, -1 when it never held.
// The wait is a bound for a loaded machine, not a speed target: the latency is a recorded property.
template <class F>
qint64 Esperar(F ok, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!ok()) {
        if (t.elapsed() > ms)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return t.elapsed();
}
