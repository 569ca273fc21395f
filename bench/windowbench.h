#ifndef WINDOWBENCH_H
#define WINDOWBENCH_H

// The window painting and scrolling, and the questions its view asks the model.

namespace benchmark {
class State;
}

namespace bench {

void paintWindow(benchmark::State &state, int rows);
void scrollOnePage(benchmark::State &state, int rows);
void scrollToEnd(benchmark::State &state, int rows);

struct CallCounts
{
    long firstPaintRowCount, firstPaintData, paintRowCount, paintData, pageRowCount, pageData;
};

// The window's table over a model that counts; set up as the window sets up its own.
CallCounts countCalls(int rows);

} // namespace bench

#endif // WINDOWBENCH_H
