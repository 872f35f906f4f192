/*
 * Turns an outside reject() into close(), and lets the one raised during closeThroughReject really
 * hide the dialog.
 */
#include "framework/forms/closingdialog.h"

#include <QCloseEvent>

void ClosingDialog::reject()
{
    if (inCloseEvent_)
        QDialog::reject();
    else
        close();
}

void ClosingDialog::closeThroughReject(QCloseEvent* event)
{
    inCloseEvent_ = true;
    QDialog::closeEvent(event);  // hides through reject()
    inCloseEvent_ = false;
}
