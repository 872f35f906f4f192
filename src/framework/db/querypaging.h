#pragma once
// Keyset paging of a list's record set: the list's text (with its clause markers) is opened a
// page at a time in the order the list shows, each page starting after the last row of the one
// before (by its values of the ordering, the key breaking ties), never by an offset. The
// statement supplier cuts its window (the rows the list is about) to a page: it knows where its
// window is built; these rules know the markers, the ordering and the keyset. An ordering or a
// filter on a field the window cannot cut by (a value derived from other tables) is not paged:
// the whole window is read, as without paging.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

struct OrderItem {
    QString field;
    bool descending = false;
};

// What a statement supplier gives a Query to open it by pages.
struct Paging {
    int pageRows = 0;      // rows of a page; 0: no paging
    QString key;           // a field unique and never null in the window (ties of the ordering)
    QStringList fields;    // the fields the window can be ordered and filtered by
    // The text before the clause markers (`head`) with its window cut to the rows for which
    // `condition` holds (SQL over the list's field names; empty: every row), in `ordering`
    // (ORDER BY items), at most as many as the parameter PAGINA_LINHAS when `limited` (else
    // all of them: the rest of a window, read in one go). An empty list when `head` is not the
    // supplier's text.
    std::function<QStringList(const QStringList& head, const QString& condition, const QString& ordering,
                              bool limited)>
        window;
    // A statement of one row and one column: how many rows of the window meet `criteria`.
    std::function<QStringList(const QStringList& head, const QString& criteria)> count;
};

inline const QString PageRowsParam = QStringLiteral("PAGINA_LINHAS");

// A list's text taken apart at its markers for paging.
struct PageCut {
    QStringList head;          // before the WHERE marker
    QString criteria;          // the filter's condition (the lines after "WHERE "), empty: none
    QStringList whereLines;    // the marker and the filter lines, as in the text
    QList<OrderItem> order;    // the list's ordering, the key last
};

// The cut of `text`, or nothing when it cannot be paged: markers missing, an ordering that is
// not a list of quoted fields, or a field of the ordering or the filter outside `paging.fields`.
std::optional<PageCut> CutForPages(const QStringList& text, const Paging& paging);

// The quoted identifiers of an SQL condition, outside its literals and comments (a parameter's
// :"NAME" is not one).
QStringList QuotedFieldsOf(const QString& condition);
// `condition` with each of those identifiers replaced by what `rename` gives for it; nothing
// when `rename` gives nothing for one of them.
std::optional<QString> RenameFields(const QString& condition,
                                    const std::function<std::optional<QString>(const QString& field)>& rename);

// "ORDER BY" items written back: "\"Field\" DESC, ...".
QString OrderingText(const QList<OrderItem>& order);

// Parameters the paging statements bind besides the list's own.
using PageParams = QList<std::pair<QString, QVariant>>;

// The condition that holds for the rows after the row whose ordering values are `values` (one
// per item of `order`), nulls placed as the server places them (last ascending, first
// descending). Parameters are named `prefix`1, `prefix`2, ... and added to `params`.
QString AfterRowCondition(const QList<OrderItem>& order, const QVariantList& values, const QString& prefix,
                          PageParams& params);

// The whole statement of a page of `cut`: the supplier's window cut by the filter and
// `extraCondition`, then the marker lines with the ordering the page is cut by. Not `limited`:
// every row meeting the conditions.
QStringList PageStatement(const PageCut& cut, const Paging& paging, const QString& extraCondition,
                          bool limited = true);
// The statement that counts the window (with its filter).
QStringList CountStatement(const PageCut& cut, const Paging& paging);
