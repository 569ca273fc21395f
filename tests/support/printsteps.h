#ifndef PRINTSTEPS_H
#define PRINTSTEPS_H

#include "printcommands.h"

#include <QString>

class QWidget;

// Enough rows for the progress dialog and for hundreds of pages, many steps after it shows.
constexpr int manyRows = 20000;
static_assert(manyRows > 10 * PrintCommands::rowsWithoutProgress, "too few rows for steps");

// A ModalScript step: Cancel on the inventory's progress dialog once it shows.
void pressCancel(QWidget *window);

// A ModalScript step: the inventory's progress dialog, left to run to its end.
void letRun(QWidget *window);

// A ModalScript step: the preview's Print pressed; its print dialog is the next step's.
void pressPreviewPrint(QWidget *window);

#endif // PRINTSTEPS_H
