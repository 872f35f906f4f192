/*
 * Builds the window that lists the recorded accounting inconsistencies and prints them. One query
 * feeds both the grid, through a read-only model, and the report, so paper and screen show the
 * same rows. The constructor prepares the SQL but does not open it: the caller opens the query
 * before showing the form. The company name and period for the report header are fetched once, at
 * construction.
 */
#include "session/inconsistency.h"

#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/forms/guard.h"
#include "framework/forms/toolbar.h"
#include "session/reportinconsistencia.h"
#include "session/utils.h"

#include <QHeaderView>
#include <QPrinter>
#include <QTableView>
#include <QVBoxLayout>

// Paired by position with ColumnFields: the third caption, "Chave", heads the field CHAVE. Add,
// remove or move entries in both lists together.
QStringList TF_ProcessarContabilizacaoInconsistencia::ColumnCaptions()
{
    return {QStringLiteral("Empresa"), QStringLiteral("Data"), QStringLiteral("Chave"),
            QStringLiteral("Espécie"), QStringLiteral("Documento"), QStringLiteral("Descrição")};
}

// The names must match the column aliases in the constructor's SQL.
QStringList TF_ProcessarContabilizacaoInconsistencia::ColumnFields()
{
    return {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("DATA"), QStringLiteral("CHAVE"),
            QStringLiteral("ESPECIE"), QStringLiteral("DOCUMENTO"), QStringLiteral("DESCRICAO")};
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    resize(820, 420);

    Q_Inconsistencia = new Query(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    // The error text is selected twice: DESCRICAO, cut to 250 characters, for the grid, and
    // DESCRICAO_ERRO, whole, for the report. The aliases are quoted because PostgreSQL would
    // otherwise fold them to lower case.
    Q_Inconsistencia->SetSQL(QStringLiteral(R"sql(SELECT codigo_empresa AS "CODIGO_EMPRESA",
       data AS "DATA",
       chave AS "CHAVE",
       especie AS "ESPECIE",
       documento AS "DOCUMENTO",
       substr(descricao_erro, 1, 250) AS "DESCRICAO",
       descricao_erro AS "DESCRICAO_ERRO"
  FROM zanto_fis.inconsistencia_contabilizacao
 ORDER BY data, especie)sql"));

    Grid = new QTableView(ClientArea());
    Grid->setObjectName(QStringLiteral("cxGrid1"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->horizontalHeader()->setStretchLastSection(true);
    auto* model = new QueryModel(Q_Inconsistencia, this);
    model->SetColumns(ColumnFields(), ColumnCaptions());
    model->SetReadOnly(true);
    Grid->setModel(model);

    B_Imprime = ToolBar()->AddButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                     QStringLiteral("Imprimir o relatório"), Glyph::Print, B_Sair);
    connect(B_Imprime, &QAbstractButton::clicked, this, GuardedSlot([this] { B_ImprimeClick(); }));

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Grid, 1);

    // These look-ups run on the server, so constructing the form needs a working connection and
    // can throw.
    Empresa = NomeEmpresa(EmpresaAtual());
    // In Qt's patterns MM is the month and mm the minutes.
    const QString today = DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    Periodo = today + QStringLiteral(" a ") + today;
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

// Prints from the query as it stands, without opening it or reading it again.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    // Straight to the workstation's default printer, as the accounting team prints it.
    const auto report = CriaRelatorioInconsistencia(Q_Inconsistencia, Empresa, Periodo);
    QPrinter printer(QPrinter::HighResolution);
    report->Print(printer);
}
