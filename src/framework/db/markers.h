#pragma once
// Clause markers: the two comment lines of a list query at which the framework writes the
// outer condition and ordering. Every edit works on whole lines (items of the query's list of
// lines) relative to the marker lines; no SQL is parsed. The text edits are plain functions;
// the operations on a Query below them edit its text, open it, and show the hourglass while
// they run.
#include <QString>
#include <QStringList>

class Query;

inline const QString WhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString OrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// A result column written as a quoted identifier: "Name", inner quotes doubled.
QString QuotedIdentifier(const QString& fieldName);

// The number of the last line containing the marker (case-sensitive substring); 0 when there
// is none, and also when the only such line is the first one.
int MarkerLine(const QStringList& lines, const QString& marker);

// How a grid view shows a column sorted right now.
enum class SortOrder { None, Ascending, Descending };

// --- text edits

// Title click of the list base: the old ordering (from the ORDER BY marker line on) is replaced
// by the marker and "ORDER BY <column>"; a WHERE marker line is appended first when the text
// has none anywhere.
void OrderAtMarkers(QStringList& lines, const QString& field);
// The same with a direction: "DESC" when the column is sorted ascending, else "ASC".
void OrderAtMarkersWithDirection(QStringList& lines, const QString& field, SortOrder current);
// Title click of the detail base: the WHERE marker line is appended whenever no ORDER BY
// marker line was found.
void OrderAtMarkersDetail(QStringList& lines, const QString& field);
// Title click of the search dialogs: only the ordering below the ORDER BY marker is replaced.
void OrderAtSearchMarkers(QStringList& lines, const QString& field);
// The keyword re-ordering of the first search dialog, whose texts carry no markers: keeps the
// condition after the first "where", toggles ascending/descending on repeated clicks of one
// column, and returns the new text as one line.
QString OrderByKeywords(const QString& text, const QString& field);

// The search dialogs' condition: replaces the lines from the WHERE marker line up to the
// ORDER BY marker line by the marker and `conditionLine` (which begins with "WHERE ").
void PutSearchCondition(QStringList& lines, const QString& conditionLine);
// The filter builder's condition: returns the text with everything from the WHERE marker line
// on replaced by the marker, "WHERE " and one line per criterion, the ordering kept after
// them. No criteria: the condition goes and the ordering stays.
QStringList PutFilterCriteria(const QStringList& lines, const QStringList& criteria);

// --- operations on a query (the database error of a rejected text reaches the caller; the
// query then stays closed with the edited text)

void ReorderList(Query& query, const QString& field);                          // CliqueTitulo (list base)
void ReorderListWithDirection(Query& query, const QString& field, SortOrder current); // CliqueTituloCxGrid
void ReorderDetail(Query& query, const QString& field);                        // CliqueTitulo (detail base)
void ReorderSearch(Query& query, const QString& field);                        // DBGrid1TitleClick (search dialogs)
// OrdenaGrid: nothing when `query` is null (the grid's data set is not a query). When the
// database rejects the new text it shows "Erro no filtro!", opens the old text again and ends
// with a silent abort.
void OrdenaGrid(Query* query, const QString& field);
