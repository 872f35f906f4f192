/*
 * Shows a modal dialog in which the user builds filter criteria, tests them on the server and
 * applies them to a query. Filtro runs the whole path: Prepara loads the fields and saves the
 * query's parameters, the dialog edits the criteria table, and AplicaFiltro tests the result and
 * reopens the query. One row of edit controls serves the row numbered currentRow_: loadRow copies
 * the table into the controls and store copies each change back. While loading_ is set, store does
 * nothing, so that filling the controls does not write to the table.
 */
#include "framework/filter/filtroglobal2.h"

#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/filter/filtrocriteria.h"
#include "framework/forms/guard.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace {
QComboBox* pickList(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // A value that is not among the items cannot be typed, so the operators offered are exactly
    // those of OperatorWords.
    box->setEditable(false);  // only its items
    box->addItems(items);
    return box;
}
}

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    setWindowTitle(QStringLiteral("Filtro"));
    B_OK = ToolBar()->AddButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Aplica o filtro"),
                                Glyph::OK);
    B_Cancela = ToolBar()->AddButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                                     QStringLiteral("Fecha sem filtrar"), Glyph::Cancela);

    Q_Criterio = new CriteriaTable(this);
    Q_Criterio->setObjectName(QStringLiteral("Q_Criterio"));
    Q_Criterio->Open();
    // Runs for rows added with the plain Append() and not for rows added with given values.
    Q_Criterio->AfterInsert = [this](CriteriaTable&, int row) { Q_CriterioAfterInsert(row); };

    auto* grid = new QGridLayout(ClientArea());
    auto* title = new QLabel(QString::fromUtf8("Critério de Seleção"), ClientArea());
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 2);
    DBNavigator1_Insert = new QToolButton(ClientArea());
    DBNavigator1_Insert->setObjectName(QStringLiteral("DBNavigator1_Insert"));
    DBNavigator1_Insert->setText(QStringLiteral("+"));
    DBNavigator1_Insert->setToolTip(QStringLiteral("Inserir critério"));
    DBNavigator1_Delete = new QToolButton(ClientArea());
    DBNavigator1_Delete->setObjectName(QStringLiteral("DBNavigator1_Delete"));
    DBNavigator1_Delete->setText(QStringLiteral("-"));
    DBNavigator1_Delete->setToolTip(QStringLiteral("Excluir critério"));
    grid->addWidget(DBNavigator1_Insert, 0, 3, Qt::AlignRight);
    grid->addWidget(DBNavigator1_Delete, 0, 4, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Campo"), ClientArea()), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Operador"), ClientArea()), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Valor"), ClientArea()), 1, 3);

    DBComboBox3 = pickList(ClientArea(), QStringLiteral("DBComboBox3"), {QStringLiteral("E"), QStringLiteral("OU")});
    DBComboBox1 = pickList(ClientArea(), QStringLiteral("DBComboBox1"), {});
    DBComboBox2 = pickList(ClientArea(), QStringLiteral("DBComboBox2"), OperatorWords());
    DBEdit1 = new QLineEdit(ClientArea());
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    // The limit equals the table's width for the column, so typed text is not cut when it is
    // stored.
    DBEdit1->setMaxLength(CriteriaTable::ColumnWidth(CriteriaTable::VALOR1));
    DBEdit2 = new QLineEdit(ClientArea());
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setMaxLength(CriteriaTable::ColumnWidth(CriteriaTable::VALOR2));
    // A new row starts with IGUAL, which takes no second value; DBEdit2Click changes the cursor
    // when the operator is ENTRE.
    DBEdit2->setCursor(Qt::ForbiddenCursor);
    grid->addWidget(DBComboBox3, 2, 0);
    grid->addWidget(DBComboBox1, 2, 1);
    grid->addWidget(DBComboBox2, 2, 2);
    grid->addWidget(DBEdit1, 2, 3);
    grid->addWidget(DBEdit2, 2, 4);

    DBCtrlGrid1 = new QTableView(ClientArea());
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setModel(Q_Criterio);
    DBCtrlGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBCtrlGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBCtrlGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBCtrlGrid1->verticalHeader()->setDefaultSectionSize(22);
    // Room for eight rows of 22 pixels, the header and a small margin.
    DBCtrlGrid1->setMinimumHeight(22 * 8 + DBCtrlGrid1->horizontalHeader()->sizeHint().height() + 4);
    DBCtrlGrid1->horizontalHeader()->setStretchLastSection(true);
    grid->addWidget(DBCtrlGrid1, 3, 0, 1, 5);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(4, 2);
    resize(640, 330);

    connect(B_OK, &QAbstractButton::clicked, this, GuardedSlot([this] { B_OK1Click(); }));
    connect(B_Cancela, &QAbstractButton::clicked, this, GuardedSlot([this] { B_Cancela1Click(); }));
    connect(DBNavigator1_Insert, &QAbstractButton::clicked, this, GuardedSlot([this] { InsereCriterio(); }));
    connect(DBNavigator1_Delete, &QAbstractButton::clicked, this, GuardedSlot([this] { ExcluiCriterio(); }));
    // SetCurrentRow also moves the view's selection, which comes back here; comparing with
    // currentRow_ ends that loop.
    connect(DBCtrlGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != currentRow_)
                    SetCurrentRow(current.row());
            });
    connect(DBComboBox3, &QComboBox::currentTextChanged, this,
            [this](const QString& v) { store(CriteriaTable::CONECTOR, v); });
    // The box shows titles, but the criterion needs the field's name, which is kept as the item's
    // data.
    connect(DBComboBox1, &QComboBox::currentIndexChanged, this,
            [this](int i) { store(CriteriaTable::CAMPO, DBComboBox1->itemData(i).toString()); });
    // The operator is stored first because DBComboBox2Change reads it back from the table. The
    // loading_ test keeps a mere change of row from clearing that row's values.
    connect(DBComboBox2, &QComboBox::currentTextChanged, this, [this](const QString& v) {
        store(CriteriaTable::OPERADOR, v);
        if (!loading_)
            Guard([this] { DBComboBox2Change(); });
    });
    connect(DBEdit1, &QLineEdit::textChanged, this, [this](const QString& v) { store(CriteriaTable::VALOR1, v); });
    connect(DBEdit2, &QLineEdit::textChanged, this, [this](const QString& v) { store(CriteriaTable::VALOR2, v); });
    // Closing the table resets it with no rows, so this selects none and disables the controls.
    // Rows appended afterwards are not selected by it; Prepara does that when the dialog is
    // opened.
    connect(Q_Criterio, &QAbstractItemModel::modelReset, this, [this] { SetCurrentRow(Q_Criterio->RecordCount() > 0 ? 0 : -1); });
    for (QWidget* edit : {static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(DBEdit2)})
        edit->installEventFilter(this);
    // There is no row yet, so this leaves the controls empty and disabled.
    loadRow();
}

TF_FiltroGlobal2::~TF_FiltroGlobal2() = default;

// The filter sees the event before the edit does, so the read-only state is right before a key can
// be typed. FocusIn covers arrival by the Tab key, which brings no mouse press. The event then
// goes on to the base class.
bool TF_FiltroGlobal2::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::FocusIn) {
        if (watched == DBEdit1 && type != QEvent::MouseButtonDblClick)
            Guard([this] { DBEdit1Click(); });
        else if (watched == DBEdit2)
            Guard([this] { DBEdit2Click(); });
    }
    return TF_Global_Form5::eventFilter(watched, event);
}

// A row outside the table becomes -1, meaning none.
void TF_FiltroGlobal2::SetCurrentRow(int row)
{
    currentRow_ = row >= 0 && row < Q_Criterio->RecordCount() ? row : -1;
    // currentRow_ is already set at this point, so the selection signal raised here finds nothing
    // to change.
    if (currentRow_ >= 0 && DBCtrlGrid1->currentIndex().row() != currentRow_)
        DBCtrlGrid1->setCurrentIndex(Q_Criterio->index(currentRow_, 0));
    loadRow();
}

// Setting the controls fires the same signals as the user's edits. Without loading_, showing a row
// would write half-loaded values back, and its operator could clear its values.
void TF_FiltroGlobal2::loadRow()
{
    loading_ = true;
    const bool has = currentRow_ >= 0;
    for (QWidget* w : {static_cast<QWidget*>(DBComboBox3), static_cast<QWidget*>(DBComboBox1),
                       static_cast<QWidget*>(DBComboBox2), static_cast<QWidget*>(DBEdit1),
                       static_cast<QWidget*>(DBEdit2)})
        w->setEnabled(has);
    auto pick = [&](QComboBox* box, int column) {
        // A stored value missing from the list shows as blank, and the table keeps it.
        box->setCurrentIndex(has ? box->findText(Q_Criterio->Value(currentRow_, column)) : -1);
    };
    pick(DBComboBox3, CriteriaTable::CONECTOR);
    // Searched by field name, since the visible text may be a title.
    DBComboBox1->setCurrentIndex(has ? DBComboBox1->findData(Q_Criterio->Value(currentRow_, CriteriaTable::CAMPO)) : -1);
    pick(DBComboBox2, CriteriaTable::OPERADOR);
    DBEdit1->setText(has ? Q_Criterio->Value(currentRow_, CriteriaTable::VALOR1) : QString());
    DBEdit2->setText(has ? Q_Criterio->Value(currentRow_, CriteriaTable::VALOR2) : QString());
    loading_ = false;
}

void TF_FiltroGlobal2::store(int column, const QString& value)
{
    if (loading_ || currentRow_ < 0)
        return;
    Q_Criterio->SetValue(currentRow_, column, value);
}

QString TF_FiltroGlobal2::currentOperator() const
{
    return currentRow_ >= 0 ? Q_Criterio->Value(currentRow_, CriteriaTable::OPERADOR) : QString();
}

// Append has filled in the defaults by the time SetCurrentRow loads the row into the controls.
int TF_FiltroGlobal2::InsereCriterio()
{
    const int row = Q_Criterio->Append();
    SetCurrentRow(row);
    return row;
}

void TF_FiltroGlobal2::ExcluiCriterio()
{
    if (currentRow_ < 0)
        return;
    // A copy is needed because the removal can move the view's selection and, through it,
    // currentRow_.
    const int row = currentRow_;
    Q_Criterio->Delete(row);
    // Stays at the same position, or goes to the new last row: deleting row 2 of 0 to 2 selects
    // min(2, 1) = 1, and deleting the only row gives min(0, -1) = -1, no row.
    SetCurrentRow(qMin(row, Q_Criterio->RecordCount() - 1));
}

// CampoDefault is set by Prepara, so a row inserted before that gets an empty field.
void TF_FiltroGlobal2::Q_CriterioAfterInsert(int row)
{
    Q_Criterio->SetValue(row, CriteriaTable::CONECTOR, QStringLiteral("E"));
    Q_Criterio->SetValue(row, CriteriaTable::OPERADOR, QStringLiteral("IGUAL"));
    if (Q_Criterio->Value(row, CriteriaTable::CAMPO).isEmpty())
        Q_Criterio->SetValue(row, CriteriaTable::CAMPO, CampoDefault);
}

// Clearing an edit fires its textChanged signal, which empties the stored value as well. NULO
// loses both values and ENTRE keeps both; the other operators keep only the first.
void TF_FiltroGlobal2::DBComboBox2Change()
{
    const QString op = currentOperator();
    if (op == QLatin1String("NULO")) {
        DBEdit1->clear();
        DBEdit2->clear();
    } else if (op != QLatin1String("ENTRE")) {
        DBEdit2->clear();
    }
}

// Judged when the edit is clicked or gets the focus, not when the operator changes, so the cursor
// can show the former state until then.
void TF_FiltroGlobal2::DBEdit1Click()
{
    const bool blocked = currentOperator() == QLatin1String("NULO");
    DBEdit1->setReadOnly(blocked);
    DBEdit1->setCursor(blocked ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

// The reverse of DBEdit1Click: only ENTRE opens the second value, and every other operator, or
// having no row, locks it.
void TF_FiltroGlobal2::DBEdit2Click()
{
    const bool open = currentOperator() == QLatin1String("ENTRE");
    DBEdit2->setReadOnly(!open);
    DBEdit2->setCursor(open ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

void TF_FiltroGlobal2::B_OK1Click() { done(QDialog::Accepted); }

void TF_FiltroGlobal2::B_Cancela1Click() { done(QDialog::Rejected); }

// Must run before AplicaFiltro, which takes the parameters saved here. Criteria already in the
// table are kept.
void TF_FiltroGlobal2::Prepara(Query& MTable)
{
    // Emptying and filling the box changes its current index, which would otherwise overwrite the
    // current row's field.
    loading_ = true;
    DBComboBox1->clear();
    if (Campos.isEmpty()) {
        // Without a list in Campos, the query's own fields are offered, the name serving as title
        // too.
        for (int i = 0; i < MTable.FieldCount(); ++i)
            DBComboBox1->addItem(MTable.FieldName(i), MTable.FieldName(i));
    } else {
        for (const CampoFiltro& c : Campos)
            DBComboBox1->addItem(c.titulo, c.campo);
    }
    loading_ = false;
    CampoDefault = DBComboBox1->count() > 0 ? DBComboBox1->itemData(0).toString() : QString();
    ParametersValues.clear();
    for (const QString& name : MTable.ParamNames())
        ParametersValues.append({name, MTable.Param(name)});
    // Done after the box is filled, so that the row's field can be found among the new items.
    SetCurrentRow(Q_Criterio->RecordCount() > 0 ? 0 : -1);
}

void TF_FiltroGlobal2::Filtro(Query& MTable)
{
    Prepara(MTable);
    OK = false;
    if (ExecModal(*this) != QDialog::Accepted) {
        // On cancel the query keeps its text and rows, OK stays false, and the saved parameters
        // are dropped.
        ParametersValues.clear();
        return;
    }
    AplicaFiltro(MTable);
}

// Changes MTable only after the test query has opened. OK tells the caller whether the filter was
// applied.
void TF_FiltroGlobal2::AplicaFiltro(Query& MTable)
{
    OK = false;
    // The destructor empties ParametersValues on every way out, exceptions included, so another
    // call needs Prepara again first.
    struct ClearParameters {
        QList<QPair<QString, QVariant>>& values;
        ~ClearParameters() { values.clear(); }
    } clearAtEnd{ParametersValues};

    // The Error for an unknown field is not caught by the handlers below and leaves this method.
    // Kinds other than text and date-time are written as numbers.
    auto kindOf = [&MTable](const QString& field) {
        if (!MTable.HasField(field))
            throw Error(QString::fromUtf8("Campo '%1' não encontrado.").arg(field));
        switch (MTable.Kind(field)) {
        case FieldKind::Text: return ValueKind::Text;
        case FieldKind::DateTime: return ValueKind::Date;
        default: return ValueKind::Number;
        }
    };

    QStringList criteria;
    bool valid = true;
    try {
        criteria = CriteriaLines(Q_Criterio->Rows(), kindOf);
    } catch (const InvalidDate&) {
        Prompt(PromptIcon::Error, DefaultCaption(PromptIcon::Error),
               QString::fromUtf8("Data Inválida!\n\rFormato válido : DD/MM/AAAA"));
        SilentAbort();
    } catch (const InvalidCriterion&) {
        // Shares the general message further down, without a trip to the server.
        valid = false;
    }

    bool passed = false;
    if (valid) {
        // A query of its own on the same connection, so a rejected filter leaves MTable's text and
        // rows untouched. It needs the saved parameters as well, because its SQL comes from
        // MTable.
        Query QryTeste(MTable.Connection());
        QryTeste.setObjectName(QStringLiteral("QryTeste"));
        QryTeste.SetSQL(FilterTestText(MTable.SQL(), criteria));
        for (const auto& [name, value] : ParametersValues)
            QryTeste.SetParam(name, value);
        try {
            QryTeste.Open();
        } catch (const std::exception&) {
            // the message below says it
        }
        // The exception's text is not used; whether the query is open decides.
        passed = QryTeste.Active();
        QryTeste.Close();
    }
    if (!passed) {
        Prompt(PromptIcon::Error, DefaultCaption(PromptIcon::Error),
               QString::fromUtf8("Erro no Critério de Seleção!"));
        return;
    }
    // The parameters are set again after the new text and before the opening. OK comes last, so it
    // stays false if Open raises.
    MTable.SetSQL(FilteredText(MTable.SQL(), criteria));
    for (const auto& [name, value] : ParametersValues)
        MTable.SetParam(name, value);
    MTable.Open();
    OK = true;
}
