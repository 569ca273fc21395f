/*
 * Opens a catalogue in a real window and sorts it by menu keys and by header clicks, checking that
 * the rows, the header's sort indicator and the checked Sort entry agree. Each test has its own
 * WindowDriver and opens the file whose path init() left in six. A last test walks the whole menu
 * bar and gathers its access key faults as text, so that one run names them all.
 */
#include "cataloguefolder.h"
#include "sixtrains.h"
#include "sqlitefile.h"
#include "windowdriver.h"

#include <QMenu>
#include <QMenuBar>
#include <QtTest>

namespace {

// The popup menu open now, once it shows.
QMenu *openPopup()
{
    QMenu *menu = nullptr;
    // qWaitFor keeps processing events while it polls, which lets the menu appear. On a timeout
    // menu may still point to a popup that isn't visible, so the result is decided by shown and
    // not by the pointer.
    const bool shown = QTest::qWaitFor([&menu] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
    });
    return shown ? menu : nullptr;
}

// The access key of an entry's text: the letter after a single &, or nothing.
QChar accessKey(const QString &text)
{
    // Stops one short of the end, so a trailing & counts as no key and index + 1 stays in range.
    for (int index = 0; index + 1 < text.size(); ++index) {
        if (text.at(index) != '&')
            continue;
        // Lower case, so that &Sort and &save count as the same key.
        if (text.at(index + 1) != '&')
            return text.at(index + 1).toLower();
        // && displays a plain ampersand. Both are stepped over, so "A && &B" gives b and not a
        // space.
        ++index;
    }
    return QChar();
}

// Every entry of menus that has no access key, or one that another entry beside it has.
void checkAccessKeys(const QString &where, const QList<QAction *> &entries, QStringList *faults)
{
    // Made anew for each call, so a letter may recur in different menus and clashes only within
    // one.
    QMap<QChar, QString> taken;
    for (const QAction *entry : entries) {
        if (entry->isSeparator())
            continue;
        const QChar key = accessKey(entry->text());
        if (key.isNull())
            *faults << where + ": \"" + entry->text() + "\" has no access key";
        else if (taken.contains(key))
            *faults << where + ": \"" + entry->text() + "\" and \"" + taken.value(key) + "\" share "
                    + key;
        // Replaces an earlier holder of the key, so a third entry with it is reported against the
        // second.
        taken.insert(key, entry->text());
        if (entry->menu())
            checkAccessKeys(where + " > " + entry->text(), entry->menu()->actions(), faults);
    }
}

} // namespace

class TestSortMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void sortFromKeyboard_data();
    void sortFromKeyboard();
    void headerClickShownInMenu();
    void everyMenuEntryHasAccessKey();

private:
    CatalogueFolder folder;
    QString six;
};

// Qt Test calls this before each test function and each data row.
void TestSortMenu::init()
{
    QVERIFY(folder.begin());
    six = folder.catalogue("six.db", sixTrains());
}

void TestSortMenu::sortFromKeyboard_data()
{
    // The first key picks the column's submenu, the second the direction within it.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("checked");

    QTest::newRow("road number up") << QList<int>({Qt::Key_N, Qt::Key_A}) << 1
                                    << QStringList({"5", "7", "9", "100", "402", "40217"})
                                    << "actionSort_Road_Number_Ascending";
    QTest::newRow("road number down") << QList<int>({Qt::Key_N, Qt::Key_D}) << 1
                                      << QStringList({"40217", "402", "100", "9", "7", "5"})
                                      << "actionSort_Road_Number_Descending";
    // Equal costs (300 twice, 20 twice) look alike here, so the order of rows within a tie isn't
    // checked.
    QTest::newRow("cost down") << QList<int>({Qt::Key_C, Qt::Key_D}) << 2
                               << QStringList({"65535", "300", "300", "20", "20", "0"})
                               << "actionSort_Cost_Descending";
    QTest::newRow("type up") << QList<int>({Qt::Key_T, Qt::Key_A}) << 3
                             << QStringList(
                                    {"Boxcar", "boxcar", "Boxcar", "Hopper", "Reefer", "Tank"})
                             << "actionSort_Type_Ascending";
}

void TestSortMenu::sortFromKeyboard()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, column);
    QFETCH(QStringList, shown);
    QFETCH(QString, checked);

    WindowDriver driver;
    QVERIFY(driver.open(six));
    // The key clicks below go to the focus widget, which is null unless the window is active.
    QVERIFY(driver.activate());
    auto shownColumn = [&](int which) {
        QStringList cells;
        for (int row = 0; row < driver.model()->rowCount(); ++row)
            cells << driver.row(row).at(which);
        return cells;
    };
    // Kept to compare with after List Order is chosen at the end.
    const QStringList listOrder = shownColumn(1);
    QCOMPARE(listOrder, QStringList({"40217", "9", "100", "5", "402", "7"}));

    // Alt+S opens Sort, the column's letter its entries, A or D sorts.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QMenu *sort = openPopup();
    QVERIFY(sort);
    QCOMPARE(sort->objectName(), QString("menuSort"));
    QTest::keyClick(sort, Qt::Key(keys.at(0)));
    // Until the submenu is the active popup, the second key would go to the Sort menu itself.
    QTRY_VERIFY(openPopup() && openPopup() != sort);
    QTest::keyClick(openPopup(), Qt::Key(keys.at(1)));
    QTRY_VERIFY(!QApplication::activePopupWidget());
    if (column == 3) {
        // Boxcar and boxcar are one word to the sort; their order among them is the list's.
        QStringList folded = shownColumn(3);
        // Compared before folding, so Hopper, Reefer and Tank must match in case too.
        QCOMPARE(folded.mid(3), shown.mid(3));
        for (QString &type : folded)
            type = type.toLower();
        QCOMPARE(folded.mid(0, 3), QStringList({"boxcar", "boxcar", "boxcar"}));
    } else {
        QCOMPARE(shownColumn(column), shown);
    }
    QHeaderView *header = driver.table()->horizontalHeader();
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), column);
    QVERIFY(driver.find<QAction>(qPrintable(checked))->isChecked());

    // Alt+S, L: the list's own order again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    sort = openPopup();
    QVERIFY(sort);
    QTest::keyClick(sort, Qt::Key_L);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(shownColumn(1), listOrder);
    QVERIFY(!header->isSortIndicatorShown());
    QVERIFY(driver.find<QAction>("actionSort_List_Order")->isChecked());
}

void TestSortMenu::headerClickShownInMenu()
{
    WindowDriver driver;
    QVERIFY(driver.open(six));
    QHeaderView *header = driver.table()->horizontalHeader();
    // A point just inside the left edge of the Cost section, in the viewport's coordinates, as the
    // clicks go to the viewport.
    const QPoint cost(header->sectionViewportPosition(2) + 5, header->height() / 2);
    // Clicks on one header go round: ascending, descending, then list order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, cost);
    QVERIFY(driver.find<QAction>("actionSort_Cost_Ascending")->isChecked());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, cost);
    QVERIFY(driver.find<QAction>("actionSort_Cost_Descending")->isChecked());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, cost);
    QVERIFY(driver.find<QAction>("actionSort_List_Order")->isChecked());
}

void TestSortMenu::everyMenuEntryHasAccessKey()
{
    WindowDriver driver;
    // With a catalogue open, so that Open Recent has an entry.
    QVERIFY(driver.open(six));
    QStringList faults;
    checkAccessKeys("menu bar", driver.window.menuBar()->actions(), &faults);
    QCOMPARE(faults, QStringList());
    // Without an entry in Open Recent, the walk above would have passed over that menu with
    // nothing checked.
    QVERIFY(!driver.find<QMenu>("menuRecent")->actions().isEmpty());
}

QTEST_MAIN(TestSortMenu)
#include "tst_sortmenu.moc"
