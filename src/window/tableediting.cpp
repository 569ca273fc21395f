#include "tableediting.h"

#include <QAbstractItemView>

bool TableEditing::isOpen(const QAbstractItemView *view)
{
    // state() is protected: a class derived from the view may name it, and call it on any
    // view.
    struct ViewState : QAbstractItemView
    {
        static bool editing(const QAbstractItemView *view)
        {
            return (view->*(&ViewState::state))() == EditingState;
        }
    };
    return ViewState::editing(view);
}

QWidget *TableEditing::editor(const QAbstractItemView *view)
{
    if (!isOpen(view))
        return nullptr;
    // The editor is on the current cell; the view keeps its editors as children of its
    // viewport, and nothing else there.
    QWidget *editor = view->indexWidget(view->currentIndex());
    if (editor && editor->isVisible())
        return editor;
    const auto children
        = view->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        if (child->isVisible())
            return child;
    return nullptr;
}
