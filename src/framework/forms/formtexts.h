#pragma once
// The three-language texts of the list and detail bases: captions and hints of their
// controls and the keyed texts IDS_0 and IDS_1. Languages are numbered as the dispatcher
// numbers them (1 Portuguese, 2 Spanish, 3 English); an empty translation falls back to the
// Portuguese text.
#include <QList>
#include <QString>

class QObject;

struct FormText {
    QString name;      // objectName of the control or menu item, or the key ("IDS_0")
    QString property;  // "Caption", "Hint" or "Text"
    QString pt, es, en;
};

class FormTexts {
public:
    explicit FormTexts(QList<FormText> table) : table_(std::move(table)) {}

    // The text for a language; empty when the table has no such entry.
    QString Text(const QString& name, const QString& property, int language) const;
    QString Caption(const QString& name, int language) const { return Text(name, "Caption", language); }
    QString Hint(const QString& name, int language) const { return Text(name, "Hint", language); }
    QString Keyed(const QString& key, int language) const { return Text(key, "Text", language); }

    // Sets the caption (text) and hint (tool tip) of every named child of `form` that the
    // table names: buttons and actions.
    void Apply(QObject* form, int language) const;

    const QList<FormText>& Entries() const { return table_; }

private:
    QList<FormText> table_;
};

// siLang_F_EntryGrid5 and siLang_F_DetailGrid5.
const FormTexts& EntryGridTexts();
const FormTexts& DetailGridTexts();
