// The folded cells that a find searches, kept in step with inserted rows: rows are folded
// only where the cells before them are ready, never before a find was typed.

#include "dbaccess.h"
#include "foldedtexts.h"
#include "sixtrains.h"
#include "sqlitefile.h"
#include "textfold.h"
#include "traintablemodel.h"

#include <QtTest>

class TestFoldedTexts : public QObject
{
    Q_OBJECT

private slots:
    void insertedFoldsOnlyNextToReadyRows_data();
    void insertedFoldsOnlyNextToReadyRows();
};

void TestFoldedTexts::insertedFoldsOnlyNextToReadyRows_data()
{
    QTest::addColumn<int>("ready");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("readyAfter");
    // Nothing ready (no find yet): an insert at the top folds nothing.
    QTest::newRow("none ready, rows at the top") << 0 << 0 << 2 << 0;
    QTest::newRow("none ready, one row at the top") << 0 << 0 << 0 << 0;
    // Among ready rows: folded at once, so that the ready rows stay one run.
    QTest::newRow("among ready rows") << 3 << 1 << 2 << 5;
    QTest::newRow("at the top of ready rows") << 2 << 0 << 0 << 3;
    // Right after the ready rows: readied in their turn.
    QTest::newRow("right after the ready rows") << 2 << 2 << 3 << 2;
    QTest::newRow("beyond the ready rows") << 1 << 4 << 5 << 1;
}

void TestFoldedTexts::insertedFoldsOnlyNextToReadyRows()
{
    QFETCH(int, ready);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, readyAfter);
    QTemporaryDir dir;
    const QString path = dir.filePath("catalogue.db");
    makeCatalogue(path, sixTrains());
    DBAccess db(QFile::encodeName(path).constData(), false);
    TrainTableModel model(&db, nullptr);

    FoldedTexts texts(model);
    texts.setNeedle(TextFold::of("boxcar"));
    if (ready > 0)
        QVERIFY(!texts.buildMore(ready));
    QCOMPARE(texts.built(), ready);
    // As if the model's rows first to last had just come in.
    texts.inserted(first, last);
    QCOMPARE(texts.built(), readyAfter);
    if (ready > 0)
        return;
    // Readied later, every row is searched as it is.
    QVERIFY(texts.buildMore(model.rowCount()));
    QCOMPARE(texts.built(), model.rowCount());
    for (int row = 0; row < model.rowCount(); ++row) {
        const bool boxcar = model.index(row, 3).data().toString().toLower() == "boxcar";
        QCOMPARE(texts.contains(row), boxcar);
    }
}

QTEST_GUILESS_MAIN(TestFoldedTexts)
#include "tst_foldedtexts.moc"
