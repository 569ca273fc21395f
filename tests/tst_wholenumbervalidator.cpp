// What the number editors take: plain ASCII digits up to the column's maximum, whatever the
// locale; anything else stays as typed and is never acceptable.

#include "wholenumbervalidator.h"

#include <QtTest>

#include <limits>

// Qt Test calls validate() once for each row that validate_data() adds, so a new case needs only a
// new entry in the table.
class TestWholeNumberValidator : public QObject
{
    Q_OBJECT

private slots:
    void validate_data();
    void validate();
};

void TestWholeNumberValidator::validate_data()
{
    QTest::addColumn<quint64>("maximum");
    QTest::addColumn<QString>("input");
    // Held as int because validate() casts the result to int before comparing: Acceptable is 2 and
    // Intermediate is 1.
    QTest::addColumn<int>("state");

    const quint64 cost = std::numeric_limits<quint16>::max();
    const quint64 road = std::numeric_limits<quint32>::max();
    const quint64 widest = std::numeric_limits<quint64>::max();
    const int acceptable = QValidator::Acceptable;
    // No row expects Invalid: a QLineEdit throws away an edit that its validator calls Invalid,
    // while Intermediate leaves the text in the field without accepting it.
    const int intermediate = QValidator::Intermediate;
    // Length alone cannot decide these cases: forty zeros before 65535 make 45 characters whose
    // value is still in range. Overflow matters too: 18446744073709551616 is one above the 64-bit
    // maximum and would wrap to 0 in unchecked quint64 arithmetic, as would a 1 with 499 zeros,
    // and 0 is an acceptable value.
    const struct
    {
        const char *name;
        quint64 maximum;
        QString input;
        int state;
    } cases[] = {
        {"digits", cost, "42", acceptable},
        {"zero", cost, "0", acceptable},
        {"empty", cost, "", intermediate},
        {"exactly 65535", cost, "65535", acceptable},
        {"65536", cost, "65536", intermediate},
        {"exactly 4294967295", road, "4294967295", acceptable},
        {"4294967296", road, "4294967296", intermediate},
        {"65536 where 4294967295 is the maximum", road, "65536", acceptable},
        {"minus sign", road, "-1", intermediate},
        {"plus sign", road, "+1", intermediate},
        {"minus zero", road, "-0", intermediate},
        {"decimal point", road, "1.5", intermediate},
        {"decimal comma", road, "3,25", intermediate},
        {"group comma", road, "1,000", intermediate},
        {"group point", road, "1.000", intermediate},
        {"group space", road, "1 000", intermediate},
        {"group no-break space", road, QString::fromUtf8("1\u00a0000"), intermediate},
        {"group narrow no-break space", road, QString::fromUtf8("1\u202f000"), intermediate},
        {"apostrophe", road, "1'000", intermediate},
        {"leading space", road, " 12", intermediate},
        {"trailing space", road, "12 ", intermediate},
        {"only a space", road, " ", intermediate},
        {"tab", road, "1\t2", intermediate},
        {"Arabic-Indic digits", road, QString::fromUtf8("\u0661\u0662"), intermediate},
        {"Devanagari digits", road, QString::fromUtf8("\u0967\u0968"), intermediate},
        {"full-width digits", road, QString::fromUtf8("\uff11\uff12"), intermediate},
        {"superscript two", road, QString::fromUtf8("1\u00b2"), intermediate},
        {"letter", road, "12a", intermediate},
        {"hexadecimal", road, "0x10", intermediate},
        {"exponent", road, "1e3", intermediate},
        {"leading zeros", cost, "007", acceptable},
        {"many leading zeros before the maximum", cost, QString(40, '0') + "65535", acceptable},
        {"many leading zeros before 65536", cost, QString(40, '0') + "65536", intermediate},
        {"20 nines", road, QString(20, '9'), intermediate},
        {"500 digits", road, "1" + QString(499, '0'), intermediate},
        {"exactly the largest 64-bit number", widest, "18446744073709551615", acceptable},
        {"beyond 64 bits", widest, "18446744073709551616", intermediate},
    };
    // Values are streamed in the order of the addColumn() calls, and their types must match the
    // columns exactly.
    for (const auto &c : cases)
        QTest::newRow(c.name) << c.maximum << c.input << c.state;
}

void TestWholeNumberValidator::validate()
{
    QFETCH(quint64, maximum);
    QFETCH(QString, input);
    QFETCH(int, state);

    const WholeNumberValidator validator(maximum, nullptr);
    QString text = input;
    // validate() takes both arguments by reference and could change them, so it gets copies; the
    // cursor stands at the end, as after typing.
    int position = text.size();
    QCOMPARE(int(validator.validate(text, position)), state);
    // Kept as typed: nothing refused is dropped or turned into another number.
    QCOMPARE(text, input);
    QCOMPARE(position, input.size());
}

// No application object is created, so the validator has to work without one.
QTEST_APPLESS_MAIN(TestWholeNumberValidator)
#include "tst_wholenumbervalidator.moc"
