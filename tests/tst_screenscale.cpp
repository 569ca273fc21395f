/*
 * Checks how a screen's DPI becomes a scale factor, and what a starting Qt application makes of
 * it. Two table-driven tests call screenScale and screenScaleFactors directly. The third needs a
 * process with no application object yet, so it runs this same executable again with
 * --scaling-child and a chosen environment. main sends that run to scalingChild, which prints one
 * line, and scalingAtStart compares the three words of that line with its row.
 */
#include "screenscale.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTextStream>
#include <QtTest>

namespace {

// Every variable by which Qt's scaling can be set from outside.
const char *const scalingVariables[]
    = {"QT_ENABLE_HIGHDPI_SCALING", "QT_AUTO_SCREEN_SCALE_FACTOR",
       "QT_SCREEN_SCALE_FACTORS",   "QT_SCALE_FACTOR_ROUNDING_POLICY",
       "QT_USE_PHYSICAL_DPI",       "QT_DEVICE_PIXEL_RATIO",
       "QT_SCALE_FACTOR",           "QT_FONT_DPI"};

// The child process of scalingAtStart: starts as main does, then prints what the application
// object made of its screen: the scale factor, the DPI that text is drawn at, and whether the
// screen factors variable is still in the environment.
int scalingChild(int argc, char *argv[])
{
    // Has to come before the application object, because Qt reads the scaling variables while that
    // is constructed.
    setUpScreenScaling(argc, argv);
    QApplication application(argc, argv);
    // Needs the application to exist already. The table of scalingAtStart expects the screen
    // factors variable to be gone after this call, unless it was set from outside.
    finishScreenScaling();
    const QScreen *screen = QGuiApplication::primaryScreen();
    QTextStream out(stdout);
    // The default six digits would print 100.0 / 96 as 1.04167, too far from 1.041666... for the
    // parent's QCOMPARE of doubles.
    out.setRealNumberPrecision(17);
    out << screen->devicePixelRatio() << ' ' << screen->logicalDotsPerInch() << ' '
        << (qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS") ? "set" : "unset") << '\n';
    return 0;
}

} // namespace

class TestScreenScale : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs these slots by name: it runs the one ending in _data first, then the other
    // once for each row.
    void screenScale_data();
    void screenScale();
    void screenScaleFactors_data();
    void screenScaleFactors();
    void scalingAtStart_data();
    void scalingAtStart();
};

// The factor is the DPI over 96, rounded to the nearest quarter with halves going up, and at least
// 1. So 107 / 96 = 1.11 gives 1, while 108 / 96 = 1.125 lies midway between 1 and 1.25 and gives
// 1.25.
void TestScreenScale::screenScale_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<qreal>("factor");

    QTest::newRow("none reported") << 0.0 << 1.0;
    QTest::newRow("72 dpi, never below 1") << 72.0 << 1.0;
    QTest::newRow("96 dpi") << 96.0 << 1.0;
    QTest::newRow("Xvfb's 100 dpi") << 100.013 << 1.0;
    QTest::newRow("107 dpi") << 107.0 << 1.0;
    QTest::newRow("108 dpi, half way up") << 108.0 << 1.25;
    QTest::newRow("125 %") << 120.0 << 1.25;
    QTest::newRow("131 dpi") << 131.0 << 1.25;
    QTest::newRow("132 dpi, half way up") << 132.0 << 1.5;
    QTest::newRow("150 %") << 144.0 << 1.5;
    QTest::newRow("175 %") << 168.0 << 1.75;
    QTest::newRow("200 %") << 192.0 << 2.0;
    QTest::newRow("300 %") << 288.0 << 3.0;
}

void TestScreenScale::screenScale()
{
    QFETCH(qreal, dpi);
    QFETCH(qreal, factor);
    // The leading :: picks the function under test; without it the name would find this slot,
    // which takes no arguments.
    QCOMPARE(::screenScale(dpi), factor);
}

// The list is empty when no screen needs scaling. Once one does, the unscaled ones are listed too,
// as 1, so that the entries keep the order of the screens.
void TestScreenScale::screenScaleFactors_data()
{
    QTest::addColumn<QList<qreal>>("dpis");
    QTest::addColumn<QByteArray>("factors");

    QTest::newRow("no screen") << QList<qreal>() << QByteArray();
    QTest::newRow("one screen at 100 dpi") << QList<qreal>({100}) << QByteArray();
    QTest::newRow("two unscaled screens") << QList<qreal>({96, 100}) << QByteArray();
    QTest::newRow("one screen at 150 %") << QList<qreal>({144}) << QByteArray("1.5");
    QTest::newRow("unscaled beside 150 %") << QList<qreal>({100, 144}) << QByteArray("1;1.5");
    QTest::newRow("150 % beside unscaled") << QList<qreal>({144, 100}) << QByteArray("1.5;1");
    QTest::newRow("125 % beside 200 %") << QList<qreal>({120, 192}) << QByteArray("1.25;2");
}

void TestScreenScale::screenScaleFactors()
{
    QFETCH(QList<qreal>, dpis);
    QFETCH(QByteArray, factors);
    QCOMPARE(::screenScaleFactors(dpis), factors);
}

// Where the text grows with the factor, its DPI is the screen's divided by the factor: 144 / 1.5 =
// 96. A global factor multiplies the screen's own, 1.5 * 2 = 3.
void TestScreenScale::scalingAtStart_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<qreal>("factor");
    QTest::addColumn<qreal>("textDpi");
    QTest::addColumn<QString>("screenFactorsAfter");

    // QT_FONT_DPI stands for the screen's DPI: it replaces the one the platform reports.
    const struct
    {
        const char *name;
        QStringList environment;
        qreal factor, textDpi;
        const char *after;
    } rows[] = {
        {"96 dpi", {"QT_FONT_DPI=96"}, 1, 96, "unset"},
        // Text at the screen's DPI, as without scaling.
        {"100 dpi", {"QT_FONT_DPI=100"}, 1, 100, "unset"},
        {"104 dpi", {"QT_FONT_DPI=104"}, 1, 104, "unset"},
        // The text grows with the factor, once: drawn at 96 DPI in scaled pixels.
        {"125 %", {"QT_FONT_DPI=120"}, 1.25, 96, "unset"},
        {"150 %", {"QT_FONT_DPI=144"}, 1.5, 96, "unset"},
        {"200 %", {"QT_FONT_DPI=192"}, 2, 96, "unset"},
        // The user's own settings.
        {"global factor", {"QT_FONT_DPI=144", "QT_SCALE_FACTOR=2"}, 3, 96, "unset"},
        {"screen factors", {"QT_FONT_DPI=144", "QT_SCREEN_SCALE_FACTORS=1.75"}, 1.75, 96, "set"},
        {"scaling off", {"QT_FONT_DPI=144", "QT_ENABLE_HIGHDPI_SCALING=0"}, 1, 144, "unset"},
        {"automatic factor off",
         {"QT_FONT_DPI=144", "QT_AUTO_SCREEN_SCALE_FACTOR=0"},
         1,
         144,
         "unset"},
        {"Qt's automatic factor",
         {"QT_FONT_DPI=100", "QT_ENABLE_HIGHDPI_SCALING=1"},
         100.0 / 96,
         96,
         "unset"},
        // Qt's factor from the screen's physical size: the offscreen screen's is that of
        // 100 DPI, which QT_FONT_DPI does not change.
        {"physical DPI", {"QT_FONT_DPI=144", "QT_USE_PHYSICAL_DPI=1"}, 100.0 / 96, 96, "unset"},
        {"Qt's rounding",
         {"QT_FONT_DPI=144", "QT_SCALE_FACTOR_ROUNDING_POLICY=Round"},
         2,
         96,
         "unset"},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.environment << row.factor << row.textDpi
                                << QString(row.after);
}

void TestScreenScale::scalingAtStart()
{
    QFETCH(QStringList, environment);
    QFETCH(qreal, factor);
    QFETCH(qreal, textDpi);
    QFETCH(QString, screenFactorsAfter);
    if (QTest::currentDataTag() == QLatin1String("physical DPI")
        && QGuiApplication::platformName() != "offscreen")
        QSKIP("only the offscreen screen's physical size is known here");

    // The scaling variables are removed before the row's settings go in, so that those of the
    // machine running the test can't change a result.
    QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
    for (const char *name : scalingVariables)
        childEnvironment.remove(name);
    // Splits at the first equals sign only, so a value may contain further ones.
    for (const QString &setting : environment)
        childEnvironment.insert(setting.section('=', 0, 0), setting.section('=', 1));
    // The child's window system is this test's own (offscreen, or Windows').
    childEnvironment.insert("QT_QPA_PLATFORM", QGuiApplication::platformName());
    QProcess child;
    child.setProcessEnvironment(childEnvironment);
    child.start(QCoreApplication::applicationFilePath(), {"--scaling-child"});
    // False if the child could not be started or is still running after two minutes.
    QVERIFY(child.waitForFinished(120000));
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(errors));
    // For example "1.5 96 unset" and a line end, which stays on the third word until it is trimmed
    // below.
    const QStringList seen = QString::fromLocal8Bit(child.readAllStandardOutput()).split(' ');
    QVERIFY2(seen.size() == 3, qPrintable(seen.join(' ') + errors));
    QCOMPARE(seen.at(0).toDouble(), factor);
    QCOMPARE(seen.at(1).toDouble(), textDpi);
    QCOMPARE(seen.at(2).trimmed(), screenFactorsAfter);
}

int main(int argc, char *argv[])
{
    // Comes before the application object below, since the child must call setUpScreenScaling
    // before creating its own.
    if (argc == 2 && qstrcmp(argv[1], "--scaling-child") == 0)
        return scalingChild(argc, argv);
    QApplication application(argc, argv);
    TestScreenScale test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenscale.moc"
