#pragma once
// The filter builder's rules: the criteria table (a client-side model, never written to the
// database), the operator words, and the turning of criteria into condition lines.
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

struct Criterio {
    QString CONECTOR;  // "E" or "OU"; not used on the first row
    QString CAMPO;     // a result column of the list's query
    QString OPERADOR;  // an operator word
    QString VALOR1;    // value, "DENTRO" list, or nothing
    QString VALOR2;    // upper bound of "ENTRE"
};

// A column the filter offers: the field, and the title the user knows it by.
struct CampoFiltro {
    QString campo;
    QString titulo;
};

// Q_Criterio / Q_Criterio_Filtro2: one row per criterion, columns CONECTOR (2), CAMPO (30),
// OPERADOR (15), VALOR1 (40), VALOR2 (40); longer texts are cut to the column's width.
// Closing empties it; it must be open to take rows.
class CriteriaTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum ColumnId { CONECTOR, CAMPO, OPERADOR, VALOR1, VALOR2, ColumnCount };
    static QString ColumnName(int column);
    static int ColumnWidth(int column);

    explicit CriteriaTable(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void Open() { active_ = true; }
    void Close();  // empties the table
    bool Active() const { return active_; }

    int RecordCount() const { return int(rows_.size()); }
    const Criterio& Row(int row) const { return rows_.at(row); }
    const QList<Criterio>& Rows() const { return rows_; }
    QString Value(int row, int column) const;
    void SetValue(int row, int column, const QString& value);

    // Appends a row and runs AfterInsert on it; returns its number.
    int Append();
    int Append(const Criterio& values);  // without AfterInsert (a copied row)
    void Delete(int row);
    std::function<void(CriteriaTable&, int row)> AfterInsert;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static QString cut(int column, const QString& value);
    bool active_ = false;
    QList<Criterio> rows_;
};

// The copy rule between two criteria tables: the target is closed and reopened (emptied),
// then every source row is appended column by column.
void CopyCriteria(const CriteriaTable& source, CriteriaTable& target);

// Operator words in alphabetical order, as the drop-down shows them.
QStringList OperatorWords();
// The SQL operator of a word; empty for an unknown word.
QString SqlOperator(const QString& word);

// The module's one quoting function for texts a screen writes into SQL as literals: single
// quotes around, every single quote inside doubled.
QString QuotedStr(const QString& text);

// How a value is written, by the type of its column.
enum class ValueKind { Text, Date, Number };

// A date value that cannot be read as a date (the user is told the valid format).
struct InvalidDate : std::runtime_error {
    explicit InvalidDate(const QString& value) : std::runtime_error(value.toStdString()) {}
};
// A value or "DENTRO" list that breaks its column's rule, or an unknown operator word.
struct InvalidCriterion : std::runtime_error {
    explicit InvalidCriterion(const QString& why) : std::runtime_error(why.toStdString()) {}
};

// The value text written after the operator, by kind: a text as a literal, a date as
// TO_DATE('dd/mm/yyyy', 'DD-MM-YYYY'), a number unchanged. Raises InvalidDate / InvalidCriterion.
QString ValueText(const QString& value, ValueKind kind);
bool IsSqlNumber(const QString& text);
// "DENTRO": literals separated by commas, each an SQL number or a quoted string.
bool IsInList(const QString& text);

// One condition line: connector, two blanks, quoted column, blank, SQL operator, blank, value.
QString CriterionLine(const Criterio& criterio, ValueKind kind, bool first);
// Every criterion's line in order; `kindOf` names the kind of a column (it raises for a
// column the list does not have).
QStringList CriteriaLines(const QList<Criterio>& criteria,
                          const std::function<ValueKind(const QString& field)>& kindOf);

// The criteria as the list names them to the user: "Placa contendo ABC e Peso Bruto (Kg)
// maior 1000"; `titulo` gives a field's title (empty: the field's own name). Empty without
// criteria.
QString DescricaoFiltro(const QList<Criterio>& criteria, const std::function<QString(const QString& field)>& titulo);

// The list text with the criteria at the WHERE marker (ordering kept after them).
QStringList FilteredText(const QStringList& listText, const QStringList& criteriaLines);
// The text that tests the criteria on the server without fetching a row.
QStringList FilterTestText(const QStringList& listText, const QStringList& criteriaLines);
