/*
 * Holds the active language and tells listeners when it changes, and finds the dispatcher the
 * forms share: the one from the installed source, or a local static while no source is set.
 */
#include "framework/forms/language.h"

void TsiLangDispatcher::SetActiveLanguage(int language)
{
    if (language < Portuguese || language > English)
        language = Portuguese;
    // Setting the same language again emits nothing; 7 while Portuguese is active becomes 1 and
    // ends here.
    if (language == active_)
        return;
    active_ = language;
    emit LanguageChanged(active_);
}

QString TsiLangDispatcher::LanguageName(int language)
{
    switch (language) {
    case Spanish: return QStringLiteral("Spanish");
    case English: return QStringLiteral("English");
    default: return QStringLiteral("Portuguese");
    }
}

int LanguageFromParameter(const QString& value)
{
    bool ok = false;
    const int language = value.trimmed().toInt(&ok);
    // " 2 " gives 2 and "2x" gives 1, but "7" passes as 7; the range is checked in
    // SetActiveLanguage.
    return ok ? language : 1;
}

namespace {
LanguageDispatcherSource dispatcherSource = nullptr;
}

void InstallLanguageDispatcherSource(LanguageDispatcherSource source) { dispatcherSource = source; }

TsiLangDispatcher& LanguageDispatcher()
{
    if (dispatcherSource)
        return dispatcherSource();
    static TsiLangDispatcher unowned;
    return unowned;
}
