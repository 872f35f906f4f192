/*
 * Searches over a caller's statement in a modal dialog. Preparar wraps the statement, opens it and
 * presets both combo boxes; Open then runs the dialog and turns its result into a value. A click
 * on B_Pesquisa reads the query's lines, has the condition put at their markers, sets them back
 * and opens the query again.
 */
#include "framework/filter/pesquisaglobal2.h"

#include "framework/db/markers.h"
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : TF_PesquisaPainel(false, OperadoresPesquisa2(), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    connect(B_Pesquisa, &QAbstractButton::clicked, this, GuardedSlot([this] { B_PesquisaClick(); }));
    connect(DBGrid1, &BandedGrid::TitleClicked, this,
            Guarded([this](const QString& campo, int) { DBGrid1TitleClick(campo); }));
}

void TF_PesquisaGlobal2::Preparar(const QString& SQL, int DefaultField, int DefaultOperator, pgStyle Style)
{
    AbrirTexto(TextoPesquisa(SQL));
    AplicarEstilo(Style);
    if (!Pesquisando())
        return;
    PreencherCampos();
    // The caller counts from 1 and the combo box from 0: DefaultField 2 selects index 1, and 0
    // gives -1, which selects nothing.
    ComboBox1->setCurrentIndex(DefaultField - 1);
    ComboBox2->setCurrentIndex(DefaultOperator - 1);
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    Preparar(SQL, DefaultField, DefaultOperator, Style);
    // Starts from Rejected, so that an acceptance left by an earlier run does not count for this
    // one.
    setResult(QDialog::Rejected);
    return Concluir(ExecModal(*this), ResultField);
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* event)
{
    TF_PesquisaPainel::showEvent(event);
    if (Pesquisando() && Word_Search->isEnabled())
        Word_Search->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal2::ClicarPesquisa()
{
    if (Pesquisando())
        B_PesquisaClick();
}

void TF_PesquisaGlobal2::B_PesquisaClick()
{
    Ampulheta ampulheta;
    QStringList linhas = Query->SQL();
    CondicaoNasMarcas(linhas);
    Query->SetSQL(linhas);
    Query->Open();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(const QString& campo) { ReorderSearch(*Query, campo); }
