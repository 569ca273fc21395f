#ifndef FINDFIELD_H
#define FINDFIELD_H

#include <QObject>

class FindSortProxy;
class QLineEdit;
class QWidget;

// The find field: what is typed narrows the proxy's rows, Ctrl+F comes to it from anywhere in
// the window, and Escape empties it.
class FindField : public QObject
{
    Q_OBJECT

public:
    // The field stays the window's; Ctrl+F is added to window.
    FindField(QLineEdit *field, FindSortProxy &proxy, QWidget *window);

signals:
    // The proxy has the new text.
    void findChanged();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    QLineEdit *field;
};

#endif // FINDFIELD_H
