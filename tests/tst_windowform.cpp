/*
 * Compares the built window with a written-down picture of it: the names, classes, parents and
 * texts of its objects, the layout cells, the menu entries, the slots, the starting values and the
 * place on the screen. The form checks make a fresh window through WindowDriver and look objects
 * up by name, so an object renamed or moved in the form has to be changed here as well.
 * slotsInOrder() needs no window and reads the static meta-object, while startsWithinScreen()
 * builds the window itself because it must place it before showing it. A hand-written main sets
 * the resolution attribute ahead of the application.
 */
#include "consistra.h"
#include "modalscript.h"
#include "openfiles.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "windowdriver.h"
#include "windowplacement.h"

#include <QAction>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QWindow>
#include <QtTest>

#include <cstdlib>

namespace {

// The text a form object shows: a menu's title, otherwise its text property, if any.
QString shownText(const QObject *object)
{
    // QMenu has a title property but no text property, so without this case a menu's row would be
    // compared with an empty string.
    if (auto *menu = qobject_cast<const QMenu *>(object))
        return menu->title();
    // A property the object lacks gives an invalid QVariant, which turns into the empty string
    // expected for layouts and bars.
    return object->property("text").toString();
}

} // namespace

// The window as its form makes it: the objects, their layout, the menus, the state it
// starts in and its place on the screen.
class TestWindowForm : public QObject
{
    Q_OBJECT

private slots:
    void formObjects_data();
    void formObjects();
    void layoutPlaces();
    void menus();
    void slotsInOrder();
    void startState();
    void startsWithinScreen_data();
    void startsWithinScreen();

private:
    QTemporaryDir dir;
};

// The parent is the QObject parent, not the place where the object shows: actions belong to the
// window although menus list them, and findField belongs to centralWidget although findLayout
// arranges it. A nested layout, such as findLayout, has the outer layout as its parent.
void TestWindowForm::formObjects_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("text");

    const struct
    {
        // The initialisers below follow this order. QTestData turns a const char * into a QString
        // from UTF-8, which keeps the "…" in the texts whole.
        const char *name, *className, *parent, *text;
    } objects[] = {
        {"actionOpen_Database", "QAction", "Consistra", "&Open Database"},
        {"actionExit", "QAction", "Consistra", "E&xit"},
        {"actionAbout_This_Program", "QAction", "Consistra", "&About This Program"},
        {"actionNew_Database", "QAction", "Consistra", "&New Database"},
        {"actionClose", "QAction", "Consistra", "&Close"},
        {"actionImport_CSV", "QAction", "Consistra", "&Import CSV…"},
        {"actionExport_CSV", "QAction", "Consistra", "&Export CSV…"},
        {"actionPrint", "QAction", "Consistra", "&Print…"},
        {"actionExport_PDF", "QAction", "Consistra", "Export P&DF…"},
        {"actionUndo", "QAction", "Consistra", "&Undo"},
        {"actionRedo", "QAction", "Consistra", "&Redo"},
        {"actionCopy_Cells", "QAction", "Consistra", "&Copy"},
        {"actionPaste_Cells", "QAction", "Consistra", "&Paste"},
        {"centralWidget", "QWidget", "Consistra", ""},
        {"gridLayout_2", "QGridLayout", "centralWidget", ""},
        {"findLayout", "QHBoxLayout", "gridLayout_2", ""},
        {"findField", "QLineEdit", "centralWidget", ""},
        {"findCount", "QLabel", "centralWidget", ""},
        {"trainTable", "QTableView", "centralWidget", ""},
        {"statsWidget", "QWidget", "centralWidget", ""},
        {"horizontalLayout", "QHBoxLayout", "statsWidget", ""},
        {"numberOfTrainsLbl", "QLabel", "statsWidget", "Total Number of Trains:"},
        {"numberOfTrains", "QLabel", "statsWidget", "0"},
        {"totalCostLbl", "QLabel", "statsWidget", "Total Cost:"},
        {"totalCost", "QLabel", "statsWidget", "0"},
        {"pushButton", "QPushButton", "statsWidget", "&New Record"},
        {"deleteButton", "QPushButton", "statsWidget", "&Delete Selected"},
        {"menuBar", "QMenuBar", "Consistra", ""},
        {"menuConsistra", "QMenu", "menuBar", "&File"},
        {"menuRecent", "QMenu", "menuConsistra", "Open &Recent"},
        {"menuEdit", "QMenu", "menuBar", "&Edit"},
        {"menuSort", "QMenu", "menuBar", "&Sort"},
        {"menuAbout", "QMenu", "menuBar", "&About"},
        {"statusBar", "QStatusBar", "Consistra", ""},
    };
    // The object's name is also the row's name, so a failure says which object is wrong and one
    // object can be run alone.
    for (const auto &object : objects)
        QTest::newRow(object.name)
            << object.name << object.className << object.parent << object.text;
}

void TestWindowForm::formObjects()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QString, text);

    WindowDriver driver;
    const QList<QObject *> found = driver.window.findChildren<QObject *>(name);
    // The search goes through all levels, so this catches a missing object and a name used twice.
    // It also has to come before first(), which must not be called on an empty list.
    QCOMPARE(found.size(), 1);
    QObject *object = found.first();
    // The exact class is wanted: a subclass of QTableView would pass a qobject_cast but fails
    // here.
    QCOMPARE(QString(object->metaObject()->className()), className);
    QVERIFY(object->parent());
    QCOMPARE(object->parent()->objectName(), parentName);
    QCOMPARE(shownText(object), text);
    // A QMenu is a popup and so a window of its own even with a parent. Other widgets must be
    // embedded in the main window.
    if (auto *widget = qobject_cast<QWidget *>(object); widget && className != "QMenu")
        QVERIFY(!widget->isWindow());
}

// Walks the layouts from the outside in: the grid of the central widget, the find row nested in
// it, then the row of totals and buttons. Each cast is verified before use, because a failed
// QVERIFY returns from the test at once.
void TestWindowForm::layoutPlaces()
{
    WindowDriver driver;
    QMainWindow &window = driver.window;
    auto *central = driver.find<QWidget>("centralWidget");
    auto *stats = driver.find<QWidget>("statsWidget");
    QCOMPARE(window.centralWidget(), central);
    QCOMPARE(window.menuBar(), driver.find<QMenuBar>("menuBar"));
    QCOMPARE(window.statusBar(), driver.find<QStatusBar>("statusBar"));
    QCOMPARE(window.statusBar()->currentMessage(), QString());

    auto *grid = qobject_cast<QGridLayout *>(central->layout());
    QVERIFY(grid);
    QCOMPARE(grid->objectName(), QString("gridLayout_2"));
    QCOMPARE(grid->spacing(), 6);
    QCOMPARE(grid->contentsMargins(), QMargins(11, 11, 11, 11));
    // Exactly three items, which the loop below then places one by one, so nothing else can sit in
    // the grid.
    QCOMPARE(grid->count(), 3);
    // The find row above the table, then the table, then the totals and the buttons.
    auto *findRow = grid->findChild<QHBoxLayout *>("findLayout");
    QVERIFY(findRow);
    QCOMPARE(findRow->count(), 2);
    QCOMPARE(findRow->itemAt(0)->widget(), driver.find<QWidget>("findField"));
    QCOMPARE(findRow->itemAt(1)->widget(), driver.find<QWidget>("findCount"));
    QCOMPARE(driver.find<QLineEdit>("findField")->placeholderText(), QString("Find"));
    // A nested layout is itself the grid's item, so findRow can be compared as it is. A widget is
    // wrapped in an item, which has to be looked up. For a widget outside the grid, indexOf()
    // gives -1 and itemAt(-1) gives null.
    const QLayoutItem *cells[] = {findRow, grid->itemAt(grid->indexOf(driver.table())),
                                  grid->itemAt(grid->indexOf(stats))};
    for (int row = 0; row < 3; ++row) {
        // Stays -1 when no grid item matches, including a null entry in cells, and the check after
        // the search then fails before getItemPosition() is asked.
        int index = -1;
        for (int i = 0; i < grid->count(); ++i)
            if (grid->itemAt(i) == cells[row])
                index = i;
        QVERIFY(index >= 0);
        int r, c, rowSpan, columnSpan;
        grid->getItemPosition(index, &r, &c, &rowSpan, &columnSpan);
        // The position in cells is also the expected grid row: the table, at 1, must give {1, 0,
        // 1, 1}, the second row, first column, with no spanning.
        QCOMPARE(QVector<int>({r, c, rowSpan, columnSpan}), QVector<int>({row, 0, 1, 1}));
        // An empty alignment lets the item fill its cell; any flag would hold it at its preferred
        // size.
        QCOMPARE(grid->itemAt(index)->alignment(), Qt::Alignment());
    }

    auto *row = qobject_cast<QHBoxLayout *>(stats->layout());
    QVERIFY(row);
    QCOMPARE(row->objectName(), QString("horizontalLayout"));
    QCOMPARE(row->spacing(), 6);
    QCOMPARE(row->contentsMargins(), QMargins(11, 11, 11, 11));
    QStringList order;
    for (int i = 0; i < row->count(); ++i) {
        // Spacers and nested layouts have no widget. This rules them out of the row and guards the
        // call on the next line.
        QVERIFY(row->itemAt(i)->widget());
        order << row->itemAt(i)->widget()->objectName();
        // With no stretch factor set, the widgets' own size policies share out the width.
        QCOMPARE(row->stretch(i), 0);
        QCOMPARE(row->itemAt(i)->alignment(), Qt::Alignment());
    }
    QCOMPARE(order,
             QStringList({"numberOfTrainsLbl", "numberOfTrains", "totalCostLbl", "totalCost",
                          "pushButton", "deleteButton"}));

    // The menu bar spans the top of the window.
    const QRect bar = window.menuBar()->geometry();
    // The geometry is relative to the window, so (0, 0) is its top left corner inside the frame.
    // 1024 is the width of the form.
    QCOMPARE(bar.topLeft(), QPoint(0, 0));
    QCOMPARE(bar.width(), 1024);
}

void TestWindowForm::menus()
{
    WindowDriver driver;
    auto *file = driver.find<QMenu>("menuConsistra");
    auto *edit = driver.find<QMenu>("menuEdit");
    auto *sort = driver.find<QMenu>("menuSort");
    auto *about = driver.find<QMenu>("menuAbout");
    // Compares pointers in order, so an extra, missing or swapped menu fails even if the titles
    // look right.
    QCOMPARE(driver.window.menuBar()->actions(),
             QList<QAction *>({file->menuAction(), edit->menuAction(), sort->menuAction(),
                               about->menuAction()}));

    QStringList fileEntries;
    // Each entry becomes one string of name and text. A submenu's own action is not what the form
    // names, so the name is taken from the menu, giving "menuRecent Open &Recent". Separators have
    // neither and become a fixed word.
    for (const QAction *action : file->actions())
        fileEntries << (action->isSeparator()
                            ? "separator"
                            : (action->menu() ? action->menu()->objectName() : action->objectName())
                                + " " + action->text());
    QCOMPARE(fileEntries,
             QStringList({"actionOpen_Database &Open Database", "menuRecent Open &Recent",
                          "actionNew_Database &New Database", "actionClose &Close", "separator",
                          "actionImport_CSV &Import CSV…", "actionExport_CSV &Export CSV…",
                          "separator", "actionPrint &Print…", "actionExport_PDF Export P&DF…",
                          "separator", "actionExit E&xit"}));
    QStringList editEntries;
    for (const QAction *action : edit->actions())
        editEntries << (action->isSeparator() ? "separator"
                                              : action->objectName() + " " + action->text());
    QCOMPARE(editEntries,
             QStringList({"actionUndo &Undo", "actionRedo &Redo", "separator",
                          "actionCopy_Cells &Copy", "actionPaste_Cells &Paste"}));
    QCOMPARE(about->actions(),
             QList<QAction *>({driver.find<QAction>("actionAbout_This_Program")}));
    QCOMPARE(about->actions().first()->text(), QString("&About This Program"));
}

// Reads what moc recorded for the class. The order is that of the declarations, so moving a slot
// in the header fails this test as surely as renaming one.
void TestWindowForm::slotsInOrder()
{
    const QMetaObject &meta = Consistra::staticMetaObject;
    QCOMPARE(QString(meta.className()), QString("Consistra"));
    // The direct base class is compared, so a class put between the two would fail.
    QCOMPARE(meta.superClass(), &QMainWindow::staticMetaObject);
    QStringList declared;
    // methodCount() includes inherited methods; starting at methodOffset() leaves those out.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Signals and invokable methods are listed by the meta-object too, and one declared in the
        // class would stop the test here.
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Private);
        QCOMPARE(method.returnType(), int(QMetaType::Void));
        declared << QString(method.methodSignature());
    }
    // The on_object_signal names follow the pattern that QMetaObject::connectSlotsByName() matches
    // with object names, so such a slot and its object have to be renamed together. The signatures
    // are in normalised form, with the argument types but no names.
    QCOMPARE(
        declared,
        QStringList({"on_actionExit_triggered()", "on_actionOpen_Database_triggered()",
                     "on_actionAbout_This_Program_triggered()", "on_actionNew_Database_triggered()",
                     "on_pushButton_clicked()", "db_updated(Totals)", "on_deleteButton_clicked()",
                     "on_actionImport_CSV_triggered()", "on_actionExport_CSV_triggered()",
                     "on_actionClose_triggered()"}));
    // The count includes inherited properties, so equality with the offset means that the class
    // declares none of its own.
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
}

void TestWindowForm::startState()
{
    WindowDriver driver;
    QCOMPARE(driver.window.objectName(), QString("Consistra"));
    // The form's size, which the window starts at where the screen has room for it and its
    // frame. This one is shown as the form makes it, not placed on the screen as in main.
    QCOMPARE(driver.window.size(), QSize(1024, 768));
    QCOMPARE(driver.window.windowTitle(), QString("Consistra"));
    // Without an open catalogue the table has no model, so code that uses the model must allow for
    // null.
    QVERIFY(!driver.model());
    QCOMPARE(driver.count(), QString("0"));
    QCOMPARE(driver.cost(), QString("0"));
    // The table keeps the toolkit's selection and editing defaults.
    QCOMPARE(driver.table()->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(driver.table()->selectionBehavior(), QAbstractItemView::SelectItems);
    // Compared with a new table and not with a fixed set of flags, so the expected value is the
    // toolkit's own.
    QCOMPARE(driver.table()->editTriggers(), QTableView().editTriggers());
}

void TestWindowForm::startsWithinScreen_data()
{
    QTest::addColumn<bool>("frameLate");
    QTest::newRow("frame known before the window is shown") << false;
    // As on X11, where a window manager puts its frame around the window only once it is shown:
    // the first placement had no frame to go by and left the window too large.
    QTest::newRow("frame known only once shown") << true;
}

// Placed as main places it, on a screen too small for 1024 x 768: the offscreen platform's one
// screen is 800 x 600, with frames 2 px wide. Elsewhere (Windows) the screen is what it is.
void TestWindowForm::startsWithinScreen()
{
    QFETCH(bool, frameLate);

    Consistra window(nullptr);
    placeOnScreen(&window);
    // Remembered before the window is shown, to tell later whether showing it moved or resized it.
    const QRect placed = window.geometry();
    // Undoes the placement with a size larger than the small screen, so the window has to be
    // fitted again after it is shown.
    if (frameLate)
        window.setGeometry(QRect(0, 0, 1024, 768));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    // The native window exists only once the widget has been created on the platform, so
    // windowHandle() is asked for after show().
    const QMargins frame = window.windowHandle()->frameMargins();
    // The numbers hold for the offscreen platform alone; they confirm that the small-screen case
    // is really being tested there.
    if (QGuiApplication::platformName() == "offscreen") {
        QCOMPARE(available, QRect(0, 0, 800, 600));
        QCOMPARE(frame, QMargins(2, 2, 2, 2));
    }
    // Checked repeatedly, because the fitting after show() may need further events. The message
    // gives the last frame if it never fits.
    QTRY_VERIFY2(available.contains(window.frameGeometry()),
                 qPrintable(QString("frame %1, %2 %3 x %4")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
    // As large as the area allows, up to the form's size.
    const QSize room = available.size().shrunkBy(frame);
    // On the 800 x 600 screen, frames of 2 on each side leave 796 x 596, smaller than the form and
    // so the expected size. A larger screen gives 1024 x 768.
    QCOMPARE(window.size(), room.boundedTo(QSize(1024, 768)));
    // Where the frame was known, the window was in its place before it showed.
    if (!frameLate)
        QCOMPARE(window.geometry(), placed);
}

int main(int argc, char *argv[])
{
    // Set before the application object is made, so the fixed resolution already holds while the
    // application starts up.
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QApplication application(argc, argv);
    TestWindowForm test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowform.moc"
