/*
 * Runs a function on its own thread and reports its end through the event loop. A Trabalho raises
 * the count and sets the busy cursor, runs the work, posts the outcome to itself and is deleted
 * after the callback. The count is a plain int without a lock, so works must be started on the UI
 * thread, where it is also lowered.
 */
#include "framework/mail/segundoplano.h"

#include "framework/forms/guard.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <exception>
#include <thread>

namespace {

int g_pendentes = 0;

class Trabalho : public QObject {
public:
    Trabalho(std::function<void()> trabalho, std::function<void(const QString&)> terminou)
        : QObject(QCoreApplication::instance()), terminou_(std::move(terminou))
    {
        ++g_pendentes;
        QApplication::setOverrideCursor(Qt::BusyCursor);
        thread_ = std::thread([this, t = std::move(trabalho)] {
            QString erro;
            try {
                t();
            } catch (const std::exception& e) {
                erro = QString::fromUtf8(e.what());
                if (erro.isEmpty())
                    erro = QStringLiteral("Erro desconhecido.");
            } catch (...) {
                // An exception that left the thread's function would end the whole program, so
                // everything is caught here.
                erro = QStringLiteral("Erro desconhecido.");
            }
            // Queued, so that terminar runs on the thread that owns this object, not on the
            // worker.
            QMetaObject::invokeMethod(this, [this, erro] { terminar(erro); }, Qt::QueuedConnection);
        });
    }
    ~Trabalho() override
    {
        if (thread_.joinable())
            thread_.join();
        // Still unfinished when the application deletes its children: the queued terminar no
        // longer runs, so count and cursor are settled here and terminou_ is not called.
        if (!terminado_)
            encerrar();
    }

private:
    void encerrar()
    {
        terminado_ = true;
        --g_pendentes;
        QApplication::restoreOverrideCursor();
    }
    void terminar(const QString& erro)
    {
        thread_.join();
        // Done before the callback, which then finds the normal cursor state and a count without
        // this work.
        encerrar();
        if (terminou_)
            Guard([&] { terminou_(erro); });
        deleteLater();
    }

    std::function<void(const QString&)> terminou_;
    std::thread thread_;
    bool terminado_ = false;
};

} // namespace

void EmSegundoPlano(std::function<void()> trabalho, std::function<void(const QString& erro)> terminou)
{
    new Trabalho(std::move(trabalho), std::move(terminou));
}

int TrabalhosEmSegundoPlano() { return g_pendentes; }

bool AguardarSegundoPlano(int ms)
{
    QDeadlineTimer prazo(ms);
    // The end of a work arrives as an event, so sleeping alone would never see the count fall.
    // With ms at 0 no event is processed and the present state is returned.
    while (g_pendentes > 0 && !prazo.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return g_pendentes == 0;
}
