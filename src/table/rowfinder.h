#ifndef ROWFINDER_H
#define ROWFINDER_H

#include "foldedtexts.h"
#include "rowindex.h"
#include "trainrows.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <string>
#include <vector>

// Which rows of a train model hold a find text: the text folded once, searched in the rows'
// folded cells. A whole search runs in steps on the event loop and can start over at any
// time; the cells are folded the first time they are searched and kept in step after that.
class RowFinder : public QObject, public RowIndex
{
    Q_OBJECT

public:
    explicit RowFinder(const TrainRows &model, QObject *parent = nullptr);

    void setText(const QString &text);
    bool isEmpty() const { return folded.needleEmpty(); }
    // Whether the row holds the text now; an empty text is in every row.
    bool matches(int row) const;

    // Searches every row from the first, in steps; finished() once done.
    void start();
    // The same from the event loop only: for rows that change while a search is under way.
    void restart();
    void stop();
    bool isRunning() const { return running; }
    // Rows searched at a time (a test takes few, to see a search under way).
    void setStepRows(int rows) { stepRows = rows > 0 ? rows : defaultStepRows; }
    // After finished(): whether the search found the text in row.
    bool found(int row) const { return matched[static_cast<size_t>(row)] != 0; }

    // The model's rows changed: the folded cells follow, and a search under way starts over.
    void inserted(int first, int last) override;
    void removed(int first, int last) override;
    void changed(const RowRuns &runs) override;
    void renumbered(const std::vector<int> &newRowOfOld, const std::vector<int> &added) override;
    // Every row's folded cells forgotten, to be folded again when searched.
    void forget();

signals:
    void finished();

private:
    // Up to chunks of rows, or as many as fit in a step's time when -1.
    void step(int chunks = -1);
    void restartIfRunning();

    static constexpr int defaultStepRows = 8192;

    const TrainRows &model;
    int stepRows = defaultStepRows;
    mutable FoldedTexts folded;
    bool running = false;
    std::vector<char> matched;
    int matchedRows = 0;
    QTimer timer;
};

#endif // ROWFINDER_H
