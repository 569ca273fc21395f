/*
 * Reads a window's rows and action texts as strings, and runs actions whose message boxes need an
 * answer. The answer goes into a ModalScript before the action starts, because a modal box holds
 * up the caller until it is closed.
 */
#include "undowindow.h"

#include "windowdriver.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTableView>
#include <QtTest>

QStringList shownRows(const WindowDriver &driver)
{
    QStringList rows;
    for (int row = 0; row < driver.model()->rowCount(); ++row)
        rows << driver.row(row).join('|');
    return rows;
}

QString actionText(const WindowDriver &driver, const char *action)
{
    const auto *found = driver.find<QAction>(action);
    // Its first letter is the entry's access key.
    QString text = found->text();
    // "&Undo" gives "Undo"; a text without a leading & is marked, so that a comparison shows the
    // missing key.
    if (text.startsWith('&'))
        text.remove(0, 1);
    else
        text.prepend("(no access key) ");
    return found->isEnabled() ? text : "(disabled) " + text;
}

QString deleteRows(WindowDriver &driver, const QVector<int> &rows)
{
    QItemSelectionModel *selection = driver.table()->selectionModel();
    selection->clearSelection();
    // One cell stands for its row, and Select adds to the selection, so several rows can be
    // chosen.
    for (int row : rows)
        selection->select(driver.model()->index(row, 1), QItemSelectionModel::Select);
    ModalScript script;
    BoxSeen question;
    script.then(noteBox(&question, QMessageBox::Yes));
    driver.click("deleteButton");
    if (!script.finished())
        qWarning("no question came up");
    return question.text;
}

BoxSeen oneBox(const std::function<void()> &action)
{
    ModalScript script;
    BoxSeen box;
    script.then(noteBox(&box, QMessageBox::Ok));
    action();
    // Lets a box that was only queued by the action appear while the script still waits.
    QCoreApplication::processEvents();
    if (!script.finished() || script.seen().size() != 1)
        qWarning("expected one box, saw %d", int(script.seen().size()));
    return box;
}
