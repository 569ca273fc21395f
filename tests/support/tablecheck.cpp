/*
 * Compares the values a table model holds with those in the catalogue file. shownRows reads the
 * model and expectedRows reads the file over a second connection; both take their columns from
 * fieldOfColumn and pass each value through asShown, so that equal content gives equal variants.
 * checkModelMatchesFile compares the two lists and then has SQLite check the file.
 */
#include "tablecheck.h"

#include "recordrows.h"
#include "sqlitefile.h"
#include "traincolumns.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QtTest>

namespace {

// qFail returns, so the code after a call to this still runs.
void fail(const QString &what)
{
    QTest::qFail(qPrintable(what), __FILE__, __LINE__);
}

QString shownText(const QVariant &stored)
{
    // The data store keeps every byte, and the table shows them all.
    const QByteArray bytes = stored.toByteArray();
    // With the size given, "ab", a zero byte and "cd" become five characters rather than two. NULL
    // gives a null QString, which compares equal to an empty one.
    return stored.isValid() ? QString::fromUtf8(bytes.constData(), bytes.size()) : QString();
}

// The field as the data store loads it: every column as stored.
const char *loadedExpression(TrainField field)
{
    switch (field) {
    case TrainField::ReportingMark:
        return "Reporting_Mark";
    case TrainField::RoadNumber:
        return "Road_Num";
    case TrainField::Type:
        return "Type";
    case TrainField::Cost:
        return "Cost";
    case TrainField::Notes:
        break;
    }
    return "Notes";
}

// A value of the field in the form shownCell gives.
QVariant asShown(TrainField field, const QVariant &value, bool stored)
{
    // Stored texts are UTF-8 bytes and need decoding; the model's are taken as strings. Likewise
    // only a stored number goes through shownNumber, while the model's is compared in the type it
    // comes in.
    if (isTextField(field))
        return stored ? shownText(value) : value.toString();
    return stored ? shownNumber(value) : value;
}

} // namespace

QVariant shownCell(const QAbstractItemModel *model, int row, int column)
{
    // The whole value, as the cell's editor gets it: the cell itself paints only the start of
    // a long text.
    return asShown(fieldOfColumn(column), model->data(model->index(row, column), Qt::EditRole),
                   false);
}

QVariantList shownRow(const QAbstractItemModel *model, int row)
{
    QVariantList cells;
    for (int column = 0; column < TrainColumnCount; ++column)
        cells << shownCell(model, row, column);
    return cells;
}

QVector<QVariantList> shownRows(const QAbstractItemModel *model)
{
    QVector<QVariantList> rows;
    if (!model)
        return rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << shownRow(model, row);
    return rows;
}

QString cellText(const QAbstractItemModel *model, int row, int column)
{
    return model->index(row, column).data().toString();
}

QVector<QVariantList> expectedRows(const QString &path)
{
    QStringList columns;
    // Selecting in the view's order lets row[column] below line up with the model's columns.
    for (int column = 0; column < TrainColumnCount; ++column)
        columns << loadedExpression(fieldOfColumn(column));
    SqliteFile file(path);
    const QVector<QVariantList> stored
        = file.rows("SELECT " + columns.join(", ") + " FROM Trains ORDER BY train_id");
    QVector<QVariantList> rows;
    for (const QVariantList &row : stored) {
        QVariantList cells;
        for (int column = 0; column < TrainColumnCount; ++column)
            cells << asShown(fieldOfColumn(column), row[column], true);
        rows << cells;
    }
    return rows;
}

QVector<QVariantList> fileContent(const QString &path)
{
    SqliteFile file(path);
    QVector<QVariantList> content = file.rows("SELECT * FROM Trains ORDER BY train_id");
    // The schema rows follow the train rows, so an added trigger or table also makes two contents
    // differ.
    content << file.rows("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    return content;
}

void checkModelMatchesFile(const QAbstractItemModel *model, const QString &path)
{
    const QVector<QVariantList> shown = shownRows(model);
    const QVector<QVariantList> expected = expectedRows(path);
    if (shown != expected) {
        QString report;
        // The temporary QDebug has written everything into report by the end of this statement.
        QDebug(&report) << "table" << shown << "file" << expected;
        fail("the table and the file differ: " + report);
    }
    // Reached after a mismatch too, so one run can report both faults.
    SqliteFile file(path);
    if (!file.integrityOk())
        fail("integrity_check failed on " + path);
}
