#pragma once
// TF_PesquisaGlobal2: the second-generation search dialog. As the fifth, without an
// ordering line, without hiding ROWID, with the search button B_Pesquisa in the panel
// (always usable) and without the single-row pick: a search shows its rows.
#include "framework/filter/pesquisabase.h"

#include <QVariant>

class TF_PesquisaGlobal2 : public TF_PesquisaPainel {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);
    void Preparar(const QString& SQL, int DefaultField, int DefaultOperator, pgStyle Style);

    void B_PesquisaClick();
    void ClicarPesquisa() override;
    void DBGrid1TitleClick(const QString& campo);

protected:
    void showEvent(QShowEvent* event) override;
};
