// A loadable extension that gives other SQLite clients (the sqlcipher shell) the archive's text
// comparison, so they can read, check and write the archive's indexes as the program orders them:
//
//     sqlcipher dbOdonix5.mdb
//     sqlite> PRAGMA key = '...';
//     sqlite> .load <program folder>/libclinora_collation
//     sqlite> PRAGMA integrity_check;

#include "archive/TextOrder.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

namespace {

int textCollation(void *, int len1, const void *p1, int len2, const void *p2)
{
    return textorder::compareUtf8(static_cast<const char *>(p1), len1, static_cast<const char *>(p2), len2);
}

} // namespace

extern "C" int sqlite3_clinoracollation_init(sqlite3 *db, char **, const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    return sqlite3_create_collation(db, "CLINORA_NOCASE", SQLITE_UTF8, nullptr, textCollation);
}
