// The order in which the table sorts texts, and the folding the find compares by: both written
// here rather than taken from the platform, so they are the same on Linux and Windows.

#include "textfold.h"
#include "textorder.h"

#include <QtTest>

#include <algorithm>

// The compare and fold tests are table-driven: QtTest runs the _data slot first, then the slot of
// the same name once per row, with QFETCH reading the columns by name. sortsAsAReader puts the
// same comparison to work in std::sort.
class TestTextOrder : public QObject
{
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
    void sortsAsAReader();
    void fold_data();
    void fold();
};

// Texts are given as UTF-8 bytes in escapes. A literal is split where the next letter is also a
// hex digit, because \x81 followed directly by an a would be read as one longer escape.
void TestTextOrder::compare_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    // -1: first before second; 0: the same text.
    QTest::addColumn<int>("order");

    const struct
    {
        const char *name;
        const char *first;
        const char *second;
        int order;
    } cases[] = {
        {"case folded, then bytes: upper first", "UP 2", "up 2", -1},
        {"case folded before bytes", "up 2", "UP 3", -1},
        {"accents folded before bytes", "\xc3\xa9ri\xc3\xa9 b", "Erie c", -1},
        {"accent after plain letter on a tie", "Erie", "\xc3\xa9ri\xc3\xa9", -1},
        {"upper accented letters folded", "\xc3\x89RI\xc3\x89 a", "erie b", -1},
        {"decomposed accent folded",
         "e\xcc\x81"
         "a",
         "eb", -1},
        {"sharp s as ss",
         "stra\xc3\x9f"
         "e",
         "strasse z", -1},
        {"capital sharp s as ss",
         "STRA\xe1\xba\x9e"
         "E Z",
         "strasse y", 1},
        {"ae ligature", "\xc3\xa6on", "aeoz", -1},
        {"o with stroke", "\xc3\xb8l", "om", -1},
        {"l with stroke",
         "\xc5\x81"
         "a",
         "lb", -1},
        {"Latin Extended Additional",
         "\xe1\xba\xa1"
         "b",
         "ac", -1},
        {"digits by value", "UP 9", "UP 10", -1},
        {"digits by value, long", "x 99999999999999999999", "x 100000000000000000000", -1},
        {"leading zeros by value", "UP 010", "UP 9", 1},
        {"leading zeros tie on bytes", "UP 007", "UP 7", -1},
        {"number before letter", "UP 9", "UP A", -1},
        {"space before number", "UP ", "UP 1", -1},
        {"shorter first", "UP", "UP 1", -1},
        {"empty first", "", "A", -1},
        {"same text", "BNSF", "BNSF", 0},
        {"several numbers", "A 2 B 10", "A 2 B 9", 1},
        {"Greek case folded", "\xce\xb1\xce\xb2", "\xce\x91\xce\x93", -1},
        {"Cyrillic not stripped of its mark", "\xd0\xb9", "\xd0\xb8", 1},
    };
    for (const auto &test : cases) {
        QTest::newRow(test.name) << QByteArray(test.first) << QByteArray(test.second) << test.order;
    }
    // Built with its length, because a const char * ends at the first zero byte: as a row of the
    // table above, this text would be just "a" and compare equal.
    QTest::newRow("zero byte within") << QByteArray("a\0b", 3) << QByteArray("a") << 1;
    QTest::newRow("invalid UTF-8 reads as a replacement")
        << QByteArray("\xff") << QByteArray("z") << 1;
}

void TestTextOrder::compare()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(int, order);
    const std::string a = first.toStdString(), b = second.toStdString();
    // Reduces the result to -1, 0 or 1, so the test depends on its sign and not on its size.
    const auto sign = [](int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); };
    QCOMPARE(sign(TextOrder::compare(a, b)), order);
    // The swapped call must give the opposite sign. std::sort needs an order that agrees with
    // itself in both directions, and a one-sided rule would show here.
    QCOMPARE(sign(TextOrder::compare(b, a)), -order);
}

void TestTextOrder::sortsAsAReader()
{
    std::vector<std::string> texts
        = {"UP 10",  "Erie", "up 9", "\xc3\xa9ri\xc3\xa9", "UP 9", "BNSF", "bnsf 2",
           "UP 100", "erie", ""};
    std::sort(texts.begin(), texts.end(), [](const std::string &a, const std::string &b) {
        return TextOrder::compare(a, b) < 0;
    });
    // "UP 9" and "up 9" tie once folded, and the byte of U (0x55) goes before that of u (0x75).
    // Both stand before "UP 10" because 9 is less than 10.
    const std::vector<std::string> expected
        = {"",     "BNSF", "bnsf 2", "Erie",  "erie", "\xc3\xa9ri\xc3\xa9",
           "UP 9", "up 9", "UP 10",  "UP 100"};
    QCOMPARE(texts, expected);
}

void TestTextOrder::fold_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("folded");

    QTest::newRow("ASCII") << QByteArray("BNSF Boxcar 40217") << QByteArray("bnsf boxcar 40217");
    QTest::newRow("umlaut") << QByteArray("G\xc3\x9cTERWAGEN") << QByteArray("g\xc3\xbcterwagen");
    // Accents survive this folding, whereas compare sets them aside until there is a tie.
    QTest::newRow("accent kept") << QByteArray("K\xc3\xb6ln") << QByteArray("k\xc3\xb6ln");
    // Capital sigma and the small sigma used at the end of a word both become the ordinary small
    // sigma.
    QTest::newRow("Greek") << QByteArray("\xce\xa3\xcf\x82") << QByteArray("\xcf\x83\xcf\x83");
    QTest::newRow("Cyrillic") << QByteArray("\xd0\x91") << QByteArray("\xd0\xb1");
    // Three bytes become one, so a folded text can differ in length from its source.
    QTest::newRow("Kelvin sign") << QByteArray("\xe2\x84\xaa") << QByteArray("k");
    QTest::newRow("capital sharp s, one for one")
        << QByteArray("\xe1\xba\x9e") << QByteArray("\xc3\x9f");
    QTest::newRow("Deseret, beyond 16 bits")
        << QByteArray("\xf0\x90\x90\x80") << QByteArray("\xf0\x90\x90\xa8");
    // 0xff cannot occur in UTF-8, and 0xc3 opens a two-byte sequence that the end of the text cuts
    // off. Each becomes its own U+FFFD.
    QTest::newRow("invalid bytes")
        << QByteArray("a\xff\xc3") << QByteArray("a\xef\xbf\xbd\xef\xbf\xbd");
    QTest::newRow("zero byte") << QByteArray("A\0B", 3) << QByteArray("a\0b", 3);
}

void TestTextOrder::fold()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, folded);
    const std::string result = TextFold::of(text.toStdString());
    QCOMPARE(QByteArray::fromStdString(result), folded);
    QVERIFY(result.find(TextFold::separator) == std::string::npos);
}

QTEST_APPLESS_MAIN(TestTextOrder)
#include "tst_textorder.moc"
