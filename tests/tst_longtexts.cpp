#include "editortyping.h"
// The table's cell editors, driven through the real window: what a user can type into each
// column, what an editor writes when the user types nothing, and what it refuses.

#include "cataloguefolder.h"
#include "celltext.h"
#include "longtexteditor.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "traincolumns.h"
#include "watchedmodel.h"
#include "windowdriver.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QtTest>

namespace {

// About size characters in lines of 80 and a few, each ended by lineBreak.
QString linesOf(int size, const QString &lineBreak)
{
    QString text;
    text.reserve(size + size / 40);
    for (int line = 0; text.size() < size; ++line)
        text += QString::number(line) + ' ' + longText(75) + lineBreak;
    return text;
}

} // namespace

// Texts of any length in the table's cell editors, driven through the real window: typed,
// stored and shown whole, and kept when the file refuses them.
class TestLongTexts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void textOfAnyLength_data();
    void textOfAnyLength();
    void longTextKeptWhenRefused();

private:
    CatalogueFolder folder;
    QString path;
};

void TestLongTexts::init()
{
    QVERIFY(folder.begin());
    path = folder->filePath("catalogue.db");
}

void TestLongTexts::cleanup()
{
    QLocale::setDefault(QLocale::c());
    QApplication::clipboard()->clear();
}

void TestLongTexts::textOfAnyLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plainTextEditor");
    QTest::addColumn<QString>("lineBreak");

    QTest::newRow("10 MB of lines") << linesOf(10'000'000, "\n") << true << "\n";
    QTest::newRow("1 MB of Windows lines") << linesOf(1'000'000, "\r\n") << true << "\r\n";
    const QString spaces = QString("no-break") + QChar(0xa0) + "space, zero" + QChar(0) + "byte, "
        + QString::fromUtf8("\xf0\x9f\x9a\x82 ");
    QTest::newRow("one long line, no-break spaces, a zero")
        << spaces + longText(5000) + spaces << true << "\n";
    // A plain-text editor would take a lone carriage return for a line break of its own.
    QTest::newRow("a lone carriage return") << longText(3000) + "\rafter" << false << "\n";
    QTest::newRow("at the cell's limit") << longText(cellTextLimit - 1) << false << "\n";
}

// A text of any length: the cell shows its start, the editor all of it, and the file gets it
// back whole with what was typed.
void TestLongTexts::textOfAnyLength()
{
    QFETCH(QString, text);
    QFETCH(bool, plainTextEditor);
    QFETCH(QString, lineBreak);

    makeCatalogue(path, trainsWith(NotesColumn, text));
    QVector<QVariantList> expected = storedTrains(path);
    QCOMPARE(expected.at(1).at(selectIndex(TrainField::Notes)), QVariant(text.toUtf8()));
    WindowDriver driver;
    QVERIFY(driver.open(path));
    WatchedModel watch(driver.model());
    const QModelIndex cell = driver.model()->index(1, NotesColumn);
    driver.table()->scrollTo(cell);
    QCOMPARE(cell.data().toString(), text.left(cellTextLimit));
    QVERIFY(!driver.table()->viewport()->grab().isNull());

    // Left with Escape: nothing written.
    QWidget *editor = driver.openEditor(1, NotesColumn);
    QVERIFY(editor);
    QCOMPARE(qobject_cast<LongTextEditor *>(editor) != nullptr, plainTextEditor);
    QCOMPARE(editorText(editor), text);
    QTest::keyClicks(editor, "typed");
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!driver.table()->indexWidget(cell));
    QCOMPARE(storedTrains(path), expected);

    // Typed at the end at once, while a long text may still be coming in, a new line started
    // with Shift+Enter where it is a plain-text editor, and written with Enter.
    editor = driver.openEditor(1, NotesColumn);
    QVERIFY(editor);
    toEnd(editor);
    QTest::keyClicks(editor, "!");
    QString written = text + "!";
    if (plainTextEditor) {
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(editor, "last");
        written += lineBreak + "last";
    }
    QVERIFY(driver.pressEnter(1, NotesColumn));
    expected[1][selectIndex(TrainField::Notes)] = written.toUtf8();
    QCOMPARE(storedTrains(path), expected);
    QCOMPARE(driver.row(1).at(NotesColumn), written.left(cellTextLimit));
}

// A long text that the file refused comes back in its editor, whole, and Enter writes it.
void TestLongTexts::longTextKeptWhenRefused()
{
    const QString text = linesOf(1'000'000, "\n");
    makeCatalogue(path, trainsWith(NotesColumn, text));
    WindowDriver driver;
    QVERIFY(driver.open(path));
    const QModelIndex cell = driver.model()->index(1, NotesColumn);
    QWidget *editor = driver.openEditor(1, NotesColumn);
    QVERIFY(qobject_cast<LongTextEditor *>(editor));
    // Typed once the editor has the whole text, as it gets it while the window is idle.
    QTRY_VERIFY(!qobject_cast<LongTextEditor *>(editor)->isLoading());
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(editor, "typed ");

    // A lock held until this test lets it go outlasts any wait.
    SqliteFile other(path);
    QVERIFY(other.exec("BEGIN IMMEDIATE; UPDATE Trains SET Cost = 99 WHERE train_id = 4"));
    ModalScript script;
    script.then([](QWidget *box) { box->close(); });
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(script.waitFinished(15000));
    QTRY_VERIFY(driver.table()->indexWidget(cell));
    auto *reopened = qobject_cast<LongTextEditor *>(driver.table()->indexWidget(cell));
    QVERIFY(reopened);
    QCOMPARE(reopened->text(), "typed " + text);
    QVERIFY(other.exec("COMMIT"));
    QVERIFY(driver.activate());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(reopened));

    QVERIFY(driver.pressEnter(1, NotesColumn));
    QCOMPARE(storedTrains(path).at(1).at(selectIndex(TrainField::Notes)),
             QVariant(("typed " + text).toUtf8()));
}

QTEST_MAIN(TestLongTexts)
#include "tst_longtexts.moc"
