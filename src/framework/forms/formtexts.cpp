/*
 * Looks up interface texts by name, property and language and writes them onto a form's buttons
 * and actions. Two fixed tables, one for lists and one for detail forms, are built mostly through
 * addPair, each on its first use. Apply walks such a table, asks Text for each value and finds the
 * targets by objectName, so the names in the table and on the forms must agree exactly.
 */
#include "framework/forms/formtexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QObject>

QString FormTexts::Text(const QString& name, const QString& property, int language) const
{
    for (const FormText& t : table_) {
        if (t.name != name || t.property != property)
            continue;
        // Any number other than 2 or 3 selects Portuguese. B_Pesquisa_Principal has no English
        // caption, so language 3 picks an empty string here and the next line returns "&Pesquisa".
        const QString& translated = language == 2 ? t.es : language == 3 ? t.en : t.pt;
        return translated.isEmpty() ? t.pt : translated;
    }
    return {};
}

void FormTexts::Apply(QObject* form, int language) const
{
    if (!form)
        return;
    for (const FormText& t : table_) {
        const QString value = Text(t.name, t.property, language);
        // The search covers all descendants, and a name that matches nothing gives an empty list,
        // so a form may lack some of the controls in the table. Rows with the property "Text",
        // such as IDS_0, set nothing here even if a child had that name.
        const QList<QObject*> targets = form->findChildren<QObject*>(t.name);
        for (QObject* target : targets) {
            if (auto* button = qobject_cast<QAbstractButton*>(target)) {
                if (t.property == QLatin1String("Caption"))
                    button->setText(value);
                else if (t.property == QLatin1String("Hint"))
                    button->setToolTip(value);
            } else if (auto* action = qobject_cast<QAction*>(target)) {
                if (t.property == QLatin1String("Caption"))
                    action->setText(value);
                else if (t.property == QLatin1String("Hint"))
                    action->setToolTip(value);
            }
        }
    }
}

namespace {
// A control and the menu item that mirrors it share their caption in every language.
void addPair(QList<FormText>& table, const QString& button, const QString& item, const QString& pt,
             const QString& es, const QString& en, const QString& hint)
{
    // A full pair yields three rows: for B_Novo its caption, its hint and the caption of Novo1.
    // The hint row carries no translations, so Text returns the Portuguese hint in every language.
    table.append({button, "Caption", pt, es, en});
    if (!hint.isEmpty())
        table.append({button, "Hint", hint, {}, {}});
    if (!item.isEmpty())
        table.append({item, "Caption", pt, es, en});
}
}

const FormTexts& EntryGridTexts()
{
    // Built once, on the first call; the returned reference stays valid until the program ends.
    static const FormTexts texts = [] {
        QList<FormText> t;
        addPair(t, "B_Novo", "Novo1", "&Novo", "&Nuevo", "&New", "Cria um novo registro");
        addPair(t, "B_Altera", "Altera1", "&Altera", "&Edita", "&Edit", "Altera o registro corrente");
        addPair(t, "B_Exclui", "Exclui1", "&Exclui", "&Borra", "&Delete", "Exclui o registro corrente");
        addPair(t, "B_Localiza", {}, "&Localiza", "En&contra", "&Find", "Localiza um registro");
        addPair(t, "B_Pesquisa_Principal", {}, "&Pesquisa", {}, {}, "Localiza um registro");
        addPair(t, "B_Filtro", "Filtro1", "&Filtro", "&Filtro", "&Filter", "Filtra os dados");
        addPair(t, "B_Print", "Imprime1", "&Imprime", "&Imprime", "&Print",
                QString::fromUtf8("Imprime relatório de conferência"));
        addPair(t, "B_Sair", "Sair1", "&Sair", "&Salir", "E&xit", "Fechar a janela");
        t.append({"IDS_0", "Text", "Listagem ", "Listado", "Report"});
        return FormTexts(t);
    }();
    return texts;
}

const FormTexts& DetailGridTexts()
{
    static const FormTexts texts = [] {
        QList<FormText> t;
        addPair(t, "B_Novo", "Novo1", "&Novo", "&Nuevo", "&New", "Gravar e inserir um registro");
        addPair(t, "B_Grava", "Grava1", "&Grava", {}, {}, "Gravar e fechar a tela");
        addPair(t, "B_Sair", "Sair1", "&Sair", "&Salir", "E&xit", "Fechar a janela");
        addPair(t, "Adiciona1", {}, "&Adiciona", QString::fromUtf8("&Añade"), "&Adds", {});
        addPair(t, "Modifica1", {}, "&Modifica", {}, {}, {});
        addPair(t, "Exclui1", {}, "&Exclui", "&Borra", "&Delete", {});
        t.append({"IDS_0", "Text", "Deseja excluir registro?", "Desea borrar el registro?",
                  "Do you delete record?"});
        t.append({"IDS_1", "Text", "Dados alterados. Deseja gravar o registro?",
                  "Desea gravar el registro?", "Do you save record?"});
        return FormTexts(t);
    }();
    return texts;
}
