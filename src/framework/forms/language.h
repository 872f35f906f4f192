#pragma once
// The language dispatcher: the active language of the list and detail bases' texts.
#include <QObject>

class TsiLangDispatcher : public QObject {
    Q_OBJECT
public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    explicit TsiLangDispatcher(QObject* parent = nullptr) : QObject(parent) {}
    int ActiveLanguage() const { return active_; }
    // Languages outside 1..3 fall back to Portuguese.
    void SetActiveLanguage(int language);
    static QString LanguageName(int language);

signals:
    void LanguageChanged(int language);

private:
    int active_ = Portuguese;
};

// "LANGUAGE" from the connection parameters: a whole number, 1 when missing or not a number.
int LanguageFromParameter(const QString& value);

// The dispatcher the forms follow. Whoever owns it (the session layer's data module) installs
// where it lives; until then the forms follow one of the framework's own.
TsiLangDispatcher& LanguageDispatcher();
using LanguageDispatcherSource = TsiLangDispatcher& (*)();
void InstallLanguageDispatcherSource(LanguageDispatcherSource source);
