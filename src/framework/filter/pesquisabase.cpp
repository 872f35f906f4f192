/*
 * Lays out a dialog in which a query feeds a read-only grid through a model, and lets the user
 * pick one row. Buttons, menu items, Enter and double click converge on the clicks of B_OK and
 * B_Cancela, whose handlers end the dialog with a result code; Concluir turns that code into a
 * value and closes the query. Derived dialogs supply ClicarPesquisa and TextoBusca, which the
 * menus and the event filter call. The panel class adds the inputs for a condition written into
 * the statement's lines; its column list has to be filled by PreencherCampos before
 * CondicaoNasMarcas can succeed.
 */
#include "framework/filter/pesquisabase.h"

#include "framework/db/errors.h"
#include "framework/db/markers.h"
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"

#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
bool ehEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The cast is valid only because the event type was tested first.
    const int key = static_cast<QKeyEvent*>(event)->key();
    return (key == Qt::Key_Return || key == Qt::Key_Enter) && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier;
}
}

// Qt keeps override cursors on a stack, so each object pushes one entry and its destructor pops
// one; nested searches therefore keep the hourglass until the outermost one ends.
Ampulheta::Ampulheta() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
// Runs during stack unwinding too, so a search that ends in an exception does not leave the
// hourglass on.
Ampulheta::~Ampulheta() { QGuiApplication::restoreOverrideCursor(); }

TF_PesquisaBase::TF_PesquisaBase(QWidget* parent) : TF_Global_Form5(parent)
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    B_OK = ToolBar()->AddButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Confirma a escolha"),
                                Glyph::OK);
    B_Cancela = ToolBar()->AddButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                                     QStringLiteral("Fecha sem escolher"), Glyph::Cancela);
    B_Tabela = ToolBar()->AddButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), QString(), Glyph::Pesquisa);
    B_Tabela->hide();

    // The member Query hides the class of the same name, hence the leading colons.
    Query = new ::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    DataSource1 = new QueryModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->SetReadOnly(true);

    auto* coluna = new QVBoxLayout(ClientArea());
    coluna->setContentsMargins(4, 4, 4, 4);
    Panel1 = new QWidget(ClientArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    coluna->addWidget(Panel1);
    DBGrid1 = new BandedGrid(ClientArea());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetQueryModel(DataSource1);
    DBGrid1->SetReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    // Only the grid has a stretch factor, so it takes the spare height, including the panel's when
    // Panel1 is hidden.
    coluna->addWidget(DBGrid1, 1);
    resize(620, 400);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = AddMenuItem(this, PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"),
                             QKeySequence(Qt::Key_F3));
    // Enter is the grid's (see eventFilter); the item shows it.
    OK1 = new TMenuItem(this);
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setText(QStringLiteral("OK"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    // Keeps Return from acting as a window-wide shortcut, which would take the key from the search
    // text, where Enter has to search instead of choosing a row.
    OK1->setShortcutContext(Qt::WidgetShortcut);
    PopupMenu1->addAction(OK1);
    Cancela1 = AddMenuItem(this, PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                           QKeySequence(Qt::Key_Escape));
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(DBGrid1)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // The signal carries a local point while popup() takes screen coordinates, so each
        // connection keeps the widget it belongs to for the conversion.
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& p) { PopupMenu1->popup(w->mapToGlobal(p)); });
    }

    // The lambda calls the virtual method at click time, so an override in a derived dialog takes
    // effect although the connection is made in this constructor.
    connect(B_OK, &QAbstractButton::clicked, this, GuardedSlot([this] { B_OKClick(); }));
    connect(B_Cancela, &QAbstractButton::clicked, this, GuardedSlot([this] { B_CancelaClick(); }));
    connect(Pesquisar1, &QAction::triggered, this, GuardedSlot([this] { ClicarPesquisa(); }));
    // Goes through the button and not straight to B_OKClick: click() does nothing on a disabled
    // button, so disabling B_OK also blocks the menu item, Enter in the grid and the double click.
    connect(OK1, &QAction::triggered, this, [this] { B_OK->click(); });
    connect(Cancela1, &QAction::triggered, this, [this] { B_Cancela->click(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { B_OK->click(); });
    DBGrid1->installEventFilter(this);
    // Each result shows its columns as wide as their contents.
    connect(Query, &Query::opened, DBGrid1, [this] { DBGrid1->resizeColumnsToContents(); });
}

TF_PesquisaBase::~TF_PesquisaBase() = default;

void TF_PesquisaBase::B_OKClick() { done(QDialog::Accepted); }

void TF_PesquisaBase::B_CancelaClick() { done(QDialog::Rejected); }

// Returns a null value both for a cancelled dialog and for OK on an empty or closed query, so the
// caller cannot tell these apart by the value.
QVariant TF_PesquisaBase::Concluir(int resultado, int ResultField)
{
    QVariant valor;
    // ResultField counts from 1 and ValueAt from 0: ResultField 2 reads index 1. The value has to
    // be taken before the Close below, while the current row still exists.
    if (resultado == QDialog::Accepted && Query->Active() && !Query->IsEmpty())
        valor = Query->ValueAt(Query->RecNo(), ResultField - 1);
    Query->Close();
    return valor;
}

TMenuItem* TF_PesquisaBase::CriarMenuBusca(QMenu*& menu, const QString& nome, QWidget* dono)
{
    // `menu` is a reference to the caller's pointer member, so this assignment fills that member;
    // the popup lambda below copies the pointer as it stands after it.
    menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu2"));
    auto* item = new TMenuItem(this);
    item->setObjectName(nome);
    item->setText(QStringLiteral("&Localizar"));
    item->setShortcut(QKeySequence(Qt::Key_Return));  // Enter itself is handled in eventFilter
    item->setShortcutContext(Qt::WidgetShortcut);
    menu->addAction(item);
    connect(item, &QAction::triggered, this, [this] { PesquisarEFocarGrade(); });
    dono->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dono, &QWidget::customContextMenuRequested, this,
            [menu, dono](const QPoint& p) { menu->popup(dono->mapToGlobal(p)); });
    return item;
}

// Only creates the button. Placing it in a layout and connecting its click are left to the caller.
QAbstractButton* TF_PesquisaBase::CriarBotaoPesquisa()
{
    auto* botao = new QToolButton(Panel1);
    botao->setObjectName(QStringLiteral("B_Pesquisa"));
    botao->setText(QStringLiteral("&Pesquisar"));
    botao->setIcon(GlyphIcon(Glyph::Pesquisa));
    botao->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The context menu item takes the button's wording, since both start the same search.
    Pesquisar1->setText(QStringLiteral("&Pesquisar"));
    return botao;
}

void TF_PesquisaBase::AbrirTexto(const QStringList& texto)
{
    Query->Close();
    Query->SetSQL(texto);
    Query->Open();
}

void TF_PesquisaBase::PesquisarEFocarGrade()
{
    Guard([this] { ClicarPesquisa(); });
    // The search may have closed the dialog, as when EscolherLinhaUnica finds one row and clicks
    // B_OK; the focus moves only if the dialog is still open.
    if (isVisible())
        DBGrid1->setFocus(Qt::OtherFocusReason);
}

// Returning true consumes the key, so neither the watched widget nor the dialog's default-button
// handling sees that Enter. Enter with Ctrl or Shift, and all other events, go on to the base
// class.
bool TF_PesquisaBase::eventFilter(QObject* watched, QEvent* event)
{
    if (ehEnter(event)) {
        if (watched == DBGrid1) {
            OK1->trigger();
            return true;
        }
        // TextoBusca may be null in a dialog without a search text, so it is tested before the
        // comparison.
        if (TextoBusca() && watched == TextoBusca()) {
            PesquisarEFocarGrade();
            return true;
        }
    }
    return TF_Global_Form5::eventFilter(watched, event);
}

// ------------------------------------------------------------------ the search panel

TF_PesquisaPainel::TF_PesquisaPainel(bool botaoNaBarra, const QStringList& operadores, QWidget* parent)
    : TF_PesquisaBase(parent)
{
    auto* linha = new QHBoxLayout(Panel1);
    linha->setContentsMargins(0, 0, 0, 0);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(140);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(operadores);
    RadioMaiuscula = new QRadioButton(QString::fromUtf8("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    // Radio buttons with the same parent exclude one another, so one of the three modes stays
    // checked from here on.
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QString::fromUtf8("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QString::fromUtf8("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    linha->addWidget(Word_Search, 2);
    linha->addWidget(ComboBox1, 1);
    linha->addWidget(ComboBox2);
    linha->addWidget(RadioMaiuscula);
    linha->addWidget(RadioMinuscula);
    linha->addWidget(RadioIdentico);

    if (botaoNaBarra) {
        B_Localiza = ToolBar()->AddButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                          QStringLiteral("Localiza um registro"), Glyph::Localiza);
        // Starts disabled. AplicarEstilo changes only its visibility, so enabling it is a separate
        // step.
        B_Localiza->setEnabled(false);
        connect(B_Localiza, &QAbstractButton::clicked, this, GuardedSlot([this] { ClicarPesquisa(); }));
    } else {
        B_Pesquisa = CriarBotaoPesquisa();
        linha->addWidget(B_Pesquisa);
    }
    // The custom menu replaces the line edit's standard one with cut, copy and paste.
    Localizar1 = CriarMenuBusca(PopupMenu2, QStringLiteral("Localizar1"), Word_Search);
    Word_Search->installEventFilter(this);
}

QLineEdit* TF_PesquisaPainel::TextoBusca() const { return Word_Search; }

void TF_PesquisaPainel::AplicarEstilo(pgStyle Style)
{
    pesquisando_ = Style == pgStyle::pgWordSearch;
    // B_Localiza exists only when the constructor was given botaoNaBarra; otherwise the button
    // sits in Panel1 and is hidden with it.
    if (B_Localiza)
        B_Localiza->setVisible(pesquisando_);
    Panel1->setVisible(pesquisando_);
    // Disabling the item also turns off its F3 shortcut, so no search can start from a hidden
    // panel that way.
    Pesquisar1->setEnabled(pesquisando_);
}

ModoCaixa TF_PesquisaPainel::Modo() const
{
    if (RadioMinuscula->isChecked())
        return ModoCaixa::Minusculas;
    if (RadioIdentico->isChecked())
        return ModoCaixa::Identico;
    // Upper case is the fallback as well as the initial choice.
    return ModoCaixa::Maiusculas;
}

void TF_PesquisaPainel::PreencherCampos()
{
    ComboBox1->clear();
    // Cleared together with the list, so the text flags never refer to fields of an earlier
    // statement.
    campoTexto_.clear();
    for (int i = 0; i < Query->FieldCount(); ++i) {
        const QString nome = Query->FieldName(i);
        ComboBox1->addItem(nome);
        // Insert replaces an existing key: if two fields share a name, the list shows it twice and
        // the kind of the last one counts for both.
        campoTexto_.insert(nome, Query->Kind(i) == FieldKind::Text);
    }
}

void TF_PesquisaPainel::CondicaoNasMarcas(QStringList& linhas)
{
    const QString coluna = ComboBox1->currentText();
    if (coluna.isEmpty()) {
        // Without a column the condition would name none and the server would refuse it.
        Prompt(PromptIcon::Warning, DefaultCaption(PromptIcon::Warning),
               QString::fromUtf8("Selecione a coluna da pesquisa!"));
        // Leaves by exception, so `linhas` is still unchanged and the caller does not go on to
        // open the query.
        SilentAbort();
    }
    // A column missing from the map counts as text. The lines are changed in place; running them
    // is a separate step, such as AbrirTexto.
    PutSearchCondition(linhas, CondicaoPesquisa(coluna, campoTexto_.value(coluna, true), Modo(),
                                                ComboBox2->currentText(), Word_Search->text()));
}

// With 0 rows it returns and the caller carries on; with 1 row it accepts the dialog; with 2 or
// more it raises, which skips the rest of the caller's search and leaves the rows in the grid to
// choose from.
void TF_PesquisaPainel::EscolherLinhaUnica()
{
    if (Query->IsEmpty())
        return;
    // Makes the first row current before the click, because Concluir later reads the value from
    // the current row.
    Query->First();
    if (Query->RecordCount() == 1) {
        B_OK->click();
        return;
    }
    SilentAbort();
}
