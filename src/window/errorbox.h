#ifndef ERRORBOX_H
#define ERRORBOX_H

class QString;
class QWidget;

// The one box every command shows when it failed: titled "ERROR", the message, OK.
void showErrorBox(QWidget *parent, const QString &message);

#endif // ERRORBOX_H
