#ifndef CSVPROBLEMS_H
#define CSVPROBLEMS_H

#include <QString>
#include <QStringList>

// What keeps a file from being imported, by line: the first few described, all counted.
class CsvProblems
{
public:
    static constexpr int described = 10;

    void add(int line, const QString &what);
    // Where and what, for a problem with one field.
    void add(int line, int column, const QString &heading, const QString &what);

    bool isEmpty() const { return total == 0; }
    int count() const { return total; }
    // The first ones, each "Line 4, column 3 (Cost): ...".
    const QStringList &first() const { return texts; }
    // The list for a box: the first ones and how many more there are.
    QString report() const;

private:
    QStringList texts;
    int total = 0;
};

#endif // CSVPROBLEMS_H
