#include "editorcommit.h"

#include "tableediting.h"
#include "trainitemdelegate.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QTableView>

EditorCommit::EditorCommit(QTableView *table, TrainItemDelegate *editors, QWidget *window)
    : QObject(window), table(table), editors(editors), window(window)
{
    window->installEventFilter(this);
}

bool EditorCommit::commit()
{
    QWidget *editor = openEditor();
    if (!editor)
        return true;
    // Enter leaves a text the editor will not take where it is, in red.
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && !line->hasAcceptableInput()) {
        line->setFocus();
        return false;
    }
    const int refusedBefore = editors->refusedWrites();
    emit editors->commitData(editor);
    const bool written = editors->refusedWrites() == refusedBefore;
    // As after Enter: when the file refused the text, the window's box about it follows and
    // the editor opens again with the text (or, where the row has gone, offers to add it).
    emit editors->closeEditor(
        editor, written ? QAbstractItemDelegate::SubmitModelCache : QAbstractItemDelegate::NoHint);
    return written;
}

bool EditorCommit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window && event->type() == QEvent::Close && !commit()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QWidget *EditorCommit::openEditor() const
{
    return TableEditing::editor(table);
}
