// Times the printed inventory: a PDF of a catalogue's rows painted in steps, against a floor of
// the same texts drawn one call a cell at fixed places, and against a QTextDocument table of
// the same rows. Prints the ratios and the longest step between two turns of the event loop.
//
//   consistra_printbench <catalogue> [Google Benchmark flags]
//       <catalogue>: a file from consistra_gencatalogue, e.g. trains-100000.db

#include "dbaccess.h"
#include "inventoryjob.h"
#include "traintablemodel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QIdentityProxyModel>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

std::unique_ptr<DBAccess> db;
std::unique_ptr<TrainTableModel> model;
// Seconds per run of each benchmark, by name and row count, for the ratios.
std::map<std::string, double> seconds;

constexpr int stepMilliseconds = 25;

int rowsFor(const benchmark::State &state)
{
    return std::min<int>(state.range(0), model->rowCount());
}

// The model's first rows only, for the smaller runs.
class FirstRows : public QIdentityProxyModel
{
public:
    FirstRows(QAbstractItemModel *source, int rows) : rows(rows) { setSourceModel(source); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : std::min(rows, sourceModel()->rowCount());
    }

private:
    int rows;
};

// Seconds that paint takes to fill a PDF in memory, the writer's closing included; the PDF's
// size in bytes.
template<typename Paint> double timePdf(Paint paint, qint64 *bytes = nullptr)
{
    // A file, not memory: a million rows make a PDF of hundreds of megabytes.
    QTemporaryFile out;
    out.open();
    QElapsedTimer all;
    all.start();
    {
        QPdfWriter writer(&out);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        paint(writer);
    }
    const double seconds = all.nsecsElapsed() / 1e9;
    if (bytes)
        *bytes = out.size();
    return seconds;
}

void record(benchmark::State &state, const char *name, double total)
{
    seconds[std::string(name) + "/" + std::to_string(state.range(0))]
        = total / static_cast<double>(state.iterations());
}

void BM_InventoryPdf(benchmark::State &state)
{
    FirstRows shown(model.get(), rowsFor(state));
    double total = 0;
    qint64 longest = 0;
    int pages = 0;
    qint64 bytes = 0;
    int steps = 0;
    for (auto _ : state) {
        total += timePdf(
            [&](QPdfWriter &writer) {
                InventoryHeading heading {"trains.db",
                                          QDate::currentDate(),
                                          {"Total Number of Trains: 1", "Total Cost: $1"},
                                          -1};
                InventoryJob job(&shown, {0, 1, 2, 3, 4}, {120, 100, 100, 100, 400}, heading,
                                 &writer);
                steps = 0;
                for (bool done = false; !done; ++steps) {
                    QElapsedTimer step;
                    step.start();
                    done = job.step(stepMilliseconds);
                    longest = std::max(longest, step.elapsed());
                }
                pages = job.pageCount();
            },
            &bytes);
    }
    record(state, "inventory", total);
    state.counters["pages"] = pages;
    state.counters["steps"] = steps;
    state.counters["longest_step_ms"] = static_cast<double>(longest);
    state.counters["MB"] = bytes / 1e6;
}

// The floor: the same texts, read before the clock starts, drawn one call a cell at fixed
// places, 30 rows a page, with no copy, measuring or wrapping.
void BM_PlainPdf(benchmark::State &state)
{
    const int rows = rowsFor(state);
    QVector<QString> cells;
    cells.reserve(rows * 5);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 5; ++column)
            cells << model->index(row, column).data().toString();
    double total = 0;
    for (auto _ : state) {
        total += timePdf([&](QPdfWriter &writer) {
            QPainter painter(&writer);
            QFont font;
            font.setPointSizeF(9);
            painter.setFont(font);
            const qreal line = writer.height() / 32.0;
            const qreal column = writer.width() / 5.0;
            for (int row = 0; row < rows; ++row) {
                if (row > 0 && row % 30 == 0)
                    writer.newPage();
                for (int cell = 0; cell < 5; ++cell)
                    painter.drawText(QPointF(cell * column, (row % 30 + 1) * line),
                                     cells.at(row * 5 + cell));
            }
        });
    }
    record(state, "plain", total);
}

// What the toolkit's rich text would do: one HTML table, laid out and printed in one go.
void BM_TextDocumentPdf(benchmark::State &state)
{
    const int rows = rowsFor(state);
    double total = 0;
    for (auto _ : state) {
        total += timePdf([&](QPdfWriter &writer) {
            QString html = "<table><thead><tr>";
            for (int column = 0; column < 5; ++column)
                html += "<th>" + model->headerData(column, Qt::Horizontal).toString() + "</th>";
            html += "</tr></thead>";
            for (int row = 0; row < rows; ++row) {
                html += "<tr>";
                for (int column = 0; column < 5; ++column)
                    html += "<td>" + model->index(row, column).data().toString().toHtmlEscaped()
                        + "</td>";
                html += "</tr>";
            }
            html += "</table>";
            QTextDocument document;
            document.setHtml(html);
            document.print(&writer);
        });
    }
    record(state, "textdocument", total);
}

void ratio(const char *what, const std::string &numerator, const std::string &denominator)
{
    if (!seconds.count(numerator) || !seconds.count(denominator))
        return;
    std::printf("%-58s %8.2fx  (%.3f s / %.3f s)\n", what,
                seconds[numerator] / seconds[denominator], seconds[numerator],
                seconds[denominator]);
}

} // namespace

BENCHMARK(BM_InventoryPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TextDocumentPdf)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InventoryPdf)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2);
// Linear time: a million rows against a hundred thousand, in the same run.
BENCHMARK(BM_InventoryPdf)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <catalogue> [benchmark flags]\n", argv[0]);
        return 2;
    }
    db = std::make_unique<DBAccess>(argv[1], false);
    model = std::make_unique<TrainTableModel>(db.get(), nullptr);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    ratio("inventory PDF / plain drawText floor, 100,000 rows", "inventory/100000", "plain/100000");
    ratio("inventory PDF / plain drawText floor, 10,000 rows", "inventory/10000", "plain/10000");
    ratio("QTextDocument PDF / inventory PDF, 10,000 rows", "textdocument/10000",
          "inventory/10000");
    ratio("QTextDocument PDF / inventory PDF, 2,000 rows", "textdocument/2000", "inventory/2000");
    ratio("inventory PDF 1,000,000 rows / 100,000 rows (goal <= 12)", "inventory/1000000",
          "inventory/100000");
    model.reset();
    db.reset();
    return 0;
}
