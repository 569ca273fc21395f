/*
 * Keeps one temporary directory at a time for the tests' catalogues; replacing or resetting its
 * pointer deletes the directory with its files.
 */
#include "cataloguefolder.h"

#include <QAbstractItemModel>
#include <QModelIndex>
#include <QPersistentModelIndex>

bool CatalogueFolder::begin()
{
    // The last one goes first: no test sees another's files.
    folder.reset();
    folder = std::make_unique<QTemporaryDir>();
    return folder->isValid();
}

void CatalogueFolder::end()
{
    folder.reset();
}

QString CatalogueFolder::catalogue(const QString &name, const QVector<TrainRow> &rows) const
{
    // Needs a successful begin() first: before it, and after end(), folder is null.
    const QString path = folder->filePath(name);
    makeCatalogue(path, rows);
    return path;
}

void registerModelSignalTypes()
{
    qRegisterMetaType<QModelIndex>();
    qRegisterMetaType<QVector<int>>();
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
}
