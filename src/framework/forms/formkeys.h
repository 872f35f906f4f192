#pragma once
// The Enter key of the framework forms and the key preview that lets a form see every key
// before its controls.
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class QKeyEvent;

// What the active control is, as far as the Enter rule cares.
enum class EnterTarget { Grid, MultiLine, Other };
// What the form does with Enter.
enum class EnterAction { NextGridColumn, NextControl, PassOn };

// The list base sends Enter in a multi-line text field to the next control; the simple-dialog
// and detail bases let it insert a line break.
EnterAction EnterRule(EnterTarget target, bool listBase);
EnterTarget ClassifyEnterTarget(const QWidget* control);

// Applies the Enter rule to `control` inside `form`; true when the key is swallowed.
bool HandleEnterKey(QWidget* form, QWidget* control, bool listBase);

// While enabled, every key typed in a control of `form` (the control that has the focus) is
// handed to `handler` first as a character; a handler that sets it to QChar() swallows it.
class KeyPreview : public QObject {
    Q_OBJECT
public:
    KeyPreview(QWidget* form, std::function<void(QWidget* control, QChar& key)> handler);
    ~KeyPreview() override;
    void SetEnabled(bool on) { enabled_ = on; }
    bool Enabled() const { return enabled_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> form_;
    std::function<void(QWidget*, QChar&)> handler_;
    bool enabled_ = true;
};
