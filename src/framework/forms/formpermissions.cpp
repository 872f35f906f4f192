/*
 * Runs one SELECT without a table, so it answers a single row, whose three aliased columns are
 * each compared with 1; the aliases in the statement and in the AsInteger calls must stay the
 * same.
 */
#include "framework/forms/formpermissions.h"

#include "framework/db/query.h"

FormPermissions LerPermissoes()
{
    Query q;  // freed on every way out
    q.SetSQL(QStringLiteral(
        "SELECT COALESCE(pkg_zanto.get_no_insert(),0) AS \"NO_INSERT\", "
        "COALESCE(pkg_zanto.get_no_update(),0) AS \"NO_UPDATE\", "
        "COALESCE(pkg_zanto.get_no_delete(),0) AS \"NO_DELETE\""));
    q.Open();
    FormPermissions p;
    p.NO_Insert = q.AsInteger(QStringLiteral("NO_INSERT")) == 1;
    p.NO_Update = q.AsInteger(QStringLiteral("NO_UPDATE")) == 1;
    p.NO_Delete = q.AsInteger(QStringLiteral("NO_DELETE")) == 1;
    return p;
}
