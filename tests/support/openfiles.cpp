/*
 * Reads a file whole, and lists the files under a folder that are held open by the calling process
 * or by one given by its id. The form without an id passes 0, which stands for the caller.
 * Elsewhere than on Windows the answer comes from the descriptor links in /proc.
 */
#include "openfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList descriptorsInto(const QString &folder)
{
    return descriptorsInto(folder, 0);
}

QStringList descriptorsInto(const QString &folder, qint64 process)
{
#ifdef Q_OS_WIN
    Q_UNUSED(process);
    // Windows lists no handles of a process; a file that anyone holds open refuses to be
    // opened with no sharing at all.
    QStringList open;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const HANDLE handle
            = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(file).utf16()),
                          GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // The probe's own handle is closed at once: left open, it would keep the file locked for
        // everyone else.
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        else if (GetLastError() == ERROR_SHARING_VIOLATION)
            open << file;
    }
    return open;
#else
    // The links hold resolved paths, so folder is resolved too. The slash at the end keeps
    // /tmp/ab/x from matching /tmp/a.
    const QString prefix = QFileInfo(folder).canonicalFilePath() + "/";
    QStringList open;
    const QDir descriptors(process ? QString("/proc/%1/fd").arg(process) : "/proc/self/fd");
    // QDir::System also lists links whose target is gone, so a file deleted while still open is
    // reported as well.
    for (const QString &fd : descriptors.entryList(QDir::AllEntries | QDir::System)) {
        const QString target = QFile::symLinkTarget(descriptors.filePath(fd));
        if (target.startsWith(prefix))
            open << target;
    }
    return open;
#endif
}
