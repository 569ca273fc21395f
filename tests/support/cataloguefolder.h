#ifndef CATALOGUEFOLDER_H
#define CATALOGUEFOLDER_H

#include "sqlitefile.h"

#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include <memory>

// The folder of one test function or data row, for the catalogues and other files it makes:
// begun in init(), so that every test starts in an empty one, and removed with all it holds by
// end() in cleanup(), by the next begin() or with the test object. folder->filePath(name) and
// folder->path() are the QTemporaryDir's own.
class CatalogueFolder
{
public:
    // A new empty folder in place of the last one; false when none can be made.
    bool begin();
    void end();

    // The catalogue name in the folder, made as makeCatalogue makes one with rows; its path.
    QString catalogue(const QString &name, const QVector<TrainRow> &rows = {}) const;

    const QTemporaryDir *operator->() const { return folder.get(); }

private:
    std::unique_ptr<QTemporaryDir> folder;
};

// The argument types of the models' signals, which QSignalSpy records only once registered.
void registerModelSignalTypes();

#endif // CATALOGUEFOLDER_H
