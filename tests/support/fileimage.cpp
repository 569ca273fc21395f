/*
 * Reads the Trains table through the caller's connection into a map keyed by train_id.
 */
#include "fileimage.h"

#include <QtTest>

#include <sqlite3.h>

FileImage readFile(sqlite3 *db)
{
    FileImage image;
    image.reserve(8192);
    sqlite3_stmt *query = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT train_id, Reporting_Mark, Road_Num, Cost, Type, Notes "
                           "FROM Trains",
                           -1, &query, nullptr)
        != SQLITE_OK) {
        QTest::qFail(sqlite3_errmsg(db), __FILE__, __LINE__);
        return image;
    }
    while (sqlite3_step(query) == SQLITE_ROW) {
        FileRow &row = image[sqlite3_column_int(query, 0)];
        // Query column 0 is train_id, so table column n is query column n + 1: Type, column 3,
        // comes from 4.
        for (int column : {0, 3, 4}) {
            const auto *text
                = reinterpret_cast<const char *>(sqlite3_column_text(query, column + 1));
            // A NULL cell gives a null pointer, which std::string cannot take.
            row.cells[column] = text ? text : "";
        }
        for (int column : {1, 2})
            row.numbers[column] = sqlite3_column_int64(query, column + 1);
        row.cost = row.numbers[2];
    }
    sqlite3_finalize(query);
    return image;
}
