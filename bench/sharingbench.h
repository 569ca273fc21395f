#ifndef SHARINGBENCH_H
#define SHARINGBENCH_H

// The window at 1,000,000 rows while another program commits a changed row every 200 ms,
// and that other program itself.

#include <QString>
#include <QStringList>

namespace bench {

// The figures of the window at 1,000,000 rows while another program commits one changed row
// every 200 ms. Each figure is the best of its repetitions.
struct SharingFigures
{
    // The bare read of 100,000 rows, taken before each stretch.
    double floor = -1;
    double longestStall = -1;
    double longestCommit = -1;
    double cpuShare = -1;
    int repetitions = 0;
    QStringList runs;
    QString load;
};

SharingFigures sharingFigures(int rows, int milliseconds, int repetitions);
// The writer itself, with no Qt, until its stdin closes.
int writerMode(const char *path, int rows, int period);

} // namespace bench

#endif // SHARINGBENCH_H
