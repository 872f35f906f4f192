/*
 * Lets the user search and tick rows, and returns the texts of the chosen ones. The caller fills
 * parametrosPesquisa and calls Open: Preparar opens the statement and lays out columns and combo
 * boxes, showEvent queues the first search, and Concluir collects the result before it closes the
 * query. Ticks live in the SEL field of Query, where the check boxes, the three selection buttons
 * and the double click write them and Concluir reads them. Open clears the parameters at its end,
 * so they must be filled before each call.
 */
#include "framework/filter/pesquisaglobal5report.h"

#include "framework/db/errors.h"
#include "framework/db/markers.h"
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kSel = QStringLiteral("SEL");

// The grid's model: column 0 is the SEL field shown as a check box whose ticks are posted to
// the query (cached, never written to the server).
class ModeloSelecao : public QueryModel {
public:
    using QueryModel::QueryModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.column() != TF_PesquisaGlobal5Report::grdColunSelecionado)
            return QueryModel::data(index, role);
        if (role == Qt::CheckStateRole)
            return marcada(index.row()) ? Qt::Checked : Qt::Unchecked;
        // An empty text keeps the 0 or 1 of the field from being drawn beside the check box.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QVariant();
        return QueryModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (index.column() != TF_PesquisaGlobal5Report::grdColunSelecionado)
            return QueryModel::flags(index);
        // Without ItemIsEditable a click toggles the box and opens no editor on the cell.
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (index.column() != TF_PesquisaGlobal5Report::grdColunSelecionado || role != Qt::CheckStateRole)
            return QueryModel::setData(index, value, role);
        Query* q = GetQuery();
        if (!q || !q->HasField(kSel))
            return false;
        const bool ok = Guard([&] {
            // Edit and SetValue work on the query's current row, so the tick first makes its own
            // row the current one.
            q->MoveTo(index.row());
            q->Edit();
            q->SetValue(kSel, value.toInt() == Qt::Checked ? 1 : 0);
            q->Post();
        });
        // Sent after a failed write as well: the view then draws the box again from what the query
        // really holds.
        emit dataChanged(index, index);
        return ok;
    }

private:
    bool marcada(int row) const
    {
        // Without a query or a SEL field the box shows as unticked. The value is compared as text,
        // so a numeric 1 and a "1" both count as ticked.
        Query* q = GetQuery();
        return q && q->HasField(kSel) && q->ValueAt(row, kSel).toString() == QLatin1String("1");
    }
};

// Reads a parameter that may be unset or not a number: an invalid QVariant or "abc" gives
// `padrao`, while "4" gives 4.
int inteiro(const QVariant& v, int padrao)
{
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : padrao;
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : TF_PesquisaPainel(true, OperadoresPesquisa5(), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    QueryModel* simples = DataSource1;
    // The grid is given the new model before the old one is deleted, so it is not left showing a
    // destroyed model in between.
    DataSource1 = new ModeloSelecao(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->SetReadOnly(true);
    DBGrid1->SetQueryModel(DataSource1);
    delete simples;
    Query->SetCachedUpdates(true);
    semGravacao_ = new UpdateSql(this);  // no statements: the ticks stay on the client
    // The cached ticks need an update object to go to; this one carries no statements, so a posted
    // tick has nothing to run on the server.
    Query->SetUpdateObject(semGravacao_);

    auto* barra = new QWidget(ClientArea());
    auto* linha = new QHBoxLayout(barra);
    linha->setContentsMargins(0, 0, 0, 0);
    pnlAtivo = new QWidget(barra);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto* ativo = new QHBoxLayout(pnlAtivo);
    ativo->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    ativo->addWidget(chkAtivos);
    ativo->addWidget(chkInativos);
    pnlMultiplasSelecao = new QWidget(barra);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto* selecao = new QHBoxLayout(pnlMultiplasSelecao);
    selecao->setContentsMargins(0, 0, 0, 0);
    auto botao = [&](const char* nome, const QString& dica, Glyph glifo) {
        auto* b = new TSpeedButton(pnlMultiplasSelecao);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        b->setIcon(GlyphIcon(glifo));
        b->setFixedSize(28, 26);
        selecao->addWidget(b);
        return b;
    };
    b_SelecionarTodos = botao("b_SelecionarTodos", QStringLiteral("Selecionar Todos"), Glyph::OK);
    b_DesmarcarTodos = botao("b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"), Glyph::Cancela);
    b_InverterSelecao = botao("b_InverterSelecao", QString::fromUtf8("Inverter Seleção"), Glyph::Altera);
    linha->addWidget(pnlMultiplasSelecao);
    linha->addStretch(1);
    linha->addWidget(pnlAtivo);
    // Index 1 puts the bar second in the client area. The cast relies on that layout being a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(ClientArea()->layout())->insertWidget(1, barra);

    connect(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    // A toggle searches at once, also when code sets the box; code that only wants to preset the
    // boxes has to block their signals, as showEvent does.
    for (QCheckBox* c : {chkAtivos, chkInativos})
        connect(c, &QCheckBox::toggled, this, GuardedSlot([this] { B_LocalizaClick(); }));
    connect(b_SelecionarTodos, &QAbstractButton::clicked, this, GuardedSlot([this] { SelecionarTodos(); }));
    connect(b_DesmarcarTodos, &QAbstractButton::clicked, this, GuardedSlot([this] { DesmarcarTodos(); }));
    connect(b_InverterSelecao, &QAbstractButton::clicked, this, GuardedSlot([this] { InverterSelecao(); }));
    // The double click picks the row (and ticks it) instead of the base's plain OK.
    disconnect(DBGrid1, &QAbstractItemView::doubleClicked, this, nullptr);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, GuardedSlot([this] { DBGrid1DblClick(); }));
    // Called for a row at drawing time, so it looks up the active-state column afresh and follows
    // a later SetColumns. Without such a column the rows stay black; with it, any text other than
    // "1" turns the row red.
    DBGrid1->SetRowColors([this](int row) {
        RowColors cores;
        const int coluna = grdAtivo();
        const bool ativa = !ativoVisivel_ || coluna < 0 ||
                           DataSource1->data(DataSource1->index(row, coluna)).toString() == QLatin1String("1");
        cores.text = ativa ? QColor(Qt::black) : QColor(Qt::red);
        return cores;
    });
    ResetarParametros();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

int TF_PesquisaGlobal5Report::grdAtivo() const
{
    return campoAtivo_.isEmpty() ? -1 : DataSource1->ColumnOfField(campoAtivo_);
}

void TF_PesquisaGlobal5Report::ResetarParametros() { parametrosPesquisa = TParametrosPesquisa(); }

// Gives SEL in the query's own spelling, because findText in Preparar compares case-sensitively.
// If the query has no such field, the constant stands in.
QString TF_PesquisaGlobal5Report::campoSel() const
{
    const int i = Query->FieldIndex(kSel);
    return i >= 0 ? Query->FieldName(i) : kSel;
}

void TF_PesquisaGlobal5Report::Word_SearchChange() { B_Localiza->setEnabled(!Word_Search->text().isEmpty()); }

void TF_PesquisaGlobal5Report::Preparar()
{
    TParametrosPesquisa& p = parametrosPesquisa;
    pnlMultiplasSelecao->setVisible(multipla());
    // The name found is written back into the parameters, so the steps below see the same name
    // whether the caller gave it or the statement did.
    p.nomeCampoAtivo = CampoAtivoEfetivo(p.nomeCampoAtivo, p.Sql);
    ativoVisivel_ = !p.nomeCampoAtivo.isEmpty();
    pnlAtivo->setVisible(ativoVisivel_);

    AbrirTexto(TextoPesquisaRelatorio(p.Sql));
    AplicarEstilo(pgStyle::pgWordSearch);  // whatever the caller's Style
    PreencherCampos();

    // The active-state column as the query names it.
    campoAtivo_.clear();
    if (ativoVisivel_) {
        const int i = Query->FieldIndex(p.nomeCampoAtivo);
        // The column loop below compares names exactly, so the query's spelling is needed. A name
        // the query does not know is kept as given.
        campoAtivo_ = i >= 0 ? Query->FieldName(i) : p.nomeCampoAtivo;
    }
    // Columns: the check box, the data, the active-state column last (hidden).
    QStringList campos{campoSel()};
    // Builds the order the constants and grdAtivo rely on: with ATIVO as the active-state column,
    // the fields SEL, CODIGO, ATIVO, NOME become SEL, CODIGO, NOME, ATIVO.
    for (int i = 0; i < Query->FieldCount(); ++i) {
        const QString nome = Query->FieldName(i);
        if (nome.toUpper() != kSel && nome != campoAtivo_)
            campos << nome;
    }
    if (ativoVisivel_)
        campos << campoAtivo_;
    DataSource1->SetColumns(campos);
    DataSource1->SetColumnCaption(grdColunSelecionado, multipla() ? QString(" ") : campoSel());
    // Column 0 exists in both modes and is merely hidden without multiple selection, so column
    // numbers do not shift between them. When there is no active-state column grdAtivo is -1 and
    // matches nothing.
    for (int c = 0; c < DataSource1->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, (c == grdColunSelecionado && !multipla()) || c == grdAtivo());

    for (int i = ComboBox1->count() - 1; i >= 0; --i)
        if (ativoVisivel_ && ComboBox1->itemText(i).toUpper() == p.nomeCampoAtivo.toUpper()) {
            ComboBox1->removeItem(i);
            break;
        }
    // Up to three entries share the grid's width; from four on, columns take the width of their
    // contents and can be dragged. The count is taken before SEL leaves the list below.
    if (ComboBox1->count() > 3) {
        DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        DBGrid1->resizeColumnsToContents();
    } else {
        DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    }
    if (multipla()) {
        const int sel = ComboBox1->findText(campoSel());
        if (sel >= 0)
            ComboBox1->removeItem(sel);
    }
    // Both defaults count the entries left after the removals above. Unusable values fall back to
    // 2 and 3, that is index 1 of the columns and index 2 of the operators, "Contendo".
    ComboBox1->setCurrentIndex(inteiro(p.DefaultField, 2) - 1);
    ComboBox2->setCurrentIndex(inteiro(p.DefaultOperator, 3) - 1);
    Word_SearchChange();
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* event)
{
    TF_PesquisaPainel::showEvent(event);
    Word_Search->setFocus(Qt::OtherFocusReason);
    Word_Search->selectAll();
    {
        // Each showing starts with the active rows alone. Unblocked, the two setChecked calls
        // could each start a search before the queued one.
        const QSignalBlocker a(chkAtivos), i(chkInativos);
        chkInativos->setChecked(false);
        chkAtivos->setChecked(true);
    }
    // The first search runs once the dialog's own loop turns, so that its single-row pick
    // can close the dialog.
    QTimer::singleShot(0, this, GuardedSlot([this] {
                           // The dialog may have been closed before the timer fires; then there is
                           // nothing to search for.
                           if (isVisible())
                               pesquisar();
                       }));
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Concluir(int resultado)
{
    std::unique_ptr<QStringList> lista;
    // A cancelled dialog leaves the pointer null, while an accepted one without a ticked row among
    // several gives an empty list.
    if (resultado == QDialog::Accepted && Query->Active()) {
        // ResultField is 1-based without SEL, and SEL is expected as field 0 in multiple
        // selection. So ResultField 2 reads field 2 there, past SEL, and field 1 otherwise.
        const int campo = multipla() ? inteiro(parametrosPesquisa.ResultField, 1)
                                     : inteiro(parametrosPesquisa.ResultField, 1) - 1;
        QList<LinhaSelecao> linhas;
        const bool temSel = Query->HasField(kSel);
        for (int r = 0; r < Query->RecordCount(); ++r)
            linhas.append({temSel && Query->ValueAt(r, kSel).toString() == QLatin1String("1"),
                           Query->ValueAt(r, campo).toString()});
        // The texts are copied into the list before Close below, since they are read from the open
        // query.
        lista = std::make_unique<QStringList>(ResultadoSelecao(linhas, multipla(), Query->RecNo()));
    }
    ResetarParametros();
    Query->Close();
    return lista;
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open()
{
    try {
        Preparar();
        setResult(QDialog::Rejected);
        return Concluir(ExecModal(*this));
    } catch (...) {
        // A failure in any step ends as a null result, with the parameters reset and the query
        // closed as after a normal run.
        ResetarParametros();
        Query->Close();
        return nullptr;
    }
}

void TF_PesquisaGlobal5Report::ClicarPesquisa()
{
    if (B_Localiza->isEnabled())
        B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick() { pesquisar(); }

void TF_PesquisaGlobal5Report::pesquisar()
{
    // With neither box ticked the search stops before touching the query, so the rows already
    // listed remain. Without an active-state column the boxes have no say.
    const FiltroAtivo filtro = FiltroDasCaixas(chkAtivos->isChecked(), chkInativos->isChecked());
    if (ativoVisivel_ && filtro == FiltroAtivo::Nenhum) {
        Prompt(PromptIcon::Information, DefaultCaption(PromptIcon::Information),
               QString::fromUtf8("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    {
        Ampulheta ampulheta;
        // Starts again from the caller's statement, not from the query's lines: the active-state
        // line appended below would otherwise pile up with each search.
        QStringList linhas = TextoPesquisaRelatorio(parametrosPesquisa.Sql);
        CondicaoNasMarcas(linhas);
        if (ativoVisivel_)
            linhas << LinhaAtivo(campoAtivo_, filtro);
        Query->SetSQL(linhas);
        Query->Open();
    }
    EscolherLinhaUnica();
}

void TF_PesquisaGlobal5Report::marcar(Marca marca)
{
    if (!Query->Active() || Query->IsEmpty() || !Query->HasField(kSel))
        return;
    // The walk moves the query's current row, so the position is noted here and given back at the
    // end.
    const int atual = Query->RecNo();
    for (int r = 0; r < Query->RecordCount(); ++r) {
        Query->MoveTo(r);
        int valor = 1;
        if (marca == Marca::Nenhum)
            valor = 0;
        else if (marca == Marca::Inverter)
            valor = Query->AsString(kSel) == QLatin1String("0") ? 1 : 0;
        Query->Edit();
        Query->SetValue(kSel, valor);
        Query->Post();
    }
    Query->MoveTo(atual);
}

void TF_PesquisaGlobal5Report::SelecionarTodos() { marcar(Marca::Todos); }
void TF_PesquisaGlobal5Report::DesmarcarTodos() { marcar(Marca::Nenhum); }
void TF_PesquisaGlobal5Report::InverterSelecao() { marcar(Marca::Inverter); }

void TF_PesquisaGlobal5Report::DBGrid1DblClick()
{
    // The tick is posted before OK is clicked, because Concluir collects ticked rows. Rows ticked
    // earlier stay in the result beside this one; without multiple selection the current row alone
    // decides.
    if (Query->Active() && !Query->IsEmpty() && multipla() && Query->HasField(kSel)) {
        Query->Edit();
        Query->SetValue(kSel, 1);
        Query->Post();
    }
    B_OK->click();
}
