// The table's cell editors, driven through the real window: what a user can type into each
// column and what an editor writes when the user types nothing.

#include "cataloguefolder.h"
#include "celltext.h"
#include "editortyping.h"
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

// What the view paints in the cell.
QString painted(const WindowDriver &driver, int row, int column)
{
    auto *delegate = qobject_cast<QStyledItemDelegate *>(driver.table()->itemDelegate());
    if (!delegate)
        return QString();
    return delegate->displayText(driver.model()->index(row, column).data(),
                                 driver.table()->locale());
}

} // namespace

class TestTrainItemDelegate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storedValues_data();
    void storedValues();
    void pastedText_data();
    void pastedText();
    void typingSurvivesRefresh();
    void plainDigitsInEveryLocale_data();
    void plainDigitsInEveryLocale();

private:
    CatalogueFolder folder;
    QString path;
};

void TestTrainItemDelegate::init()
{
    QVERIFY(folder.begin());
    path = folder->filePath("catalogue.db");
}

void TestTrainItemDelegate::cleanup()
{
    QLocale::setDefault(QLocale::c());
    QApplication::clipboard()->clear();
}

void TestTrainItemDelegate::storedValues_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    // Typed over the whole text when it is a number, after the end when it is a text.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("written");

    // Road numbers go to the file as their value, however another program wrote them.
    QTest::newRow("road 0") << int(RoadNumberColumn) << QVariant(0LL) << "0"
                            << "4294967295" << QVariant(4294967295LL);
    QTest::newRow("road 2147483647")
        << int(RoadNumberColumn) << QVariant(2147483647LL) << "2147483647"
        << "2147483648" << QVariant(2147483648LL);
    QTest::newRow("road 2147483648")
        << int(RoadNumberColumn) << QVariant(2147483648LL) << "2147483648"
        << "2147483647" << QVariant(2147483647LL);
    QTest::newRow("road 4000000000")
        << int(RoadNumberColumn) << QVariant(4000000000LL) << "4000000000"
        << "4000000001" << QVariant(4000000001LL);
    QTest::newRow("road 4294967295")
        << int(RoadNumberColumn) << QVariant(4294967295LL) << "4294967295"
        << "0" << QVariant(0LL);
    // Values another program stored that no one may type: shown as stored, and written only
    // when the user types a number over them.
    QTest::newRow("road -1") << int(RoadNumberColumn) << QVariant(-1LL) << "-1"
                             << "3000000000" << QVariant(3000000000LL);
    QTest::newRow("road 5000000000")
        << int(RoadNumberColumn) << QVariant(5000000000LL) << "5000000000"
        << "7" << QVariant(7LL);
    QTest::newRow("road 2.5") << int(RoadNumberColumn) << QVariant(2.5) << "2.5"
                              << "25" << QVariant(25LL);
    QTest::newRow("cost 70000") << int(CostColumn) << QVariant(70000LL) << "70000"
                                << "7000" << QVariant(7000LL);
    QTest::newRow("cost -5") << int(CostColumn) << QVariant(-5LL) << "-5"
                             << "5" << QVariant(5LL);
    QTest::newRow("cost 1.5") << int(CostColumn) << QVariant(1.5) << "1.5"
                              << "15" << QVariant(15LL);
    QTest::newRow("cost abc") << int(CostColumn) << QVariant("abc") << "abc"
                              << "12" << QVariant(12LL);
    QTest::newRow("cost 0") << int(CostColumn) << QVariant(0LL) << "0"
                            << "65535" << QVariant(65535LL);
    QTest::newRow("cost 65535") << int(CostColumn) << QVariant(65535LL) << "65535"
                                << "0" << QVariant(0LL);

    for (int length : {32767, 32768, 200000}) {
        const QString text = longText(length);
        QTest::newRow(qPrintable(QString("notes of %1").arg(length)))
            << int(NotesColumn) << QVariant(text) << text << "!" << QVariant((text + "!").toUtf8());
    }
    const QString mark = longText(32768);
    QTest::newRow("reporting mark of 32768") << int(ReportingMarkColumn) << QVariant(mark) << mark
                                             << "X" << QVariant((mark + "X").toUtf8());
    const QString kind = longText(200000);
    QTest::newRow("type of 200000")
        << int(TypeColumn) << QVariant(kind) << kind << "." << QVariant((kind + ".").toUtf8());
}

void TestTrainItemDelegate::storedValues()
{
    QFETCH(int, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QVariant, written);
    // A cell shows the start of a long text, its editor the whole of it.
    const QString whole = shown;
    shown = shown.left(cellTextLimit);

    makeCatalogue(path, trainsWith(column, stored));
    const QVector<QVariantList> before = storedTrains(path);
    WindowDriver driver;
    QVERIFY(driver.open(path));
    WatchedModel watch(driver.model());
    QCOMPARE(driver.row(1).at(column), shown);
    QCOMPARE(painted(driver, 1, column), shown);

    // Opened and closed with Enter: the editor starts from the value shown and the file
    // keeps what it holds.
    QWidget *editor = driver.openEditor(1, column);
    QVERIFY(editor);
    QCOMPARE(editorText(editor), whole);
    // What the editor starts from is acceptable: not in the red of a refused text, unless it
    // is a number no one may type.
    const bool number = column == RoadNumberColumn || column == CostColumn;
    bool digits = false;
    const bool typeable = !number
        || (shown.toULongLong(&digits) <= largestTyped(fieldOfColumn(column)) && digits
            && !shown.startsWith('-') && !shown.startsWith('+'));
    const QColor normal = textColour(editor);
    QCOMPARE(normal != QColor(Qt::red), typeable);
    QVERIFY(driver.pressEnter(1, column));
    QCOMPARE(storedTrains(path), before);
    QCOMPARE(driver.row(1).at(column), shown);

    // Opened and left by clicking another cell.
    QVERIFY(driver.openEditor(1, column));
    driver.clickCell(0, 0);
    QVERIFY(QTest::qWaitFor(
        [&] { return !driver.table()->indexWidget(driver.model()->index(1, column)); }));
    QCOMPARE(storedTrains(path), before);

    // Typed and committed with Enter.
    editor = driver.openEditor(1, column);
    QVERIFY(editor);
    if (column == RoadNumberColumn || column == CostColumn) {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
    } else {
        toEnd(editor);
        QTest::keyClicks(editor, typed);
    }
    if (typeable)
        QCOMPARE(textColour(editor), normal);
    else
        QVERIFY(textColour(editor) != QColor(Qt::red));
    QVERIFY(driver.pressEnter(1, column));
    const QString shownNow = column == RoadNumberColumn || column == CostColumn
        ? typed
        : (whole + typed).left(cellTextLimit);
    QCOMPARE(driver.row(1).at(column), shownNow);
    QVector<QVariantList> expected = before;
    expected[1][selectIndex(fieldOfColumn(column))] = written;
    QCOMPARE(storedTrains(path), expected);

    // And read back so from the file.
    QVERIFY(driver.open(path));
    QCOMPARE(driver.row(1).at(column), shownNow);
}

void TestTrainItemDelegate::pastedText_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");

    QTest::newRow("102400 into notes") << int(NotesColumn) << longText(102400);
    QTest::newRow("200000 into notes") << int(NotesColumn) << longText(200000);
    QTest::newRow("32768 into reporting mark") << int(ReportingMarkColumn) << longText(32768);
    QTest::newRow("line breaks and tabs into type")
        << int(TypeColumn) << QString("first line\nsecond\tline\r\nthird");
}

void TestTrainItemDelegate::pastedText()
{
    QFETCH(int, column);
    QFETCH(QString, text);

    makeCatalogue(path, trainsWith(column, "short"));
    const QVector<QVariantList> before = storedTrains(path);
    WindowDriver driver;
    QVERIFY(driver.open(path));
    WatchedModel watch(driver.model());

    QApplication::clipboard()->setText(text);
    QWidget *editor = driver.openEditor(1, column);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(driver.pressEnter(1, column));

    QVector<QVariantList> expected = before;
    expected[1][selectIndex(fieldOfColumn(column))] = text.toUtf8();
    QCOMPARE(storedTrains(path), expected);
    QCOMPARE(driver.row(1).at(column), text.left(cellTextLimit));
}

void TestTrainItemDelegate::typingSurvivesRefresh()
{
    makeCatalogue(path, trainsWith(CostColumn, 60));
    WindowDriver driver;
    QVERIFY(driver.open(path));
    WatchedModel watch(driver.model());
    QWidget *editor = driver.openEditor(1, CostColumn);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "77");

    // The cell changes under the open editor, as when the table follows the file.
    QVERIFY(driver.model()->setData(driver.model()->index(1, CostColumn), 5));
    QCOMPARE(storedTrains(path).at(1).at(4), QVariant(5LL));
    QCOMPARE(editorText(editor), QString("77"));

    QVERIFY(driver.pressEnter(1, CostColumn));
    QCOMPARE(storedTrains(path).at(1).at(4), QVariant(77LL));
    QCOMPARE(driver.cost(), QString("$127"));
}

void TestTrainItemDelegate::plainDigitsInEveryLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France);
    QTest::newRow("English, United States") << QLocale(QLocale::English, QLocale::UnitedStates);
}

void TestTrainItemDelegate::plainDigitsInEveryLocale()
{
    QFETCH(QLocale, locale);

    QLocale::setDefault(locale);
    makeCatalogue(path, trainsWith(RoadNumberColumn, 4000000000LL));
    WindowDriver driver;
    QVERIFY(driver.open(path));
    WatchedModel watch(driver.model());
    QCOMPARE(driver.table()->locale(), locale);

    // The cells show the digits that the editors start from and take, with no separators.
    QCOMPARE(painted(driver, 1, RoadNumberColumn), QString("4000000000"));
    QWidget *editor = driver.openEditor(1, RoadNumberColumn);
    QVERIFY(editor);
    QCOMPARE(editorText(editor), QString("4000000000"));
    QVERIFY(driver.pressEnter(1, RoadNumberColumn));

    // Row 0's cost of 50 becomes the largest.
    QVERIFY(driver.editCell(0, CostColumn, "65535"));
    QCOMPARE(painted(driver, 0, CostColumn), QString("65535"));
    QCOMPARE(storedTrains(path).at(0).at(4), QVariant(65535LL));
    QCOMPARE(driver.cost(), QString("$131070"));
}

QTEST_MAIN(TestTrainItemDelegate)
#include "tst_trainitemdelegate.moc"
