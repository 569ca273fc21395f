#include "windowplacement.h"

#include <QtTest>

Q_DECLARE_METATYPE(QMargins)

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void startGeometry_data();
    void startGeometry();
};

void TestWindowPlacement::startGeometry_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("expected");

    // A Windows 10 frame at 100 %: 8 px borders and a 31 px title bar.
    const QMargins windows(8, 31, 8, 8);
    QTest::newRow("1920 x 1080, task bar below")
        << QRect(0, 0, 1920, 1040) << windows << QRect(448, 147, 1024, 768);
    QTest::newRow("1366 x 768, task bar below")
        << QRect(0, 0, 1366, 728) << windows << QRect(171, 31, 1024, 689);
    QTest::newRow("800 x 600") << QRect(0, 0, 800, 600) << windows << QRect(8, 31, 784, 561);
    QTest::newRow("frame fits exactly")
        << QRect(0, 0, 1040, 807) << windows << QRect(8, 31, 1024, 768);
    QTest::newRow("a pixel short each way")
        << QRect(0, 0, 1039, 806) << windows << QRect(8, 31, 1023, 767);
    QTest::newRow("no frame (X11 without a window manager)")
        << QRect(0, 0, 1024, 768) << QMargins() << QRect(0, 0, 1024, 768);
    QTest::newRow("task bars left and above")
        << QRect(60, 30, 1306, 738) << windows << QRect(201, 61, 1024, 699);
    QTest::newRow("second screen left of the primary")
        << QRect(-1920, 0, 1920, 1040) << windows << QRect(-1472, 147, 1024, 768);
    QTest::newRow("small screen above and left of the primary")
        << QRect(-1280, -720, 1280, 680) << windows << QRect(-1152, -689, 1024, 641);
    // 1920 x 1080 with a 40 px task bar at 150 %, in scaled pixels, and a scaled frame.
    QTest::newRow("1920 x 1080 at 150 %")
        << QRect(0, 0, 1280, 693) << QMargins(5, 21, 5, 5) << QRect(128, 21, 1024, 667);
}

void TestWindowPlacement::startGeometry()
{
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    QFETCH(QRect, expected);

    const QRect placed = ::startGeometry(available, QSize(1024, 768), frame);
    QCOMPARE(placed, expected);
    // The whole frame, title bar included, is inside the area.
    QVERIFY(available.contains(placed.marginsAdded(frame)));
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
