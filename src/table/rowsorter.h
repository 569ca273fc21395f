#ifndef ROWSORTER_H
#define ROWSORTER_H

#include <Qt>

#include <string>
#include <vector>

class StoredNumber;
class TrainRows;

// Orders the rows of a train model by one column: Road Number and Cost by their stored values
// (numbers, NULL as 0, then texts, then blobs), the texts in TextOrder's order. Equal values keep
// the list's order in both directions, so that the order of any two rows is fixed and a row can be
// placed among sorted ones by a search.
class RowSorter
{
public:
    RowSorter(const TrainRows &model, int column, Qt::SortOrder order);

    // Every row of the model, sorted; each value is read once.
    std::vector<int> sorted() const;
    // order, itself sorted, with more merged in: more sorted by their packed keys, then one
    // pass over both that reads each row's value once, so that k rows cost k log k + n.
    std::vector<int> merged(const std::vector<int> &order, std::vector<int> more) const;
    // True when row a comes before row b.
    bool before(int a, int b) const;

private:
    // The rows given, ascending, sorted.
    std::vector<int> sortedNumbers(std::vector<int> rows) const;
    std::vector<int> sortedTexts(const std::vector<int> &rows) const;
    std::vector<int> mergedNumbers(const std::vector<int> &order, std::vector<int> more) const;
    std::vector<int> mergedTexts(const std::vector<int> &order, std::vector<int> more) const;
    const std::string &text(int row) const;
    const StoredNumber &number(int row) const;
    bool isText() const;

    const TrainRows &model;
    int column;
    bool descending;
};

#endif // ROWSORTER_H
