#ifndef LONGTEXTEDITOR_H
#define LONGTEXTEDITOR_H

#include <QPlainTextEdit>
#include <QTimer>

// The cell editor of a text too long for a line editor, which lays a text out as one line
// however long it is: a plain-text editor lays out only the lines it shows. It gives back
// exactly the text it was given, with what the user changed: its line breaks as they were
// ("\n" or "\r\n", also for new ones) and every other character as it is.
//
// A long text opens at once: its first lines are shown straight away and the rest is added
// while the event loop runs. The first key, input or drop before then has the rest added at
// once, so that nothing the user types is lost or lands in a text that is not whole.
class LongTextEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit LongTextEditor(QWidget *parent);

    // Whether the editor gives text back unchanged: a document takes a lone "\r", a mix of
    // line breaks, and its own separators (U+2028, U+2029) as line breaks of its own.
    static bool holdsExactly(const QString &text);

    void setText(const QString &text);
    // The whole text, also while the rest is still being added.
    QString text() const;
    bool isLoading() const { return !rest.isEmpty(); }

    // Whether the text is other than setText gave, or was marked so.
    bool isChanged() const { return changedMark || document()->isModified(); }
    void markChanged() { changedMark = true; }

protected:
    bool event(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // A pasted or dropped text comes without the line break that ends a copied row.
    void insertFromMimeData(const QMimeData *source) override;
    // An editor scrolled out of the table is hidden: it adds the rest once it shows again.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void loadMore(int characters);

    QString lineBreak = QStringLiteral("\n");
    // What is not in the document yet, from restStart on.
    QString rest;
    int restStart = 0;
    QTimer loader;
    bool changedMark = false;
};

#endif // LONGTEXTEDITOR_H
