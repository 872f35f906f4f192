#pragma once
// TF_PesquisaGlobal5: the fifth-generation search dialog. The caller's statement is wrapped
// with the clause markers (and an optional ordering); the user narrows it by a word against
// a column; a search that finds one row picks it at once. A column named ROWID is neither
// shown nor offered.
#include "framework/filter/pesquisabase.h"

#include <QVariant>

class TF_PesquisaGlobal5 : public TF_PesquisaPainel {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    // Shows the dialog on `SQL`; returns column `ResultField` (1-based) of the chosen row, or
    // a null value when cancelled. `DefaultField` and `DefaultOperator` (1-based) preselect
    // the column and the operator; `OrderField` orders the rows when not empty.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField = QString());

    // The steps of Open before and after the dialog is shown (tests drive them directly).
    void Preparar(const QString& SQL, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    void B_LocalizaClick();
    void ClicarPesquisa() override;
    void Word_SearchChange();
    void DBGrid1TitleClick(const QString& campo);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ocultarRowid();
};
