#ifndef EDITBENCH_H
#define EDITBENCH_H

// A cell edit, New Record and Delete Selected against their floors.

#include <QString>

namespace benchmark {
class State;
}

namespace bench {

struct EditFigures
{
    double edit = -1;
    double transaction = -1;
    double updateCountSum = -1;
    int rounds = 0;
};

// A cell edit against its floors, in rounds that take turns on one file.
EditFigures editFigures(int rows, int rounds);
void newRecord(benchmark::State &state, int rows);
void deleteSelected(benchmark::State &state, int rows);
// Qt's own share of a row removal.
void qtRowRemoval(benchmark::State &state, int rows);
// Opens a copy of the file in the window and makes that many cell edits (for strace).
int editsMode(int edits, const QString &path);
// The floor of the sync count: as many one-column UPDATEs, each committed by itself.
int bareEditsMode(int edits, const QString &path);

} // namespace bench

#endif // EDITBENCH_H
