#include "openbench.h"

#include "benchsupport.h"
#include "dbaccess.h"
#include "findsortproxy.h"
#include "openwindow.h"
#include "traintablemodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>
#include <memory>

namespace bench {

// Opening the data store, up to the loaded list; closing it is left out, as the floor's.
double timedOpen(int rows)
{
    const std::string path = catalogue(rows).toStdString();
    QElapsedTimer clock;
    clock.start();
    auto db = std::make_unique<DBAccess>(path.c_str(), false);
    const double seconds = clock.nsecsElapsed() / 1e9;
    check(db->getListSize() == rows, "wrong row count");
    return seconds;
}

// What the table's model and the proxy over it add to an open, up to the rows shown; the
// open itself is left out, so that the figure does not depend on the memory an open before
// left behind.
double timedShownAfterOpen(int rows)
{
    const std::string path = catalogue(rows).toStdString();
    auto db = std::make_unique<DBAccess>(path.c_str(), false);
    QElapsedTimer clock;
    clock.start();
    TrainTableModel model(db.get(), nullptr);
    FindSortProxy proxy;
    proxy.setSourceModel(&model);
    const double seconds = clock.nsecsElapsed() / 1e9;
    check(proxy.rowCount() == rows, "wrong row count shown");
    return seconds;
}

OpenFigures openFigures(int rows, int rounds)
{
    const std::vector<double> fastest = fastestByTurns(
        rounds,
        {[rows] { return timedOpen(rows); }, [rows] { return timedBareRead(rows); },
         [rows] { return timedShownAfterOpen(rows); }});
    return {fastest[0], fastest[1], fastest[0] + fastest[2], rounds};
}

// Peak RSS of a fresh process that opened the file in the window; -1 when it failed.
double peakRssAfterOpening(const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--peak-rss", path});
    if (!child.waitForFinished(240000) || child.exitCode() != 0)
        return -1;
    bool ok = false;
    const double bytes = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? bytes : -1;
}

int peakRssMode(const QString &path)
{
    OpenWindow open(path);
    check(open.model()->rowCount() > 0, "nothing loaded");
    std::printf("%ld\n", peakRssBytes());
    return 0;
}

} // namespace bench
