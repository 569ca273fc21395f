/*
 * Runs the export through the window's action while a script answers the file dialog.
 */
#include "exportcsv.h"

#include "modalscript.h"
#include "windowdriver.h"

#include <QCoreApplication>

QStringList exportCsvTo(WindowDriver &driver, const QString &path)
{
    ModalScript script;
    script.chooseFile(path);
    driver.trigger("actionExport_CSV");
    QCoreApplication::processEvents();
    if (!script.finished())
        qWarning("%s", qPrintable(script.failures().join("; ")));
    QStringList errors;
    // Entry 0 is the file dialog, so the boxes start at 1.
    for (int i = 1; i < script.seen().size(); ++i)
        errors << script.seen()[i].title + ": " + script.seen()[i].text;
    return errors;
}
