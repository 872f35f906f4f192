#pragma once
// Whether the current row of a record set holds a change the user made: in edit, a field whose
// value differs from the one read; in insert, any field that is no longer null; in either, a
// modified blob. False for no query, a closed or an empty one.
class Query;

bool RegistroAlterado(const Query* query);
