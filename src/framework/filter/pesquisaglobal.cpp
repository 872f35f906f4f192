/*
 * Searches by rebinding one parameter and reopening the query. Open runs the whole cycle: Preparar
 * resets the text and loads the rows, the modal loop lets the user search and choose, and
 * ConcluirEGuardar keeps the chosen row before the query closes. The dialog is reused, so the
 * statement, ResultField and WordSearch must be set before Open, while the stored row outlives the
 * query for GetResults.
 */
#include "framework/filter/pesquisaglobal.h"

#include "framework/db/markers.h"
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

namespace {
// Has to match the parameter name in the caller's statement, written here without the colon.
const QString kParametro = QStringLiteral("WordSearch");
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : TF_PesquisaBase(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    auto* linha = new QHBoxLayout(Panel1);
    linha->setContentsMargins(0, 0, 0, 0);
    B_Pesquisa = CriarBotaoPesquisa();
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    auto radio = [this](const char* nome, const QString& texto, const QString& dica) {
        auto* r = new QRadioButton(texto, Panel1);
        r->setObjectName(QString::fromLatin1(nome));
        r->setToolTip(dica);
        return r;
    };
    RadioButton1 = radio("RadioButton1", QString::fromUtf8("Conteúdo"),
                         QString::fromUtf8("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("Iniciado por"),
                         QString::fromUtf8("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = radio("RadioButton3", QStringLiteral("Finalizado por"),
                         QString::fromUtf8("Considera o final do campo para executar a pesquisa"));
    RadioButton1->setChecked(true);
    linha->addWidget(B_Pesquisa);
    linha->addWidget(Word_Search, 1);
    linha->addWidget(Label1);
    linha->addWidget(RadioButton1);
    linha->addWidget(RadioButton2);
    linha->addWidget(RadioButton3);

    // Attached to Panel1 and not to the text field, which keeps its own editing menu; Enter in the
    // text arrives through the event filter installed below.
    Pesquisar2 = CriarMenuBusca(PopupMenu2, QStringLiteral("Pesquisar2"), Panel1);
    connect(B_Pesquisa, &QAbstractButton::clicked, this, GuardedSlot([this] { B_PesquisaClick(); }));
    connect(DBGrid1, &BandedGrid::TitleClicked, this,
            Guarded([this](const QString& campo, int) { DBGrid1TitleClick(campo); }));
    Word_Search->installEventFilter(this);
}

// Typing " ana " gives "%ANA%" for content, "ANA%" for beginning and "%ANA" for end. Empty text
// gives "%%" or "%", which as a LIKE pattern matches every value that is not null.
QString TF_PesquisaGlobal::Padrao() const
{
    const QString texto = Word_Search->text().toUpper().trimmed();
    if (RadioButton2->isChecked())
        return texto + QLatin1Char('%');
    if (RadioButton3->isChecked())
        return QLatin1Char('%') + texto;
    return QLatin1Char('%') + texto + QLatin1Char('%');
}

void TF_PesquisaGlobal::Preparar()
{
    Pesquisar1->setEnabled(WordSearch);
    // Cleared before Padrao is called, so the first load is not narrowed by the word of the
    // previous use. The chosen radio button is kept.
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    // Without WordSearch the statement has no such parameter, so nothing is bound.
    if (WordSearch)
        Query->SetParam(kParametro, Padrao());
    Query->Close();
    Query->Open();
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event)
{
    TF_PesquisaBase::showEvent(event);
    if (WordSearch)
        Word_Search->setFocus(Qt::OtherFocusReason);
}

QVariant TF_PesquisaGlobal::ConcluirEGuardar(int resultado)
{
    if (resultado == QDialog::Accepted && Query->Active() && !Query->IsEmpty()) {
        // Replaced only on an accepted choice: after a cancel, GetResults still returns the row of
        // the last successful Open. The copy must precede Concluir, which closes the query.
        resultados_.clear();
        for (int i = 0; i < Query->FieldCount(); ++i)
            resultados_ << Query->ValueAt(Query->RecNo(), i);
    }
    return Concluir(resultado, ResultField);
}

QVariant TF_PesquisaGlobal::Open()
{
    Preparar();
    // Drops the result code left by the previous use, so an old OK cannot count as a choice this
    // time.
    setResult(QDialog::Rejected);
    return ConcluirEGuardar(ExecModal(*this));
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    // Index 1 reads position 0; 0, negative numbers and numbers past the last column give a null
    // value.
    return index >= 1 && index <= resultados_.size() ? resultados_.at(index - 1) : QVariant();
}

void TF_PesquisaGlobal::ClicarPesquisa()
{
    // F3 and the Enter paths arrive here, so the test keeps them from binding a parameter that the
    // statement does not have.
    if (WordSearch)
        B_PesquisaClick();
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    Ampulheta ampulheta;
    // Bound before the reopening, because the new rows come from the value set at that moment.
    Query->SetParam(kParametro, Padrao());
    Query->Close();
    Query->Open();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(const QString& campo) { OrdenaGrid(Query, campo); }
