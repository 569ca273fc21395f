#ifndef WINDOWDRIVER_H
#define WINDOWDRIVER_H

#include "consistra.h"
#include "modalscript.h"
#include "settingsfolder.h"
#include "traintablemodel.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <QtTest>

#include <functional>
#include <memory>

// Presses the key where the keyboard focus is, as a user does; false, with a warning, when
// nothing has it.
bool press(QKeySequence key);

// The real main window, shown, worked the way a user works it: menus, buttons, cells, and
// the modal windows answered by a ModalScript. Widgets are found by object name.
//
// Two kinds of command: open, create, editCell and pressEnter say whether the user's step
// worked (false with a warning that says why); errorsOpening, errorsCreating, setCell,
// newRecord and deleteRow answer the windows they expect and give the texts of the "ERROR"
// boxes that came up (empty when none), and any other window fails the test.
class WindowDriver
{
public:
    WindowDriver();

    // Makes the main window the active one, as a user's window manager does when a modal
    // dialog has closed; the offscreen platform leaves no window active then, so no widget
    // has the keyboard focus.
    bool activate();

    template<typename T = QWidget> T *find(const char *name) const
    {
        return window.findChild<T *>(name);
    }
    QTableView *table() const { return find<QTableView>("trainTable"); }
    QAbstractItemModel *model() const { return table()->model(); }
    // The window's train model, under the table's sorting and finding.
    TrainTableModel *trainModel() const;
    QString count() const { return find<QLabel>("numberOfTrains")->text(); }
    QString cost() const { return find<QLabel>("totalCost")->text(); }

    void trigger(const char *action) { window.findChild<QAction *>(action)->trigger(); }
    void click(const char *button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }

    // Chooses path in the Open Database dialog. True when that dialog was the only modal
    // window and a table model came up.
    bool open(const QString &path) { return choose("actionOpen_Database", path); }
    // The same through New Database, for a file that does not exist yet.
    bool create(const QString &path) { return choose("actionNew_Database", path); }

    // The cells of one table row as the view shows them.
    QStringList row(int row) const;

    // Clicks the cell; with control held it is added to the selection.
    void clickCell(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Clicks the column's heading, as a user sorts.
    void clickHeader(int column);

    // Opens the view's own editor of the cell by a double-click in the active window, as a
    // user does. Null, with a warning that says why, when no editor came up or the keyboard
    // focus is not in it: keys typed then would go elsewhere.
    QWidget *openEditor(int row, int column);

    // Presses Enter where a user's keys go, in the cell's open editor. True once the editor
    // has closed; false, with a warning that says why, otherwise.
    bool pressEnter(int row, int column);

    // Types text into the cell through the view's own editor, opened by a double-click in the
    // active window and closed with Enter, the keys going where a user's go: to the widget
    // with the keyboard focus, which must be the editor. False, with a warning that says why,
    // when no editor came up, it had no focus or it stayed open.
    bool editCell(int row, int column, const QString &text);

    // Chooses path in the Open Database dialog; the boxes that followed.
    QStringList errorsOpening(const QString &path);
    // The same through New Database.
    QStringList errorsCreating(const QString &path);
    // What the table's editor does once the user has typed the value and pressed Enter.
    QStringList setCell(int row, int column, const QVariant &value);
    // Presses New Record.
    QStringList newRecord();
    // Selects the row's first cell, presses Delete Selected and answers Yes.
    QStringList deleteRow(int row);

    // The table, both totals and the file agree, once the window has followed what other
    // programs committed, and the file is sound; fails the test otherwise.
    void checkMatchesFile(const QString &path) const;

private:
    // Before the window: it reads its settings as it is made.
    std::unique_ptr<SettingsFolder> settings;

public:
    Consistra window;

private:
    // Empty when the keyboard focus is in the editor; otherwise where it is.
    static QString focusOutside(const QWidget *editor);
    bool choose(const char *action, const QString &path);
    // Runs action with a file dialog answered for each path in answers ("Yes" presses Yes on
    // a box instead); the texts of the "ERROR" boxes that came up after them.
    QStringList errorsOf(const std::function<void()> &action, const QStringList &answers);
};

#endif // WINDOWDRIVER_H
