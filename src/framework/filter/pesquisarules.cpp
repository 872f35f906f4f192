/*
 * Builds the SQL text of the search dialogs and decides their results, from plain values and
 * without any state. A dialog wraps the caller's statement with one of the two text functions, and
 * CondicaoPesquisa, with Predicado for its right-hand side, makes the condition for that text. The
 * multi-select dialog adds LinhaAtivo for its two boxes and passes its rows through
 * ResultadoSelecao at the end.
 */
#include "framework/filter/pesquisarules.h"

#include "framework/db/markers.h"
#include "framework/filter/filtrocriteria.h"

// The order is part of the contract, since callers preselect by position: 3 is "Contendo" here and
// "Finalizado" in the list below. The texts are also what Predicado compares with, so both must
// change together.
QStringList OperadoresPesquisa5()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QStringList OperadoresPesquisa2()
{
    return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
            QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
}

namespace {
bool ehLike(const QString& operador)
{
    return operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado") ||
           operador == QLatin1String("Finalizado");
}
}

QString Predicado(const QString& operador, const QString& valor)
{
    // Trimming comes before the wildcards are added: "Contendo" with " ana " gives LIKE '%ana%',
    // not a pattern with blanks inside.
    const QString v = valor.trimmed();
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + QuotedStr(QLatin1Char('%') + v + QLatin1Char('%')) + QLatin1Char(' ');
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + QuotedStr(v + QLatin1Char('%')) + QLatin1Char(' ');
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + QuotedStr(QLatin1Char('%') + v) + QLatin1Char(' ');
    // An operator that is none of the three words goes into the SQL as it is, so it must be a
    // comparison sign from the lists.
    return operador + QLatin1Char(' ') + QuotedStr(v) + QLatin1Char(' ');
}

QString CondicaoPesquisa(const QString& coluna, bool colunaTexto, ModoCaixa modo, const QString& operador,
                         const QString& texto)
{
    const QString id = QuotedIdentifier(coluna);
    const QString comoTexto = colunaTexto ? id : QStringLiteral("CAST(%1 AS text)").arg(id);
    QString expressao;
    QString valor;
    switch (modo) {
    case ModoCaixa::Maiusculas:
        // Column and value are folded the same way, which makes the comparison ignore case:
        // "Iniciado" with "ab" asks whether the upper-cased column is LIKE 'AB%'.
        expressao = QStringLiteral("Upper(%1)").arg(comoTexto);
        valor = texto.toUpper();
        break;
    case ModoCaixa::Minusculas:
        expressao = QStringLiteral("Lower(%1)").arg(comoTexto);
        valor = texto.toLower();
        break;
    case ModoCaixa::Identico:
        // A comparison sign compares with the column's own type (the server converts the
        // literal); a LIKE needs the text.
        expressao = ehLike(operador) ? comoTexto : id;
        valor = texto;
        break;
    }
    return QStringLiteral("WHERE ") + expressao + QLatin1Char(' ') + Predicado(operador, valor);
}

QStringList TextoPesquisa(const QString& sql, const QString& campoOrdem)
{
    // PostgreSQL wants an alias for the parenthesised statement.
    QStringList linhas{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(") P"), WhereMarker, OrderByMarker};
    // A blank order field adds no line, leaving the order to the statement and the marker.
    if (!campoOrdem.trimmed().isEmpty())
        linhas << QStringLiteral("ORDER BY ") + QuotedIdentifier(campoOrdem.trimmed());
    return linhas;
}

QStringList TextoPesquisaRelatorio(const QString& sql)
{
    return {QStringLiteral("SELECT T.*  FROM ("), sql, QStringLiteral(") T "), WhereMarker, OrderByMarker};
}

FiltroAtivo FiltroDasCaixas(bool ativos, bool inativos)
{
    if (ativos && inativos)
        return FiltroAtivo::Todos;
    if (ativos)
        return FiltroAtivo::Ativos;
    if (inativos)
        return FiltroAtivo::Inativos;
    return FiltroAtivo::Nenhum;
}

QString LinhaAtivo(const QString& campoAtivo, FiltroAtivo filtro)
{
    switch (filtro) {
    case FiltroAtivo::Ativos:
        return QStringLiteral(" AND %1 = 1 ").arg(QuotedIdentifier(campoAtivo));
    case FiltroAtivo::Inativos:
        return QStringLiteral(" AND %1 = 0 ").arg(QuotedIdentifier(campoAtivo));
    case FiltroAtivo::Todos:
    case FiltroAtivo::Nenhum:
        break;
    }
    return QString();
}

QString CampoAtivoEfetivo(const QString& nomeCampoAtivo, const QString& sql)
{
    if (!nomeCampoAtivo.isEmpty())
        return nomeCampoAtivo;
    // A plain text match: the word counts wherever it stands, also inside a longer name.
    return sql.toUpper().contains(QLatin1String("ATIVO")) ? QStringLiteral("ATIVO") : QString();
}

QStringList ResultadoSelecao(const QList<LinhaSelecao>& linhas, bool multipla, int linhaAtual)
{
    QStringList resultado;
    if (!multipla) {
        // The range check covers an empty result and a query without a current row; both give an
        // empty list.
        if (linhaAtual >= 0 && linhaAtual < linhas.size())
            resultado << linhas.at(linhaAtual).valor;
        return resultado;
    }
    // A single row is the answer even when it is not ticked.
    if (linhas.size() == 1)
        return {linhas.first().valor};
    for (const LinhaSelecao& l : linhas)
        if (l.selecionada)
            resultado << l.valor;
    return resultado;
}
