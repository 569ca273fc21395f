#ifndef HOSTILECATALOGUE_H
#define HOSTILECATALOGUE_H

// What the tests of catalogues from someone else share.

// The six columns of Trains, train_id the rowid, for a table of a file's own.
inline constexpr char trainsColumns[] = "(train_id INTEGER PRIMARY KEY NOT NULL, Reporting_Mark"
                                        " TEXT, Road_Num INTEGER, Type TEXT, Cost INTEGER,"
                                        " Notes TEXT)";

// For sqlite3_auto_extension: gives a connection sleep_ms(n), a function of the program's
// process that sleeps, as an extension or a library could register it: SQLite's own
// statements may call it, the schema of a file from elsewhere not.
using Entry = void (*)();
Entry sleepEntry();

#endif // HOSTILECATALOGUE_H
