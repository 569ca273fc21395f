#include "benchsupport.h"

#include "consistra.h"

#include <sqlite3.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

QString catalogueDir;

[[noreturn]] void fail(const QString &message)
{
    const QString program
        = QCoreApplication::instance() ? QCoreApplication::applicationName() : "consistra_bench";
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(message));
    std::exit(1);
}

void check(bool condition, const QString &message)
{
    if (!condition)
        fail(message);
}

QString catalogue(int rows)
{
    return catalogueDir + QString("/trains-%1.db").arg(rows);
}

// A fresh copy for benchmarks that write, so the generated files stay as they are.
QString workingCopy(const QString &source, const QString &tag)
{
    const QFileInfo info(source);
    const QString copy = info.absolutePath() + "/work-" + tag + "-" + info.fileName();
    QFile::remove(copy);
    QFile::remove(copy + "-journal");
    check(QFile::copy(source, copy), "cannot copy " + source);
    return copy;
}

// Lets the window handle what it has posted (layouts, repaints) before the next step.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void answering(const QString &path, const std::function<void()> &work)
{
    QString error;
    QTimer answer;
    answer.setInterval(1);
    QElapsedTimer hidden;
    int fileAnswers = 0;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && !modal->isVisible()) {
            // Just shown, or a native dialog stands in for it: give it time, not for ever.
            if (!hidden.isValid())
                hidden.start();
            check(hidden.elapsed() < 10000,
                  "a modal window that cannot be answered came up (a system's own dialog?)");
            return;
        }
        hidden.invalidate();
        // A job's progress goes by itself.
        if (!modal || qobject_cast<QProgressDialog *>(modal))
            return;
        // After a box (the file dialog's own "not found" among them) every window goes, so
        // that the run ends with the box's text rather than answering again for ever.
        if (!error.isEmpty()) {
            modal->close();
            return;
        }
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            // A dialog that stays after its answer (a folder of that name) would be answered
            // again for ever.
            check(++fileAnswers <= 10, "the file dialog does not take " + path);
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
                yes->click();
                return;
            }
            error = box->text();
            modal->close();
        } else {
            error = modal->windowTitle();
            modal->close();
        }
    });
    answer.start();
    work();
    answer.stop();
    check(error.isEmpty(), "a box came up: " + error);
}

void openThroughWindow(Consistra &window, const QString &path)
{
    answering(path, [&] { window.findChild<QAction *>("actionOpen_Database")->trigger(); });
}

// Runs each operation once per round, by turns, after a round of warm-up, and gives the
// fastest time of each. The machine is shared: taking turns lets a busy spell weigh on an
// operation and its floor alike. Each operation gives its own time, its setup left out.
std::vector<double> fastestByTurns(int rounds,
                                   const std::vector<std::function<double()>> &operations)
{
    std::vector<double> fastest(operations.size(), -1);
    for (int round = -1; round < rounds; ++round) {
        for (size_t i = 0; i < operations.size(); ++i) {
            const double seconds = operations[i]();
            if (round >= 0 && (fastest[i] < 0 || seconds < fastest[i]))
                fastest[i] = seconds;
        }
    }
    return fastest;
}

void sqliteOk(int result, sqlite3 *db, const char *what)
{
    check(result == SQLITE_OK, QString("%1: %2").arg(what, sqlite3_errmsg(db)));
}

void closeOk(sqlite3 *db)
{
    check(sqlite3_close(db) == SQLITE_OK, "a connection did not close");
}

// A row as the plainest program would hold it.
struct PlainRow
{
    int id;
    std::string mark;
    uint32_t road;
    std::string type;
    uint16_t cost;
    std::string notes;
};

std::string columnString(sqlite3_stmt *query, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(query, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(query, column)))
                : std::string();
}

// The floor of the open and of the follows: prepare the SELECT, step it and copy each row's
// numbers and texts into a vector of plain structs. The connection is opened inside, as
// DBAccess opens its own; closing it and freeing the rows are left outside the timing.
sqlite3 *bareRead(const char *path, std::vector<PlainRow> &rows)
{
    sqlite3 *db = nullptr;
    sqliteOk(sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    sqlite3_stmt *query = nullptr;
    sqliteOk(sqlite3_prepare_v2(
                 db, "SELECT train_id, Reporting_Mark, Road_Num, Type, Cost, Notes FROM Trains", -1,
                 &query, nullptr),
             db, "prepare");
    int result;
    while ((result = sqlite3_step(query)) == SQLITE_ROW)
        // A braced list runs its parts in order: each text is read before the next column.
        rows.push_back(
            PlainRow {sqlite3_column_int(query, 0), columnString(query, 1),
                      static_cast<uint32_t>(sqlite3_column_int64(query, 2)), columnString(query, 3),
                      static_cast<uint16_t>(sqlite3_column_int(query, 4)), columnString(query, 5)});
    sqlite3_finalize(query);
    check(result == SQLITE_DONE, QString("bare read: %1").arg(sqlite3_errmsg(db)));
    return db;
}

double timedBareRead(int rows)
{
    const std::string path = catalogue(rows).toStdString();
    std::vector<PlainRow> loaded;
    QElapsedTimer clock;
    clock.start();
    sqlite3 *db = bareRead(path.c_str(), loaded);
    const double seconds = clock.nsecsElapsed() / 1e9;
    check(static_cast<int>(loaded.size()) == rows, "bare read: wrong row count");
    closeOk(db);
    return seconds;
}

// The floor read a few times in a row: the fastest of them.
double bareReadFloor(int rows, int times)
{
    double fastest = -1;
    for (int i = 0; i < times; ++i) {
        const double seconds = timedBareRead(rows);
        if (fastest < 0 || seconds < fastest)
            fastest = seconds;
    }
    return fastest;
}

void pageDown(QTableView *table)
{
    table->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    settle();
}

void execOk(sqlite3 *db, const char *sql)
{
    sqliteOk(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// The column of the window's table whose header reads title.
int columnTitled(QAbstractItemModel *model, const QString &title)
{
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() == title)
            return column;
    fail("the table has no column " + title);
}

// Seconds per call of op, over a batch of n calls.
double perCall(int n, const std::function<void()> &op)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < n; ++i)
        op();
    return clock.nsecsElapsed() / 1e9 / n;
}

bool runUntil(const std::function<bool()> &done, int milliseconds)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    look.start();
    loop.exec();
    return done();
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QString loadAverage()
{
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly))
        return "n/a";
    const QStringList fields = QString::fromLatin1(file.readAll()).split(' ');
    return fields.size() >= 3 ? fields.mid(0, 3).join(' ') : "n/a";
}

long peakRssBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

const char *label(int rows)
{
    switch (rows) {
    case 100:
        return "100";
    case 1000:
        return "1k";
    case 100000:
        return "100k";
    default:
        return "1M";
    }
}

} // namespace bench
