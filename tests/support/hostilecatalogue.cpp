#include "hostilecatalogue.h"

#include <sqlite3.h>

namespace {

void sleepMs(sqlite3_context *context, int, sqlite3_value **arguments)
{
    sqlite3_sleep(sqlite3_value_int(arguments[0]));
    sqlite3_result_int(context, 0);
}

int registerSleep(sqlite3 *db, char **, const void *)
{
    return sqlite3_create_function(db, "sleep_ms", 1, SQLITE_UTF8, nullptr, sleepMs, nullptr,
                                   nullptr);
}

} // namespace

Entry sleepEntry()
{
    // sqlite3_auto_extension takes its entry point under a type of no arguments.
    return reinterpret_cast<Entry>(&registerSleep);
}
