#pragma once
// Small helpers shared by the form tests.
#include "framework/forms/guard.h"

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>

// Records what reaches the error dialog while alive.
class ErrorCapture {
public:
    ErrorCapture()
    {
        previous_ = SetErrorHandler([this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    }
    ~ErrorCapture() { SetErrorHandler(previous_); }
    QStringList errors;

private:
    ErrorHandler previous_;
};

// Shows a form and makes it the active window, as a user's click on it would.
inline void ShowActive(QWidget& form)
{
    form.show();
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
}

// The activation a window system sends when the form comes to the front.
inline void Activate(QWidget& form)
{
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
}
