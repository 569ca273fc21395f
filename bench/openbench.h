#ifndef OPENBENCH_H
#define OPENBENCH_H

// The open of a catalogue against the bare read, and the memory it takes.

#include <QString>

namespace bench {

struct OpenFigures
{
    double open = -1;
    double floor = -1;
    // The same open up to the rows the table shows, with the model and the proxy over it.
    double shown = -1;
    int rounds = 0;
};

OpenFigures openFigures(int rows, int rounds);
// Peak RSS of a fresh process that opened the file in the window; -1 when it failed.
double peakRssAfterOpening(const QString &path);
// Opens the file in the window and prints the peak RSS in bytes (run as that fresh process).
int peakRssMode(const QString &path);

} // namespace bench

#endif // OPENBENCH_H
