// Query's paging: the pages after the first (which Open reads), the rows up to a key, and the
// rows of given keys read again.
#include "framework/db/query.h"
#include "framework/db/queryimpl.h"

#include "framework/db/errors.h"
#include "framework/db/markers.h"

#include <algorithm>

// Only stored here: a text already open keeps its cut, while later pages take their size and
// window from the new paging.
void Query::SetPaging(const Paging& paging) { d->paging = paging; }

bool Query::Paged() const { return d->active && d->cut.has_value(); }

bool Query::CanFetchMore() const { return d->active && d->cut && d->more; }

int Query::WindowRows() const { return Paged() ? d->windowRows : -1; }

void Query::FetchMore(int rows)
{
    if (CanFetchMore())
        appendPage(QString(), {}, std::max(rows, d->paging.pageRows));
}

void Query::FetchAll()
{
    // A null limit asks for the whole remainder, after which appendPage leaves nothing more to
    // fetch.
    if (CanFetchMore())
        appendPage(QString(), {}, QVariant());
}

// Reads the rows that follow the last one read, narrowed by `condition` if given, appends them and
// returns their number. A page starts from ordering values rather than an offset, so rows added or
// removed earlier in the list do not shift it.
int Query::appendPage(const QString& condition, PageParams params, const QVariant& limit)
{
    QStringList conditions;
    // With no row read yet there is no starting point, and the page begins at the top of the
    // window.
    if (!d->lastRead.isEmpty())
        conditions << AfterRowCondition(d->cut->order, d->lastRead, QStringLiteral("PAGINA_APOS_"), params);
    if (!condition.isEmpty())
        conditions << condition;
    params << std::make_pair(PageRowsParam, limit);
    StatementResult result =
        runWith(*this, d->params, PageStatement(*d->cut, d->paging, conditions.join(QStringLiteral(" AND ")), !limit.isNull()),
                params, int(d->calculated.size()));
    if (!result.hasRows)
        throw Error(QStringLiteral("O comando não retornou registros."));
    const size_t serverFields = size_t(std::count_if(d->fields.begin(), d->fields.end(),
                                                     [](const Field& f) { return !f.calculated; }));
    // Rows are converted by column position using the first page's fields, so the column count
    // must match. Calculated fields are left out because the server does not send them.
    if (result.columns.size() != serverFields)
        throw Error(QStringLiteral("Uma página da lista não tem os campos da primeira."));
    // A full page means there may be more: 100 rows for a limit of 100 sets it, 60 clears it. If
    // exactly 100 were left, the next page comes back empty and clears it then.
    d->more = !limit.isNull() && result.rowCount == limit.toInt();
    if (result.rowCount == 0)
        return 0;
    // Taken from the server's result, not from d->rows, whose last row may have been changed or
    // inserted locally.
    d->lastRead = orderValues(result, result.rowCount - 1, d->cut->order);

    double order = 0;
    // Numbering continues above deleted rows as well, since a cancel can bring them back. With
    // loaded rows up to 99 and a deleted row at 100, the page starts at 101.
    for (const std::vector<Row>* rows : {&d->rows, &d->deleted})
        for (const Row& row : *rows)
            order = std::max(order, row.order + 1);
    const int first = int(d->rows.size());
    const int last = first + result.rowCount - 1;
    emit rowsAboutToBeAppended(first, last);
    // The index is taken before the source is pushed below, so it is the place the source will
    // occupy.
    const int sourceIndex = int(d->sources.size());
    appendRows(result, sourceIndex, d->fields.size(), order, d->rows);
    if (result.source)
        d->sources.push_back(std::move(result.source));
    // Rows arriving in an empty set make the first of them current.
    if (d->current < 0) {
        d->current = 0;
        d->bof = true;
    }
    d->eof = false;
    emit rowsAppended(first, last);
    return last - first + 1;
}

// Needs a text open by pages, as it uses d->cut unchecked. One statement finds the key's ordering
// values, a second reads every unread row up to and including it. A row already loaded also gives
// true, with nothing appended.
bool Query::fetchThroughKey(const QVariant& key)
{
    // The row's place in the ordering, from its own values (none: it is not in the window).
    const QString keyCondition = QuotedIdentifier(d->paging.key) + QStringLiteral(" = :\"PAGINA_CHAVE\"");
    const StatementResult target =
        runWith(*this, d->params, PageStatement(*d->cut, d->paging, keyCondition),
                {{QStringLiteral("PAGINA_CHAVE"), key}, {PageRowsParam, 1}}, 0);
    if (target.rowCount == 0)
        return false;
    PageParams params;
    const QString upTo = AfterRowCondition(d->cut->order, orderValues(target, 0, d->cut->order),
                                           QStringLiteral("PAGINA_ATE_"), params);
    const bool more = d->more;
    // "Up to the row" is written as "not after it". COALESCE matters for nulls: in a descending
    // order "A" < 5 is null for a null "A", which sorts first and must be read, yet NOT null would
    // drop it.
    appendPage(QStringLiteral("NOT COALESCE(%1, false)").arg(upTo), params, QVariant());
    d->more = more;  // the rows after it are still to be read
    return true;
}

void Query::ReloadKeys(const QVariantList& keys)
{
    if (!d->active || keys.isEmpty() || d->paging.key.isEmpty())
        return;
    const int keyField = FieldIndex(d->paging.key);
    // The cut is made afresh from the SQL text, so this also works when the query was not opened
    // by pages.
    const std::optional<PageCut> cut = CutForPages(d->sql, d->paging);
    if (keyField < 0 || !cut)
        return;
    PageParams params{{PageRowsParam, QVariant()}};
    QStringList names;
    // Each key gets its own parameter: two keys give IN (:"PAGINA_CHAVE_1", :"PAGINA_CHAVE_2").
    for (int i = 0; i < keys.size(); ++i) {
        const QString name = QStringLiteral("PAGINA_CHAVE_%1").arg(i + 1);
        params << std::make_pair(name, keys[i]);
        names << QStringLiteral(":\"%1\"").arg(name);
    }
    const QString condition =
        QStringLiteral("%1 IN (%2)").arg(QuotedIdentifier(d->paging.key), names.join(QStringLiteral(", ")));
    StatementResult result =
        runWith(*this, d->params, PageStatement(*cut, d->paging, condition, false), params, int(d->calculated.size()));
    // The key's column is looked up in this result by name, while keyField is its index among the
    // query's own fields.
    int resultKey = -1;
    for (int c = 0; c < int(result.columns.size()) && resultKey < 0; ++c)
        if (NameKey(result.columns[size_t(c)].name) == NameKey(d->paging.key))
            resultKey = c;
    const size_t serverFields = size_t(std::count_if(d->fields.begin(), d->fields.end(),
                                                     [](const Field& f) { return !f.calculated; }));
    if (resultKey < 0 || result.columns.size() != serverFields)
        throw Error(QStringLiteral("A releitura da lista não tem os campos da lista."));

    std::vector<Row> fresh;
    appendRows(result, int(d->sources.size()), d->fields.size(), 0, fresh);
    const std::shared_ptr<const RowSource> source = result.source;
    if (source)
        d->sources.push_back(source);
    for (const QVariant& key : keys) {
        const int i = findRow(0, keyField, key);
        // Keys that are not loaded are skipped, so no row is added here. Rows with cached changes
        // and the row being edited are left alone, or the user's values would be lost.
        if (i < 0 || d->rows[size_t(i)].change > 0 || (d->state != State::Browse && i == d->current))
            continue;
        auto found = std::find_if(fresh.begin(), fresh.end(), [&](const Row& r) {
            return sameValue(r.raw >= 0 ? source->ConvertCell(r.raw, resultKey) : r.values[size_t(resultKey)],
                             key);
        });
        // A key the server no longer returns has been deleted or has left the window, so its row
        // goes too.
        if (found == fresh.end()) {
            emit rowAboutToBeRemoved(i);
            d->rows.erase(d->rows.begin() + i);
            if (d->current >= int(d->rows.size()))
                d->current = int(d->rows.size()) - 1;
            d->eof = d->rows.empty() || d->eof;
            emit rowRemoved(i);
            continue;
        }
        Row& row = d->rows[size_t(i)];
        // The fresh rows were numbered from 0; the old number is kept so that a cancel still
        // restores the row to its place.
        const double order = row.order;
        row = std::move(*found);
        row.order = order;
        emit rowChanged(i);
    }
    // Sent even if the current row number is the same, because the row behind it may have new
    // values.
    if (d->current >= 0)
        emit scrolled(d->current);
}
