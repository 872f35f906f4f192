#pragma once
// MainTable: the weighing list's record set, which the list and both detail forms share, and
// UPD_MainTable, the statements that write its cached changes back to ZANTO_PEC.PESAGEM.
// The forms address the columns by the names below (display names where a column has one).
#include <QDate>
#include <QString>
#include <QStringList>

class Query;
class UpdateSql;
struct Paging;

namespace MainTableField {
inline const QString NumeroPesagem = QStringLiteral("Número Pesagem");
inline const QString Placa = QStringLiteral("Placa");
inline const QString UfPlaca = QStringLiteral("UF Placa");
inline const QString PesoBruto = QStringLiteral("Peso Bruto (Kg)");
inline const QString DataPesoBruto = QStringLiteral("Data Peso Bruto");
inline const QString HorarioPeso = QStringLiteral("Horário Peso");
inline const QString Tara = QStringLiteral("Tara (Kg)");
inline const QString DataTara = QStringLiteral("Data Tara");
inline const QString HorarioTara = QStringLiteral("Horário Tara");
inline const QString Usuario = QStringLiteral("Usuário");
inline const QString Liquido = QStringLiteral("Líquido (Kg)");
inline const QString CategoriaPesagem = QStringLiteral("Categoria Pesagem");
inline const QString PesoBrutoParcial = QStringLiteral("Peso Bruto Parcial (Kg)");
inline const QString DataPesoBrutoParcial = QStringLiteral("Data Peso Bruto Parcial");
inline const QString HorarioPesoParcial = QStringLiteral("Horário Peso Parcial");
} // namespace MainTableField

// The list query, one select item per line. Parameters: SITUACAO ("P" pending, "F" closed,
// "C" cancelled), CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL (creation days, both included) and
// CATEGORIA_PESAGEM. The outer select carries the clause markers, so that re-ordering and
// filters replace the default ordering (newest weighing first).
QStringList MainTableSQL();

// The list opens a screen of rows at a time, newest first, and reads on as the grid scrolls.
inline constexpr int MainTablePageRows = 100;
// How the list's query is paged: its window cut to a page by the weighing's own columns (the
// ordering and filter fields), the weighing's number as the key; counted by the same rows.
// Ordered or filtered by anything else (the vehicle's status, a loaded weight), the list
// reads the whole window.
Paging MainTablePaging();

// Modify, insert and delete statements of UPD_MainTable.
QStringList UpdMainTableModifySQL();
QStringList UpdMainTableInsertSQL();
QStringList UpdMainTableDeleteSQL();
void SetUpdMainTableStatements(UpdateSql& update);

// The query as the list uses it: the text, paging, cached updates through `update`.
void SetUpMainTable(Query& mainTable, UpdateSql& update);

// Binds the list's parameters.
void SetMainTableParams(Query& mainTable, const QString& situacao, qlonglong codigoEmpresa,
                        const QDate& dataInicial, const QDate& dataFinal, qlonglong categoriaPesagem);

// The display formats the list sets when it opens (weights without decimals, grain
// classification with two, vehicle tare and load differences with one).
void SetMainTableDisplayFormats(Query& mainTable);
