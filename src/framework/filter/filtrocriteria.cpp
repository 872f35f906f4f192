/*
 * Holds the filter's criteria as a Qt table model and turns them into SQL condition lines and into
 * a sentence for the user. CriteriaLines asks for the kind of each column and has CriterionLine
 * build the line, which in turn uses SqlOperator for the operator and ValueText or IsInList to
 * check and write the values. The lines then go into the list's SQL through FilteredText, or
 * through FilterTestText for a trial that returns no rows. Bad values raise exceptions while the
 * lines are built, before any SQL is sent.
 */
#include "framework/filter/filtrocriteria.h"

#include "framework/db/markers.h"

#include <QDate>
#include <QRegularExpression>

QString CriteriaTable::ColumnName(int column)
{
    static const char* names[] = {"CONECTOR", "CAMPO", "OPERADOR", "VALOR1", "VALOR2"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(names[column]) : QString();
}

int CriteriaTable::ColumnWidth(int column)
{
    static const int widths[] = {2, 30, 15, 40, 40};
    return column >= 0 && column < ColumnCount ? widths[column] : 0;
}

// A 45-character VALOR1 keeps its first 40 characters. An unknown column has width 0 and gives an
// empty text.
QString CriteriaTable::cut(int column, const QString& value)
{
    return value.left(ColumnWidth(column));
}

// The reset tells attached views to drop their rows. After this, Append raises until Open is
// called.
void CriteriaTable::Close()
{
    beginResetModel();
    rows_.clear();
    active_ = false;
    endResetModel();
}

// `row` must exist, as it is not checked here; an unknown column gives an empty text.
QString CriteriaTable::Value(int row, int column) const
{
    const Criterio& c = rows_.at(row);
    switch (column) {
    case CONECTOR: return c.CONECTOR;
    case CAMPO: return c.CAMPO;
    case OPERADOR: return c.OPERADOR;
    case VALOR1: return c.VALOR1;
    case VALOR2: return c.VALOR2;
    default: return {};
    }
}

// A row or column out of range is ignored without a signal. Views are told after the value is
// stored, so they read the new one.
void CriteriaTable::SetValue(int row, int column, const QString& value)
{
    if (row < 0 || row >= rows_.size())
        return;
    Criterio& c = rows_[row];
    const QString v = cut(column, value);
    switch (column) {
    case CONECTOR: c.CONECTOR = v; break;
    case CAMPO: c.CAMPO = v; break;
    case OPERADOR: c.OPERADOR = v; break;
    case VALOR1: c.VALOR1 = v; break;
    case VALOR2: c.VALOR2 = v; break;
    default: return;
    }
    emit dataChanged(index(row, column), index(row, column));
}

int CriteriaTable::Append(const Criterio& values)
{
    if (!active_)
        throw std::logic_error("criteria table is closed");
    const int row = int(rows_.size());
    beginInsertRows({}, row, row);
    // The fields are cut here too, so a row given whole obeys the same widths as one filled
    // through SetValue.
    rows_.append(Criterio{cut(CONECTOR, values.CONECTOR), cut(CAMPO, values.CAMPO),
                          cut(OPERADOR, values.OPERADOR), cut(VALOR1, values.VALOR1),
                          cut(VALOR2, values.VALOR2)});
    endInsertRows();
    return row;
}

// The hook runs after the row is in the model and announced, so it can fill the row with SetValue.
int CriteriaTable::Append()
{
    const int row = Append(Criterio{});
    if (AfterInsert)
        AfterInsert(*this, row);
    return row;
}

void CriteriaTable::Delete(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
}

// A flat table: cells have no children, hence 0 rows under a valid parent.
int CriteriaTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int CriteriaTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CriteriaTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Value(index.row(), index.column());
}

QVariant CriteriaTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return ColumnName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The target must be another table than the source, since closing it first would empty both. The
// Append used here skips AfterInsert, so no default values mix with the copied ones.
void CopyCriteria(const CriteriaTable& source, CriteriaTable& target)
{
    target.Close();
    target.Open();
    for (int row = 0; row < source.RecordCount(); ++row) {
        Criterio copy;
        const int r = target.Append(copy);
        for (int column = 0; column < CriteriaTable::ColumnCount; ++column)
            target.SetValue(r, column, source.Value(row, column));
    }
}

namespace {
struct OperatorEntry {
    const char* word;
    const char* sql;
};
// Three words share LIKE; CriterionLine tells them apart by where it puts the "%".
const OperatorEntry operators[] = {
    {"IGUAL", "="},        {"DIFERENTE", "<>"},    {"MAIOR", ">"},         {"MAIOR IGUAL", ">="},
    {"MENOR", "<"},        {"MENOR IGUAL", "<="},  {"INICIADO", "LIKE"},   {"FINALIZADO", "LIKE"},
    {"CONTENDO", "LIKE"},  {"ENTRE", "BETWEEN"},   {"NULO", "IS NULL"},    {"DENTRO", "IN"},
};
}

QStringList OperatorWords()
{
    QStringList words;
    for (const auto& o : operators)
        words << QString::fromLatin1(o.word);
    words.sort();
    return words;
}

// The match is exact and case-sensitive, so "igual" is unknown and gives an empty text.
QString SqlOperator(const QString& word)
{
    for (const auto& o : operators)
        if (word == QLatin1String(o.word))
            return QString::fromLatin1(o.sql);
    return {};
}

// D'Avila becomes 'D''Avila'.
QString QuotedStr(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// Takes "10", "-3.5", "5." and ".5"; refuses an empty text, "1,5" with a decimal comma, and "1e3".
bool IsSqlNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    return number.match(text).hasMatch();
}

// "1, 2, 'O''Neil'" passes; an empty text, "1,,2" and an unquoted word do not. The whole text has
// to match because CriterionLine puts it between the brackets unchanged.
bool IsInList(const QString& text)
{
    // number | 'text with '' doubled', separated by commas, blanks around allowed
    static const QRegularExpression list(QStringLiteral(
        R"(^\s*([+-]?(\d+(\.\d*)?|\.\d+)|'([^']|'')*')\s*(,\s*([+-]?(\d+(\.\d*)?|\.\d+)|'([^']|'')*')\s*)*$)"));
    return list.match(text).hasMatch();
}

QString ValueText(const QString& value, ValueKind kind)
{
    switch (kind) {
    case ValueKind::Text:
        return QuotedStr(value);
    case ValueKind::Date: {
        // Days and months of one digit are read by the second format, and the output is padded
        // again: "5/3/2024" is written as 05/03/2024.
        QDate date = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
        if (!date.isValid())
            date = QDate::fromString(value, QStringLiteral("d/M/yyyy"));
        if (!date.isValid())
            throw InvalidDate(value);
        return QStringLiteral("TO_DATE('") + date.toString(QStringLiteral("dd/MM/yyyy")) +
               QStringLiteral("', 'DD-MM-YYYY')");
    }
    case ValueKind::Number:
        if (!IsSqlNumber(value))
            throw InvalidCriterion(QStringLiteral("not a number: ") + value);
        return value;
    }
    return value;
}

// For a text column PLACA with CONTENDO and "abc", a line after the first reads AND, two blanks,
// the quoted column, then ILIKE '%abc%'. The first line ignores CONECTOR and starts with the two
// blanks.
QString CriterionLine(const Criterio& criterio, ValueKind kind, bool first)
{
    QString connector;
    if (!first) {
        if (criterio.CONECTOR == QLatin1String("E"))
            connector = QStringLiteral("AND");
        else if (criterio.CONECTOR == QLatin1String("OU"))
            connector = QStringLiteral("OR");
        else
            connector = QStringLiteral("E");  // the server rejects it, and the test tells the user
    }
    const QString word = criterio.OPERADOR.trimmed();
    QString sql = SqlOperator(word);
    // "contendo" finds a text whatever its letters' case ("abc" finds the plate "ABC1234").
    if (word == QLatin1String("CONTENDO") && kind == ValueKind::Text)
        sql = QStringLiteral("ILIKE");
    if (sql.isEmpty())
        throw InvalidCriterion(QStringLiteral("unknown operator: ") + word);
    const QString v1 = criterio.VALOR1.trimmed();
    const QString v2 = criterio.VALOR2.trimmed();
    // The "%" is added before ValueText so that it falls inside the quotes. On other kinds it
    // makes the value invalid: INICIADO with 12 on a number column checks "12%" and raises
    // InvalidCriterion, and on a date column InvalidDate.
    QString value;
    if (word == QLatin1String("INICIADO"))
        value = ValueText(v1 + QLatin1Char('%'), kind);
    else if (word == QLatin1String("FINALIZADO"))
        value = ValueText(QLatin1Char('%') + v1, kind);
    else if (word == QLatin1String("CONTENDO"))
        value = ValueText(QLatin1Char('%') + v1 + QLatin1Char('%'), kind);
    else if (word == QLatin1String("ENTRE"))
        value = ValueText(v1, kind) + QStringLiteral(" AND ") + ValueText(v2, kind);
    else if (word == QLatin1String("NULO"))
        value.clear();
    else if (word == QLatin1String("DENTRO")) {
        if (!IsInList(v1))
            throw InvalidCriterion(QStringLiteral("not a list of literals: ") + v1);
        value = QLatin1Char('(') + v1 + QLatin1Char(')');
    } else
        value = ValueText(v1, kind);
    return connector + QStringLiteral("  ") + QuotedIdentifier(criterio.CAMPO.trimmed()) +
           QLatin1Char(' ') + sql + QLatin1Char(' ') + value;
}

// `first` goes by position in the list, so the first criterion loses its connector even when one
// is stored.
QStringList CriteriaLines(const QList<Criterio>& criteria,
                          const std::function<ValueKind(const QString&)>& kindOf)
{
    QStringList lines;
    bool first = true;
    for (const Criterio& c : criteria) {
        lines << CriterionLine(c, kindOf(c.CAMPO.trimmed()), first);
        first = false;
    }
    return lines;
}

// Takes the operator's own word in lower case, not its SQL. ENTRE shows both values, NULO none,
// the others only VALOR1; a connector other than "OU" reads as " e ".
QString DescricaoFiltro(const QList<Criterio>& criteria, const std::function<QString(const QString&)>& titulo)
{
    QString out;
    for (const Criterio& c : criteria) {
        const QString campo = c.CAMPO.trimmed();
        const QString nome = titulo ? titulo(campo) : QString();
        const QString palavra = c.OPERADOR.trimmed().toLower();
        if (!out.isEmpty())
            out += c.CONECTOR.trimmed() == QLatin1String("OU") ? QStringLiteral(" ou ") : QStringLiteral(" e ");
        out += (nome.isEmpty() ? campo : nome) + QLatin1Char(' ') + palavra;
        if (palavra == QLatin1String("entre"))
            out += QLatin1Char(' ') + c.VALOR1.trimmed() + QStringLiteral(" e ") + c.VALOR2.trimmed();
        else if (palavra != QLatin1String("nulo"))
            out += QLatin1Char(' ') + c.VALOR1.trimmed();
    }
    return out;
}

QStringList FilteredText(const QStringList& listText, const QStringList& criteriaLines)
{
    return PutFilterCriteria(listText, criteriaLines);
}

QStringList FilterTestText(const QStringList& listText, const QStringList& criteriaLines)
{
    QStringList w = listText;
    // The ordering is dropped so that the criteria become the last lines, which the position
    // computed below depends on.
    const int o = MarkerLine(w, OrderByMarker);
    if (o > 0)
        w = w.mid(0, o);
    w = PutFilterCriteria(w, criteriaLines);
    if (criteriaLines.isEmpty()) {
        w << QStringLiteral("WHERE 1 = 0");
        return w;
    }
    // The criteria are bracketed so that an "OR" among them cannot lift the "1 = 0".
    const int where = int(w.size()) - int(criteriaLines.size()) - 1;
    w[where] = QStringLiteral("WHERE (");
    w << QStringLiteral(") AND 1 = 0");
    return w;
}
