#pragma once
// F_BalancaRelatorio: the weighing report that "&Imprime" previews. TCF_BalancaRelatorio lays
// out the header lines, the column header with its "Peso" group and the detail line on the
// base report; TF_BalancaRelatorio fills them from the weighing list: one line per row of
// MainTable, in the list's order and formats.
#include "framework/report/reportdefault.h"
#include "weighing/relatoriobalanca.h"

class TF_Balanca;

class TCF_BalancaRelatorio : public TF_Relatorio_Default5 {
public:
    TCF_BalancaRelatorio();

    ReportItem *lbEmpresa, *lbData, *lbCategoria, *lbSituacao;
    ReportBand* ColumnHeaderBand1;
    ReportBand* DetailBand1;

    void PreencherCabecalho(const TCabecalhoRelatorioBalanca& cabecalho);
};

class TF_BalancaRelatorio : public TCF_BalancaRelatorio {
public:
    explicit TF_BalancaRelatorio(const TF_Balanca& lista);

    void QuickRepBeforePrint() override;

    // What the list shows now.
    static TCabecalhoRelatorioBalanca CabecalhoDaLista(const TF_Balanca& lista);

private:
    const TF_Balanca& lista_;
};
