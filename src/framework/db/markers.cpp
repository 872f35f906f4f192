/*
 * Rewrites the SQL text of a query so that it sorts or filters differently, and runs it again. The
 * functions on line lists look for two marker lines, cut the text there and put a new clause in,
 * so that repeated sorting replaces the old clause instead of piling up. OrderByKeywords works on
 * plain text instead, searching for the words where and order by. The Reorder functions and
 * OrdenaGrid apply these edits to a live query under a wait cursor.
 */
#include "framework/db/markers.h"

#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/forms/prompt.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// The hourglass from here to every way out of the operation.
class WaitCursor {
public:
    // Whether there is a GUI application is settled once, so the destructor restores exactly what
    // was set; without one, both calls are skipped.
    WaitCursor()
        : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (active_)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (active_)
            QGuiApplication::restoreOverrideCursor();
    }
    // Override cursors form a stack: a copy would pop it a second time.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool active_;
};

QString orderLine(const QString& field) { return QStringLiteral("ORDER BY ") + QuotedIdentifier(field); }

bool containsMarker(const QStringList& lines, const QString& marker)
{
    return lines.join(QLatin1Char('\n')).contains(marker);
}

void dropFrom(QStringList& lines, int k)
{
    while (lines.size() > k)
        lines.removeLast();
}

// Lower case that keeps every character's position.
QString lowerSameLength(const QString& text)
{
    // QString::toLower may change the length of some text, and positions found in the result would
    // then not fit the original.
    QString out = text;
    for (QChar& c : out)
        c = c.toLower();
    return out;
}

void reopenWith(Query& query, const QStringList& lines)
{
    query.SetSQL(lines);
    query.Open();
}

} // namespace

// Doubles inner quotes, so a"b becomes "a""b" and the name cannot end the identifier early.
// PostgreSQL compares quoted names with their case, so the field must be spelt as the column is.
QString QuotedIdentifier(const QString& fieldName)
{
    QString inner = fieldName;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Returns the last line holding the marker. The first line is not searched, because 0 means not
// found.
int MarkerLine(const QStringList& lines, const QString& marker)
{
    for (int i = int(lines.size()) - 1; i > 0; --i)
        if (lines.at(i).contains(marker))
            return i;
    return 0;
}

void OrderAtMarkers(QStringList& lines, const QString& field)
{
    const bool hadWhere = containsMarker(lines, WhereMarker);
    const int k = MarkerLine(lines, OrderByMarker);
    if (k != 0)
        dropFrom(lines, k);
    if (!hadWhere)
        lines << WhereMarker;
    lines << OrderByMarker << orderLine(field);
}

void OrderAtMarkersWithDirection(QStringList& lines, const QString& field, SortOrder current)
{
    const bool hadWhere = containsMarker(lines, WhereMarker);
    const int k = MarkerLine(lines, OrderByMarker);
    if (k != 0)
        dropFrom(lines, k);
    if (!hadWhere)
        lines << WhereMarker;
    // `current` is the direction now in force, and its opposite is written.
    const QString direction = current == SortOrder::Ascending ? QStringLiteral("DESC") : QStringLiteral("ASC");
    lines << OrderByMarker << orderLine(field) + QLatin1Char(' ') + direction;
}

void OrderAtMarkersDetail(QStringList& lines, const QString& field)
{
    // Here the order marker alone decides: only when it is absent is a where marker added.
    const int k = MarkerLine(lines, OrderByMarker);
    if (k != 0)
        dropFrom(lines, k);
    else
        lines << WhereMarker;
    lines << OrderByMarker << orderLine(field);
}

void OrderAtSearchMarkers(QStringList& lines, const QString& field)
{
    const int k = MarkerLine(lines, OrderByMarker);
    if (k != 0)
        dropFrom(lines, k);
    lines << OrderByMarker << orderLine(field);
}

QString OrderByKeywords(const QString& text, const QString& field)
{
    // The text as the dialog read it, ending with its line break, which the cuts drop.
    const QString t = text + QLatin1Char('\n');
    const qsizetype lineBreak = 1;
    const QString lower = lowerSameLength(t);
    const qsizetype a = lower.indexOf(QLatin1String("where"));
    const qsizetype b = lower.indexOf(QLatin1String("order by"));
    auto cut = [&](qsizetype from, qsizetype to) {
        return from < to ? t.mid(from, to - from) : QString();
    };
    QString head, condition, ordering;
    if (a >= 0 && b < 0) {
        // Skips the five letters of "where" and one separator; the 9 below does the same for
        // "order by". When nothing follows the keyword, cut returns an empty string.
        condition = cut(a + 6, t.size() - lineBreak);
        head = t.left(a);
    } else if (b >= 0 && a < 0) {
        ordering = cut(b + 9, t.size() - lineBreak);
        head = t.left(b);
    } else if (a >= 0 && b >= 0) {
        condition = cut(a + 6, b);
        ordering = cut(b + 9, t.size() - lineBreak);
        head = t.left(a);
    } else {
        head = t;
    }

    QString n = head;
    if (!condition.trimmed().isEmpty())
        n += QStringLiteral(" where ") + condition.trimmed();
    const QString quoted = QuotedIdentifier(field);
    // Only the exact text written here counts as ascending, so sorting by one field gives ASC,
    // then DESC, then ASC again, and a new field starts with ASC.
    const QString direction = t.contains(QStringLiteral(" order by ") + quoted + QStringLiteral(" ASC /* ORDER ASC */"))
        ? QStringLiteral(" DESC /* ORDER DESC */")
        : QStringLiteral(" ASC /* ORDER ASC */");
    if (ordering != quoted)
        n += QStringLiteral(" order by ") + quoted + direction;
    return n;
}

void PutSearchCondition(QStringList& lines, const QString& conditionLine)
{
    const int w = MarkerLine(lines, WhereMarker);
    const int o = MarkerLine(lines, OrderByMarker);
    if (o > w)
        lines.remove(w, o - w);
    lines.insert(w, WhereMarker);
    lines.insert(w + 1, conditionLine);
}

QStringList PutFilterCriteria(const QStringList& lines, const QStringList& criteria)
{
    QStringList out = lines;
    QStringList aside;
    const int o = MarkerLine(out, OrderByMarker);
    if (o > 0) {
        // The ordering is set aside first, since cutting at the where marker drops everything
        // after it. With no criteria the where marker goes too, and only the ordering is put back.
        aside = out.mid(o);
        dropFrom(out, o);
    }
    const int w = MarkerLine(out, WhereMarker);
    if (w > 0)
        dropFrom(out, w);
    if (!criteria.isEmpty())
        out << WhereMarker << QStringLiteral("WHERE ") << criteria;
    out << aside;
    return out;
}

// A failure while reopening goes to the caller and the query keeps the new text; OrdenaGrid, by
// contrast, puts the old one back.
void ReorderList(Query& query, const QString& field)
{
    WaitCursor wait;
    QStringList lines = query.SQL();
    OrderAtMarkers(lines, field);
    reopenWith(query, lines);
}

void ReorderListWithDirection(Query& query, const QString& field, SortOrder current)
{
    WaitCursor wait;
    QStringList lines = query.SQL();
    OrderAtMarkersWithDirection(lines, field, current);
    reopenWith(query, lines);
}

void ReorderDetail(Query& query, const QString& field)
{
    WaitCursor wait;
    QStringList lines = query.SQL();
    OrderAtMarkersDetail(lines, field);
    reopenWith(query, lines);
}

void ReorderSearch(Query& query, const QString& field)
{
    WaitCursor wait;
    QStringList lines = query.SQL();
    OrderAtSearchMarkers(lines, field);
    reopenWith(query, lines);
}

void OrdenaGrid(Query* query, const QString& field)
{
    if (!query)
        return;
    WaitCursor wait;
    const QStringList old = query->SQL();
    const QString text = query->Text();
    // Parameter values belong to the query, not to its text: they survive the change.
    try {
        query->SetSQL(OrderByKeywords(text, field));
        query->Close();
        query->Open();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception&) {
        Prompt(PromptIcon::Error, DefaultCaption(PromptIcon::Error), QStringLiteral("Erro no filtro!"),
               PromptButtons::Ok);
        // The user has been told by now, so the former list is reopened and Abort ends the
        // operation silently. If this reopening fails as well, its own error goes out instead.
        query->SetSQL(old);
        query->Close();
        query->Open();
        SilentAbort();
    }
}
