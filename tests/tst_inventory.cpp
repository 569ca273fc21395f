#include "cataloguefolder.h"
#include "dbaccess.h"
#include "inventoryjob.h"
#include "largecatalogue.h"
#include "pdftext.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "traintablemodel.h"
#include "watchedmodel.h"

#include <QPdfWriter>
#include <QSortFilterProxyModel>
#include <QtTest>

#include <memory>

namespace {

const QStringList headings {"Reporting Mark", "Road Number", "Cost", "Type", "Notes"};

// A4 across, 15 mm margins, five columns of equal width: the Notes column's place in points.
constexpr qreal pointsPerMm = 72 / 25.4;
const QRectF notesColumn((15 + 4 * 267.0 / 5) * pointsPerMm, 0, 267.0 / 5 * pointsPerMm,
                         210 * pointsPerMm);

// "w001 w002 …": words that say where they stand in the text.
QString numberedWords(int words)
{
    QStringList all;
    for (int word = 1; word <= words; ++word)
        all << QString("w%1").arg(word, 3, 10, QChar('0'));
    return all.join(' ');
}

} // namespace

// The inventory painted onto a PDF and read back as text, over the real model of a real file.
class TestInventory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void threeTrains();
    void headingsOnEveryPage();
    void rowsInShownOrder();
    void emptyCatalogue();
    void longTextCutAndWrapped();
    void changeWhileCopying();
    void changeWhilePainting();
    void fullDiskStopsAtFirstFailedWrite();
    void pageLimit();

private:
    void open(const QString &path);
    // Paints the inventory of model into a PDF in steps of the given length; its pages' text.
    QStringList inventory(QAbstractItemModel *shown, int stepMilliseconds = 25,
                          const std::function<void(int)> &betweenSteps = {});

    CatalogueFolder folder;
    std::unique_ptr<DBAccess> db;
    std::unique_ptr<TrainTableModel> model;
    std::unique_ptr<WatchedModel> watched;
    QString pdf;
    int pages = 0;
    // The file's record count that the inventory is told; -1 for not known.
    int fileRecords = -1;
};

void TestInventory::init()
{
    QVERIFY(folder.begin());
    pdf = folder->filePath("inventory.pdf");
    fileRecords = -1;
}

void TestInventory::cleanup()
{
    watched.reset();
    model.reset();
    db.reset();
}

void TestInventory::open(const QString &path)
{
    db = std::make_unique<DBAccess>(path.toUtf8().constData(), false);
    model = std::make_unique<TrainTableModel>(db.get(), nullptr);
    watched = std::make_unique<WatchedModel>(model.get());
}

QStringList TestInventory::inventory(QAbstractItemModel *shown, int stepMilliseconds,
                                     const std::function<void(int)> &betweenSteps)
{
    QFile file(pdf);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        InventoryHeading heading;
        heading.catalogue = "/somewhere/trains.db";
        heading.date = QDate(2026, 12, 19);
        heading.totals << "Total Number of Trains: 3"
                       << "Total Cost: $65585";
        heading.records = fileRecords;
        InventoryJob job(shown, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, heading, &writer);
        int steps = 0;
        while (!job.step(stepMilliseconds)) {
            if (betweenSteps)
                betweenSteps(++steps);
        }
        if (job.failed())
            qWarning() << job.failureText();
        pages = job.pageCount();
    }
    file.close();
    if (!havePdfToText()) {
        // The file's own page objects at least: a whole PDF of as many pages.
        if (pdfPageObjects(pdf) != pages)
            qWarning() << "PDF pages" << pdfPageObjects(pdf) << "job pages" << pages;
        return {};
    }
    return pdfPages(pdf);
}

void TestInventory::threeTrains()
{
    const QString path = folder->filePath("three.db");
    makeCatalogue(path, ::threeTrains());
    open(path);
    fileRecords = 3;
    const QStringList text = inventory(model.get());
    QCOMPARE(pdfPageObjects(pdf), 1);
    if (!havePdfToText())
        QSKIP("no pdftotext here: the page count only");
    QCOMPARE(text.size(), 1);
    const QString page = text.first();
    QStringList expected = headings;
    expected << "/somewhere/trains.db"
             << "2026-12-19"
             << "ATSF"
             << "1234"
             << "Boxcar"
             << "50"
             << "red"
             << "UP"
             << "-1"
             << "Hopper"
             << "65535"
             << "grün"
             << "BN"
             // The zero byte inside the notes shows as a mark, the text around it whole.
             << QString("ab") + QChar(QChar::ReplacementCharacter) + "cd"
             << "Total Number of Trains: 3"
             << "Total Cost: $65585"
             << "Page 1 of 1";
    for (const QString &wanted : expected)
        QVERIFY2(page.contains(wanted), qPrintable(wanted + " not in:\n" + page));
    // The table shows every record of the file: no line on how many are listed.
    QVERIFY(!page.contains("Listed"));
}

void TestInventory::headingsOnEveryPage()
{
    const QString path = folder->filePath("large.db");
    makeLargeCatalogue(path, 300);
    open(path);
    const QStringList text = inventory(model.get());
    QVERIFY(pages > 2);
    QCOMPARE(pdfPageObjects(pdf), pages);
    if (!havePdfToText())
        QSKIP("no pdftotext here: the page count only");
    QCOMPARE(text.size(), pages);
    int records = 0;
    for (int page = 0; page < pages; ++page) {
        const QString &onPage = text.at(page);
        for (const QString &heading : headings)
            QVERIFY2(onPage.contains(heading), qPrintable(QString("page %1").arg(page + 1)));
        QVERIFY(onPage.contains("2026-12-19"));
        QVERIFY2(onPage.contains(QString("Page %1 of %2").arg(page + 1).arg(pages)),
                 qPrintable(onPage));
        records += onPage.count(QRegularExpression("^M\\d+$", QRegularExpression::MultilineOption));
    }
    // Each record once, none lost at a page break; the totals after the last one only.
    QCOMPARE(records, 300);
    QVERIFY(text.last().contains("Total Cost: $65585"));
    for (int page = 0; page + 1 < pages; ++page)
        QVERIFY(!text.at(page).contains("Total Cost"));
}

void TestInventory::rowsInShownOrder()
{
    const QString path = folder->filePath("large.db");
    makeLargeCatalogue(path, 120);
    open(path);
    // The table as a view shows it through a proxy: sorted down by Road Number, found ones only.
    QSortFilterProxyModel shown;
    shown.setSourceModel(model.get());
    shown.setFilterKeyColumn(0);
    shown.setFilterRegularExpression("^M1");
    shown.sort(1, Qt::DescendingOrder);
    fileRecords = 120;
    const QStringList text = inventory(&shown);
    if (!havePdfToText())
        QSKIP("no pdftotext here");
    QStringList marks;
    for (const QString &page : text) {
        auto match
            = QRegularExpression("^M\\d+$", QRegularExpression::MultilineOption).globalMatch(page);
        while (match.hasNext())
            marks << match.next().captured();
    }
    QStringList expected;
    for (int row = 0; row < shown.rowCount(); ++row)
        expected << shown.index(row, 0).data().toString();
    QCOMPARE(marks, expected);
    QCOMPARE(marks.first(), QString("M120"));
    // The totals are the file's; a line says how many of its records are listed.
    QVERIFY(text.last().contains(QString("Listed: %1 of 120 records").arg(shown.rowCount())));
}

void TestInventory::emptyCatalogue()
{
    const QString path = folder->filePath("empty.db");
    makeCatalogue(path);
    open(path);
    const QStringList text = inventory(model.get());
    QCOMPARE(pdfPageObjects(pdf), 1);
    if (!havePdfToText())
        QSKIP("no pdftotext here: the page count only");
    QCOMPARE(text.size(), 1);
    for (const QString &heading : headings)
        QVERIFY(text.first().contains(heading));
    QVERIFY(text.first().contains("Page 1 of 1"));
    QVERIFY(text.first().contains("Total Number of Trains"));
}

void TestInventory::longTextCutAndWrapped()
{
    // 150 words of four characters and a space: the 500th character is the last of w100.
    const QString path = folder->filePath("long.db");
    makeCatalogue(path, threeTrainsWith(TrainField::Notes, numberedWords(150).toUtf8()));
    open(path);
    const QStringList text = inventory(model.get());
    if (!havePdfToText())
        QSKIP("no pdftotext here");
    // The 500th character is the space after w100; where the lines break does not matter.
    const QString page = text.join(QString()).remove(QRegularExpression("\\s"));
    QVERIFY2(page.contains(QString("w100") + QChar(0x2026)), qPrintable(page));
    QVERIFY(!page.contains("w101"));
    // Wrapped: many lines, all within the Notes column's own width.
    const QString notes = pdfPages(pdf, notesColumn).join(QString());
    for (const char *word : {"w001", "w050", "w099"})
        QVERIFY2(notes.contains(word), qPrintable(notes));
    QVERIFY(notes.count('\n') > 5);
    const QRectF rightOfNotes(notesColumn.right() + 1, 0, 200, notesColumn.height());
    QVERIFY(!pdfPages(pdf, rightOfNotes).join(QString()).contains('w'));
}

void TestInventory::changeWhileCopying()
{
    // Another program's change reaches the table between two steps of the copy: the
    // inventory is of one state of the table, here the newer one, never of both.
    const QString path = folder->filePath("large.db");
    makeLargeCatalogue(path, 200);
    open(path);
    const QStringList text = inventory(model.get(), 0, [&](int step) {
        if (step != 1)
            return;
        SqliteFile other(path);
        other.exec("UPDATE Trains SET Reporting_Mark = 'CHANGED' WHERE train_id = 1;"
                   "DELETE FROM Trains WHERE train_id = 200");
        QVERIFY(model->follow());
    });
    if (!havePdfToText())
        QSKIP("no pdftotext here");
    const QString all = text.join(QString());
    QVERIFY(all.contains("CHANGED"));
    QVERIFY(!all.contains(QRegularExpression("^M1$", QRegularExpression::MultilineOption)));
    QVERIFY(!all.contains("M200"));
    QVERIFY(all.contains("M199"));
}

void TestInventory::changeWhilePainting()
{
    // Pages already painted show the table as it was measured: a change once painting has
    // begun fails the job rather than mix two states of the table.
    const QString path = folder->filePath("large.db");
    makeLargeCatalogue(path, 2000);
    open(path);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QPdfWriter writer(&file);
    InventoryJob job(model.get(), {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, InventoryHeading(), &writer);
    bool changed = false;
    while (!job.step(0)) {
        if (!changed && job.pagesPainted() > 0) {
            QVERIFY(
                SqliteFile(path).exec("UPDATE Trains SET Notes = 'CHANGED' WHERE train_id = 1"));
            QVERIFY(model->follow());
            changed = true;
        }
    }
    QVERIFY(changed);
    QVERIFY(job.failed());
    QCOMPARE(job.failureText(), QString("The table changed while its pages were painted."));
    QVERIFY(job.pagesPainted() < job.pageCount());
}

void TestInventory::fullDiskStopsAtFirstFailedWrite()
{
#ifndef Q_OS_UNIX
    QSKIP("no /dev/full here");
#else
    // A disk that is full from the first byte: the job stops at the write that failed,
    // long before the last page, and says which file and why.
    const QString path = folder->filePath("large.db");
    makeLargeCatalogue(path, 3000);
    open(path);
    QFile full("/dev/full");
    QVERIFY(full.open(QIODevice::WriteOnly));
    QPdfWriter writer(&full);
    InventoryHeading heading;
    InventoryJob job(model.get(), {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, heading, &writer);
    job.watchOutput(&full, "/dev/full");
    while (!job.step(25)) { }
    QVERIFY(job.failed());
    QCOMPARE(job.failureText(), "Could not write /dev/full: " + full.errorString());
    QVERIFY2(!full.errorString().isEmpty() && full.errorString() != "Unknown error",
             qPrintable(full.errorString()));
    QVERIFY2(job.pagesPainted() < job.pageCount() / 4,
             qPrintable(QString("%1 of %2").arg(job.pagesPainted()).arg(job.pageCount())));
#endif
}

void TestInventory::pageLimit()
{
    // The first pages only, each still numbered of them all.
    const QString path = folder->filePath("large.db");
    makeLargeCatalogue(path, 300);
    open(path);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    int total = 0;
    {
        QPdfWriter writer(&file);
        InventoryJob job(model.get(), {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, InventoryHeading(),
                         &writer);
        job.limitPages(2);
        while (!job.step(25)) { }
        QVERIFY(!job.failed());
        QCOMPARE(job.pagesPainted(), 2);
        total = job.pageCount();
        QVERIFY(total > 2);
    }
    file.close();
    QCOMPARE(pdfPageObjects(pdf), 2);
    if (!havePdfToText())
        QSKIP("no pdftotext here");
    const QStringList text = pdfPages(pdf);
    QVERIFY(text.at(1).contains(QString("Page 2 of %1").arg(total)));
}

QTEST_MAIN(TestInventory)
#include "tst_inventory.moc"
