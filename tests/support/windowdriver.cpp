/*
 * Drives the main window with mouse clicks, keys and scripted dialog answers, and compares it with
 * the catalogue file. Actions that may bring up error boxes run through errorsOf, which queues the
 * expected answers first and returns the texts of the boxes that follow them. Cell editing runs
 * from openEditor through typed keys to pressEnter and depends on the keyboard focus, so the
 * window has to be active. Most helpers report trouble with qWarning and a result the test can
 * check; fail marks the test as failed at once but returns.
 */
#include "windowdriver.h"

#include "costsum.h"
#include "recordrows.h"
#include "sqlitefile.h"
#include "tablecheck.h"

#include <QCoreApplication>
#include <QItemSelectionModel>

namespace {

void fail(const QString &what)
{
    QTest::qFail(qPrintable(what), __FILE__, __LINE__);
}

} // namespace

bool press(QKeySequence key)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus) {
        qWarning("no widget has the keyboard focus");
        return false;
    }
    // One int holds the key and its modifiers: Ctrl+Z is 0x0400005A, which the mask splits into
    // 0x04000000 and 0x5A. Only the first combination of a longer sequence is sent.
    const int combined = key[0];
    QTest::keyClick(focus, Qt::Key(combined & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
    return true;
}

// Where the test holds a folder, settings stays null and the window uses the held one.
WindowDriver::WindowDriver()
    : settings(SettingsFolder::held()
                   ? nullptr
                   : std::make_unique<SettingsFolder>(SettingsFolder::Kind::ForOneWindow)),
      window(nullptr)
{
    window.show();
    activate();
}

bool WindowDriver::activate()
{
    if (window.isActiveWindow())
        return true;
    window.activateWindow();
    if (QTest::qWaitForWindowActive(&window))
        return true;
    qWarning("the main window did not become active");
    return false;
}

QStringList WindowDriver::row(int row) const
{
    QStringList cells;
    for (int column = 0; column < model()->columnCount(); ++column)
        cells << model()->index(row, column).data().toString();
    return cells;
}

void WindowDriver::clickHeader(int column)
{
    QHeaderView *header = table()->horizontalHeader();
    // Five pixels inside the section's left edge, at half the header's height. The position allows
    // for horizontal scrolling.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

void WindowDriver::clickCell(int row, int column, Qt::KeyboardModifiers modifiers)
{
    const QRect cell = table()->visualRect(model()->index(row, column));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, modifiers, cell.center());
}

QWidget *WindowDriver::openEditor(int row, int column)
{
    if (!activate())
        return nullptr;
    const QModelIndex index = model()->index(row, column);
    // Mouse events go to a point in the viewport, so the cell has to be scrolled into it before
    // its rectangle is taken.
    table()->scrollTo(index);
    // QTest's double-click is only the second half of one.
    clickCell(row, column);
    const QRect cell = table()->visualRect(index);
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QWidget *editor = table()->indexWidget(index);
    // An editor without the focus counts as a failure, since editCell and pressEnter send their
    // keys to whichever widget has it.
    const QString failure = editor ? focusOutside(editor) : "no editor came up";
    if (failure.isEmpty())
        return editor;
    qWarning("openEditor(%d, %d): %s", row, column, qPrintable(failure));
    return nullptr;
}

bool WindowDriver::pressEnter(int row, int column)
{
    const QModelIndex index = model()->index(row, column);
    QWidget *editor = table()->indexWidget(index);
    QString failure = editor ? focusOutside(editor) : "no editor is open";
    if (failure.isEmpty()) {
        // The key goes to the focus widget, which may be a child of the editor and not the editor
        // itself.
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

bool WindowDriver::editCell(int row, int column, const QString &text)
{
    if (!openEditor(row, column))
        return false;
    QWidget *focus = QApplication::focusWidget();
    // Selects the old text so that the first typed key replaces it. With an empty text nothing is
    // typed, and the old value stays.
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focus, text);
    return pressEnter(row, column);
}

QStringList WindowDriver::errorsOpening(const QString &path)
{
    return errorsOf([this] { trigger("actionOpen_Database"); }, {path});
}

QStringList WindowDriver::errorsCreating(const QString &path)
{
    return errorsOf([this] { trigger("actionNew_Database"); }, {path});
}

QStringList WindowDriver::setCell(int row, int column, const QVariant &value)
{
    return errorsOf(
        [&] {
            // Sets the value through the model without an editor, so a test can give values that
            // could not be typed.
            QAbstractItemModel *shown = model();
            if (!shown)
                fail("no table to edit");
            else
                shown->setData(shown->index(row, column), value, Qt::EditRole);
        },
        {});
}

TrainTableModel *WindowDriver::trainModel() const
{
    // The table's model may be the train model itself or one proxy over it. With anything else, or
    // no model, the casts give null.
    auto *rows = qobject_cast<QAbstractProxyModel *>(model());
    return qobject_cast<TrainTableModel *>(rows ? rows->sourceModel() : model());
}

QStringList WindowDriver::newRecord()
{
    return errorsOf([this] { click("pushButton"); }, {});
}

QStringList WindowDriver::deleteRow(int row)
{
    QAbstractItemModel *shown = model();
    if (!shown) {
        fail("no table to delete from");
        return {};
    }
    // ClearAndSelect drops any earlier selection, so only this row is marked when the button is
    // clicked.
    table()->selectionModel()->select(shown->index(row, 0), QItemSelectionModel::ClearAndSelect);
    return errorsOf([this] { click("deleteButton"); }, {"Yes"});
}

void WindowDriver::checkMatchesFile(const QString &path) const
{
    SqliteFile file(path);
    // The file's totals are read once, before the wait, and the window has to catch up with them;
    // the rows are read again at each try.
    const QString storedCount = file.value("SELECT COUNT(*) FROM Trains").toString();
    const QString storedCost
        = "$" + QString::fromStdString(sumOf(file.value("SELECT SUM(Cost) FROM Trains")).text());
    // What other programs committed reaches the table by the window's own follow timer.
    const bool followed = QTest::qWaitFor([&] {
        // The totals are compared first, so the whole file is read only once they agree.
        return count() == storedCount && cost() == storedCost
            && shownRows(model()) == expectedRows(path);
    });
    Q_UNUSED(followed); // the checks below say what differs
    checkModelMatchesFile(model(), path);
    if (count() != storedCount || cost() != storedCost)
        fail(QString("totals %1 %2, file %3 %4").arg(count(), cost(), storedCount, storedCost));
}

// Returns an empty string when the focus is on the editor or on a widget inside it, otherwise a
// description of where it is. Callers take an empty result as success.
QString WindowDriver::focusOutside(const QWidget *editor)
{
    const QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == editor || editor->isAncestorOf(focus)))
        return QString();
    return QString("the keyboard focus is on %1, not on the editor")
        .arg(focus ? focus->metaObject()->className() : "no widget");
}

bool WindowDriver::choose(const char *action, const QString &path)
{
    ModalScript script;
    // A large catalogue may take long enough to read for the open's progress to show.
    script.chooseFile(path).letBe("openProgress");
    trigger(action);
    // Success needs the script played to its end, exactly one window recorded and a model in the
    // table.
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

QStringList WindowDriver::errorsOf(const std::function<void()> &action, const QStringList &answers)
{
    ModalScript script;
    for (const QString &answer : answers) {
        // "Yes" stands for the button; every other answer is a path for a file dialog.
        if (answer == "Yes")
            script.press(QMessageBox::Yes);
        else
            script.chooseFile(answer);
    }
    action();
    // Boxes for failures found inside a model call come through the event queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // Handles the rest of the queue while the script can still record what comes up.
    QCoreApplication::processEvents();
    if (!script.finished()) {
        // A failed step has said what it saw instead of the window it expected.
        const QStringList failures = script.failures();
        fail(failures.isEmpty() ? QString("an expected window did not appear")
                                : failures.join("; "));
    }
    QStringList errors;
    // The first windows belong to the answers. With {"Yes"}, window 0 is the question, and errors
    // are collected from window 1 on.
    for (int i = answers.size(); i < script.seen().size(); ++i) {
        const ModalScript::Seen &seen = script.seen().at(i);
        // Another kind of window fails the test, yet its text still joins the result.
        if (seen.className != "QMessageBox" || seen.title != "ERROR")
            fail("unexpected window " + seen.className + " " + seen.title);
        errors << seen.text;
    }
    return errors;
}
