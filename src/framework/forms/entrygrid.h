#pragma once
// TF_EntryGrid5: the base of list screens. The toolbar of standard actions and its context
// menu, the per-user permissions that switch the actions, the Enter handling, the filter
// dialog with the memory of the last criteria, the listing of the grid and re-ordering by
// column title. The concrete list supplies MainTable's text and update statements, the grid
// and the actions that open its detail form.
#include "framework/filter/filtrocriteria.h"
#include "framework/forms/closingdialog.h"

class BandedGrid;
class CriteriaTable;
class FormToolBar;
class KeyPreview;
class Query;
class QueryModel;
class QMenu;
class TF_FiltroGlobal2;
class TMenuItem;
class TSpeedButton;
class UpdateSql;

class TF_EntryGrid5 : public ClosingDialog {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget* parent = nullptr);
    ~TF_EntryGrid5() override;

    // --- toolbar and menu
    TSpeedButton *B_Novo, *B_Altera, *B_Exclui, *B_Localiza, *B_Pesquisa_Principal, *B_Filtro,
        *B_Print, *B_Sair;
    QMenu* PopupMenu1;
    TMenuItem *Novo1, *Altera1, *Exclui1, *Filtro1, *Imprime1, *Sair1;

    // --- data
    Query* MainTable;          // cached updates under UPD_MainTable
    UpdateSql* UPD_MainTable;
    QueryModel* DS_MainTable;
    CriteriaTable* Q_Criterio_Filtro2;  // the last successful filter criteria

    // The grid B_PrintClick lists, set by the concrete list: the first set of Grid (a plain
    // data grid), cxGridTV (a table view) and cxGridBandTV (a banded table view).
    BandedGrid* Grid = nullptr;
    BandedGrid* cxGridTV = nullptr;
    BandedGrid* cxGridBandTV = nullptr;

    FormToolBar* ToolBar() const { return toolBar_; }
    QWidget* ClientArea() const { return client_; }

    bool NoInsert() const { return NO_Insert; }
    bool NoUpdate() const { return NO_Update; }
    bool NoDelete() const { return NO_Delete; }

    // The form sees every key first (off in the base; a concrete list may turn it on).
    void SetKeyPreview(bool on);

    // --- handlers (a derived form calls the base first)
    virtual void FormShow();
    virtual void FormClose();
    virtual void FormDestroy();
    virtual void FormKeyPress(QWidget* control, QChar& Key);
    virtual void B_NovoClick();
    virtual void B_AlteraClick();
    virtual void B_ExcluiClick();
    virtual void B_LocalizaClick();
    virtual void B_FiltroClick();
    // The columns the filter dialog offers; empty: every field of MainTable by its name.
    virtual QList<CampoFiltro> CamposDoFiltro() const;
    virtual void B_PrintClick();
    virtual void B_SairClick();
    virtual void Novo1Click();
    virtual void Altera1Click();
    virtual void Exclui1Click();
    virtual void Filtro1Click();
    virtual void Imprime1Click();
    virtual void Sair1Click();
    virtual void MainTableAfterOpen();
    virtual void MainTableAfterPost();
    virtual void MainTableAfterDelete();
    virtual void Ativa_Desativa_Botoes();

    // Re-ordering by a clicked column title (bind a grid's TitleClicked to it).
    virtual void CliqueTitulo(const QString& fieldName);
    // The same on the grid's current column, with the direction reversed on each click.
    virtual void CliqueTituloCxGrid(BandedGrid* pGrid);

    // The listing's title: IDS_0 of the current language followed by the form's caption.
    QString ListingTitle() const;

    // The filter dialog while B_FiltroClick runs (null otherwise).
    TF_FiltroGlobal2* FiltroDialog() const { return F_FiltroGlobal2; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void applyLanguage(int language);

    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;
    FormToolBar* toolBar_;
    QWidget* client_;
    KeyPreview* keyPreview_;
};
