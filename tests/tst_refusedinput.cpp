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

// What the table's cell editors refuse, driven through the real window.
class TestRefusedInput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusedInput_data();
    void refusedInput();

private:
    CatalogueFolder folder;
    QString path;
};

void TestRefusedInput::init()
{
    QVERIFY(folder.begin());
    path = folder->filePath("catalogue.db");
}

void TestRefusedInput::cleanup()
{
    QLocale::setDefault(QLocale::c());
    QApplication::clipboard()->clear();
}

void TestRefusedInput::refusedInput_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");

    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::French, QLocale::France)};
    const struct
    {
        TrainColumn column;
        const char *typed;
    } inputs[] = {
        {CostColumn, "65536"},
        {CostColumn, "99999"},
        {CostColumn, "-5"},
        {CostColumn, "+5"},
        {CostColumn, "3,25"},
        {CostColumn, "1.5"},
        {CostColumn, "1.000"},
        {CostColumn, "1,000"},
        {CostColumn, "1 000"},
        {CostColumn, "1\u00a0000"},
        {CostColumn, "1\u202f000"},
        {CostColumn, "12a"},
        {CostColumn, "abc"},
        {CostColumn, ""},
        {RoadNumberColumn, "4294967296"},
        {RoadNumberColumn, "99999999999999999999999"},
        {RoadNumberColumn, "-1"},
        {RoadNumberColumn, "4,000,000,000"},
        {RoadNumberColumn, "4.000.000.000"},
        {RoadNumberColumn, "1.5"},
        {RoadNumberColumn, "0x10"},
        {RoadNumberColumn, "1e3"},
        {RoadNumberColumn, "twelve"},
        {RoadNumberColumn, ""},
    };
    for (const QLocale &locale : locales) {
        for (const auto &input : inputs) {
            const QString typed = QString::fromUtf8(input.typed);
            QTest::newRow(
                qPrintable(QString("%1 %2 '%3'")
                               .arg(locale.name(),
                                    input.column == CostColumn ? "cost" : "road number", typed)))
                << locale << int(input.column) << typed;
        }
    }
}

void TestRefusedInput::refusedInput()
{
    QFETCH(QLocale, locale);
    QFETCH(int, column);
    QFETCH(QString, typed);

    QLocale::setDefault(locale);
    makeCatalogue(path, trainsWith(column, 60));
    const QVector<QVariantList> before = storedTrains(path);
    WindowDriver driver;
    QVERIFY(driver.open(path));
    WatchedModel watch(driver.model());
    const QModelIndex index = driver.model()->index(1, column);

    QWidget *editor = driver.openEditor(1, column);
    QVERIFY(editor);
    QCOMPARE(editor->locale(), locale);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    type(editor, typed);
    // Shown as typed, in red: no character dropped, no digits joined into another number.
    QCOMPARE(editorText(editor), typed);
    QCOMPARE(textColour(editor), QColor(Qt::red));

    // Enter does not take it: the editor stays, so the user sees it was not accepted.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(driver.table()->indexWidget(index), editor);
    QCOMPARE(storedTrains(path), before);

    // Nor does Tab, which commits an acceptable editor.
    QTest::keyClick(editor, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(storedTrains(path), before);
    // Nor Page Down, which the editor leaves to the view: the view moves to another cell and
    // closes the editor on the way.
    QCOMPARE(driver.table()->indexWidget(index), editor);
    QTest::keyClick(editor, Qt::Key_PageDown);
    QVERIFY(QTest::qWaitFor([&] { return !driver.table()->indexWidget(index); }));
    QCOMPARE(storedTrains(path), before);
    QCOMPARE(driver.row(1).at(column), QString("60"));
    QCOMPARE(driver.cost(), QString(column == CostColumn ? "$110" : "$65585"));
}

QTEST_MAIN(TestRefusedInput)
#include "tst_refusedinput.moc"
