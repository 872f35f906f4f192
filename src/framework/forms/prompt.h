#pragma once
// The one way the module shows a message box. In the program it is a QMessageBox; tests
// install a PromptScript that records every prompt and answers from a script.
#include <QString>
#include <QList>
#include <functional>

enum class PromptIcon { Error, Warning, Information, Confirmation };
enum class PromptButtons { Ok, YesNo, YesNoCancel, OkCancel };
enum class PromptAnswer { Ok, Yes, No, Cancel };

// Shows a message box and returns the button pressed (Escape or closing gives Cancel,
// or No where there is no Cancel button).
PromptAnswer Prompt(PromptIcon icon, const QString& caption, const QString& text,
                    PromptButtons buttons = PromptButtons::Ok);

// The captions the module uses where a message names none.
QString DefaultCaption(PromptIcon icon);

// Shorthands with the default caption of their kind.
void ShowError(const QString& text);
void ShowWarning(const QString& text);
void ShowInformation(const QString& text);
bool AskYesNo(const QString& text); // confirmation, Yes and No; true for Yes

// While alive, messages with only an OK button are held instead of shown, and shown by
// Release() (or when it ends): a transaction that refuses a save must end, and give back
// its locks, before a message waits for the operator. Questions are never held.
class PromptsHeld {
public:
    PromptsHeld();
    ~PromptsHeld();
    PromptsHeld(const PromptsHeld&) = delete;
    PromptsHeld& operator=(const PromptsHeld&) = delete;
    void Release();  // shows the held messages in order; later ones are no longer held

private:
    friend PromptAnswer Prompt(PromptIcon, const QString&, const QString&, PromptButtons);
    struct Held {
        PromptIcon icon;
        QString caption, text;
    };
    QList<Held> held_;
    PromptsHeld* previous_;
    bool active_ = true;
};

struct PromptRecord {
    PromptIcon icon;
    QString caption;
    QString text;
    PromptButtons buttons;
    PromptAnswer answer;
};

// While alive, replaces the message box: records every prompt and answers with the queued
// answers in order, then with the default answer (Yes for questions, Ok otherwise).
class PromptScript {
public:
    PromptScript();
    ~PromptScript();
    PromptScript(const PromptScript&) = delete;
    PromptScript& operator=(const PromptScript&) = delete;

    void answer(PromptAnswer next) { queued_.append(next); }
    const QList<PromptRecord>& records() const { return records_; }
    QStringList texts() const;
    void clear() { records_.clear(); }

private:
    friend PromptAnswer Prompt(PromptIcon, const QString&, const QString&, PromptButtons);
    PromptAnswer take(PromptIcon icon, const QString& caption, const QString& text,
                      PromptButtons buttons);
    QList<PromptAnswer> queued_;
    QList<PromptRecord> records_;
    PromptScript* previous_;
};
