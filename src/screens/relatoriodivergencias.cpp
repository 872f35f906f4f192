/*
 * Lists weighing divergences for a chosen filter, on paper or in a workbook. Iniciar loads the
 * selectors and must run before the user can choose; Filtro turns the controls into a filter, and
 * Consultar checks it and fills Q_Divergencias. Preview, PDF and export each call Consultar first
 * and then read that same open query, so they show the filter as it stands at that moment. One
 * column table feeds both the printed page and the workbook, which keeps their fields, headings
 * and order the same.
 */
#include "screens/relatoriodivergencias.h"

#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/export/export.h"
#include "framework/export/exportquery.h"
#include "framework/forms/guard.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/report/listing.h"
#include "framework/widgets/dateedit.h"
#include "screens/balancalookup.h"
#include "weighing/balancaqueries.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One entry describes a column for both outputs: left, width and alinhamento serve the page,
// largura the workbook, and titulo and campo serve both.
struct Coluna {
    const char* nome;
    // Titles hold accented letters and are decoded with fromUtf8. Read as Latin-1, the two bytes
    // of "í" in "Líquido" would become two characters. The other two texts are plain ASCII.
    const char* titulo;
    const char* campo;
    double left, width;  // report units
    Qt::Alignment alinhamento;
    double largura;      // workbook characters
};

// Across the 277 mm of a landscape page (1047 units); the justification takes what is left.
QList<Coluna> colunas()
{
    // Each column must start after the previous one ends: Pesagem covers 0 to 48 and Romaneio
    // starts at 52. Widening one means moving all those to its right and taking the space from the
    // last, which ends at 694 + 353 = 1047.
    return {
        {"Pesagem", "Pesagem", "ID_PESAGEM", 0, 48, Qt::AlignRight, 10},
        {"Romaneio", "Romaneio", "ROMANEIO", 52, 50, Qt::AlignRight, 10},
        {"Placa", "Placa", "PLACA", 108, 56, Qt::AlignHCenter, 10},
        {"Data", "Data", "DATA_CRIACAO", 168, 56, Qt::AlignHCenter, 11},
        {"Liquido", "Líquido", "PESO_LIQUIDO", 228, 60, Qt::AlignRight, 12},
        {"Carregado", "Carregado", "PESO_CARREGADO", 292, 60, Qt::AlignRight, 12},
        {"Diferenca", "Diferença", "DIFERENCA", 356, 60, Qt::AlignRight, 12},
        {"LimiteMaior", "Limite +", "LIMITE_MAIOR", 420, 50, Qt::AlignRight, 10},
        {"LimiteMenor", "Limite -", "LIMITE_MENOR", 474, 50, Qt::AlignRight, 10},
        {"Usuario", "Liberado por", "USUARIO_LIBERACAO", 532, 76, Qt::AlignLeft, 16},
        {"DataLiberacao", "Liberado em", "DATA_LIBERACAO", 612, 78, Qt::AlignLeft, 16},
        {"Justificativa", "Justificativa", "JUSTIFICATIVA", 694, 353, Qt::AlignLeft, 80},
    };
}

} // namespace

TF_RelatorioDivergenciasPagina::TF_RelatorioDivergenciasPagina(const Query& dados, const TFiltroDivergencias& filtro)
{
    // The orientation is set before BandWidth() is asked, so that the width used for lines, title
    // and totals is that of the landscape page.
    orientation = QPageLayout::Landscape;
    const double width = BandWidth();
    for (ReportItem* item : {QRLabel5, QRSysData1, QRLabel6})
        item->left += TF_Listagem5::LandscapeShift;
    QRShape2->width = ShapeRodape->width = width;
    QRLabel1->caption = TituloRelatorioDivergencias;
    QRLabel1->width = 700;
    // Puts the title's box against the right edge: with a width of 1047 it starts at 347.
    QRLabel1->left = width - QRLabel1->width;
    QRLabel4->caption = QStringLiteral("BRIXELON - Sistemas Corporativos");

    // Makes room for the four filter lines below, which start at 58, 74, 90 and 106. The last one
    // ends at 121, inside the 124.
    QRBand2->height = 124;
    const QStringList cabecalho = CabecalhoDivergencias(filtro);
    // The array holds the addresses of the member pointers, so the loop fills the members
    // themselves. The order must match that of the texts from CabecalhoDivergencias, which must
    // supply at least four.
    ReportItem** linhas[] = {&lbPeriodo, &lbEmpresa, &lbCategoria, &lbSituacao};
    const char* nomes[] = {"lbPeriodo", "lbEmpresa", "lbCategoria", "lbSituacao"};
    for (int i = 0; i < 4; ++i) {
        *linhas[i] = QRBand2->AddLabel(QString::fromLatin1(nomes[i]), cabecalho.at(i), 0, 58 + 16 * i, 700, 15);
        (*linhas[i])->fontSize = 9;
    }

    ColumnHeaderBand1 = AddBand(BandKind::ColumnHeader, QStringLiteral("ColumnHeaderBand1"), 22);
    ColumnHeaderBand1->AddLine(QStringLiteral("QRShape3"), 0, 1, width, 0);
    ColumnHeaderBand1->AddLine(QStringLiteral("QRShape4"), 0, 21, width, 0);
    DetailBand1 = AddBand(BandKind::Detail, QStringLiteral("DetailBand1"), 16);
    // One call per column adds its heading and its detail field together. The field name is
    // compared through QLatin1String because comparing the bare pointers would compare addresses,
    // not text.
    for (const Coluna& c : colunas())
        AddColumn(*ColumnHeaderBand1, 4, *DetailBand1, QString::fromLatin1(c.nome), QString::fromUtf8(c.titulo),
                  QString::fromLatin1(c.campo), c.left, c.width, c.alinhamento,
                  QLatin1String(c.campo) == QLatin1String("JUSTIFICATIVA"));

    SummaryBand1 = AddBand(BandKind::Summary, QStringLiteral("SummaryBand1"), 44);
    SummaryBand1->AddLine(QStringLiteral("QRShape5"), 0, 2, width, 0);
    // The totals are worked out here from the rows already read and become fixed label texts.
    // Reading the query again later does not change them; a new page has to be built.
    const QStringList totais = LinhasTotaisDivergencias(TotaisDivergencias(dados), QLocale());
    lbTotais1 = SummaryBand1->AddLabel(QStringLiteral("lbTotais1"), totais.at(0), 0, 8, width, 15);
    lbTotais2 = SummaryBand1->AddLabel(QStringLiteral("lbTotais2"), totais.at(1), 0, 25, width, 15);
    lbTotais1->bold = lbTotais2->bold = true;
    lbTotais1->fontSize = lbTotais2->fontSize = 9;
    // The page receives the query's address, not a copy of its rows, so the query must stay alive
    // and open while the page is printed.
    SetDataSet(&dados);
}

// ------------------------------------------------------------------ the dialog

TF_RelatorioDivergencias::TF_RelatorioDivergencias(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_RelatorioDivergencias"));
    setWindowTitle(TituloRelatorioDivergencias);
    // Each query has the dialog as its parent and is deleted with it. The constructor only sets
    // their SQL; Iniciar opens the two selector queries and Consultar the third.
    auto query = [this](const char* nome) {
        auto* q = new Query(this);
        q->setObjectName(QString::fromLatin1(nome));
        return q;
    };
    Q_Empresa = query("Q_Empresa");
    Q_Empresa->SetSQL(QEmpresaSQL());
    Q_Categoria = query("Q_Categoria");
    Q_Categoria->SetSQL(QCategoriaSQL());
    Q_Divergencias = query("Q_Divergencias");
    Q_Divergencias->SetSQL(RelatorioDivergenciasSQL());

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cmbEmpresa = new BalancaLookup(Q_Empresa, QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), this);
    cmbEmpresa->setObjectName(QStringLiteral("cmbEmpresa"));
    cmbEmpresa->setMinimumWidth(300);
    cmbCategoria = new BalancaLookup(Q_Categoria, QStringLiteral("ID_CATEGORIA_PESAGEM"), QStringLiteral("DESCRICAO"), this);
    cmbCategoria->setObjectName(QStringLiteral("cmbCategoria"));
    cmbCategoria->setToolTip(QStringLiteral("Vazia: todas as categorias"));
    cmbCategoria->setMinimumWidth(300);
    dtInicial = new DateEdit(this, DateEdit::Formato::Data);
    dtInicial->setObjectName(QStringLiteral("dtInicial"));
    dtFinal = new DateEdit(this, DateEdit::Formato::Data);
    dtFinal->setObjectName(QStringLiteral("dtFinal"));
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(dtInicial);
    periodo->addWidget(new QLabel(QStringLiteral("a"), this));
    periodo->addWidget(dtFinal);
    periodo->addStretch(1);
    // The buddy makes the label's underlined letter move the focus to its field. The letters used
    // across the dialog are all different, so a new label or button needs one that is still free.
    auto rotulo = [this](const QString& texto, QWidget* buddy) {
        auto* l = new QLabel(texto, this);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(rotulo(QStringLiteral("&Período"), dtInicial), periodo);
    form->addRow(rotulo(QStringLiteral("E&mpresa"), cmbEmpresa), cmbEmpresa);
    form->addRow(rotulo(QStringLiteral("Cate&goria"), cmbCategoria), cmbCategoria);
    layout->addLayout(form);

    auto* situacao = new QGroupBox(QStringLiteral("Situação"), this);
    auto* radios = new QHBoxLayout(situacao);
    // The buttons share the group box as parent, which makes Qt keep them mutually exclusive.
    // Filtro relies on at most one being checked.
    auto radio = [&](const char* nome, const QString& texto) {
        auto* r = new QRadioButton(texto, situacao);
        r->setObjectName(QString::fromLatin1(nome));
        radios->addWidget(r);
        return r;
    };
    rbTodas = radio("rbTodas", QStringLiteral("&Todas"));
    rbLiberadas = radio("rbLiberadas", QStringLiteral("Somente &liberadas"));
    rbPendentes = radio("rbPendentes", QStringLiteral("Somente pe&ndentes"));
    rbTodas->setChecked(true);
    layout->addWidget(situacao);

    auto* botoes = new QHBoxLayout;
    auto botao = [&](const char* nome, const QString& texto, Glyph glyph) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setIcon(GlyphIcon(glyph));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        botoes->addWidget(b);
        return b;
    };
    botoes->addStretch(1);
    btnVisualizar = botao("btnVisualizar", QStringLiteral("&Visualizar"), Glyph::Print);
    btnExcel = botao("btnExcel", QStringLiteral("&Excel"), Glyph::Grava);
    btnFechar = botao("btnFechar", QStringLiteral("&Fechar"), Glyph::Sair);
    layout->addLayout(botoes);

    connect(btnVisualizar, &QAbstractButton::clicked, this, GuardedSlot([this] { btnVisualizarClick(); }));
    connect(btnExcel, &QAbstractButton::clicked, this, GuardedSlot([this] { btnExcelClick(); }));
    connect(btnFechar, &QAbstractButton::clicked, this, &QDialog::reject);
}

// The order matters: the queries are opened, the selectors reload from them, and only then are the
// keys set, so that each key can be matched with a loaded row.
void TF_RelatorioDivergencias::Iniciar(int empresa, int categoria, const QDate& inicio, const QDate& fim)
{
    for (Query* q : {Q_Empresa, Q_Categoria}) {
        q->Close();
        q->Open();
    }
    cmbEmpresa->Recarregar();
    cmbCategoria->Recarregar();
    cmbEmpresa->SetKeyValue(empresa);
    // Category 0 stands for no choice and is passed as a null value, which leaves the selector
    // empty. Filtro turns an empty selector back into 0.
    cmbCategoria->SetKeyValue(categoria == 0 ? QVariant() : QVariant(categoria));
    dtInicial->SetValue(inicio.startOfDay());
    dtFinal->SetValue(fim.startOfDay());
}

TFiltroDivergencias TF_RelatorioDivergencias::Filtro() const
{
    TFiltroDivergencias f;
    // An empty date becomes an invalid QDate, which Consultar recognises and refuses.
    f.inicio = dtInicial->IsEmpty() ? QDate() : dtInicial->Value().date();
    f.fim = dtFinal->IsEmpty() ? QDate() : dtFinal->Value().date();
    f.empresa = cmbEmpresa->KeyValue().toInt();
    f.nomeEmpresa = cmbEmpresa->Text();
    // The visible text decides: once it is cleared the category counts as 0, whatever key the
    // selector may still hold.
    f.categoria = cmbCategoria->Text().isEmpty() ? 0 : cmbCategoria->KeyValue().toInt();
    f.nomeCategoria = cmbCategoria->Text();
    // Todas is the fallback when neither of the other two is checked, so rbTodas itself is not
    // asked.
    f.situacao = rbLiberadas->isChecked()   ? SituacaoDivergencia::Liberadas
                 : rbPendentes->isChecked() ? SituacaoDivergencia::Pendentes
                                            : SituacaoDivergencia::Todas;
    return f;
}

void TF_RelatorioDivergencias::Consultar()
{
    const TFiltroDivergencias f = Filtro();
    // Both dates and a company are required, while the category may stay 0.
    if (!f.inicio.isValid() || !f.fim.isValid() || f.empresa == 0) {
        ShowWarning(QStringLiteral("Informe o período e a empresa do relatório."));
        // The abort has to leave the calling method too; otherwise a page or workbook would be
        // made from rows of an earlier filter.
        SilentAbort();
    }
    // The query is closed before its filter changes and opened again to read with the new one.
    // Formatting comes last because it works on the result just opened.
    Q_Divergencias->Close();
    AplicarFiltroDivergencias(*Q_Divergencias, f);
    Q_Divergencias->Open();
    FormatarDivergencias(*Q_Divergencias);
}

QList<ColunaExportada> TF_RelatorioDivergencias::ColunasExportadas()
{
    QList<ColunaExportada> out;
    // Takes the same columns in the same order as the page, but with widths in characters. A
    // column added to the table appears here without further work.
    for (const Coluna& c : colunas())
        out << ColunaExportada{QString::fromUtf8(c.titulo), QString::fromLatin1(c.campo), c.largura};
    return out;
}

void TF_RelatorioDivergencias::SalvarPdf(const QString& fileName)
{
    Consultar();
    // Filtro is read a second time for the page's heading lines. Nothing changes the controls
    // between the two reads, so the heading matches the rows.
    TF_RelatorioDivergenciasPagina relatorio(*Q_Divergencias, Filtro());
    relatorio.SavePdf(fileName);
}

int TF_RelatorioDivergencias::ExportarPara(const QString& fileName)
{
    Consultar();
    // The leading :: picks the free function. Without it the name would resolve to this method,
    // which does not take these arguments.
    return ::ExportarPara(QueryExportSource(*Q_Divergencias, ColunasExportadas()), fileName);
}

void TF_RelatorioDivergencias::btnVisualizarClick()
{
    Consultar();
    TF_RelatorioDivergenciasPagina relatorio(*Q_Divergencias, Filtro());
    // The page is a local object and ends with this method, so the preview has to be finished when
    // Preview returns.
    relatorio.Preview(this);
}

void TF_RelatorioDivergencias::btnExcelClick()
{
    // The file is chosen before anything is read, so cancelling, which gives an empty name, costs
    // no query. An incomplete filter is therefore only reported after the choice.
    const QString arquivo = EscolherArquivoExportacao();
    if (arquivo.isEmpty())
        return;
    // This calls the method of this class, which runs Consultar before writing. Its count of
    // shortened cells goes into the closing message.
    ShowInformation(ExportCompletionMessage(ExportarPara(arquivo)));
}
