#ifndef TEXTREDOKEYS_H
#define TEXTREDOKEYS_H

#include <QKeySequence>
#include <QList>
#include <QObject>

class QKeyEvent;
class QWidget;

// Redo's keys in a text field of the window (the find field, a cell editor) redo the field's
// own typing, as Undo's keys undo it there: a field takes only its platform's key for itself,
// and Redo has more keys than that on every platform.
class TextRedoKeys : public QObject
{
    Q_OBJECT

public:
    TextRedoKeys(const QList<QKeySequence> &keys, QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isRedoKey(const QKeyEvent &key) const;

    QList<QKeySequence> keys;
    QWidget *window;
};

#endif // TEXTREDOKEYS_H
