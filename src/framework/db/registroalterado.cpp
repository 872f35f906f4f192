/*
 * Walks the current row's fields and returns at the first change found; blobs are checked in
 * either state, the rest by edit or insert.
 */
#include "framework/db/registroalterado.h"

#include "framework/db/query.h"

bool RegistroAlterado(const Query* query)
{
    if (!query || !query->Active() || query->IsEmpty())
        return false;
    const Query::State state = query->GetState();
    for (int i = 0; i < query->FieldCount(); ++i) {
        const QString field = query->FieldName(i);
        if (query->Kind(field) == FieldKind::Blob && query->BlobModified(field))
            return true;
        if (state == Query::State::Edit) {
            // Compared as text, so a null and an empty string count as equal.
            if (query->Value(field).toString() != query->OldValue(field).toString())
                return true;
        } else if (state == Query::State::Insert) {
            if (!query->IsNull(field))
                return true;
        }
    }
    return false;
}
