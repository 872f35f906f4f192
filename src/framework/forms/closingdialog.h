#pragma once
// ClosingDialog: a dialog whose every dismissal (Esc, the window system, reject()) takes the road
// of close(), so that the form's closeEvent and its checks run whichever way it is left.
#include <QDialog>

class QCloseEvent;

class ClosingDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

public slots:
    // Outside closeEvent: close(). Inside it: the dialog's own hiding and result.
    void reject() override;

protected:
    // For closeEvent once the form lets itself close: hides the dialog through reject().
    void closeThroughReject(QCloseEvent* event);

private:
    bool inCloseEvent_ = false;
};
