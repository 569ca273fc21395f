#ifndef CSVIMPORTER_H
#define CSVIMPORTER_H

#include <QString>

class CsvImportRun;
class DBAccess;
class QWidget;

// File > Import CSV: the file chosen, its records appended to the open catalogue with a
// progress dialog for a long file, and the boxes that say what came of it.
class CsvImporter
{
public:
    // Rows beyond which the import shows its progress, with Cancel.
    static constexpr int quietRows = 10000;

    explicit CsvImporter(QWidget *window);

    // Asks for a file and imports it; false when nothing was imported.
    bool importChosenFile(DBAccess &db);
    bool importFile(DBAccess &db, const QString &path);

private:
    // Reads the whole file; false when the user cancelled.
    bool runToEnd(CsvImportRun &run);
    // Asks whether a file that is UTF-8 but for the line given is to be read as Windows-1252.
    bool windows1252Chosen(int line);
    void showError(const QString &message);

    QWidget *window;
};

#endif // CSVIMPORTER_H
