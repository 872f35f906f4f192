#pragma once
// "Relatório de Divergências Balanção X Carregamento": one line per loading list of a weighing
// whose net weight the server judged divergent from what its lists dispatched, with the limits
// it was judged by and who released it, when and why. The statement, the filter's words and
// the totals; the page and the spreadsheet are the screens' business.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Query;

enum class SituacaoDivergencia { Todas, Liberadas, Pendentes };

struct TFiltroDivergencias {
    QDate inicio, fim;           // days of the weighing's creation, both included
    int empresa = 0;
    int categoria = 0;           // 0: every category
    SituacaoDivergencia situacao = SituacaoDivergencia::Todas;
    // The texts the header prints for the company and the category.
    QString nomeEmpresa, nomeCategoria;
};

// Parameters :DATA_INICIAL, :DATA_FINAL, :CODIGO_EMPRESA, :ID_CATEGORIA, :SITUACAO
// ('T', 'L', 'P'). Columns: ID_PESAGEM, ROMANEIO, PLACA, DATA_CRIACAO, PESO_LIQUIDO,
// PESO_CARREGADO, DIFERENCA, LIMITE_MAIOR, LIMITE_MENOR, USUARIO_LIBERACAO, DATA_LIBERACAO,
// JUSTIFICATIVA; in the order of the weighings' days, numbers and lists.
QStringList RelatorioDivergenciasSQL();
// Binds the filter to a query holding that statement.
void AplicarFiltroDivergencias(Query& q, const TFiltroDivergencias& filtro);
// Weights in kg, as the list shows its loaded weight and difference.
void FormatarDivergencias(Query& q);

// "Período: 01/12/2026 a 18/12/2026", "Empresa: ...", "Categoria: ...", "Situação: ...".
QStringList CabecalhoDivergencias(const TFiltroDivergencias& filtro);
QString TextoSituacaoDivergencia(SituacaoDivergencia situacao);

struct TTotaisDivergencias {
    int pesagens = 0;
    int romaneios = 0;
    int liberados = 0;
    int pendentes = 0;
    // Per weighing, each counted once however many lists it has.
    double liquido = 0, carregado = 0, diferenca = 0;
};
// The totals of the rows the query holds.
TTotaisDivergencias TotaisDivergencias(const Query& q);
// The summary lines printed under the last line.
QStringList LinhasTotaisDivergencias(const TTotaisDivergencias& totais, const QLocale& locale);

inline const QString TituloRelatorioDivergencias = QStringLiteral("Relatório de Divergências Balanção X Carregamento");
