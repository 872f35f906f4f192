/*
 * Shows a window and waits until it closes: dialogs through their own exec, other widgets through
 * a nested event loop that CloseWatcher ends. While a ModalScript exists, both functions call it
 * instead and show nothing themselves.
 */
#include "framework/forms/modal.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace {
ModalScript* activeScript = nullptr;

// Ends the nested loop when the window closes or is destroyed.
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close || event->type() == QEvent::Hide)
            loop_.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& loop_;
};
}

ModalScript::ModalScript(std::function<int(QWidget&)> respond)
    : respond_(std::move(respond)), previous_(activeScript)
{
    // Scripts nest: the newest one answers, and its destructor brings back the one before, so they
    // must be destroyed in reverse order.
    activeScript = this;
}

ModalScript::~ModalScript() { activeScript = previous_; }

int ModalScript::run(QWidget& window)
{
    shown_.append(window.objectName());
    return respond_ ? respond_(window) : QDialog::Rejected;
}

int ExecModal(QDialog& dialog)
{
    if (activeScript)
        return activeScript->run(dialog);
    return dialog.exec();
}

void ShowModal(QWidget& window)
{
    if (activeScript) {
        activeScript->run(window);
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(&window)) {
        dialog->exec();
        return;
    }
    QEventLoop loop;
    CloseWatcher watcher(loop);
    // The window may be deleted while the loop runs, for instance when it deletes itself on close;
    // the pointer is then null and the clean-up below is skipped.
    QPointer<QWidget> guard(&window);
    window.installEventFilter(&watcher);
    QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    loop.exec();
    if (guard) {
        guard->removeEventFilter(&watcher);
        guard->setWindowModality(Qt::NonModal);
    }
}
