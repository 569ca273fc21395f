#ifndef FILEIMAGE_H
#define FILEIMAGE_H

// The Trains table as a test's own connection reads it, each row by its train_id.

#include "traincolumns.h"

#include <QtGlobal>

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>

struct sqlite3;

// One row as the file holds it, each cell as the table shows it.
struct FileRow
{
    // The text cells in UTF-8, the number cells as numbers.
    std::string cells[TrainColumnCount];
    qint64 numbers[TrainColumnCount] = {};
    qint64 cost = 0;

    bool operator==(const FileRow &other) const
    {
        return std::equal(std::begin(cells), std::end(cells), std::begin(other.cells))
            && std::equal(std::begin(numbers), std::end(numbers), std::begin(other.numbers));
    }
    std::string cell(int column) const
    {
        return column == 1 || column == 2 ? std::to_string(numbers[column]) : cells[column];
    }
};

using FileImage = std::unordered_map<int, FileRow>;

// Every row of Trains, by train_id, read with a connection of the test's own.
FileImage readFile(sqlite3 *db);

#endif // FILEIMAGE_H
