#ifndef TRAINITEMDELEGATE_H
#define TRAINITEMDELEGATE_H

#include <QStyledItemDelegate>

#include <optional>

// The cell editors of the catalogue table. Road Number and Cost take plain digits up to the
// largest number a user may type and nothing else (a value that another tool stored opens as
// it is, and stays so unless the user types over it); the texts take any length, and one
// longer than a cell shows opens in a plain-text editor, where Enter writes it too and
// Shift+Enter starts a new line. An editor
// whose text is what it showed writes nothing, and one whose text is not acceptable is never
// committed, so a cell only changes by what the user put in. Text that could not be written
// is kept for the editor that opens next on the same cell.
class TrainItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TrainItemDelegate(QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    // The cell, and the current one of a focused table framed (CurrentCellFrame).
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Numbers as plain digits, the way the editors take them, in every locale.
    QString displayText(const QVariant &value, const QLocale &locale) const override;

    // The cell whose edit the file refused last, while its text waits to be tried again.
    QModelIndex unwrittenCell() const;
    void forgetUnwritten();
    // How many edits the file has refused so far: a caller that commits an editor sees
    // whether that write went through, also when its row has left the table.
    int refusedWrites() const { return refused; }
    // The last refused edit's row had left the table when the write came back: what was typed,
    // the column and the row's edit values as the editor last saw them, for adding it again.
    bool unwrittenRowGone() const { return rowGone; }
    QString unwrittenEdit() const { return unwrittenText; }
    int unwrittenColumn() const { return goneColumn; }
    QVariantList unwrittenRow() const { return goneRow; }
    // The value an editor of the column gives the model for text typed into it, or none
    // when the editor would not take that text.
    static std::optional<QVariant> typedValue(int column, const QString &text);
    // What an editor of the column says of text it will not take.
    static QString refusalText(int column);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // A plain-text editor for a text longer than a cell shows; null for any other cell.
    QWidget *createLongTextEditor(QWidget *parent, const QModelIndex &index) const;

    mutable QPersistentModelIndex unwritten;
    mutable QString unwrittenText;
    mutable int refused = 0;
    mutable bool rowGone = false;
    mutable int goneColumn = -1;
    mutable QVariantList goneRow;
};

#endif // TRAINITEMDELEGATE_H
