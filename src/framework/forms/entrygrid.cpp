/*
 * Runs a list window: toolbar and context menu commands act on one query, MainTable, whose changes
 * are cached, while the new, change and delete clicks are empty here. On show, the permissions are
 * read before the query opens, since opening it already sets the button states from them. Those
 * states are worked out again after an open, post or delete, and the menu items copy them and act
 * by clicking the matching button. Filter criteria are held in their own table from show to close,
 * and the filter dialog works on a copy.
 */
#include "framework/forms/entrygrid.h"

#include "framework/db/markers.h"
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/filter/filtrocriteria.h"
#include "framework/filter/filtroglobal2.h"
#include "framework/forms/formkeys.h"
#include "framework/forms/formpermissions.h"
#include "framework/forms/formtexts.h"
#include "framework/forms/globalform.h"
#include "framework/forms/language.h"
#include "framework/forms/toolbar.h"
#include "framework/report/listing.h"
#include "framework/widgets/bandedgrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <memory>

TF_EntryGrid5::TF_EntryGrid5(QWidget* parent) : ClosingDialog(parent)
{
    setObjectName(QStringLiteral("F_EntryGrid5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    client_ = SetUpFormFrame(this, toolBar_);

    const FormTexts& t = EntryGridTexts();
    // One name serves as the button's name and as the key to its caption and hint, so renaming a
    // button also means renaming its texts.
    auto button = [&](const char* name, Glyph glyph) {
        return toolBar_->AddButton(QString::fromLatin1(name), t.Caption(QString::fromLatin1(name), 1),
                                   t.Hint(QString::fromLatin1(name), 1), glyph);
    };
    toolBar_->AddGap(QStringLiteral("Template_Separator1"), 5);
    B_Novo = button("B_Novo", Glyph::Novo);
    B_Altera = button("B_Altera", Glyph::Altera);
    B_Exclui = button("B_Exclui", Glyph::Exclui);
    toolBar_->AddDivider(QStringLiteral("Template_Separator2"));
    B_Localiza = button("B_Localiza", Glyph::Localiza);
    B_Pesquisa_Principal = button("B_Pesquisa_Principal", Glyph::Pesquisa);
    // Starts hidden and gets no click connection in this constructor.
    B_Pesquisa_Principal->setVisible(false);
    B_Filtro = button("B_Filtro", Glyph::Filtro);
    B_Print = button("B_Print", Glyph::Print);
    toolBar_->AddDivider(QStringLiteral("Template_Separator3"));
    B_Sair = button("B_Sair", Glyph::Sair);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [&](const char* name, const QKeySequence& key) {
        return AddMenuItem(this, PopupMenu1, QString::fromLatin1(name), t.Caption(QString::fromLatin1(name), 1), key);
    };
    Novo1 = item("Novo1", QKeySequence(Qt::Key_Insert));
    Altera1 = item("Altera1", QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = item("Exclui1", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    PopupMenu1->addSeparator();
    Filtro1 = item("Filtro1", QKeySequence(Qt::CTRL | Qt::Key_F));
    Imprime1 = item("Imprime1", QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator();
    Sair1 = item("Sair1", QKeySequence(Qt::ALT | Qt::Key_F4));
    // With this policy Qt emits customContextMenuRequested; the position it passes is relative to
    // the form, hence mapToGlobal before the popup.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    connect(B_Novo, &QAbstractButton::clicked, this, GuardedSlot([this] { B_NovoClick(); }));
    connect(B_Altera, &QAbstractButton::clicked, this, GuardedSlot([this] { B_AlteraClick(); }));
    connect(B_Exclui, &QAbstractButton::clicked, this, GuardedSlot([this] { B_ExcluiClick(); }));
    connect(B_Localiza, &QAbstractButton::clicked, this, GuardedSlot([this] { B_LocalizaClick(); }));
    connect(B_Filtro, &QAbstractButton::clicked, this, GuardedSlot([this] { B_FiltroClick(); }));
    connect(B_Print, &QAbstractButton::clicked, this, GuardedSlot([this] { B_PrintClick(); }));
    connect(B_Sair, &QAbstractButton::clicked, this, GuardedSlot([this] { B_SairClick(); }));
    connect(Novo1, &QAction::triggered, this, GuardedSlot([this] { Novo1Click(); }));
    connect(Altera1, &QAction::triggered, this, GuardedSlot([this] { Altera1Click(); }));
    connect(Exclui1, &QAction::triggered, this, GuardedSlot([this] { Exclui1Click(); }));
    connect(Filtro1, &QAction::triggered, this, GuardedSlot([this] { Filtro1Click(); }));
    connect(Imprime1, &QAction::triggered, this, GuardedSlot([this] { Imprime1Click(); }));
    connect(Sair1, &QAction::triggered, this, GuardedSlot([this] { Sair1Click(); }));

    MainTable = new Query(this);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    UPD_MainTable = new UpdateSql(this);
    UPD_MainTable->setObjectName(QStringLiteral("UPD_MainTable"));
    MainTable->SetCachedUpdates(true);
    MainTable->SetUpdateObject(UPD_MainTable);
    // The handlers are attached before anything opens the query, so the first Open already
    // refreshes the buttons.
    MainTable->AfterOpen = [this](Query&) { MainTableAfterOpen(); };
    MainTable->AfterPost = [this](Query&) { MainTableAfterPost(); };
    MainTable->AfterDelete = [this](Query&) { MainTableAfterDelete(); };
    DS_MainTable = new QueryModel(MainTable, this);
    DS_MainTable->setObjectName(QStringLiteral("DS_MainTable"));

    Q_Criterio_Filtro2 = new CriteriaTable(this);
    Q_Criterio_Filtro2->setObjectName(QStringLiteral("Q_Criterio_Filtro2"));

    // A key set to the null character counts as consumed. A handler that fails under Guard
    // consumes its key too.
    keyPreview_ = new KeyPreview(this, [this](QWidget* control, QChar& key) {
        if (!Guard([&] { FormKeyPress(control, key); }))
            key = QChar();
    });
    // Key preview is off until SetKeyPreview(true), so FormKeyPress is not reached through it by
    // default.
    keyPreview_->SetEnabled(false);

    auto& dispatcher = LanguageDispatcher();
    connect(&dispatcher, &TsiLangDispatcher::LanguageChanged, this, [this](int language) { applyLanguage(language); });
    // The signal reports later changes only, so the language already active is applied by hand,
    // after the buttons and menu items exist.
    applyLanguage(dispatcher.ActiveLanguage());
    resize(800, 500);
}

// The query is a child object, deleted by the Qt base destructor after this body, so it can still
// be closed here. A call made from a destructor reaches this class's FormDestroy, even if a
// derived form has its own.
TF_EntryGrid5::~TF_EntryGrid5()
{
    Guard([this] { FormDestroy(); });
}

void TF_EntryGrid5::applyLanguage(int language)
{
    EntryGridTexts().Apply(this, language);
}

void TF_EntryGrid5::SetKeyPreview(bool on) { keyPreview_->SetEnabled(on); }

void TF_EntryGrid5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising, and
    // must not reload the form. Hiding and showing it from code does run FormShow again.
    if (!event->spontaneous())
        Guard([this] { FormShow(); });
}

void TF_EntryGrid5::closeEvent(QCloseEvent* event)
{
    Guard([this] { FormClose(); });
    closeThroughReject(event);  // Esc comes here too, as the exit button does
}

void TF_EntryGrid5::FormShow()
{
    // Closed first because the form may be shown again with the table still open.
    Q_Criterio_Filtro2->Close();
    Q_Criterio_Filtro2->Open();
    QApplication::processEvents();  // the form is painted before the queries run
    const FormPermissions p = LerPermissoes();
    NO_Insert = p.NO_Insert;
    NO_Update = p.NO_Update;
    NO_Delete = p.NO_Delete;
    MainTable->Open();
    Ativa_Desativa_Botoes();  // an already open query raises no AfterOpen
}

// Only the criteria are closed here; MainTable stays open until the destructor, so closing the
// window alone does not end its query.
void TF_EntryGrid5::FormClose() { Q_Criterio_Filtro2->Close(); }

void TF_EntryGrid5::FormDestroy() { MainTable->Close(); }

void TF_EntryGrid5::FormKeyPress(QWidget* control, QChar& Key)
{
    if (Key == QLatin1Char('\r') && HandleEnterKey(this, control, true))
        Key = QChar();
}

void TF_EntryGrid5::B_NovoClick() {}
void TF_EntryGrid5::B_AlteraClick() {}
void TF_EntryGrid5::B_ExcluiClick() {}

void TF_EntryGrid5::B_LocalizaClick()
{
    // A data-bound control writes its pending input when it loses the focus.
    if (QWidget* active = focusWidget())
        active->clearFocus();
}

void TF_EntryGrid5::B_FiltroClick()
{
    std::unique_ptr<TF_FiltroGlobal2> dialog(new TF_FiltroGlobal2(this));
    F_FiltroGlobal2 = dialog.get();
    // Clears the member on every way out, exceptions included. Being declared after the dialog, it
    // is destroyed first, so the member never points to a freed dialog.
    struct Forget {
        TF_FiltroGlobal2*& held;
        ~Forget() { held = nullptr; }
    } forget{F_FiltroGlobal2};
    // The dialog edits a copy, so leaving it without OK keeps the criteria of the previous filter.
    CopyCriteria(*Q_Criterio_Filtro2, *dialog->Q_Criterio);
    dialog->Campos = CamposDoFiltro();
    dialog->Filtro(*MainTable);
    if (dialog->OK)
        CopyCriteria(*dialog->Q_Criterio, *Q_Criterio_Filtro2);
}

QList<CampoFiltro> TF_EntryGrid5::CamposDoFiltro() const { return {}; }

QString TF_EntryGrid5::ListingTitle() const
{
    const int language = LanguageDispatcher().ActiveLanguage();
    return EntryGridTexts().Keyed(QStringLiteral("IDS_0"), language) + windowTitle();
}

void TF_EntryGrid5::B_PrintClick()
{
    if (!Grid && !cxGridTV && !cxGridBandTV)
        return;
    // The listing is of the whole list, also where the grid has read only its first pages.
    for (BandedGrid* grid : {Grid, cxGridTV, cxGridBandTV})
        if (grid && grid->DataSet())
            grid->DataSet()->FetchAll();
    TF_Listagem5 report;  // freed on every way out
    // The first grid set wins, in this order, though rows were fetched for all of them. The cast
    // and the two wrappers select the CriaRelatorio overload.
    if (Grid)
        report.CriaRelatorio(static_cast<QTableView*>(Grid));
    else if (cxGridTV)
        report.CriaRelatorio(GridTableView{cxGridTV});
    else
        report.CriaRelatorio(GridBandedTableView{cxGridBandTV});
    report.QRLabel1->caption = ListingTitle();
    report.Preview(this);
}

void TF_EntryGrid5::B_SairClick() { close(); }

// QAbstractButton::click does nothing on a disabled button, so the menu and its shortcuts obey the
// same state as the toolbar.
void TF_EntryGrid5::Novo1Click() { B_Novo->click(); }
void TF_EntryGrid5::Altera1Click() { B_Altera->click(); }
void TF_EntryGrid5::Exclui1Click() { B_Exclui->click(); }
void TF_EntryGrid5::Filtro1Click() { B_Filtro->click(); }
void TF_EntryGrid5::Imprime1Click() { B_Print->click(); }
void TF_EntryGrid5::Sair1Click() { B_Sair->click(); }

void TF_EntryGrid5::MainTableAfterOpen() { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterPost() { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterDelete() { Ativa_Desativa_Botoes(); }

// With three rows and NO_Delete set, change and print are on and delete is off; with no rows all
// three are off, and new depends on NO_Insert alone. NO_Update plays no part here.
void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    B_Novo->setEnabled(!NO_Insert);
    // A hidden button keeps whatever state it has.
    auto set = [](TSpeedButton* b, bool on) {
        // isVisibleTo ignores whether the form itself is on screen yet; isVisible would be false
        // for every button before the form is shown.
        if (b->isVisibleTo(b->parentWidget()))
            b->setEnabled(on);
    };
    if (MainTable->RecordCount() > 0) {
        set(B_Altera, true);
        set(B_Print, true);
        set(B_Exclui, !NO_Delete);
    } else {
        set(B_Altera, false);
        set(B_Exclui, false);
        set(B_Print, false);
    }
    // Copied last, from the buttons as they now stand, so an item whose button is hidden takes
    // that button's kept state.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

void TF_EntryGrid5::CliqueTitulo(const QString& fieldName)
{
    ReorderList(*MainTable, fieldName);
}

void TF_EntryGrid5::CliqueTituloCxGrid(BandedGrid* pGrid)
{
    if (!pGrid || !pGrid->DataSet())
        return;
    // The column is that of the current cell, not of a header section passed in; without a current
    // cell nothing is sorted.
    const int column = pGrid->currentIndex().isValid() ? pGrid->currentIndex().column() : -1;
    if (column < 0)
        return;
    QHeaderView* header = pGrid->horizontalHeader();
    SortOrder current = SortOrder::None;
    // An arrow on another column counts as no order, so a newly chosen column starts afresh.
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
        current = header->sortIndicatorOrder() == Qt::AscendingOrder ? SortOrder::Ascending : SortOrder::Descending;
    ReorderListWithDirection(*pGrid->DataSet(), pGrid->ColumnField(column), current);
    header->setSortIndicatorShown(true);
    // None gives ascending, ascending gives descending, descending gives ascending. The arrow
    // moves after the reorder, so an exception there leaves it showing the old order.
    header->setSortIndicator(column, current == SortOrder::Ascending ? Qt::DescendingOrder : Qt::AscendingOrder);
}
