#ifndef WINDOWDRIVER_H
#define WINDOWDRIVER_H

#include "consistra.h"
#include "modalscript.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <functional>

// The real main window, shown, worked the way a user works it: menus, buttons, cells, and
// the modal windows answered by a ModalScript. Widgets are found by object name.
class WindowDriver
{
public:
    WindowDriver() : window(nullptr)
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the main window did not become active");
    }

    template<typename T = QWidget> T *find(const char *name) const
    {
        return window.findChild<T *>(name);
    }
    QTableView *table() const { return find<QTableView>("trainTable"); }
    QAbstractItemModel *model() const { return table()->model(); }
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
    QStringList row(int row) const
    {
        QStringList cells;
        for (int column = 0; column < model()->columnCount(); ++column)
            cells << model()->index(row, column).data().toString();
        return cells;
    }

    // Clicks the cell; with control held it is added to the selection.
    void clickCell(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QRect cell = table()->visualRect(model()->index(row, column));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    // Opens the view's own editor of the cell by a double-click, as a user does; null when
    // none came up.
    QWidget *openEditor(int row, int column)
    {
        const QModelIndex index = model()->index(row, column);
        table()->scrollTo(index);
        // QTest's double-click is only the second half of one.
        clickCell(row, column);
        const QRect cell = table()->visualRect(index);
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        return table()->indexWidget(index);
    }

    // Presses Enter in the cell's open editor. True once the editor has closed.
    bool pressEnter(int row, int column)
    {
        const QModelIndex index = model()->index(row, column);
        QWidget *editor = table()->indexWidget(index);
        if (!editor)
            return false;
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits and closes the editor from a queued call.
        return QTest::qWaitFor([&] { return !table()->indexWidget(index); });
    }

    // Types text into the cell through the view's own editor, opened by a double-click and
    // closed with Enter. False when no editor came up or it stayed open.
    bool editCell(int row, int column, const QString &text)
    {
        QWidget *editor = openEditor(row, column);
        if (!editor)
            return false;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        return pressEnter(row, column);
    }

    Consistra window;

private:
    bool choose(const char *action, const QString &path)
    {
        ModalScript script;
        script.chooseFile(path);
        trigger(action);
        if (script.finished() && script.seen().size() == 1 && model())
            return true;
        // A failed step has said what went wrong already; this names what the window did.
        QStringList saw;
        for (const ModalScript::Seen &seen : script.seen())
            saw << QString("%1 \"%2\" %3").arg(seen.className, seen.title, seen.text);
        if (!model())
            saw << "no table model";
        qWarning("%s %s: %s", action, qPrintable(path), qPrintable(saw.join("; ")));
        return false;
    }
};

#endif // WINDOWDRIVER_H
