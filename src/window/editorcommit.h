#ifndef EDITORCOMMIT_H
#define EDITORCOMMIT_H

#include <QObject>

class QTableView;
class QWidget;
class TrainItemDelegate;

// Before a command closes the catalogue or the program, an open cell editor's text is
// written as Enter writes it, so that nothing typed is thrown away. When the editor would not
// take its text, or the file refuses it, the command is not to go on: the editor stays open
// with the text. Also holds back the window's close until then.
class EditorCommit : public QObject
{
    Q_OBJECT

public:
    EditorCommit(QTableView *table, TrainItemDelegate *editors, QWidget *window);

    // True when no editor is open any more: its text was written, or there was none.
    bool commit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *openEditor() const;

    QTableView *table;
    TrainItemDelegate *editors;
    QWidget *window;
};

#endif // EDITORCOMMIT_H
