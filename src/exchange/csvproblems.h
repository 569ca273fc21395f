#ifndef CSVPROBLEMS_H
#define CSVPROBLEMS_H

#include <QString>
#include <QStringList>

#include <string_view>

// What keeps a file from being imported, by line: the first few lines described, all
// counted. The problems of one line make one entry.
class CsvProblems
{
public:
    static constexpr int described = 10;
    // The characters of a value that a box shows.
    static constexpr int shownLength = 40;

    void add(int line, const QString &what);
    // Where and what, for a problem with one field.
    void add(int line, int column, const QString &heading, const QString &what);

    bool isEmpty() const { return total == 0; }
    // The lines with a problem.
    int count() const { return total; }
    // The first ones, each "Line 4, column 3 (Cost): ...".
    const QStringList &first() const { return texts; }
    // The list for a box: the first ones and how many more there are.
    QString report() const;

    // A value for a box: in quotes, on one line (controls and line breaks shown by their
    // pictures), cut where long.
    static QString quoted(std::string_view text);
    static QString oneLine(const QString &text);

private:
    void addPart(int line, const QString &first, const QString &more);

    QStringList texts;
    int total = 0;
    int lastLine = 0;
};

#endif // CSVPROBLEMS_H
