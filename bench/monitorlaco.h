#pragma once
// The longest stall of the event loop while a benchmark runs: the worst delay of a 1 ms tick.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

class MonitorLaco {
public:
    MonitorLaco()
    {
        tique_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tique_, &QTimer::timeout, [this] {
            const qint64 agora = relogio_.nsecsElapsed();
            pior_ = std::max(pior_, agora - ultimo_ - 1'000'000);
            ultimo_ = agora;
        });
    }
    void Iniciar()
    {
        pior_ = 0;
        relogio_.start();
        ultimo_ = relogio_.nsecsElapsed();
        tique_.start(1);
    }
    // The longest stall in ms; one still under way when the monitor stops counts up to now.
    double Parar()
    {
        tique_.stop();
        pior_ = std::max(pior_, relogio_.nsecsElapsed() - ultimo_ - 1'000'000);
        return double(std::max<qint64>(0, pior_)) / 1e6;
    }

private:
    QTimer tique_;
    QElapsedTimer relogio_;
    qint64 ultimo_ = 0;
    qint64 pior_ = 0;
};
