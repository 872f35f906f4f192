#pragma once
// The weighing report's header: what the list shows (company, days, category, tab) as the
// four lines under the report's title.
#include "weighing/balancarules.h"

#include <QString>
#include <QStringList>

struct TCabecalhoRelatorioBalanca {
    QString empresa;    // the text of the list's "Empresa"
    QString dataInicial, dataFinal;  // the texts of the two date editors
    QString categoria;  // the text of "Categoria"
    AbaBalanca aba = AbaBalanca::Pendentes;
};

// "Empresa: ...", "Data: ...  ...", "Categoria: ...", "Situação: ( X ) Pendentes ...".
QStringList LinhasCabecalhoRelatorio(const TCabecalhoRelatorioBalanca& cabecalho);
// The situation line: the box of the tab shown is ticked; on "Canceladas" neither is.
QString LinhaSituacao(AbaBalanca aba);
