#pragma once
// The frame the four search dialogs share: caption "Pesquisa ", the toolbar with B_OK and
// B_Cancela (and the hidden B_Tabela), the search panel Panel1 above the read-only result
// grid DBGrid1 over the dialog's query `Query`, and the context menu PopupMenu1 (search F3,
// OK Enter, Cancela Esc). Enter in the grid and a double click choose the current row.
//
// TF_PesquisaPainel adds the search panel of the second and fifth generations and of the
// multi-select dialog: the word, the column, the operator and the case mode, and the search
// at the markers.
#include "framework/filter/pesquisarules.h"
#include "framework/forms/globalform.h"

#include <QHash>
#include <QVariant>

class BandedGrid;
class Query;
class QueryModel;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class TMenuItem;
class TSpeedButton;

// The hourglass while a search runs, back to the default cursor on every way out.
struct Ampulheta {
    Ampulheta();
    ~Ampulheta();
    Ampulheta(const Ampulheta&) = delete;
    Ampulheta& operator=(const Ampulheta&) = delete;
};

class TF_PesquisaBase : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_PesquisaBase(QWidget* parent = nullptr);
    ~TF_PesquisaBase() override;

    ::Query* Query = nullptr;
    QueryModel* DataSource1 = nullptr;
    BandedGrid* DBGrid1 = nullptr;
    QWidget* Panel1 = nullptr;
    TSpeedButton *B_OK = nullptr, *B_Cancela = nullptr, *B_Tabela = nullptr;
    QMenu* PopupMenu1 = nullptr;
    TMenuItem *Pesquisar1 = nullptr, *OK1 = nullptr, *Cancela1 = nullptr;

    virtual void B_OKClick();
    virtual void B_CancelaClick();
    // After the dialog closed: column `ResultField` (1-based) of the current row when it closed
    // with OK, else a null value; the query is closed either way.
    QVariant Concluir(int resultado, int ResultField);
    // What the search button does (and F3, and Enter in the search text).
    virtual void ClicarPesquisa() = 0;
    // The search text, where the dialog has one.
    virtual QLineEdit* TextoBusca() const = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter in the search text: the search, then the focus on the grid.
    void PesquisarEFocarGrade();
    // The second menu: one item `nome` (Enter) that searches and then focuses the grid,
    // shown on `dono`'s context menu.
    TMenuItem* CriarMenuBusca(QMenu*& menu, const QString& nome, QWidget* dono);
    // The search button "&Pesquisar" of the panel.
    QAbstractButton* CriarBotaoPesquisa();
    // Closes the query, gives it `texto` and opens it.
    void AbrirTexto(const QStringList& texto);
};

class TF_PesquisaPainel : public TF_PesquisaBase {
    Q_OBJECT
public:
    // `botaoNaBarra`: the search button is B_Localiza in the toolbar (fifth generation and
    // multi-select), else B_Pesquisa in the panel (second generation).
    TF_PesquisaPainel(bool botaoNaBarra, const QStringList& operadores, QWidget* parent = nullptr);

    QLineEdit* Word_Search = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QRadioButton *RadioMaiuscula = nullptr, *RadioMinuscula = nullptr, *RadioIdentico = nullptr;
    TSpeedButton* B_Localiza = nullptr;  // fifth generation and multi-select
    QAbstractButton* B_Pesquisa = nullptr; // second generation
    QMenu* PopupMenu2 = nullptr;
    TMenuItem* Localizar1 = nullptr;

    QLineEdit* TextoBusca() const override;
    ModoCaixa Modo() const;
    bool Pesquisando() const { return pesquisando_; }

protected:
    // pgWordSearch shows the search panel (and B_Localiza) and enables the search item;
    // pgSingle hides them.
    void AplicarEstilo(pgStyle Style);
    // Puts the search condition at the markers of `linhas`; raises (after telling the user)
    // when no column is chosen.
    void CondicaoNasMarcas(QStringList& linhas);
    // Fills ComboBox1 with the result's field names and remembers which of them are text.
    void PreencherCampos();
    // The single-row pick and the silent stop on two or more rows, after a search opened.
    void EscolherLinhaUnica();

private:
    QHash<QString, bool> campoTexto_;
    bool pesquisando_ = false;
};
