#pragma once
// Showing a window modally. Tests install a ModalScript that is called instead of the nested
// event loop, so the work a dialog does after it closes can be driven without a real exec().
#include <QList>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

// Runs the dialog modally; returns its result (QDialog::Accepted / Rejected).
int ExecModal(QDialog& dialog);
// Shows a window application-modal and returns when it has been closed.
void ShowModal(QWidget& window);

class ModalScript {
public:
    // `respond` gets the window that would be shown and returns the dialog result.
    explicit ModalScript(std::function<int(QWidget&)> respond = {});
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // objectNames of the windows shown, in order.
    const QList<QString>& shown() const { return shown_; }

private:
    friend int ExecModal(QDialog&);
    friend void ShowModal(QWidget&);
    int run(QWidget& window);
    std::function<int(QWidget&)> respond_;
    QList<QString> shown_;
    ModalScript* previous_;
};
