#include "celltext.h"

#include <QtTest>

#include <string>

namespace {

std::string repeated(const std::string &piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

class TestCellText : public QObject
{
    Q_OBJECT

private slots:
    void start_data();
    void start();
};

void TestCellText::start_data()
{
    QTest::addColumn<QByteArray>("utf8");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("short") << QByteArray("a short note");
    QTest::newRow("exactly the limit") << QByteArray(repeated("x", cellTextLimit).c_str());
    QTest::newRow("one beyond") << QByteArray(repeated("x", cellTextLimit + 1).c_str());
    // Three bytes a character: the limit lies far beyond the first 1,000 bytes.
    QTest::newRow("CJK") << QByteArray(repeated("\xe8\xb2\xa8", 5000).c_str());
    // Four bytes and two QChars a character: the limit falls inside the 500th one.
    QTest::newRow("outside the BMP, odd start")
        << QByteArray(("x" + repeated("\xf0\x9f\x9a\x82", 3000)).c_str());
    QTest::newRow("outside the BMP, even start")
        << QByteArray(repeated("\xf0\x9f\x9a\x82", 3000).c_str());
    QTest::newRow("invalid bytes") << QByteArray(repeated("\xff\xc3", 3000).c_str());
    QTest::newRow("a zero byte") << QByteArray("before\0after", 12);
}

// The start of the text as the whole text decodes, never more than the limit, and never half
// of a character.
void TestCellText::start()
{
    QFETCH(QByteArray, utf8);

    const std::string text(utf8.constData(), static_cast<size_t>(utf8.size()));
    const QString whole = QString::fromUtf8(utf8.constData(), utf8.size());
    const QString shown = cellText(text);
    QVERIFY(shown.size() <= cellTextLimit);
    QCOMPARE(whole.left(shown.size()), shown);
    // As much as fits: all of a short text, else the limit less at most half a character.
    if (whole.size() <= cellTextLimit)
        QCOMPARE(shown, whole);
    else
        QVERIFY2(shown.size() >= cellTextLimit - 1, qPrintable(QString::number(shown.size())));
    QVERIFY(shown.isEmpty() || !shown.back().isHighSurrogate());
}

QTEST_APPLESS_MAIN(TestCellText)
#include "tst_celltext.moc"
