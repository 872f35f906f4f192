#pragma once
// TF_PesquisaGlobal: the first-generation search dialog. The caller puts its statement into
// `Query` unchanged (no markers) and sets ResultField and WordSearch; with WordSearch the
// statement holds the parameter :WordSearch, to which the search binds the typed text as a
// LIKE pattern. A title click re-orders by keywords with an ascending/descending toggle.
#include "framework/filter/pesquisabase.h"

#include <QVariant>
#include <QVariantList>

class QLabel;
class QRadioButton;

class TF_PesquisaGlobal : public TF_PesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    int ResultField = 1;
    bool WordSearch = false;

    QAbstractButton* B_Pesquisa = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    TMenuItem* Pesquisar2 = nullptr;

    // Shows the dialog; the value of column ResultField of the chosen row, or null.
    QVariant Open();
    // Column `index` (1-based) of the row chosen in the last successful Open.
    QVariant GetResults(int index) const;

    void Preparar();
    QVariant ConcluirEGuardar(int resultado);

    void B_PesquisaClick();
    void ClicarPesquisa() override;
    QLineEdit* TextoBusca() const override { return Word_Search; }
    void DBGrid1TitleClick(const QString& campo);

    // The pattern bound to :WordSearch for the chosen mode.
    QString Padrao() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QVariantList resultados_;
};
