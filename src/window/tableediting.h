#ifndef TABLEEDITING_H
#define TABLEEDITING_H

class QAbstractItemView;
class QWidget;

// Whether a view has a cell editor open, and which widget it is.
class TableEditing
{
public:
    // The view's own word on an open editor, shown or not.
    static bool isOpen(const QAbstractItemView *view);
    // The open editor, shown; null when none is open.
    static QWidget *editor(const QAbstractItemView *view);
};

#endif // TABLEEDITING_H
