// The weighing list's screen: toolbar additions, selector panel, three tabs of banded grids
// and the bottom toolbar. Behaviour lives in balanca.cpp.
#include "screens/balanca.h"

#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "framework/widgets/dateedit.h"
#include "screens/balancalookup.h"
#include "weighing/maintable.h"

#include <QAction>
#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Builds the weighing list's widgets, queries and models, then hands each tab's grid to
// montarGrade, which sets its columns, bands, cell styles and clicks. The queries come out of
// query() with only a name and an owner; no SQL is set and nothing is opened here. The models made
// here for the closed and cancelled tabs both read MainTable, so changing tab changes the columns
// shown and not the query behind them. AbaAtiva, SetAbaAtiva and GradeDaAba translate between
// AbaBalanca, tab index and grid, and rely on the order in which the tabs are added.
Query* query(QObject* owner, const char* name)
{
    auto* q = new Query(owner);
    q->setObjectName(QString::fromLatin1(name));
    return q;
}

} // namespace

// MainTable and DS_MainTable are used below but not created here, so they must exist before this
// body runs. Within it the order counts too: queries before the lookups that keep their pointers,
// tabs before montarGrade, and each row added to client in the order it appears from top to
// bottom.
TCF_Balanca::TCF_Balanca(QWidget* parent) : TF_EntryGrid5(parent)
{
    setObjectName(QStringLiteral("F_Balanca"));
    setWindowTitle(QStringLiteral("Balança"));

    ToolBar()->AddDivider(QStringLiteral("Template_Separator4"));
    btnCancela = ToolBar()->AddButton(QStringLiteral("btnCancela"), QStringLiteral("Cancela"),
                                      QStringLiteral("Cancela a pesagem"), Glyph::Cancela);
    btnLiberarDivergencia = ToolBar()->AddButton(QStringLiteral("btnLiberarDivergencia"),
                                                 QStringLiteral("Liberar Di&vergência"),
                                                 QStringLiteral("Liberar Divergência"), Glyph::OK);
    btnLiberarDivergencia->setMinimumWidth(115);
    btnRelatorioDivergencias = ToolBar()->AddButton(QStringLiteral("btnRelatorioDivergencias"),
                                                    QStringLiteral("Dive&rgências"),
                                                    QStringLiteral("Relatório de Divergências Balanção X Carregamento"),
                                                    Glyph::Print);
    btnPatio = ToolBar()->AddButton(QStringLiteral("btnPatio"), QStringLiteral("&Pátio"),
                                    QStringLiteral("Caminhões no pátio e há quanto tempo"), Glyph::Localiza);

    // These come before the selectors because BalancaLookup stores the bare pointer it is given
    // and later calls it without a null check.
    Q_Empresa = query(this, "Q_Empresa");
    Q_Categoria = query(this, "Q_Categoria");
    Q_ParametrosVenda = query(this, "Q_ParametrosVenda");
    Q_Parametros = query(this, "Q_Parametros");
    Q_BalancaPec = query(this, "Q_BalancaPec");
    Q_Romaneio = query(this, "Q_Romaneio");
    Q_RecepcaoProduto = query(this, "Q_RecepcaoProduto");
    Q_NotaSaida = query(this, "Q_NotaSaida");
    Q_Ticket = query(this, "Q_Ticket");

    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(4, 4, 4, 0);
    client->setSpacing(4);

    Panel_Selecao = new QWidget(ClientArea());
    Panel_Selecao->setObjectName(QStringLiteral("Panel_Selecao"));
    auto* selector = new QHBoxLayout(Panel_Selecao);
    selector->setContentsMargins(0, 0, 0, 0);
    // Each selector answers its Alt letter.
    Label1 = new QLabel(QStringLiteral("E&mpresa"), Panel_Selecao);
    // Shows RAZAO_SOCIAL and keeps CODIGO_EMPRESA as the item's key. The list stays empty until
    // Recarregar is called with Q_Empresa open.
    DBLookupComboBox1 = new BalancaLookup(Q_Empresa, QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                                          Panel_Selecao);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumWidth(260);
    Label2 = new QLabel(QStringLiteral("&Data"), Panel_Selecao);
    // The first edit is the start of the period and the second its end; the report heading reads
    // them in that order.
    AdrockDateTimeEdit1 = new DateEdit(Panel_Selecao, DateEdit::Formato::Data);
    AdrockDateTimeEdit1->setObjectName(QStringLiteral("AdrockDateTimeEdit1"));
    AdrockDateTimeEdit2 = new DateEdit(Panel_Selecao, DateEdit::Formato::Data);
    AdrockDateTimeEdit2->setObjectName(QStringLiteral("AdrockDateTimeEdit2"));
    Label3 = new QLabel(QStringLiteral("Cate&goria"), Panel_Selecao);
    DBLookupComboBox2 = new BalancaLookup(Q_Categoria, QStringLiteral("ID_CATEGORIA_PESAGEM"),
                                          QStringLiteral("DESCRICAO"), Panel_Selecao);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    DBLookupComboBox2->setMinimumWidth(200);
    // The & in a label's text moves the focus only when the label has a buddy. Label2 stands
    // before two date edits and can have just one, so Alt+D goes to the start date.
    Label1->setBuddy(DBLookupComboBox1);
    Label2->setBuddy(AdrockDateTimeEdit1);
    Label3->setBuddy(DBLookupComboBox2);
    CheckBox3 = new QCheckBox(QStringLiteral("Cabeçalho"), Panel_Selecao);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    selector->addWidget(Label1);
    selector->addWidget(DBLookupComboBox1);
    selector->addSpacing(8);
    selector->addWidget(Label2);
    selector->addWidget(AdrockDateTimeEdit1);
    selector->addWidget(AdrockDateTimeEdit2);
    selector->addSpacing(8);
    selector->addWidget(Label3);
    selector->addWidget(DBLookupComboBox2);
    selector->addSpacing(8);
    selector->addWidget(CheckBox3);
    selector->addSpacing(8);
    Label4 = new QLabel(QStringLiteral("Pla&ca"), Panel_Selecao);
    edtBuscaPlaca = new QLineEdit(Panel_Selecao);
    edtBuscaPlaca->setObjectName(QStringLiteral("edtBuscaPlaca"));
    edtBuscaPlaca->setPlaceholderText(QStringLiteral("buscar placa"));
    edtBuscaPlaca->setToolTip(QStringLiteral("Digite a placa e tecle Enter: a lista vai à pesagem do caminhão"));
    edtBuscaPlaca->setMaximumWidth(110);
    Label4->setBuddy(edtBuscaPlaca);
    selector->addWidget(Label4);
    selector->addWidget(edtBuscaPlaca);
    selector->addStretch(1);
    client->addWidget(Panel_Selecao);

    // The filter in words while one is on, and the key that drops it.
    pnlFiltro = new QWidget(ClientArea());
    pnlFiltro->setObjectName(QStringLiteral("pnlFiltro"));
    auto* filtro = new QHBoxLayout(pnlFiltro);
    filtro->setContentsMargins(0, 0, 0, 0);
    lblFiltro = new QLabel(pnlFiltro);
    lblFiltro->setObjectName(QStringLiteral("lblFiltro"));
    {
        // The font and palette are copied, changed and set back, since changing a copy alone has
        // no effect on the label.
        QFont f = lblFiltro->font();
        f.setBold(true);
        lblFiltro->setFont(f);
        QPalette p = lblFiltro->palette();
        p.setColor(QPalette::WindowText, QColor(160, 60, 0));
        lblFiltro->setPalette(p);
    }
    btnLimparFiltro = new QToolButton(pnlFiltro);
    btnLimparFiltro->setObjectName(QStringLiteral("btnLimparFiltro"));
    btnLimparFiltro->setText(QStringLiteral("Limpar filtro (F12)"));
    // F12 anywhere in the list drops the filter.
    acaoLimparFiltro = new QAction(QStringLiteral("Limpar filtro"), this);
    acaoLimparFiltro->setObjectName(QStringLiteral("LimparFiltro1"));
    acaoLimparFiltro->setShortcut(QKeySequence(Qt::Key_F12));
    acaoLimparFiltro->setShortcutContext(Qt::WindowShortcut);
    // A shortcut is live only once its action belongs to a widget. With the window context set
    // above, F12 then works whichever child has the focus, even while btnLimparFiltro is hidden.
    addAction(acaoLimparFiltro);
    filtro->addWidget(lblFiltro);
    filtro->addWidget(btnLimparFiltro);
    filtro->addStretch(1);
    // Starts hidden, and a hidden widget takes no height in the layout, so the tabs sit right
    // under the selector until a filter is on.
    pnlFiltro->setVisible(false);
    client->addWidget(pnlFiltro);

    PageControl1 = new QTabWidget(ClientArea());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Makes one page with its grid and returns both. The page has no parent at first; addTab gives
    // it one.
    auto tab = [&](const char* name, const QString& caption, const char* gridName) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* grid = new BandedGrid(sheet);
        grid->setObjectName(QString::fromLatin1(gridName));
        layout->addWidget(grid);
        PageControl1->addTab(sheet, caption);
        return std::make_pair(sheet, grid);
    };
    // addTab appends, so these calls fix the indexes: Pendentes 0, Fechadas 1, Canceladas 2.
    // AbaAtiva and SetAbaAtiva cast straight between index and AbaBalanca, so this order must
    // match the enum's values.
    std::tie(TabSheet1, cxGridDBPendentes) = tab("TabSheet1", QStringLiteral("Pendentes"), "cxGridDBPendentes");
    std::tie(TabSheet2, cxGridDBFechadas) = tab("TabSheet2", QStringLiteral("Fechadas"), "cxGridDBFechadas");
    std::tie(TabSheet3, cxGridDBCanceladas) = tab("TabSheet3", QStringLiteral("Canceladas"), "cxGridDBCanceladas");
    // The stretch of 1 gives the tabs the height left over when the window grows; the other rows
    // are added without one.
    client->addWidget(PageControl1, 1);

    // Columns and CellStyle are kept on the model, so each tab needs its own even though the query
    // is shared. One model for two tabs would leave both with the columns set last.
    DS_Fechadas = new QueryModel(MainTable, this);
    DS_Fechadas->setObjectName(QStringLiteral("DS_Fechadas"));
    DS_Canceladas = new QueryModel(MainTable, this);
    DS_Canceladas->setObjectName(QStringLiteral("DS_Canceladas"));
    montarGrade(cxGridDBPendentes, DS_MainTable, AbaBalanca::Pendentes);
    montarGrade(cxGridDBFechadas, DS_Fechadas, AbaBalanca::Fechadas);
    montarGrade(cxGridDBCanceladas, DS_Canceladas, AbaBalanca::Canceladas);

    // The bottom toolbar: the same look as the top one.
    auto* bottom = new FormToolBar(ClientArea());
    bottom->setObjectName(QStringLiteral("Panel_Rodape"));
    bottom->Bar()->setObjectName(QStringLiteral("ToolBar2"));
    bottom->AddGap(QStringLiteral("Template_Separator5"), 5);
    SpeedButton11 = bottom->AddButton(QStringLiteral("SpeedButton11"), QStringLiteral("Imprimir &Ticket"),
                                      QStringLiteral("Imprimir Ticket da Pesagem"), Glyph::Print);
    SpeedButton11->setMinimumWidth(105);
    b_excel = bottom->AddButton(QStringLiteral("b_excel"), QStringLiteral("Excel"), QStringLiteral("Exportar"),
                                Glyph::Grava);
    lblLegendaDigitado = new QLabel(bottom->Bar());
    lblLegendaDigitado->setObjectName(QStringLiteral("lblLegendaDigitado"));
    // Four hard spaces on a coloured background draw the swatch, since plain spaces would collapse
    // in rich text. The two-argument arg fills %1 and %2 in one pass, so a percent sign in the
    // legend's words cannot be taken for a marker.
    lblLegendaDigitado->setText(QStringLiteral("<span style='background:%1'>&nbsp;&nbsp;&nbsp;&nbsp;</span> %2")
                                    .arg(CorPesoDigitado.name(), LegendaPesoDigitado));
    bottom->Bar()->layout()->addWidget(lblLegendaDigitado);
    lblLegendaLiberada = new QLabel(bottom->Bar());
    lblLegendaLiberada->setObjectName(QStringLiteral("lblLegendaLiberada"));
    // This legend colours the text and not the background: the square is a character, drawn in the
    // same colour as the words after it.
    lblLegendaLiberada->setText(QStringLiteral("<span style='color:%1'><b>&#9632;</b> %2</span>")
                                    .arg(CorDivergenciaLiberada.name(), LegendaDivergenciaLiberada));
    bottom->Bar()->layout()->addWidget(lblLegendaLiberada);
    lblLegendaEmEdicao = new QLabel(bottom->Bar());
    lblLegendaEmEdicao->setObjectName(QStringLiteral("lblLegendaEmEdicao"));
    lblLegendaEmEdicao->setText(QStringLiteral("<span style='background:%1'>&nbsp;&nbsp;&nbsp;&nbsp;</span> %2")
                                    .arg(CorEmEdicao.name(), LegendaEmEdicao));
    bottom->Bar()->layout()->addWidget(lblLegendaEmEdicao);
    client->addWidget(bottom);
    resize(1100, 620);
}

// Position i in colunas is the column number for the model, the grid and CellStyle alike, so the
// three stay in step only while all are filled from this one list.
void TCF_Balanca::montarGrade(BandedGrid* grade, QueryModel* model, AbaBalanca aba)
{
    const QList<ColunaBalanca> colunas = ColunasDaAba(aba);
    QStringList fields, captions;
    for (const ColunaBalanca& c : colunas) {
        fields << c.field;
        captions << c.caption;
    }
    // The columns go in before the grid gets the model, because the settings below address them by
    // index and a header ignores a request to hide a section it does not have yet.
    model->SetColumns(fields, captions);
    grade->SetQueryModel(model);
    for (const QString& band : BandasDaAba(aba))
        grade->AddBand(band);
    for (int i = 0; i < colunas.size(); ++i) {
        grade->SetColumnBand(i, colunas[i].band);
        grade->SetColumnReadOnly(i, colunas[i].readOnly);
        grade->setColumnHidden(i, colunas[i].hidden);
    }
    // The function outlives this call, so colunas is captured by value; a reference would dangle.
    // The model pointer is captured by the very model that keeps the function. An empty QVariant
    // means there is nothing special for that cell and role.
    model->CellStyle = [colunas, model](int row, int column, int role) -> QVariant {
        // Checked first because colunas is indexed by column on the next step.
        if (column < 0 || column >= colunas.size())
            return {};
        const EstiloColuna estilo = colunas[column].estilo;
        const Query* q = model->GetQuery();
        // True when the row's flag field is 1. A missing query or a row out of range counts as not
        // typed, and so does a null flag, which toInt reads as 0.
        auto digitado = [&](const char* campo) {
            return q && row >= 0 && row < q->RecordCount() && q->ValueAt(row, QString::fromLatin1(campo)).toInt() == 1;
        };
        if (role == Qt::DisplayRole) {
            // A pending weighing has no net weight yet: the difference of one weight and zero
            // is no weight and is left empty.
            if (estilo != EstiloColuna::Liquido || !q || row < 0 || row >= q->RecordCount())
                return {};
            // A null weight reads as 0 here. When there is no net weight the answer is a valid
            // QVariant holding an empty text, which blanks the cell; the empty QVariant of the
            // other case leaves the value alone.
            const bool existe = LiquidoExiste(q->ValueAt(row, MainTableField::PesoBruto).toDouble(),
                                              q->ValueAt(row, MainTableField::PesoBrutoParcial).toDouble(),
                                              q->ValueAt(row, MainTableField::Tara).toDouble());
            return existe ? QVariant() : QVariant(QString());
        }
        if (role == Qt::BackgroundRole) {
            // Only the gross and tare columns depend on the row; the rest take one colour for the
            // whole column. With BRUTO_DIGITADO 1 and TARA_DIGITADA 0, the gross cell asks with
            // (Bruto, true, false) and the tare cell with (Tara, true, false), so the style tells
            // which flag concerns the cell.
            const QColor fundo = estilo == EstiloColuna::Bruto || estilo == EstiloColuna::Tara
                ? FundoDaCelula(estilo, digitado("BRUTO_DIGITADO"), digitado("TARA_DIGITADA"))
                : FundoDaColuna(estilo);
            // An invalid colour becomes an empty QVariant, so it is not passed on as something to
            // paint.
            return fundo.isValid() ? QVariant(fundo) : QVariant();
        }
        // Each column looks at its own flag: when only the gross weight was typed, the tare cell
        // of that row shows no hint.
        if (role == Qt::ToolTipRole &&
            ((estilo == EstiloColuna::Bruto && digitado("BRUTO_DIGITADO")) ||
             (estilo == EstiloColuna::Tara && digitado("TARA_DIGITADA"))))
            return QStringLiteral("PESO DIGITADO");
        if (role == Qt::FontRole && estilo == EstiloColuna::Liquido) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    };
    grade->horizontalHeader()->setSectionsClickable(true);
    // The field name is passed on, so CliqueTitulo needs no column number. Call montarGrade once
    // per grid: a second call would connect both lambdas again and run their handlers twice for
    // one click.
    connect(grade, &BandedGrid::TitleClicked, this, Guarded([this](const QString& field, int) { CliqueTitulo(field); }));
    // The index is dropped, so B_AlteraClick has to find the row by itself, as it does from the
    // button.
    connect(grade, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex&) { B_AlteraClick(); }));
}

// currentIndex is -1 when there is no page, and the bound turns that into 0, Pendentes. A fourth
// tab would need the upper limit of 2 raised, or it would be reported as Canceladas.
AbaBalanca TCF_Balanca::AbaAtiva() const { return AbaBalanca(qBound(0, PageControl1->currentIndex(), 2)); }

// Only PageControl1's own signals are held back, and only until the return. The tab bar and page
// stack inside it still signal each other, so the page does change.
void TCF_Balanca::SetAbaAtiva(AbaBalanca aba)
{
    // A tab chosen by the program runs no tab-change handler; the caller searches itself.
    const QSignalBlocker quiet(PageControl1);
    PageControl1->setCurrentIndex(int(aba));
}

// Canceladas leaves the switch for the last return, which also gives a grid for a value outside
// the enum, so the result is never left undefined.
BandedGrid* TCF_Balanca::GradeDaAba(AbaBalanca aba) const
{
    switch (aba) {
    case AbaBalanca::Pendentes:
        return cxGridDBPendentes;
    case AbaBalanca::Fechadas:
        return cxGridDBFechadas;
    case AbaBalanca::Canceladas:
        break;
    }
    return cxGridDBCanceladas;
}
