// The search dialogs' rules: the right-hand part of a condition, the condition by case mode,
// the query text around the caller's statement, the active-state line and the multi-select
// result.
#include "framework/filter/pesquisarules.h"

#include <gtest/gtest.h>

TEST(PesquisaRules, PredicadoByOperatorQuotesDoubledAndValueTrimmed)
{
    struct Caso {
        const char* operador;
        const char* valor;
        const char* esperado;
    } casos[] = {
        {"Contendo", "ABC", "LIKE '%ABC%' "},
        {"Iniciado", " ABC ", "LIKE 'ABC%' "},
        {"Finalizado", "ABC", "LIKE '%ABC' "},
        {"=", "12", "= '12' "},
        {"<", "12", "< '12' "},
        {"<=", "12", "<= '12' "},
        {">", "12", "> '12' "},
        {">=", "12", ">= '12' "},
        {"<>", "12", "<> '12' "},
        {"Contendo", "D'AVILA", "LIKE '%D''AVILA%' "},
        {"=", "x' OR '1'='1", "= 'x'' OR ''1''=''1' "},
        {"Contendo", "", "LIKE '%%' "},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Predicado(QString::fromUtf8(c.operador), QString::fromUtf8(c.valor)), QString::fromUtf8(c.esperado))
            << c.operador << " " << c.valor;
}

TEST(PesquisaRules, ConditionByCaseModeAndColumnType)
{
    struct Caso {
        const char* coluna;
        bool texto;
        ModoCaixa modo;
        const char* operador;
        const char* busca;
        const char* esperado;
    } casos[] = {
        {"Motorista", true, ModoCaixa::Maiusculas, "Contendo", "silva", "WHERE Upper(\"Motorista\") LIKE '%SILVA%' "},
        {"Motorista", true, ModoCaixa::Minusculas, "Iniciado", "SIL", "WHERE Lower(\"Motorista\") LIKE 'sil%' "},
        {"Motorista", true, ModoCaixa::Identico, "=", "Silva", "WHERE \"Motorista\" = 'Silva' "},
        // A number or date is compared as its text where the comparison needs a text.
        {"Código", false, ModoCaixa::Maiusculas, "Iniciado", "10", "WHERE Upper(CAST(\"Código\" AS text)) LIKE '10%' "},
        {"Código", false, ModoCaixa::Identico, "Contendo", "0", "WHERE CAST(\"Código\" AS text) LIKE '%0%' "},
        {"Código", false, ModoCaixa::Identico, ">=", "103", "WHERE \"Código\" >= '103' "},
        {"Say \"hi\"", true, ModoCaixa::Identico, "=", "x", "WHERE \"Say \"\"hi\"\"\" = 'x' "},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CondicaoPesquisa(QString::fromUtf8(c.coluna), c.texto, c.modo, QString::fromUtf8(c.operador),
                                   QString::fromUtf8(c.busca)),
                  QString::fromUtf8(c.esperado));
}

TEST(PesquisaRules, QueryTextsWrapTheStatementWithMarkers)
{
    const QString sql = QStringLiteral("SELECT 1 AS x\nFROM dual");
    EXPECT_EQ(TextoPesquisa(sql), (QStringList{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(") P"),
                                               QStringLiteral("/* Clausula WHERE */"),
                                               QStringLiteral("/* Clausula ORDER BY */")}));
    EXPECT_EQ(TextoPesquisa(sql, QStringLiteral(" Data Entrada ")).last(), QStringLiteral("ORDER BY \"Data Entrada\""));
    EXPECT_EQ(TextoPesquisaRelatorio(sql),
              (QStringList{QStringLiteral("SELECT T.*  FROM ("), sql, QStringLiteral(") T "),
                           QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */")}));
    EXPECT_EQ(OperadoresPesquisa5().at(2), QStringLiteral("Contendo"));
    EXPECT_EQ(OperadoresPesquisa2().at(2), QStringLiteral("Finalizado"));
}

TEST(PesquisaRules, ActiveStateLineAndColumn)
{
    EXPECT_EQ(FiltroDasCaixas(true, true), FiltroAtivo::Todos);
    EXPECT_EQ(FiltroDasCaixas(true, false), FiltroAtivo::Ativos);
    EXPECT_EQ(FiltroDasCaixas(false, true), FiltroAtivo::Inativos);
    EXPECT_EQ(FiltroDasCaixas(false, false), FiltroAtivo::Nenhum);
    EXPECT_EQ(LinhaAtivo(QStringLiteral("ATIVO"), FiltroAtivo::Ativos), QStringLiteral(" AND \"ATIVO\" = 1 "));
    EXPECT_EQ(LinhaAtivo(QStringLiteral("ativo"), FiltroAtivo::Inativos), QStringLiteral(" AND \"ativo\" = 0 "));
    EXPECT_EQ(LinhaAtivo(QStringLiteral("ATIVO"), FiltroAtivo::Todos), QString());

    EXPECT_EQ(CampoAtivoEfetivo(QStringLiteral("SITUACAO"), QStringLiteral("select 1 as ativo")), QStringLiteral("SITUACAO"));
    EXPECT_EQ(CampoAtivoEfetivo(QString(), QStringLiteral("select 1 as \"INATIVO_DESDE\"")), QStringLiteral("ATIVO"));
    EXPECT_EQ(CampoAtivoEfetivo(QString(), QStringLiteral("select 1 as codigo")), QString());
}

TEST(PesquisaRules, MultiSelectResult)
{
    const QList<LinhaSelecao> uma{{false, QStringLiteral("7")}};
    const QList<LinhaSelecao> tres{{true, QStringLiteral("1")}, {false, QStringLiteral("2")}, {true, QStringLiteral("3")}};
    EXPECT_EQ(ResultadoSelecao(uma, true, 0), QStringList{QStringLiteral("7")}) << "one row counts unticked";
    EXPECT_EQ(ResultadoSelecao(tres, true, 1), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(ResultadoSelecao(tres, false, 1), QStringList{QStringLiteral("2")});
    EXPECT_TRUE(ResultadoSelecao({}, true, -1).isEmpty());
}
