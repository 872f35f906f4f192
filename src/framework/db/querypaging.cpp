/*
 * Cuts a list's SQL text at its marker lines and builds from the pieces the statements that read
 * one page or count the window. CutForPages accepts only a text whose ordering and quoted criteria
 * fields it can vouch for, and returns nothing otherwise. AfterRowCondition then expresses "after
 * this row" in terms of the ordering, and PageStatement joins it with the criteria and hands both
 * to the window callback. Rows are told apart by ordering values, so the ordering has to end in a
 * unique place for each row, which the key provides.
 */
#include "framework/db/querypaging.h"

#include "framework/db/markers.h"
#include "framework/db/queryparams.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The text of a quoted identifier starting at `i` (its opening quote); `i` ends past it.
QString readQuoted(const QString& s, qsizetype& i)
{
    QString out;
    const qsizetype n = s.size();
    for (++i; i < n; ++i) {
        // A doubled quote stands for one quote inside the name: "a""b" reads as a"b. Without a
        // closing quote the name runs to the end of the text.
        if (s.at(i) != u'"') {
            out += s.at(i);
        } else if (i + 1 < n && s.at(i + 1) == u'"') {
            out += u'"';
            ++i;
        } else {
            ++i;
            break;
        }
    }
    return out;
}

// Compares any two field names in folded form; neither has to be the paging key.
bool isKey(const QString& a, const QString& b) { return NameKey(a) == NameKey(b); }

bool allowed(const QString& field, const Paging& paging)
{
    for (const QString& f : paging.fields)
        if (isKey(f, field))
            return true;
    return isKey(field, paging.key);
}

// "ORDER BY "A" DESC, "B"" -> items; nothing when an item is anything else.
std::optional<QList<OrderItem>> parseOrdering(const QString& text)
{
    static const QRegularExpression head(QStringLiteral("^\\s*ORDER\\s+BY\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QList<OrderItem> out;
    const QString s = text.mid(m.capturedLength());
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (true) {
        while (i < n && s.at(i).isSpace())
            ++i;
        // Each item must start with a quoted name, so expressions, column numbers, bare names and
        // a trailing comma all give nothing.
        if (i >= n || s.at(i) != u'"')
            return std::nullopt;
        OrderItem item{readQuoted(s, i), false};
        // The comma is sought after the closing quote, so one inside a field name does not split
        // the item.
        qsizetype end = s.indexOf(u',', i);
        // Only ASC, DESC or nothing may follow the name. NULLS FIRST or NULLS LAST is refused,
        // because AfterRowCondition relies on the default place of nulls.
        const QString rest = s.mid(i, end < 0 ? -1 : end - i).trimmed().toUpper();
        if (rest == QLatin1String("DESC"))
            item.descending = true;
        else if (!rest.isEmpty() && rest != QLatin1String("ASC"))
            return std::nullopt;
        out << item;
        if (end < 0)
            break;
        i = end + 1;
    }
    return out;
}

QString quoted(const QString& field) { return QuotedIdentifier(field); }
QString param(const QString& name) { return QStringLiteral(":\"%1\"").arg(name); }

} // namespace

// Copies the condition, replacing each quoted field name by what `rename` returns; that text goes
// in as it is, so it must bring its own quotes. Literals, comments and parameters are copied
// unchanged. The first name `rename` refuses ends the work with nothing returned.
std::optional<QString> RenameFields(const QString& condition,
                                    const std::function<std::optional<QString>(const QString& field)>& rename)
{
    QString out;
    const QString& s = condition;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        const QChar c = s.at(i);
        if (c == u'\'') {
            for (++i; i < n; ++i) {
                if (s.at(i) == u'\'') {
                    // A doubled apostrophe is part of the literal, so 'it''s "x"' is passed over
                    // whole and "x" is not taken for a field.
                    if (i + 1 < n && s.at(i + 1) == u'\'') {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
            }
        } else if (c == u'"') {
            const QString field = readQuoted(s, i);
            // :"NAME" is a parameter, not a field
            if (start > 0 && s.at(start - 1) == u':') {
                out += s.mid(start, i - start);
                continue;
            }
            const std::optional<QString> renamed = rename(field);
            if (!renamed)
                return std::nullopt;
            out += *renamed;
            continue;
        } else if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            const qsizetype end = s.indexOf(u'\n', i);
            // A comment without an end runs to the end of the text; names inside comments are not
            // renamed.
            i = end < 0 ? n : end + 1;
        } else if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            ++i;
        }
        // Copies whatever the branch above stepped over: a literal, a comment or a single
        // character.
        out += s.mid(start, i - start);
    }
    return out;
}

QStringList QuotedFieldsOf(const QString& condition)
{
    QStringList out;
    // Used only to visit the names: the lambda never refuses and the rewritten text is dropped.
    // Names come in order of appearance, with repeats.
    RenameFields(condition, [&](const QString& field) -> std::optional<QString> {
        out << field;
        return quoted(field);
    });
    return out;
}

std::optional<PageCut> CutForPages(const QStringList& text, const Paging& paging)
{
    if (paging.pageRows <= 0 || paging.key.isEmpty() || !paging.window)
        return std::nullopt;
    int w = MarkerLine(text, WhereMarker);
    const int o = MarkerLine(text, OrderByMarker);
    // The ordering marker needs at least one line before it to serve as the head, and the criteria
    // marker must come earlier.
    if (o <= 0 || w >= o)
        return std::nullopt;
    if (w <= 0)  // a filter dropped takes its marker with it
        w = o;
    PageCut cut;
    cut.head = text.mid(0, w);
    cut.whereLines = text.mid(w, o - w);
    QStringList criteria = w < o ? text.mid(w + 1, o - w - 1) : QStringList{};
    if (!criteria.isEmpty()) {
        static const QRegularExpression where(QStringLiteral("^\\s*WHERE\\b"), QRegularExpression::CaseInsensitiveOption);
        // The leading WHERE is removed because PageStatement wraps the criteria in parentheses and
        // joins them to others with AND.
        criteria.first().remove(where);
        cut.criteria = criteria.join(QLatin1Char('\n')).trimmed();
    }
    const std::optional<QList<OrderItem>> order = parseOrdering(text.mid(o + 1).join(QLatin1Char(' ')));
    if (!order || order->isEmpty())
        return std::nullopt;
    cut.order = *order;
    // Ordering and criteria may use only the fields the paging lists, or its key; any other field
    // means the text cannot be read by pages.
    for (const OrderItem& item : cut.order)
        if (!allowed(item.field, paging))
            return std::nullopt;
    for (const QString& field : QuotedFieldsOf(cut.criteria))
        if (!allowed(field, paging))
            return std::nullopt;
    // Ties go by the key, in the direction of the first item (so that one index can serve both).
    const bool keyed = std::any_of(cut.order.begin(), cut.order.end(),
                                   [&](const OrderItem& item) { return isKey(item.field, paging.key); });
    // Without the key, rows equal on every item could not be told apart, and those falling across
    // a page boundary would be skipped. An ordering of "NAME" DESC with key "ID" becomes "NAME"
    // DESC, "ID" DESC.
    if (!keyed)
        cut.order << OrderItem{paging.key, cut.order.first().descending};
    return cut;
}

QString OrderingText(const QList<OrderItem>& order)
{
    QStringList items;
    for (const OrderItem& item : order)
        items << quoted(item.field) + (item.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return items.join(QStringLiteral(", "));
}

// For "A" and "ID" ascending after values 5 and 10 with prefix P_, the result is (("A" > :"P_1" OR
// "A" IS NULL) OR ("A" = :"P_1" AND ("ID" > :"P_2" OR "ID" IS NULL))). The values are appended to
// `params` under those names.
QString AfterRowCondition(const QList<OrderItem>& order, const QVariantList& values, const QString& prefix,
                          PageParams& params)
{
    // Row r comes after row v when, for some item i, r equals v on every item before i and comes
    // after it on item i. A null value is the greatest (last ascending, first descending).
    QStringList terms;
    QStringList equalSoFar;
    for (int i = 0; i < order.size(); ++i) {
        const OrderItem& item = order[i];
        const QString f = quoted(item.field);
        const QVariant v = i < values.size() ? values[i] : QVariant();
        const bool null = !v.isValid() || v.isNull();
        QString p;
        // A null value gets no parameter, since it is tested with IS NULL. The others keep their
        // item's number, so names may skip one.
        if (!null) {
            const QString name = prefix + QString::number(i + 1);
            params << std::make_pair(name, v);
            p = param(name);
        }
        // Stays empty for a null in ascending order: nulls come last there, so no row can follow
        // on this item, though later items may still decide between equal nulls.
        QString after;
        if (item.descending)
            after = null ? QStringLiteral("%1 IS NOT NULL").arg(f) : QStringLiteral("%1 < %2").arg(f, p);
        else if (!null)
            after = QStringLiteral("(%1 > %2 OR %1 IS NULL)").arg(f, p);
        if (!after.isEmpty()) {
            QStringList term = equalSoFar;
            term << after;
            terms << (term.size() == 1 ? term.first() : QLatin1Char('(') + term.join(QStringLiteral(" AND ")) + QLatin1Char(')'));
        }
        equalSoFar << (null ? QStringLiteral("%1 IS NULL").arg(f) : QStringLiteral("%1 = %2").arg(f, p));
    }
    // Reached when every value is null and every item ascending, or when there are no items: no
    // row comes after.
    if (terms.isEmpty())
        return QStringLiteral("false");
    return terms.size() == 1 ? terms.first() : QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QStringList PageStatement(const PageCut& cut, const Paging& paging, const QString& extraCondition, bool limited)
{
    QStringList conditions;
    if (!cut.criteria.isEmpty())
        conditions << QLatin1Char('(') + cut.criteria + QLatin1Char(')');
    if (!extraCondition.isEmpty())
        conditions << extraCondition;
    const QString ordering = OrderingText(cut.order);
    QStringList out = paging.window(cut.head, conditions.join(QStringLiteral("\n    AND ")), ordering, limited);
    // An empty answer from the window callback is passed on as it is, without the closing lines.
    if (out.isEmpty())
        return out;
    // The criteria lines and the ordering go back outside the window with their markers. The
    // ordering is repeated because SQL does not promise that an outer query keeps the order of an
    // inner one.
    out << cut.whereLines << OrderByMarker << QStringLiteral("ORDER BY ") + ordering;
    return out;
}

QStringList CountStatement(const PageCut& cut, const Paging& paging)
{
    // The count takes the criteria alone, with no page condition, so it covers the whole window.
    // The callback is optional, and without it the statement is empty.
    return paging.count ? paging.count(cut.head, cut.criteria) : QStringList{};
}
