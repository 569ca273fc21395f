#include "screenscale.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The DPI that the forms' fixed geometries are drawn for: Qt's base DPI on Windows and X11.
constexpr qreal formDpi = 96;

// Set here for the application object and taken out of the environment again once it has read
// it, so that a program started from this one (a browser for the About dialog's address) does
// not inherit it.
const char screenFactorsVariable[] = "QT_SCREEN_SCALE_FACTORS";
bool screenFactorsSetHere = false;

// The logical DPI of each screen as Qt's platform reports it, QT_FONT_DPI applied.
QList<qreal> screenDpis(int argc, char *argv[])
{
    // Qt takes its own options (-platform, -display) out of the array it is given; the real
    // application object must still find them in argv.
    std::vector<char *> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    int count = argc;
    const QGuiApplication probe(count, arguments.data());
    QList<qreal> dpis;
    for (const QScreen *screen : QGuiApplication::screens())
        dpis << screen->logicalDotsPerInch();
    return dpis;
}

} // namespace

qreal screenScale(qreal logicalDpi)
{
    return std::max(qreal(1), std::round(logicalDpi / formDpi * 4) / 4);
}

QByteArray screenScaleFactors(const QList<qreal> &logicalDpis)
{
    QByteArrayList factors;
    bool scaled = false;
    for (const qreal dpi : logicalDpis) {
        const qreal factor = screenScale(dpi);
        scaled = scaled || factor != 1;
        factors << QByteArray::number(factor);
    }
    return scaled ? factors.join(';') : QByteArray();
}

bool scalingSetByEnvironment()
{
    static const char *const variables[] = {
        "QT_ENABLE_HIGHDPI_SCALING",       "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
        "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI",         "QT_DEVICE_PIXEL_RATIO"};
    return std::any_of(std::begin(variables), std::end(variables),
                       [](const char *name) { return qEnvironmentVariableIsSet(name); });
}

void setUpScreenScaling(int argc, char *argv[])
{
    // Qt draws text at 96 DPI, raised by as much as its own rounding took off the factor. With
    // no rounding of its own the text grows with the given factors exactly as the forms' fixed
    // geometries do.
    auto policy = Qt::HighDpiScaleFactorRoundingPolicy::PassThrough;
    if (!scalingSetByEnvironment()) {
        const QByteArray factors = screenScaleFactors(screenDpis(argc, argv));
        if (factors.isEmpty()) {
            // Qt takes a list of factors that are all 1 for no list at all, and would scale a
            // 100 DPI screen by 1.04. Its rounding to whole factors gives 1 on these screens,
            // with the text at the screen's own DPI (96 at least), as without scaling.
            policy = Qt::HighDpiScaleFactorRoundingPolicy::Round;
        } else {
            qputenv(screenFactorsVariable, factors);
            screenFactorsSetHere = true;
        }
    }
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(policy);
}

void finishScreenScaling()
{
    if (screenFactorsSetHere)
        qunsetenv(screenFactorsVariable);
    screenFactorsSetHere = false;
}
