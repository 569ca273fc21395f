/*
 * Checks how the catalogue table looks: the alignment of its cells, the frame round the current
 * cell, and the room that the sort arrow leaves the column headings. Qt Test calls init before
 * each test and each row of its data, so every run opens a freshly written file of three trains in
 * a real window. The frame is judged by pixels grabbed from the viewport, the arrow by the
 * rectangles that the header's style returns, without painting.
 */
#include "cataloguefolder.h"
#include "headerstyle.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "windowdriver.h"

#include <QLineEdit>
#include <QStyleFactory>
#include <QStyleOptionHeader>
#include <QtTest>

class TestTableLook : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void numbersRightAligned();
    void currentCellFramed_data();
    void currentCellFramed();
    void sortIndicatorClearOfHeading_data();
    void sortIndicatorClearOfHeading();

private:
    CatalogueFolder folder;
    QString three;
};

void TestTableLook::init()
{
    QVERIFY(folder.begin());
    three = folder.catalogue("three.db", threeTrains());
}

void TestTableLook::numbersRightAligned()
{
    WindowDriver driver;
    QVERIFY(driver.open(three));
    const Qt::Alignment expected[]
        = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignLeft, Qt::AlignLeft};
    for (int column = 0; column < 5; ++column) {
        const QVariant alignment = driver.model()->index(0, column).data(Qt::TextAlignmentRole);
        QVERIFY(alignment.isValid());
        // The role holds both directions in one set of flags, so each is masked out and compared
        // by itself.
        QCOMPARE(Qt::Alignment(alignment.toInt()) & Qt::AlignHorizontal_Mask, expected[column]);
        QCOMPARE(Qt::Alignment(alignment.toInt()) & Qt::AlignVertical_Mask, Qt::AlignVCenter);
    }
}

void TestTableLook::currentCellFramed_data()
{
    QTest::addColumn<bool>("selected");
    QTest::newRow("current only") << false;
    QTest::newRow("current and selected") << true;
}

void TestTableLook::currentCellFramed()
{
    QFETCH(bool, selected);

    WindowDriver driver;
    QVERIFY(driver.open(three));
    // Keyboard focus goes only to a widget in the active window and may arrive some event-loop
    // turns later, hence the activation first and the wait after setFocus.
    QVERIFY(driver.activate());
    QTableView *table = driver.table();
    table->setFocus();
    QTRY_VERIFY(table->hasFocus());
    const QModelIndex cell = driver.model()->index(1, 3);
    // Both commands make the cell current; Clear leaves no cell selected, so the frame is tested
    // apart from the selection's own fill.
    table->selectionModel()->setCurrentIndex(
        cell, selected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Clear);
    const QRect rect = table->visualRect(cell);
    const QPalette palette = table->palette();
    const QRgb highlight = palette.color(QPalette::Active, QPalette::Highlight).rgb();
    const QImage shown = table->viewport()->grab().toImage();
    auto at = [&](int x, int y) { return shown.pixelColor(x, y).rgb(); };
    const int middleX = rect.center().x();
    const int middleY = rect.center().y();
    // Two pixels of the highlight colour on each side.
    for (int inward = 0; inward < 2; ++inward) {
        // right() and bottom() are the last pixels inside a QRect: with left 100 and width 50,
        // right() is 149, so the loop reads 149 and 148.
        QCOMPARE(at(rect.left() + inward, middleY), highlight);
        QCOMPARE(at(rect.right() - inward, middleY), highlight);
        QCOMPARE(at(middleX, rect.top() + inward), highlight);
        QCOMPARE(at(middleX, rect.bottom() - inward), highlight);
    }
    // Inside the frame, what sets it apart from the cell.
    if (selected)
        QCOMPARE(at(rect.left() + 2, middleY),
                 palette.color(QPalette::Active, QPalette::HighlightedText).rgb());
    else
        QVERIFY(at(rect.left() + 3, middleY) != highlight);

    // Without the focus there is no frame.
    driver.find<QLineEdit>("findField")->setFocus();
    QTRY_VERIFY(!table->hasFocus());
    const QImage unfocused = table->viewport()->grab().toImage();
    // left + 1 lay in the highlight frame before. A selected cell may keep a highlight fill, so
    // there it is the line at left + 2, just inside the frame, that must be gone.
    if (!selected)
        QVERIFY(unfocused.pixelColor(rect.left() + 1, middleY).rgb() != highlight);
    else
        QVERIFY(unfocused.pixelColor(rect.left() + 2, middleY)
                != palette.color(QPalette::Active, QPalette::HighlightedText));
}

void TestTableLook::sortIndicatorClearOfHeading_data()
{
    QTest::addColumn<QString>("style");
    for (const QString &key : QStyleFactory::keys())
        QTest::newRow(qPrintable(key)) << key;
}

void TestTableLook::sortIndicatorClearOfHeading()
{
    QFETCH(QString, style);

    WindowDriver driver;
    QVERIFY(driver.open(three));
    driver.trigger("actionSort_Cost_Ascending");
    QHeaderView *header = driver.table()->horizontalHeader();
    QVERIFY(qobject_cast<HeaderStyle *>(header->style()));
    // The same on each style this platform has, the window's own among them.
    HeaderStyle headerStyle(QStyleFactory::create(style));
    // Every section is given an arrow, though the window sorts by one column, so that each heading
    // is tried at its own width.
    for (int section = 0; section < header->count(); ++section) {
        QStyleOptionHeader option;
        option.initFrom(header);
        option.rect = QRect(header->sectionViewportPosition(section), 0,
                            header->sectionSize(section), header->height());
        option.section = section;
        option.orientation = Qt::Horizontal;
        option.state |= QStyle::State_Horizontal | QStyle::State_Raised;
        option.text = driver.model()->headerData(section, Qt::Horizontal).toString();
        option.textAlignment = header->defaultAlignment();
        option.sortIndicator = QStyleOptionHeader::SortDown;
        const QRect arrow = headerStyle.arrowRect(option, header);
        const QRect label = headerStyle.labelRect(option, header);
        // Cut short to the label's width, as the header does.
        const QString shown
            = header->fontMetrics().elidedText(option.text, Qt::ElideRight, label.width());
        QVERIFY(!shown.isEmpty());
        // The arrow may enter the label's rectangle but not the text: a left-aligned text 50 wide
        // in a label 80 wide leaves 30 free for it.
        const QRect text = QStyle::alignedRect(Qt::LeftToRight, option.textAlignment,
                                               header->fontMetrics().size(0, shown), label);
        QVERIFY2(!arrow.intersects(text),
                 qPrintable(QString("%1: the indicator at %2,%3 %4x%5 covers the heading")
                                .arg(option.text)
                                .arg(arrow.x())
                                .arg(arrow.y())
                                .arg(arrow.width())
                                .arg(arrow.height())));
        // QRect::contains is false for a null rectangle, so a style that yields no arrow at all
        // fails here although it passes the intersection check.
        QVERIFY(option.rect.contains(arrow));
    }
}

QTEST_MAIN(TestTableLook)
#include "tst_tablelook.moc"
