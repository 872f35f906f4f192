/*
 * Edits the rows held in memory and writes them to the database, at once or in batches. Append,
 * Insert and Edit open a row; Post closes it and Cancel undoes it. Without cached updates, Post
 * and Delete run the update object's statement through Applier before they settle the row in
 * memory. With them, they number the change, and ApplyUpdates later replays the changes by number.
 * It leaves them pending, so CommitUpdates must follow to accept them, or CancelUpdates to restore
 * the old rows.
 */
#include "framework/db/query.h"
#include "framework/db/queryimpl.h"

#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/queryparams.h"

#include <QHash>

#include <algorithm>
#include <vector>

// ------------------------------------------------------------------ editing

Query::State Query::GetState() const { return d->state; }

// Either one is enough: with cached updates and no update object, edits are accepted in memory and
// ApplyUpdates throws when it needs a statement.
bool Query::CanModify() const { return d->cached || d->update; }

namespace {
void requireActive(bool active)
{
    if (!active)
        throw Error(QStringLiteral("O conjunto de registros está fechado."));
}

void requireModifiable(const Query& q)
{
    if (!q.CanModify())
        throw Error(QStringLiteral("Não é possível alterar um conjunto de registros somente leitura."));
}
} // namespace

void Query::Append()
{
    requireActive(d->active);
    checkBrowseMode(*this);
    requireModifiable(*this);
    if (BeforeInsert)
        BeforeInsert(*this);
    // Read after BeforeInsert, so rows that the handler adds or removes count. A last order of 7
    // gives the new row 8.
    const int pos = int(d->rows.size());
    InsertNewRow(pos, d->rows.empty() ? 0 : d->rows.back().order + 1);
}

void Query::Insert()
{
    requireActive(d->active);
    checkBrowseMode(*this);
    requireModifiable(*this);
    if (BeforeInsert)
        BeforeInsert(*this);
    const int pos = std::max(d->current, 0);
    // The new row sorts between its neighbours so that a later re-sort keeps it in place.
    double order = 0;
    // Between orders 3 and 4 the new row gets 3.5; in front of a first row with order 0 it gets
    // -1.
    if (!d->rows.empty())
        order = pos == 0 ? d->rows.front().order - 1 : (d->rows[pos - 1].order + d->rows[pos].order) / 2;
    InsertNewRow(pos, order);
}

void Query::InsertNewRow(int pos, double order)
{
    Row row;
    row.values.resize(d->fields.size());
    row.status = RowStatus::Inserted;
    row.order = order;
    emit rowAboutToBeInserted(pos);
    d->rows.insert(d->rows.begin() + pos, std::move(row));
    emit rowInserted(pos);
    d->current = pos;
    d->bof = d->eof = false;
    d->state = State::Insert;
    // A new row has no former values, so the backup stays empty and Cancel erases the row instead.
    d->editBackup.clear();
    d->blobModified.clear();
    d->modified = false;
    if (AfterInsert)
        AfterInsert(*this);
    emit scrolled(d->current);
    if (AfterScroll)
        AfterScroll(*this);
}

// Opens the current row for change. A repeated call does nothing, so the first backup survives; an
// empty set starts an insert instead.
void Query::Edit()
{
    requireActive(d->active);
    if (d->state == State::Edit || d->state == State::Insert)
        return;
    if (d->rows.empty()) {
        Insert();
        return;
    }
    requireModifiable(*this);
    if (BeforeEdit)
        BeforeEdit(*this);
    // Cancel restores these values and Post passes them on as the old ones. What BeforeEdit did to
    // the row is already in them.
    d->editBackup = d->values(d->current);
    d->blobModified.clear();
    d->modified = false;
    d->state = State::Edit;
    if (AfterEdit)
        AfterEdit(*this);
}

namespace {
struct Applier {
    SharedConnection& connection;
    const std::vector<Field>& fields;
    const QHash<QString, int>& index;

    // Runs the update object's statement of the given kind for one row. A statement that
    // returns a row (RETURNING) hands back its columns by the row's field names.
    std::vector<std::pair<int, QVariant>> run(UpdateSql* update, UpdateKind kind, const std::vector<QVariant>& values,
                                              const std::vector<QVariant>* old) const
    {
        if (!update)
            throw Error(QStringLiteral("O conjunto de registros não tem comandos de atualização."));
        const QStringList& lines = kind == UpdateKind::Modify ? update->ModifySQL
            : kind == UpdateKind::Insert                      ? update->InsertSQL
                                                              : update->DeleteSQL;
        const QString text = lines.join(QLatin1Char('\n'));
        // A blank statement counts as success with nothing returned, so the caller still treats
        // the row as written.
        if (IsBlankStatement(text))
            return {};
        const ParsedStatement parsed = ParseStatement(text);
        // A parameter is a field name, with or without OLD_ in front: when ID was changed from 5
        // to 6, ID binds 6 and OLD_ID binds 5. An insert has no old values, so there OLD_ names
        // bind an invalid QVariant.
        auto valueOf = [&](const QString& name) -> QVariant {
            const bool isOld = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
            const QString field = isOld ? name.mid(4) : name;
            const int f = index.value(NameKey(field), -1);
            if (f < 0)
                throw Error(QStringLiteral("Campo '%1' não encontrado.").arg(field));
            if (isOld)
                return old ? (*old)[f] : QVariant();
            return values[f];
        };
        const StatementResult result = execute(connection, text, parsed, valueOf);
        const int affected = result.rowsAffected;
        // A statement must affect exactly one row. Zero on a modify or delete raises
        // RowChangedError, so a caller can tell a lost row apart; zero on an insert, or more than
        // one row, raises DatabaseError.
        if (affected != 1) {
            QVariantMap bound;
            for (const QString& name : parsed.names)
                bound.insert(name, valueOf(name));
            if (affected == 0 && kind != UpdateKind::Insert)
                throw RowChangedError(QString(),
                                      QStringLiteral("Falha na atualização: o registro foi alterado ou excluído por "
                                                     "outra estação depois de lido; nada foi gravado."),
                                      text, bound);
            throw DatabaseError(QString(),
                                QStringLiteral("Falha na atualização: %1 registros afetados "
                                               "(o registro foi alterado ou excluído por outro "
                                               "usuário).")
                                    .arg(affected),
                                text, bound);
        }
        std::vector<std::pair<int, QVariant>> returned;
        // Columns are matched to fields by name, and those without a field are dropped. The caller
        // decides when the row takes the values.
        if (result.hasRows && result.rowCount == 1) {
            std::vector<QVariant> row;
            if (result.source)
                result.source->ConvertRow(0, row, result.columns.size());
            else
                row = result.rows.front();
            for (size_t c = 0; c < result.columns.size() && c < row.size(); ++c) {
                const int f = index.value(NameKey(result.columns[c].name), -1);
                if (f >= 0)
                    returned.emplace_back(f, row[c]);
            }
        }
        return returned;
    }
};
} // namespace

void Query::Post()
{
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    if (BeforePost)
        BeforePost(*this);
    // Taken after BeforePost, because a handler that adds or removes rows would leave an earlier
    // reference dangling.
    Row& row = d->rows[d->current];
    if (!d->cached) {
        // The statement runs before the state or the backup changes: if it throws, the row is
        // still open and can be corrected or cancelled. Returned values then replace the ones in
        // the row.
        const auto returned = Applier{Connection(), d->fields, d->fieldIndex}.run(
            d->update, d->state == State::Insert ? UpdateKind::Insert : UpdateKind::Modify,
            row.values, d->state == State::Insert ? nullptr : &d->editBackup);
        for (const auto& [field, value] : returned)
            row.values[field] = value;
        row.status = RowStatus::Unmodified;
        row.original.clear();
    } else if (d->state == State::Edit) {
        // Only the first edit of a batch saves the original, so ApplyUpdates binds the values from
        // before that edit as old. A row inserted in the batch stays Inserted and goes out as one
        // insert with its latest values.
        if (row.status == RowStatus::Unmodified) {
            row.original = d->editBackup;
            row.status = RowStatus::Modified;
        }
        // A numbered row keeps its place: changed as number 3 and edited again after number 7, it
        // is still applied as 3.
        if (row.change == 0)
            row.change = ++d->changeSeq;
    } else {
        row.status = RowStatus::Inserted;
        row.change = ++d->changeSeq;
    }
    d->state = State::Browse;
    d->editBackup.clear();
    d->blobModified.clear();
    d->modified = false;
    emit rowChanged(d->current);
    if (AfterPost)
        AfterPost(*this);
}

void Query::Cancel()
{
    if (d->state == State::Edit) {
        if (BeforeCancel)
            BeforeCancel(*this);
        d->rows[d->current].values = d->editBackup;
        d->state = State::Browse;
        d->editBackup.clear();
        d->blobModified.clear();
        d->modified = false;
        emit rowChanged(d->current);
        if (AfterCancel)
            AfterCancel(*this);
    } else if (d->state == State::Insert) {
        if (BeforeCancel)
            BeforeCancel(*this);
        const int pos = d->current;
        // The row is gone before anyone hears of it: a view that follows the removal onto
        // another row must find nothing left to post.
        d->state = State::Browse;
        d->blobModified.clear();
        d->modified = false;
        emit rowAboutToBeRemoved(pos);
        d->rows.erase(d->rows.begin() + pos);
        emit rowRemoved(pos);
        // The row that followed takes over pos and becomes current. Removing index 2 of three rows
        // falls back to 1; an empty set gives -1.
        d->current = d->rows.empty() ? -1 : std::min(pos, int(d->rows.size()) - 1);
        d->bof = d->rows.empty() || d->current == 0;
        d->eof = d->rows.empty();
        if (AfterCancel)
            AfterCancel(*this);
        emit scrolled(d->current);
        if (AfterScroll)
            AfterScroll(*this);
    }
}

void Query::Delete()
{
    requireActive(d->active);
    if (d->state == State::Insert) {
        Cancel();
        return;
    }
    if (d->rows.empty())
        throw Error(QStringLiteral("Não há registro para excluir."));
    requireModifiable(*this);
    // Unposted edits are dropped first, so the delete statement and the copy set aside carry the
    // last posted values.
    if (d->state == State::Edit)
        Cancel();
    if (BeforeDelete)
        BeforeDelete(*this);
    const int pos = d->current;
    const std::vector<QVariant>& deletedValues = d->values(pos);
    if (!d->cached) {
        // The same values serve as current and old, so the statement may name ID or OLD_ID. It
        // runs before the row leaves the list: if it throws, the row stays.
        Applier{Connection(), d->fields, d->fieldIndex}.run(d->update, UpdateKind::Delete,
                                                            deletedValues, &deletedValues);
    }
    emit rowAboutToBeRemoved(pos);
    Row removed = std::move(d->rows[pos]);
    d->rows.erase(d->rows.begin() + pos);
    // A row still marked Inserted just disappears. Others are set aside with a new change number
    // and keep their original, if any, for the OLD_ values.
    if (d->cached && removed.status != RowStatus::Inserted) {
        removed.status = RowStatus::Deleted;
        removed.change = ++d->changeSeq;
        d->deleted.push_back(std::move(removed));
    }
    emit rowRemoved(pos);
    d->current = d->rows.empty() ? -1 : std::min(pos, int(d->rows.size()) - 1);
    d->bof = d->rows.empty();
    d->eof = d->rows.empty();
    if (AfterDelete)
        AfterDelete(*this);
    emit scrolled(d->current);
    if (AfterScroll)
        AfterScroll(*this);
}

// ------------------------------------------------------------------ cached updates

void Query::SetCachedUpdates(bool on)
{
    // With cached mode off, ApplyUpdates returns at once, so pending changes would be stranded.
    if (d->cached && !on && UpdatesPending())
        throw Error(QStringLiteral("Há alterações pendentes no conjunto de registros."));
    d->cached = on;
}

bool Query::CachedUpdates() const { return d->cached; }
void Query::SetUpdateObject(UpdateSql* update) { d->update = update; }
UpdateSql* Query::UpdateObject() const { return d->update; }

// Sends the pending changes without marking them done: if a statement throws, the ones before it
// have already run, yet the rows all stay pending.
void Query::ApplyUpdates()
{
    if (!d->cached)
        return;
    checkBrowseMode(*this);
    struct Pending {
        qint64 change;
        const Row* row;
    };
    std::vector<Pending> pending;
    for (const Row& row : d->rows)
        if (row.change > 0)
            pending.push_back({row.change, &row});
    for (const Row& row : d->deleted)
        pending.push_back({row.change, &row});
    // Order matters across rows: with key 5 deleted as change 1 and a new key 5 inserted as change
    // 2, the insert would clash if it ran first.
    std::sort(pending.begin(), pending.end(),
              [](const Pending& a, const Pending& b) { return a.change < b.change; });
    const Applier applier{Connection(), d->fields, d->fieldIndex};
    for (Pending& p : pending) {
        Row& row = *const_cast<Row*>(p.row);
        const std::vector<QVariant>& old = row.original.empty() ? row.values : row.original;
        switch (row.status) {
        case RowStatus::Modified:
            row.returned = applier.run(d->update, UpdateKind::Modify, row.values, &old);
            break;
        case RowStatus::Inserted:
            row.returned = applier.run(d->update, UpdateKind::Insert, row.values, nullptr);
            break;
        case RowStatus::Deleted:
            applier.run(d->update, UpdateKind::Delete, row.values, &old);
            break;
        case RowStatus::Unmodified:
            break;
        }
    }
}

// Makes the batch the new baseline. It runs no SQL and does not check that ApplyUpdates ran or
// succeeded. Returned values enter the rows only here, so until then CancelUpdates can drop them.
void Query::CommitUpdates()
{
    for (int i = 0; i < int(d->rows.size()); ++i) {
        Row& row = d->rows[i];
        if (row.change > 0) {
            row.change = 0;
            row.status = RowStatus::Unmodified;
            row.original.clear();
            for (auto& [field, value] : row.returned)
                if (field < int(row.values.size()))
                    row.values[field] = std::move(value);
            if (!row.returned.empty())
                emit rowChanged(i);
            row.returned.clear();
        }
    }
    d->deleted.clear();
}

void Query::CancelUpdates()
{
    if (d->state == State::Edit || d->state == State::Insert)
        Cancel();
    if (!UpdatesPending())
        return;
    emit aboutToReset();
    std::vector<Row> rows;
    rows.reserve(d->rows.size() + d->deleted.size());
    for (Row& row : d->rows) {
        if (row.status == RowStatus::Inserted)
            continue;
        if (row.status == RowStatus::Modified)
            row.values = std::move(row.original);
        row.original.clear();
        row.returned.clear();
        row.status = RowStatus::Unmodified;
        row.change = 0;
        rows.push_back(std::move(row));
    }
    for (Row& row : d->deleted) {
        // The Deleted status hides whether the row was modified first; a non-empty original tells.
        if (!row.original.empty())
            row.values = std::move(row.original);
        row.original.clear();
        row.status = RowStatus::Unmodified;
        row.change = 0;
        rows.push_back(std::move(row));
    }
    // Restored rows were added at the end. Kept orders 1 and 3 plus a restored 2 become 1, 2, 3
    // again.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.order < b.order; });
    d->rows = std::move(rows);
    d->deleted.clear();
    d->current = d->rows.empty() ? -1 : std::clamp(d->current, 0, int(d->rows.size()) - 1);
    d->bof = d->current <= 0;
    d->eof = d->rows.empty();
    emit resetDone();
    emit scrolled(d->current);
    if (AfterScroll)
        AfterScroll(*this);
}

bool Query::UpdatesPending() const
{
    if (!d->deleted.empty())
        return true;
    return std::any_of(d->rows.begin(), d->rows.end(), [](const Row& r) { return r.change > 0; });
}
