/*
 * Narrows a caller's statement by a typed word in a modal dialog. Preparar opens the wrapped
 * statement and presets the controls, B_LocalizaClick puts the condition into the query's current
 * lines and opens it again, and Concluir takes the value out after the dialog ends. The text in
 * Word_Search decides whether B_Localiza is enabled, and ClicarPesquisa respects that state.
 */
#include "framework/filter/pesquisaglobal5.h"

#include "framework/db/markers.h"
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/forms/modal.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
bool ehRowid(const QString& nome) { return nome.toUpper() == QLatin1String("ROWID"); }
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : TF_PesquisaPainel(true, OperadoresPesquisa5(), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    connect(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    connect(DBGrid1, &BandedGrid::TitleClicked, this,
            Guarded([this](const QString& campo, int) { DBGrid1TitleClick(campo); }));
    // Tied to the opening, so that the hidden columns are worked out again for each result.
    connect(Query, &Query::opened, this, [this] { ocultarRowid(); });
}

void TF_PesquisaGlobal5::ocultarRowid()
{
    for (int c = 0; c < DataSource1->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, ehRowid(DataSource1->ColumnField(c)));
}

void TF_PesquisaGlobal5::Word_SearchChange() { B_Localiza->setEnabled(!Word_Search->text().isEmpty()); }

void TF_PesquisaGlobal5::Preparar(const QString& SQL, int DefaultField, int DefaultOperator, pgStyle Style,
                                  const QString& OrderField)
{
    AbrirTexto(TextoPesquisa(SQL, OrderField));
    AplicarEstilo(Style);
    if (!Pesquisando())
        return;
    PreencherCampos();
    ComboBox1->setCurrentIndex(DefaultField - 1);
    // ROWID goes after the preselection, so DefaultField counts it too: with ROWID, NOME and
    // DefaultField 2, index 1 selects NOME, which stays selected when ROWID is removed.
    for (int i = ComboBox1->count() - 1; i >= 0; --i)
        if (ehRowid(ComboBox1->itemText(i))) {
            ComboBox1->removeItem(i);
            break;
        }
    ComboBox2->setCurrentIndex(DefaultOperator - 1);
    // Sets the button's first state, since textChanged is not emitted while the text stays the
    // same.
    Word_SearchChange();
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    Preparar(SQL, DefaultField, DefaultOperator, Style, OrderField);
    setResult(QDialog::Rejected);
    return Concluir(ExecModal(*this), ResultField);
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* event)
{
    TF_PesquisaPainel::showEvent(event);
    // A list that opens with its only row already shown is picked with one Enter: the grid
    // has the focus, not a search text that would first search again.
    const bool umaLinha = Query->Active() && Query->RecordCount() == 1;
    if (Pesquisando() && !umaLinha) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

void TF_PesquisaGlobal5::ClicarPesquisa()
{
    if (Pesquisando() && B_Localiza->isEnabled())
        B_LocalizaClick();
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    {
        Ampulheta ampulheta;
        QStringList linhas = Query->SQL();
        CondicaoNasMarcas(linhas);
        Query->SetSQL(linhas);
        Query->Open();
    }
    // Outside the block above, so the Ampulheta object is gone before a single row is picked.
    EscolherLinhaUnica();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(const QString& campo) { ReorderSearch(*Query, campo); }
