#include "openfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList descriptorsInto(const QString &folder)
{
    const QString prefix = QFileInfo(folder).canonicalFilePath() + "/";
    QStringList open;
    const QDir descriptors("/proc/self/fd");
    for (const QString &fd : descriptors.entryList(QDir::AllEntries | QDir::System)) {
        const QString target = QFile::symLinkTarget(descriptors.filePath(fd));
        if (target.startsWith(prefix))
            open << target;
    }
    return open;
}
