#pragma once
// The search dialogs' rules, without widgets: the query text around the caller's statement,
// the right-hand part of a search condition (Predicado), the condition line by case mode, and
// the multi-select dialog's active-state line and result list.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// pick from the list only, or narrow it by a typed word first
enum class pgStyle { pgSingle, pgWordSearch };

// How the search text and the column are compared.
enum class ModoCaixa { Maiusculas, Minusculas, Identico };

// The operator lists of the fifth generation (and the multi-select dialog) and of the second.
QStringList OperadoresPesquisa5();
QStringList OperadoresPesquisa2();

// The right-hand part of a condition: LIKE patterns for "Contendo", "Iniciado" and
// "Finalizado", "<operator> '<value>' " for the comparison signs. The value is trimmed and
// always written as a string literal with its quotes doubled.
QString Predicado(const QString& operador, const QString& valor);

// The condition line the search writes below the WHERE marker: "WHERE " + the column
// expression by case mode + a blank + Predicado. `colunaTexto` tells whether the column is
// text; any other column is compared as its text where the comparison needs a text (case
// modes and LIKE), as the original server converted it.
QString CondicaoPesquisa(const QString& coluna, bool colunaTexto, ModoCaixa modo, const QString& operador,
                         const QString& texto);

// The dialog's query text: "SELECT * FROM (", the statement as one item, ") P", the two
// markers, and "ORDER BY <quoted order field>" when one is given.
QStringList TextoPesquisa(const QString& sql, const QString& campoOrdem = QString());
// The multi-select dialog's text: the statement under the alias T, the two markers.
QStringList TextoPesquisaRelatorio(const QString& sql);

// Which rows the multi-select dialog lists by their active-state column.
enum class FiltroAtivo { Todos, Ativos, Inativos, Nenhum };
FiltroAtivo FiltroDasCaixas(bool ativos, bool inativos);
// The line appended after the condition: " AND <column> = 1 " / " = 0 ", empty for both.
QString LinhaAtivo(const QString& campoAtivo, FiltroAtivo filtro);

// The name of the active-state column: the caller's, else "ATIVO" when the statement names
// it anywhere (case-insensitively), else empty.
QString CampoAtivoEfetivo(const QString& nomeCampoAtivo, const QString& sql);

// The multi-select dialog's result: with multiple selection, the column of the only row
// when there is exactly one, else of every row whose selection is 1, in row order;
// without it, the column of the current row.
struct LinhaSelecao {
    bool selecionada = false;
    QString valor;
};
QStringList ResultadoSelecao(const QList<LinhaSelecao>& linhas, bool multipla, int linhaAtual);
