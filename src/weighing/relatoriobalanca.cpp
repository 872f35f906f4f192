/*
 * Builds the report's header lines by joining fixed labels to texts the caller has already
 * prepared; each box is tested against its own tab, so a tab that is neither Pendentes nor
 * Fechadas leaves both empty.
 */
#include "weighing/relatoriobalanca.h"

QString LinhaSituacao(AbaBalanca aba)
{
    const QString marcada = QStringLiteral("( X )");
    const QString vazia = QStringLiteral("(   )");
    return QStringLiteral("Situação: ") + (aba == AbaBalanca::Pendentes ? marcada : vazia)
         + QStringLiteral(" Pendentes") + QStringLiteral("        ")
         + (aba == AbaBalanca::Fechadas ? marcada : vazia) + QStringLiteral(" Fechadas");
}

QStringList LinhasCabecalhoRelatorio(const TCabecalhoRelatorioBalanca& c)
{
    return {QStringLiteral("Empresa: ") + c.empresa,
            QStringLiteral("Data: ") + c.dataInicial + QStringLiteral("  ") + c.dataFinal,
            QStringLiteral("Categoria: ") + c.categoria, LinhaSituacao(c.aba)};
}
