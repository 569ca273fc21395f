#include "windowplacement.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtTest>

Q_DECLARE_METATYPE(QMargins)

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void startGeometry_data();
    void startGeometry();
    void insideRealPixels_data();
    void insideRealPixels();
    void userMoveStays();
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

void TestWindowPlacement::insideRealPixels_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<qreal>("ratio");

    // The screen's area less the task bar and Windows 10's frame, in the screen's own pixels.
    QTest::newRow("1366 x 768 at 150 %")
        << QRect(0, 0, 1366, 708) << QMargins(12, 45, 12, 12) << 1.5;
    QTest::newRow("1366 x 768 at 125 %")
        << QRect(0, 0, 1366, 718) << QMargins(10, 38, 10, 10) << 1.25;
    QTest::newRow("1366 x 768 at 175 %")
        << QRect(0, 0, 1366, 698) << QMargins(14, 53, 14, 14) << 1.75;
    QTest::newRow("1920 x 1080 at 150 %")
        << QRect(0, 0, 1920, 1020) << QMargins(12, 45, 12, 12) << 1.5;
    QTest::newRow("1280 x 720 at 200 %")
        << QRect(0, 0, 1280, 640) << QMargins(16, 60, 16, 16) << 2.0;
}

// Qt gives the area and the frame in logical pixels, each rounded, and rounds the window's
// place back to the screen's pixels: the frame must end up within the area all the same.
void TestWindowPlacement::insideRealPixels()
{
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    QFETCH(qreal, ratio);

    // Qt's own conversions (QHighDpi): a point and a size each divided and rounded.
    const QRect logicalArea(available.topLeft() / ratio, available.size() / ratio);
    const QMargins logicalFrame(qRound(frame.left() / ratio), qRound(frame.top() / ratio),
                                qRound(frame.right() / ratio), qRound(frame.bottom() / ratio));
    const QRect placed
        = ::startGeometry(logicalArea, QSize(1024, 768), frameToKeepInside(logicalFrame, ratio));
    const QRect onScreen(placed.topLeft() * ratio, placed.size() * ratio);
    QVERIFY2(available.contains(onScreen.marginsAdded(frame)),
             qPrintable(QString("frame from %1,%2 to %3,%4")
                            .arg(onScreen.left() - frame.left())
                            .arg(onScreen.top() - frame.top())
                            .arg(onScreen.right() + frame.right())
                            .arg(onScreen.bottom() + frame.bottom())));
}

// A window that the user moved partly off the screen stays there when it is hidden and shown
// again (minimised, another desktop): only its first showing is placed. It ends where a
// window that was never placed ends, whatever the platform itself does to such a window.
void TestWindowPlacement::userMoveStays()
{
    QWidget placed;
    QWidget unplaced;
    placed.resize(1024, 768);
    placeOnScreen(&placed);
    QRect ends[2];
    for (QWidget *window : {&placed, &unplaced}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect area = window->windowHandle()->screen()->availableGeometry();
        const QRect moved(area.left() - 200, area.top() + 50, 600, 400);
        window->setGeometry(moved);
        QTRY_COMPARE(window->geometry(), moved);
        window->hide();
        QTRY_VERIFY(!window->windowHandle()->isExposed());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        ends[window == &placed ? 0 : 1] = window->geometry();
    }
    QCOMPARE(ends[0], ends[1]);
    QVERIFY(ends[0].left() < 0);
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
