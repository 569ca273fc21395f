#ifndef FOLLOWBENCH_H
#define FOLLOWBENCH_H

// Following other programs' commits: one insert, a tick with nothing changed, the idle
// window and every hundredth row deleted elsewhere.

#include <QString>

namespace bench {

struct FollowFigures
{
    double insert = -1;
    double insertTick = -1;
    double nothing = -1;
    double floor = -1;
    int rounds = 0;
};

FollowFigures followFigures(int rows, int rounds);

// The window left alone with a catalogue open and nothing changing: CPU time of the whole
// process (getrusage) over a stretch of real timer ticks.
struct IdleCost
{
    double cpu = 0;
    double wall = 0;
    int ticks = 0;
};

IdleCost idleCost(int rows, int milliseconds);

struct ScatteredFigures
{
    double shown = -1;
    // The bare read of as many rows, taken before each repetition opens its window.
    double floor = -1;
    int repetitions = 0;
    QString load;
};

// Every hundredth row deleted elsewhere, until the table shows it; repeated while budget
// seconds allow.
ScatteredFigures scatteredDeleteShown(int rows, double budget);

} // namespace bench

#endif // FOLLOWBENCH_H
