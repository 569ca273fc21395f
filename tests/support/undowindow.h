#ifndef UNDOWINDOW_H
#define UNDOWINDOW_H

#include "modalscript.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class WindowDriver;

// The window's rows, each as its cells joined by '|'.
QStringList shownRows(const WindowDriver &driver);

// An action's text as its menu shows it, "(disabled) " before it where it is.
QString actionText(const WindowDriver &driver, const char *action);

// Selects the cells, presses Delete Selected and answers Yes; the question asked.
QString deleteRows(WindowDriver &driver, const QVector<int> &rows);

// Runs the action and answers the one box that must come up with OK; its title and text.
BoxSeen oneBox(const std::function<void()> &action);

#endif // UNDOWINDOW_H
