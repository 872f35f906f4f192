#pragma once
// F_RelatorioDivergencias: "Relatório de Divergências Balanção X Carregamento", opened from the
// weighing list's toolbar. The dialog takes the period, company, category and situation; the
// report (TF_RelatorioDivergenciasPagina) prints one line per loading list of a divergent
// weighing with the totals under the last, and "Excel" writes the same lines to a workbook.
#include "framework/export/exportquery.h"
#include "framework/report/reportdefault.h"
#include "weighing/relatoriodivergencias.h"

#include <QDialog>

class BalancaLookup;
class DateEdit;
class Query;
class QRadioButton;
class QToolButton;

class TF_RelatorioDivergenciasPagina : public TF_Relatorio_Default5 {
public:
    // Prints the rows `dados` holds (open, formatted by FormatarDivergencias).
    TF_RelatorioDivergenciasPagina(const Query& dados, const TFiltroDivergencias& filtro);

    ReportItem *lbPeriodo, *lbEmpresa, *lbCategoria, *lbSituacao;
    ReportBand *ColumnHeaderBand1, *DetailBand1, *SummaryBand1;
    ReportItem *lbTotais1, *lbTotais2;
};

class TF_RelatorioDivergencias : public QDialog {
    Q_OBJECT
public:
    explicit TF_RelatorioDivergencias(QWidget* parent = nullptr);

    BalancaLookup* cmbEmpresa;
    BalancaLookup* cmbCategoria;  // empty: every category
    DateEdit *dtInicial, *dtFinal;
    QRadioButton *rbTodas, *rbLiberadas, *rbPendentes;
    QToolButton *btnVisualizar, *btnExcel, *btnFechar;
    Query *Q_Empresa, *Q_Categoria, *Q_Divergencias;

    // Opens the selectors on the list's choices.
    void Iniciar(int empresa, int categoria, const QDate& inicio, const QDate& fim);
    TFiltroDivergencias Filtro() const;
    // Reads the lines of the filter into Q_Divergencias.
    void Consultar();

    // The work behind the buttons, after their dialogs.
    void SalvarPdf(const QString& fileName);
    // Returns how many cells were cut to the cell limit.
    int ExportarPara(const QString& fileName);

    void btnVisualizarClick();
    void btnExcelClick();

    // The workbook's columns: the report's, the justification whole.
    static QList<ColunaExportada> ColunasExportadas();
};
