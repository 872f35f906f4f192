/*
 * Puts messages and questions to the user through one function, Prompt, which logs the text and
 * then goes one of three ways: an active PromptsHeld stores it, an active PromptScript answers it,
 * or a message box shows it. The two static pointers name the current hold and script; each object
 * remembers the one before it and puts it back when it ends.
 */
#include "framework/forms/prompt.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QStringList>

#include <utility>

Q_LOGGING_CATEGORY(logMensagem, "balancao.mensagem")

namespace {
PromptScript* activeScript = nullptr;
PromptsHeld* activeHold = nullptr;

QMessageBox::Icon boxIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Error: return QMessageBox::Critical;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::Ok: return QMessageBox::Ok;
    case PromptButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

PromptAnswer fromBox(int pressed, PromptButtons buttons)
{
    switch (pressed) {
    case QMessageBox::Ok: return PromptAnswer::Ok;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    // Covers Cancel and any other result: a YesNo caller is not prepared for Cancel and gets No
    // instead.
    default: return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    }
}
}

QString DefaultCaption(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Error: return QStringLiteral("Erro");
    case PromptIcon::Warning: return QStringLiteral("Atenção");
    case PromptIcon::Information: return QStringLiteral("Informação");
    case PromptIcon::Confirmation: return QStringLiteral("Confirmação");
    }
    return {};
}

PromptAnswer Prompt(PromptIcon icon, const QString& caption, const QString& text, PromptButtons buttons)
{
    // Every message the user is shown is in the log, errors and warnings at their level.
    const QString logged = QStringLiteral("message box \"%1\": %2").arg(caption, text);
    if (icon == PromptIcon::Error)
        qCWarning(logMensagem).noquote() << logged;
    else
        qCInfo(logMensagem).noquote() << logged;
    // Only plain messages can wait, since their answer is always Ok; a question is put at once
    // even during a hold. The hold is asked before the script, so a script sees held messages only
    // once they are released.
    if (activeHold && buttons == PromptButtons::Ok) {
        activeHold->held_.append({icon, caption, text});
        return PromptAnswer::Ok;
    }
    if (activeScript)
        return activeScript->take(icon, caption, text, buttons);
    // Texts break their lines with a carriage return as often as with a line feed.
    QString shown = text;
    // Pairs go first: replacing single carriage returns first would turn one "\r\n" into two line
    // breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(boxIcon(icon), caption, shown, boxButtons(buttons), QApplication::activeWindow());
    if (buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel)
        box.setDefaultButton(QMessageBox::Yes);
    return fromBox(box.exec(), buttons);
}

void ShowError(const QString& text) { Prompt(PromptIcon::Error, DefaultCaption(PromptIcon::Error), text); }
void ShowWarning(const QString& text) { Prompt(PromptIcon::Warning, DefaultCaption(PromptIcon::Warning), text); }
void ShowInformation(const QString& text)
{
    Prompt(PromptIcon::Information, DefaultCaption(PromptIcon::Information), text);
}
bool AskYesNo(const QString& text)
{
    return Prompt(PromptIcon::Confirmation, DefaultCaption(PromptIcon::Confirmation), text,
                  PromptButtons::YesNo) == PromptAnswer::Yes;
}

PromptsHeld::PromptsHeld() : previous_(activeHold) { activeHold = this; }

PromptsHeld::~PromptsHeld()
{
    // An exception that left the destructor would end the program.
    try {
        Release();
    } catch (...) {
    }
}

void PromptsHeld::Release()
{
    if (!active_)
        return;
    // The hold must step down before the replay, or Prompt would put each message straight back
    // into held_. If an outer hold is in place, the messages move on to that one. The cleared flag
    // makes a second call, such as the destructor's after an explicit Release, do nothing.
    active_ = false;
    if (activeHold == this)
        activeHold = previous_;
    const QList<Held> held = std::exchange(held_, {});
    for (const Held& h : held)
        Prompt(h.icon, h.caption, h.text, PromptButtons::Ok);
}

PromptScript::PromptScript() : previous_(activeScript) { activeScript = this; }
PromptScript::~PromptScript() { activeScript = previous_; }

QStringList PromptScript::texts() const
{
    QStringList all;
    for (const auto& record : records_)
        all << record.text;
    return all;
}

PromptAnswer PromptScript::take(PromptIcon icon, const QString& caption, const QString& text,
                                PromptButtons buttons)
{
    // Unless a queued answer replaces it below, the script agrees: Ok where the box has that
    // button, otherwise Yes.
    PromptAnswer answer = buttons == PromptButtons::Ok ? PromptAnswer::Ok
        : buttons == PromptButtons::OkCancel           ? PromptAnswer::Ok
                                                       : PromptAnswer::Yes;
    // Queued answers are used in order, by plain messages too: with a single No queued, two YesNo
    // questions get No and then Yes, but an Ok message ahead of them would use up the No.
    if (!queued_.isEmpty())
        answer = queued_.takeFirst();
    records_.append({icon, caption, text, buttons, answer});
    return answer;
}
