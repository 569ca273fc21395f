/*
 * Reads the table on screen and the catalogue file into row lists of the same shape, and runs
 * window commands with their modal answers queued in advance. The commands all go through run,
 * which returns the texts of the error boxes left over once the answers are used up. Failures are
 * recorded through fail, which returns to its caller, so a check goes on and can report more than
 * one difference.
 */
#include "faultsupport.h"

#include "modalscript.h"
#include "sqlitefile.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QTableView>
#include <QtTest>

namespace {

void fail(const QString &what)
{
    // Only records the failure; a caller that cannot go on must return by itself.
    QTest::qFail(qPrintable(what), __FILE__, __LINE__);
}

QString shownText(const QVariant &stored)
{
    // The data store keeps every byte, and the table shows them all.
    const QByteArray bytes = stored.toByteArray();
    // The explicit size carries the text past a zero byte: the bytes A, 0, B give three
    // characters. NULL becomes a null string.
    return stored.isValid() ? QString::fromUtf8(bytes.constData(), bytes.size()) : QString();
}

} // namespace

QVector<QVariantList> shownRows(const QAbstractItemModel *model)
{
    QVector<QVariantList> rows;
    if (!model)
        return rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        auto cell = [&](int column) { return model->data(model->index(row, column)); };
        // The number conversions give the same variant types as expectedRows, so the two lists can
        // be compared directly.
        rows << QVariantList {cell(0).toString(), cell(1).toULongLong(), cell(2).toLongLong(),
                              cell(3).toString(), cell(4).toString()};
    }
    return rows;
}

QVector<QVariantList> expectedRows(const QString &path)
{
    // CAST gives what sqlite3_column_int64 gives for every storage class; the masks are the
    // record's widths.
    SqliteFile file(path);
    // A Road_Num of -1 comes out as 4294967295 and a Cost of 65537 as 1.
    const QVector<QVariantList> stored
        = file.rows("SELECT Reporting_Mark, CAST(Road_Num AS INTEGER) & 4294967295, Type, "
                    "CAST(Cost AS INTEGER) & 65535, Notes FROM Trains ORDER BY train_id");
    QVector<QVariantList> rows;
    // The query has Type before Cost but the table shows cost first, hence row[3] ahead of row[2].
    for (const QVariantList &row : stored)
        rows << QVariantList {shownText(row[0]), row[1].toULongLong(), row[3].toLongLong(),
                              shownText(row[2]), shownText(row[4])};
    return rows;
}

QVector<QVariantList> fileContent(const QString &path)
{
    SqliteFile file(path);
    // Takes the values as stored, without the casts and masks of expectedRows, so a change that
    // the table would not show still counts.
    QVector<QVariantList> content = file.rows("SELECT * FROM Trains ORDER BY train_id");
    content << file.rows("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    return content;
}

void checkModelMatchesFile(const QAbstractItemModel *model, const QString &path)
{
    const QVector<QVariantList> shown = shownRows(model);
    const QVector<QVariantList> expected = expectedRows(path);
    if (shown != expected) {
        QString report;
        QDebug(&report) << "table" << shown << "file" << expected;
        fail("the table and the file differ: " + report);
    }
    SqliteFile file(path);
    if (!file.integrityOk())
        fail("integrity_check failed on " + path);
}

QStringList Window::run(const std::function<void()> &action, const QStringList &answers)
{
    // The answers must be queued before the action starts, because a modal window holds up the
    // action until it is answered.
    ModalScript script;
    for (const QString &answer : answers) {
        if (answer == "Yes")
            script.press(QMessageBox::Yes);
        else
            script.chooseFile(answer);
    }
    action();
    // Boxes for failures found inside a model call come through the event queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::processEvents();
    if (!script.finished()) {
        // A failed step has said what it saw instead of the window it expected.
        const QStringList failures = script.failures();
        fail(failures.isEmpty() ? QString("an expected window did not appear")
                                : failures.join("; "));
    }
    QStringList errors;
    // Skips the windows that were answered: with the one answer "Yes", checking starts at the
    // second window seen.
    for (int i = answers.size(); i < script.seen().size(); ++i) {
        const ModalScript::Seen &seen = script.seen().at(i);
        if (seen.className != "QMessageBox" || seen.title != "ERROR")
            fail("unexpected window " + seen.className + " " + seen.title);
        errors << seen.text;
    }
    return errors;
}

QStringList Window::open(const QString &path)
{
    return run([this] { trigger("actionOpen_Database"); }, {path});
}

QStringList Window::create(const QString &path)
{
    return run([this] { trigger("actionNew_Database"); }, {path});
}

QStringList Window::editCell(int row, int column, const QVariant &value)
{
    return run(
        [&] {
            QAbstractItemModel *shown = model();
            if (!shown)
                fail("no table to edit");
            else
                shown->setData(shown->index(row, column), value, Qt::EditRole);
        },
        {});
}

QStringList Window::newRecord()
{
    return run([this] { click("pushButton"); }, {});
}

QStringList Window::deleteRow(int row)
{
    QAbstractItemModel *shown = model();
    if (!shown) {
        fail("no table to delete from");
        return {};
    }
    // Drops any earlier selection, so that the delete button acts on this row alone.
    table()->selectionModel()->select(shown->index(row, 0), QItemSelectionModel::ClearAndSelect);
    return run([this] { click("deleteButton"); }, {"Yes"});
}

void Window::checkMatchesFile(const QString &path) const
{
    SqliteFile file(path);
    const QString storedCount = file.value("SELECT COUNT(*) FROM Trains").toString();
    // SUM over no rows is NULL; COALESCE turns that into 0, so an empty table is expected to show
    // "$0".
    const QString storedCost
        = "$" + file.value("SELECT CAST(COALESCE(SUM(Cost), 0) AS INTEGER) FROM Trains").toString();
    // What other programs committed reaches the table by the window's own follow timer.
    const bool followed = QTest::qWaitFor([&] {
        // The rows are read from the file only once both totals agree. The wait runs the event
        // loop, which lets the window's timer fire.
        return count() == storedCount && cost() == storedCost
            && shownRows(model()) == expectedRows(path);
    });
    Q_UNUSED(followed); // the checks below say what differs
    checkModelMatchesFile(model(), path);
    if (count() != storedCount || cost() != storedCost)
        fail(QString("totals %1 %2, file %3 %4").arg(count(), cost(), storedCount, storedCost));
}
