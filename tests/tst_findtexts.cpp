// Finding and sorting texts as the user types and clicks them: a find beyond ASCII, texts
// that begin alike beyond a machine word, and the found records' sum after an edit.

#include "cataloguefolder.h"
#include "sqlitefile.h"
#include "traincolumns.h"
#include "windowdriver.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

namespace {

QStringList column(const WindowDriver &driver, int column)
{
    QStringList shown;
    for (int row = 0; row < driver.model()->rowCount(); ++row)
        shown << driver.model()->index(row, column).data().toString();
    return shown;
}

void typeFind(WindowDriver &driver, const QString &text)
{
    auto *field = driver.find<QLineEdit>("findField");
    field->clear();
    // A key a character, as a keyboard of that language sends it.
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
    }
    QCOMPARE(field->text(), text);
    // The field's clear button fades in; a fade cut short by the window's end stays behind.
    for (const QToolButton *clear : field->findChildren<QToolButton *>())
        QTRY_COMPARE(clear->property("opacity").toReal(), 1.0);
}

QString findCount(const WindowDriver &driver)
{
    return driver.find<QLabel>("findCount")->text();
}

} // namespace

class TestFindTexts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void findBeyondAscii_data();
    void findBeyondAscii();
    void longerTextAfterItsStart_data();
    void longerTextAfterItsStart();
    void sumFollowsEditOfFirstFound();

private:
    CatalogueFolder folder;
    QString path;
};

void TestFindTexts::init()
{
    QVERIFY(folder.begin());
    path = folder.catalogue("texts.db",
                            {
                                {1, "SBB", 100, "Hopper car long", 30, QByteArray("Z\xc3\xbcrich")},
                                {2, "DB", 200, "Boxcar", 20, QByteArray("K\xc3\xb6ln")},
                                {3, "SBB", 300, "Hopper car", 10, "Basel"},
                                {4, "OBB", 400, "Boxcar", 5, QByteArray("Z\xc3\xbcrich HB")},
                            });
}

void TestFindTexts::findBeyondAscii_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("roads");
    QTest::newRow("lower case of a capital")
        << QString::fromUtf8("zürich") << QStringList {"100", "400"};
    QTest::newRow("capitals") << QString::fromUtf8("ZÜRICH") << QStringList {"100", "400"};
    QTest::newRow("after the letter beyond ASCII")
        << QString::fromUtf8("ürich h") << QStringList {"400"};
    QTest::newRow("accent kept") << QString("zurich") << QStringList {};
}

void TestFindTexts::findBeyondAscii()
{
    QFETCH(QString, text);
    QFETCH(QStringList, roads);
    WindowDriver driver;
    QVERIFY(driver.open(path));
    typeFind(driver, text);
    QTRY_COMPARE(column(driver, RoadNumberColumn), roads);
}

void TestFindTexts::longerTextAfterItsStart_data()
{
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("types");
    QTest::newRow("ascending") << 1
                               << QStringList {"Boxcar", "Boxcar", "Hopper car", "Hopper car long"};
    QTest::newRow("descending") << 2
                                << QStringList {"Hopper car long", "Hopper car", "Boxcar",
                                                "Boxcar"};
}

// "Hopper car" is the start of "Hopper car long", both longer than eight bytes.
void TestFindTexts::longerTextAfterItsStart()
{
    QFETCH(int, clicks);
    QFETCH(QStringList, types);
    WindowDriver driver;
    QVERIFY(driver.open(path));
    for (int click = 0; click < clicks; ++click)
        driver.clickHeader(TypeColumn);
    QCOMPARE(column(driver, TypeColumn), types);
}

// The sum beside the find is of what the found records hold now, also after an edit of the
// first of them.
void TestFindTexts::sumFollowsEditOfFirstFound()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    typeFind(driver, "box");
    QTRY_COMPARE(findCount(driver), QString("2 of 4 records, $25"));
    QCOMPARE(column(driver, RoadNumberColumn), (QStringList {"200", "400"}));
    QVERIFY(driver.editCell(0, CostColumn, "120"));
    QCOMPARE(SqliteFile(path).value("SELECT Cost FROM Trains WHERE train_id = 2").toLongLong(),
             120LL);
    QTRY_COMPARE(findCount(driver), QString("2 of 4 records, $125"));
    QCOMPARE(driver.cost(), QString("$165"));
}

QTEST_MAIN(TestFindTexts)
#include "tst_findtexts.moc"
