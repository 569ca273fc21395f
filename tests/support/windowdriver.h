#ifndef WINDOWDRIVER_H
#define WINDOWDRIVER_H

#include "consistra.h"
#include "modalscript.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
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
        activate();
    }

    // Makes the main window the active one, as a user's window manager does when a modal
    // dialog has closed; the offscreen platform leaves no window active then, so no widget
    // has the keyboard focus.
    bool activate()
    {
        if (window.isActiveWindow())
            return true;
        window.activateWindow();
        if (QTest::qWaitForWindowActive(&window))
            return true;
        qWarning("the main window did not become active");
        return false;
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

    // Opens the view's own editor of the cell by a double-click in the active window, as a
    // user does. Null, with a warning that says why, when no editor came up or the keyboard
    // focus is not in it: keys typed then would go elsewhere.
    QWidget *openEditor(int row, int column)
    {
        if (!activate())
            return nullptr;
        const QModelIndex index = model()->index(row, column);
        table()->scrollTo(index);
        // QTest's double-click is only the second half of one.
        clickCell(row, column);
        const QRect cell = table()->visualRect(index);
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QWidget *editor = table()->indexWidget(index);
        const QString failure = editor ? focusOutside(editor) : "no editor came up";
        if (failure.isEmpty())
            return editor;
        qWarning("openEditor(%d, %d): %s", row, column, qPrintable(failure));
        return nullptr;
    }

    // Presses Enter where a user's keys go, in the cell's open editor. True once the editor
    // has closed; false, with a warning that says why, otherwise.
    bool pressEnter(int row, int column)
    {
        const QModelIndex index = model()->index(row, column);
        QWidget *editor = table()->indexWidget(index);
        QString failure = editor ? focusOutside(editor) : "no editor is open";
        if (failure.isEmpty()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The delegate commits and closes the editor from a queued call.
            if (!QTest::qWaitFor([&] { return !table()->indexWidget(index); }))
                failure = "the editor stayed open after Enter";
        }
        if (failure.isEmpty())
            return true;
        qWarning("pressEnter(%d, %d): %s", row, column, qPrintable(failure));
        return false;
    }

    // Types text into the cell through the view's own editor, opened by a double-click in the
    // active window and closed with Enter, the keys going where a user's go: to the widget
    // with the keyboard focus, which must be the editor. False, with a warning that says why,
    // when no editor came up, it had no focus or it stayed open.
    bool editCell(int row, int column, const QString &text)
    {
        if (!openEditor(row, column))
            return false;
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, text);
        return pressEnter(row, column);
    }

    Consistra window;

private:
    // Empty when the keyboard focus is in the editor; otherwise where it is.
    static QString focusOutside(const QWidget *editor)
    {
        const QWidget *focus = QApplication::focusWidget();
        if (focus && (focus == editor || editor->isAncestorOf(focus)))
            return QString();
        return QString("the keyboard focus is on %1, not on the editor")
            .arg(focus ? focus->metaObject()->className() : "no widget");
    }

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
