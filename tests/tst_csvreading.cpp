// Reading CSV files as an import does: the decoding, the separator, RFC 4180's quoting, the
// header's names, the values each column takes, and the problems that refuse a file.

#include "csvreader.h"
#include "csvtextstream.h"
#include "csvtrainreader.h"

#include <QtTest>

using Rows = QVector<QVariantList>;

namespace {

// The bytes go into a QByteArray with their length, so a zero byte inside a text survives the
// comparison. A missing value becomes an invalid QVariant, which keeps NULL apart from an empty
// text.
QVariant text(const std::optional<std::string> &value)
{
    return value ? QVariant(QByteArray::fromStdString(*value)) : QVariant();
}

// Widened to qlonglong so that 4294967295, which no 32-bit int holds, keeps its value. QVariant
// compares integers of different widths by value, so the plain int literals in the expected rows
// still match.
template<typename Number> QVariant number(const std::optional<Number> &value)
{
    return value ? QVariant(qlonglong(*value)) : QVariant();
}

// Every row of the file in the table's column order: Reporting Mark, Road Number, Cost,
// Type, Notes; texts as bytes, NULL as an invalid variant.
Rows readAll(CsvTrainReader &reader)
{
    Rows rows;
    // One train serves for the whole file, so take() has to set every column again. If it left a
    // NULL column alone, the value of the row before would show up here; "short rows are NULL at
    // the end" catches that with BN after UP,42.
    ImportedTrain train;
    while (reader.next()) {
        reader.take(train);
        rows.append({text(train.reportingMark), number(train.roadNumber), number(train.cost),
                     text(train.type), text(train.notes)});
    }
    return rows;
}

// A null pointer as mark stands for NULL, "" for an empty text. The mark ends at its first zero
// byte, as does anything passed through b().
QVariantList row(const char *mark, QVariant road, QVariant cost, QVariant type, QVariant notes)
{
    return {mark ? QVariant(QByteArray(mark)) : QVariant(), road, cost, type, notes};
}

// A bare string literal would turn into a QString inside the QVariant; wrapping it in a QByteArray
// gives the same type that text() returns.
QVariant b(const char *bytes)
{
    return QByteArray(bytes);
}

// Default-constructed and therefore invalid, equal to what text() and number() return for a
// missing value.
const QVariant null;

// The text in UTF-16 with its byte-order mark, as Excel's "Unicode Text" saves it.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // A QChar is one UTF-16 code unit, so a letter beyond U+FFFF passes here as its two
    // surrogates. U+1F682 is D83D DE82, written 3D D8 82 DE in little-endian order.
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(QList<QByteArrayList>)

class TestCsvReading : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first to fill the table, then the slot of the same
    // name once for each row in it. The pairing is by name, so the two must be renamed together.
    void fields_data();
    void fields();
    void records_data();
    void records();
    void notQuiteUtf8_data();
    void notQuiteUtf8();
    void skippedColumns();
    void refused_data();
    void refused();
    void problemsCounted();
    void separator_data();
    void separator();
    void problemLines();
    void unreadableFile();
    void inParts_data();
    void inParts();
    void notQuiteUtf8InParts_data();
    void notQuiteUtf8InParts();
};

// These rows go to CsvReader itself, below the matching of column names, so any number of fields
// per row is allowed and the first line is a row like the others.
void TestCsvReading::fields_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QByteArrayList>>("rows");

    // Each row longer than any before, so that the fields move while the row is read.
    QTest::newRow("doubled quotes in a first field")
        << QByteArray("\"UP \"\"X\"\"\",a,b\n") << QList<QByteArrayList> {{"UP \"X\"", "a", "b"}};
    // The text after a closing quote joins the field, so "c"x gives cx, and a doubled quote gives
    // one quote mark. The rows have one, three and six fields.
    QTest::newRow("quoted fields, longer rows")
        << QByteArray("\"a\"\"\"\n\"b\"\"\",\"c\"x,d\n\"e\"\"\",\"f\"\"f\",\"a text longer than a "
                      "short string's room\"\"\",g,h,i\n")
        << QList<QByteArrayList> {
               {"a\""},
               {"b\"", "cx", "d"},
               {"e\"", "f\"f", "a text longer than a short string's room\"", "g", "h", "i"}};
    // The sep= line is used up and does not come back as a row. With | named as the separator, the
    // comma in b,c is plain text.
    QTest::newRow("sep= names the separator")
        << QByteArray("sep=|\r\na|b,c\r\n") << QList<QByteArrayList> {{"a", "b,c"}};
    QTest::newRow("sep= alone") << QByteArray("sep=;") << QList<QByteArrayList> {};
    // More than one character follows sep=, so the line is data. Its two semicolons then make
    // semicolon the separator, which yields sep=, an empty field and x.
    QTest::newRow("sep= with more is a row")
        << QByteArray("sep=;;x\n") << QList<QByteArrayList> {{"sep=", "", "x"}};
}

void TestCsvReading::fields()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<QByteArrayList>, rows);

    CsvReader reader(file.toStdString());
    QList<QByteArrayList> read;
    // The fields are copied out by pointer and length before the next readRow(), so the comparison
    // does not depend on a row's text outliving the call that follows it.
    while (reader.readRow()) {
        QByteArrayList fields;
        for (int i = 0; i < reader.fieldCount(); ++i)
            fields.append(QByteArray(reader.field(i).text.data(),
                                     static_cast<int>(reader.field(i).text.size())));
        read.append(fields);
    }
    QCOMPARE(read, rows);
}

// inParts() runs this same table, so a row added here must also hold when the file arrives in
// parts of one to nine bytes. The last column says whether the file is expected to fall back to
// Windows-1252.
void TestCsvReading::records_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Rows>("expected");
    QTest::addColumn<bool>("windows1252");

    const QByteArray head = "Reporting Mark,Road Number,Cost,Type,Notes";
    // The result that many rows share: they spell the same train with other line ends, separators,
    // quotes or column names.
    const QVariantList plain = row("UP", 42, 100, b("Boxcar"), b("ok"));

    QTest::newRow("LF") << head + "\nUP,42,100,Boxcar,ok\n" << Rows {plain} << false;
    QTest::newRow("CRLF") << head + "\r\nUP,42,100,Boxcar,ok\r\n" << Rows {plain} << false;
    QTest::newRow("CR alone") << head + "\rUP,42,100,Boxcar,ok\r" << Rows {plain} << false;
    QTest::newRow("no line end at the end")
        << head + "\nUP,42,100,Boxcar,ok" << Rows {plain} << false;
    // Empty lines are skipped between the header and the row as well as at the end; none of them
    // becomes a row of NULLs.
    QTest::newRow("empty lines") << head + "\r\n\r\nUP,42,100,Boxcar,ok\r\n\r\n\n"
                                 << Rows {plain} << false;
    // The first heading in quotes, which only a mark taken away leaves at the line's start.
    QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF\"Reporting Mark\",Notes\nUP,gr\xC3\xBCn\n")
                         << Rows {row("UP", null, null, null, b("gr\xC3\xBCn"))} << false;
    QTest::newRow("UTF-8 without BOM")
        << head + "\nUP,42,100,Boxcar,\xF0\x9F\x9A\x82 gr\xC3\xBCn\n"
        << Rows {row("UP", 42, 100, b("Boxcar"), b("\xF0\x9F\x9A\x82 gr\xC3\xBCn"))} << false;
    // é, €, the quote marks of 0x93/0x94 and an unassigned 0x81 (kept as U+0081).
    QTest::newRow("Windows-1252") << head
            + "\nUP,42,100,\x93"
              "Boxcar\x94,\xE9t\xE9 \x80\x81\n"
                                  << Rows {row("UP", 42, 100,
                                               b("\xE2\x80\x9C"
                                                 "Boxcar\xE2\x80\x9D"),
                                               b("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xC2\x81"))}
                                  << true;
    // C0 AF would be a two-byte form of the slash, which strict UTF-8 forbids. The bytes are
    // therefore read one by one as À and ¯, which are C3 80 and C2 AF in UTF-8.
    QTest::newRow("overlong UTF-8 is Windows-1252")
        << QByteArray("Notes\n\xC0\xAF\n")
        << Rows {row(nullptr, null, null, null, b("\xC3\x80\xC2\xAF"))} << true;
    QTest::newRow("quoted: separator, quotes, line breaks")
        << head + "\n\"U,P\",42,100,\"say \"\"hi\"\"\",\"one\r\ntwo\nthree\"\n"
        << Rows {row("U,P", 42, 100, b("say \"hi\""), b("one\r\ntwo\nthree"))} << false;
    // Quotes alone tell the two apart: the first and fourth fields are "" and come back as empty
    // texts, the bare ones as NULL.
    QTest::newRow("quoted empty is a text, nothing is NULL")
        << head + "\n\"\",,,\"\",\n"
        << Rows {row("", null, null, b(""), null)} << false;
    // Quotes around a number change nothing; the digits inside are read as a number all the same.
    QTest::newRow("quoted numbers") << head + "\nUP,\"42\",\"100\",,\n"
                                    << Rows {row("UP", 42, 100, null, null)} << false;
    // Columns are found by name and not by place, and Road_Num is accepted for Road Number.
    QTest::newRow("file's names, any order, semicolons")
        << QByteArray("Notes;Cost;Type;Road_Num;Reporting_Mark\nok;100;Boxcar;42;UP\n")
        << Rows {plain} << false;
    QTest::newRow("any case, spaces and underscores, tabs") << QByteArray(
        "REPORTING_MARK\t road number \tcOsT\tTy_pe\tNOTES\nUP\t42\t100\tBoxcar\tok\n")
                                                            << Rows {plain} << false;
    QTest::newRow("missing columns are NULL")
        << QByteArray("Notes,Cost\nok,100\n") << Rows {row(nullptr, null, 100, null, b("ok"))}
        << false;
    // A heading that matches no column drops its values without a problem, here 7, red and HO.
    QTest::newRow("other columns and train_id skipped")
        << QByteArray("train_id,Colour,Reporting Mark,Scale\n7,red,UP,HO\n")
        << Rows {row("UP", null, null, null, null)} << false;
    // A row may stop early. The fields it lacks are NULL, while a row with too many fields is
    // refused, as refused_data() shows.
    QTest::newRow("short rows are NULL at the end")
        << head + "\nUP,42\nBN\n"
        << Rows {row("UP", 42, null, null, null), row("BN", null, null, null, null)} << false;
    // The upper limits themselves, 2^32 - 1 and 2^16 - 1, are accepted; one more is refused in
    // refused_data(). 000 is the value 0 and not NULL, and the ten digits of 0000000007 are simply
    // 7.
    QTest::newRow("the largest numbers, leading zeros")
        << head + "\nUP,4294967295,65535,,\nBN,0000000007,000,,\n"
        << Rows {row("UP", 4294967295LL, 65535, null, null), row("BN", 7, 0, null, null)} << false;
    // An apostrophe is dropped when =, +, -, @, a tab or a carriage return follows it, which
    // undoes what CsvWriter puts in front of such texts. The field with the carriage return has to
    // be quoted, or it would end the row.
    QTest::newRow("formula guard taken away")
        << QByteArray("Reporting Mark,Type,Notes\n'=SUM(A1),'+1,'@x\n'-2,\"'\t\",\"'\rcr\"\n")
        << Rows {row("=SUM(A1)", null, null, b("+1"), b("@x")),
                 row("-2", null, null, b("\t"), b("\rcr"))}
        << false;
    // Exactly one apostrophe goes: ''=x gives '=x. Before an ordinary letter, or with nothing
    // after it, the apostrophe belongs to the text and stays.
    QTest::newRow("one guard only, none without a formula")
        << QByteArray("Reporting Mark,Type,Notes\n''=x,'hello,'\n")
        << Rows {row("'=x", null, null, b("'hello"), b("'"))} << false;
    // A quote opens a quoted field at the field's start alone, so the one in x"y is an ordinary
    // character.
    QTest::newRow("text after a closing quote kept")
        << QByteArray("Notes\n\"ab\"cd\nx\"y\n")
        << Rows {row(nullptr, null, null, null, b("abcd")),
                 row(nullptr, null, null, null, b("x\"y"))}
        << false;
    // A header without rows is a valid, empty import, unlike a file without any header.
    QTest::newRow("header only") << head + "\r\n" << Rows {} << false;
    QTest::newRow("Cyrillic UTF-8")
        << QByteArray("Notes\n\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\n")
        << Rows {row(nullptr, null, null, null,
                     b("\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"))}
        << false;
    QTest::newRow("Hebrew UTF-8") << QByteArray("Notes\n\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\n")
                                  << Rows {row(nullptr, null, null, null,
                                               b("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"))}
                                  << false;
    // One text for all the UTF-16 rows, which change its tabs to other separators on a copy, since
    // QString::replace() works in place and this one is const.
    const QString unicode
        = QString::fromUtf8("Reporting Mark\tNotes\r\nUP\tgr\xC3\xBCn \xF0\x9F\x9A\x82\r\n");
    const Rows green {row("UP", null, null, null, b("gr\xC3\xBCn \xF0\x9F\x9A\x82"))};
    QTest::newRow("UTF-16 LE, tabs") << utf16(unicode, false) << green << false;
    QTest::newRow("UTF-16 BE, tabs") << utf16(unicode, true) << green << false;
    QTest::newRow("UTF-16 LE, semicolons")
        << utf16(QString(unicode).replace('\t', ';'), false) << green << false;
    QTest::newRow("UTF-16 BE, commas")
        << utf16(QString(unicode).replace('\t', ','), true) << green << false;
    // The comma in a,b stays in the field because the first line has settled on the semicolon.
    QTest::newRow("sep= first line") << QByteArray("sep=;\r\nReporting Mark;Notes\r\nUP;a,b\r\n")
                                     << Rows {row("UP", null, null, null, b("a,b"))} << false;
    // The length is passed because the zero byte would otherwise end the literal: 22 bytes of
    // header and 6 of the row make 28. The heading still matches Notes, so the zero byte does not
    // count in the name.
    QTest::newRow("a zero byte in a heading")
        << QByteArray("Reporting Mark,No\0tes\nUP,ok\n", 28)
        << Rows {row("UP", null, null, null, b("ok"))} << false;
    // A single zero byte is kept as part of the text; a file with many of them is refused as not
    // being text.
    QTest::newRow("zero byte in a text")
        << QByteArray("Notes\nab\0cd\n", 12)
        << Rows {row(nullptr, null, null, null, QByteArray("ab\0cd", 5))} << false;
}

void TestCsvReading::records()
{
    QFETCH(QByteArray, file);
    QFETCH(Rows, expected);
    QFETCH(bool, windows1252);

    CsvTrainReader reader(file.toStdString());
    const Rows rows = readAll(reader);
    // Checked before the rows, so that a failing file prints its problem report and not just a
    // difference in rows.
    QVERIFY2(reader.problems().isEmpty(), qPrintable(reader.problems().report()));
    QCOMPARE(rows, expected);
    QCOMPARE(reader.rows(), expected.size());
    QCOMPARE(reader.readAsWindows1252(), windows1252);
    // Progress has to reach exactly 1.0 once next() has returned false, also for a file with a
    // header and no rows.
    QCOMPARE(reader.progress(), 1.0);
}

// Each file gives exactly one entry in the problems. The messages are compared letter by letter,
// so a change in their wording has to be made here too.
void TestCsvReading::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("problem");

    const QByteArray head = "Reporting Mark,Road Number,Cost,Type,Notes\n";
    QTest::newRow("cost too large")
        << head + "UP,1,65536,,\n"
        << "Line 2, column 3 (Cost): \"65536\" is not a whole number from 0 to 65535";
    QTest::newRow("road number too large")
        << head + "UP,4294967296,1,,\n"
        << "Line 2, column 2 (Road Number): \"4294967296\" is not a whole number from 0 to "
           "4294967295";
    // This does not fit 64 bits either, so a conversion that wraps round could land inside the
    // allowed range. The digits are quoted in full in the message.
    QTest::newRow("far too large")
        << head + "UP,99999999999999999999999,1,,\n"
        << "Line 2, column 2 (Road Number): \"99999999999999999999999\" is not a whole number "
           "from 0 to 4294967295";
    QTest::newRow("negative") << head + "UP,-1,,,\n"
                              << "Line 2, column 2 (Road Number): \"-1\" is not a whole number "
                                 "from 0 to 4294967295";
    QTest::newRow("real") << head + "UP,,1.5,,\n"
                          << "Line 2, column 3 (Cost): \"1.5\" is not a whole number from 0 to "
                             "65535";
    // Numbers are not trimmed: the space in front is enough to refuse the value.
    QTest::newRow("space") << head + "UP,,\" 15\",,\n"
                           << "Line 2, column 3 (Cost): \" 15\" is not a whole number from 0 to "
                              "65535";
    // The apostrophe is dropped from texts and not from numbers, so '15 is not read as 15.
    QTest::newRow("a guard before a number")
        << head + "UP,,'15,,\n"
        << "Line 2, column 3 (Cost): \"'15\" is not a whole number from 0 to 65535";
    QTest::newRow("more fields than the header")
        << head + "UP,1,2,Boxcar,ok,extra\n"
        << "Line 2: 6 fields, but the first line names 5 columns";
    QTest::newRow("no column matches")
        << QByteArray("Mark,Number\nUP,1\n")
        << "Line 1: no column is named Reporting Mark, Road Number, Cost, Type or Notes";
    QTest::newRow("empty file") << QByteArray() << "Line 1: the file is empty";
    QTest::newRow("a byte-order mark alone")
        << QByteArray("\xEF\xBB\xBF") << "Line 1: the file holds nothing but a byte-order mark";
    QTest::newRow("a UTF-16 byte-order mark alone")
        << QByteArray("\xFF\xFE") << "Line 1: the file holds nothing but a byte-order mark";
    QTest::newRow("empty lines") << QByteArray("\r\n\n")
                                 << "Line 1: the file holds nothing but empty lines";
    const QString notText = "Line 1: the file is not text, so no CSV file (it may be an image, a "
                            "database or a spreadsheet's own file)";
    // The lengths are given because these literals hold zero bytes, at which a QByteArray built
    // from the pointer alone would stop.
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01", 20) << notText;
    QTest::newRow("SQLite") << QByteArray("SQLite format 3\0\x10\0\x01\x01\0@  ", 24) << notText;
    QTest::newRow("zero bytes throughout")
        << QByteArray("Notes\0\0\0\0\0\0\0\0\0\0\nab\n", 18) << notText;
    // It takes both signs, no line end and too few fields. The same last row with all five fields
    // is accepted in records_data(), and so is a short row that has its line end.
    QTest::newRow("row still being written")
        << head + "UP,1,2,Boxcar,ok\nAPP717,717,12,Box"
        << "Line 3: the file ends in this row, with no line end and 4 of the 5 fields the first "
           "line names: another program may still be writing the file";
    // Problems on the same line are joined with a semicolon into one entry, and the line is named
    // once.
    QTest::newRow("one line, two problems")
        << head + "UP,-1,1.5,,\n"
        << "Line 2, column 2 (Road Number): \"-1\" is not a whole number from 0 to 4294967295; "
           "column 3 (Cost): \"1.5\" is not a whole number from 0 to 65535";
    // Line breaks are shown as the symbols ␍ and ␊, so a problem keeps to one line of the report.
    // The value is cut after 40 characters, here 9 + 2 + 29, and an ellipsis follows.
    QTest::newRow("a long value, on one line")
        << head + "UP,,\"123456789\r\n123456789 123456789 123456789 123456789\",,\n"
        << QString::fromUtf8("Line 2, column 3 (Cost): \"123456789\xE2\x90\x8D\xE2\x90\x8A"
                             "123456789 123456789 123456789\xE2\x80\xA6\" is not a whole "
                             "number from 0 to 65535");
    // The line break inside the heading is ignored when names are matched, so co and st make a
    // second Cost column, yet the message shows it as ␊.
    QTest::newRow("a heading on one line")
        << QByteArray("Cost,\"co\nst\"\n1\n")
        << QString::fromUtf8(
               "Line 1, column 2 (co\xE2\x90\x8Ast): a second Cost column; column 1 is "
               "one already");
    QTest::newRow("lines after sep=")
        << QByteArray("sep=,\nCost\nx\n")
        << "Line 3, column 1 (Cost): \"x\" is not a whole number from 0 to 65535";
    QTest::newRow("a column named twice")
        << QByteArray("Cost,Notes,cost\n1,,2\n")
        << "Line 1, column 3 (cost): a second Cost column; column 1 is one already";
    // The open quote swallows the BN row as well. The problem points to the line and column where
    // the quote opens, not to the end of the file where it is noticed.
    QTest::newRow("quote never closed")
        << head + "UP,1,2,Boxcar,\"ok\nBN,3,4,Hopper,fine\n"
        << "Line 2, column 5 (Notes): a quote opens here that the file never closes";
}

void TestCsvReading::notQuiteUtf8_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("notes");

    // Read as Windows-1252, the line noted; the window asks before it imports.
    QTest::newRow("a stray byte after UTF-8")
        << QByteArray("Notes\r\nK\xC3\xB6ln\r\nok\r\n\"two\nlines\"\rCaf\xE9\r\n") << 6
        << QByteArray("K\xC3\x83\xC2\xB6ln");
    QTest::newRow("a stray byte before UTF-8")
        << QByteArray("Notes\nCaf\xE9\nK\xC3\xB6ln\n") << 2 << QByteArray("Caf\xC3\xA9");
    QTest::newRow("a stray byte after a byte-order mark")
        << QByteArray("\xEF\xBB\xBFNotes\n\xE9t\xE9\n\xE2\x82\xAC\n") << 2
        << QByteArray("\xC3\xA9t\xC3\xA9");
    QTest::newRow("a stray byte, UTF-8 in the mark alone")
        << QByteArray("\xEF\xBB\xBFNotes\nok\nCaf\xE9\n") << 3 << QByteArray("ok");
    // Without any UTF-8 in the file there is nothing in doubt, and the line is 0.
    QTest::newRow("no UTF-8 at all")
        << QByteArray("Notes\nCaf\xE9\n") << 0 << QByteArray("Caf\xC3\xA9");
}

void TestCsvReading::notQuiteUtf8()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QByteArray, notes);

    CsvTrainReader reader(file.toStdString());
    // Asked before the first next(): the encoding and the line are known as soon as the reader is
    // built.
    QVERIFY(reader.readAsWindows1252());
    QCOMPARE(reader.notUtf8Line(), line);
    QVERIFY(reader.next());
    ImportedTrain train;
    reader.take(train);
    QCOMPARE(text(train.notes), QVariant(notes));
}

// Headings that match no column are listed in file order, quoted, with a line break shown as ␊.
// One without a name is given by its position. Notes and cost are in use and do not appear.
void TestCsvReading::skippedColumns()
{
    CsvTrainReader reader("train_id,Notes,,\"Col\nour\",cost\n");
    QCOMPARE(reader.skippedColumns(),
             QStringList({"\"train_id\"", "column 3 (no name)",
                          QString::fromUtf8("\"Col\xE2\x90\x8Aour\"")}));
    QVERIFY(reader.problems().isEmpty());
}

void TestCsvReading::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, problem);

    CsvTrainReader reader(file.toStdString());
    // Problems in the rows are gathered while the rows are read, so the file has to be read to its
    // end before they are counted. The rows themselves do not matter here.
    readAll(reader);
    QCOMPARE(reader.problems().count(), 1);
    QCOMPARE(reader.problems().first(), QStringList {problem});
}

void TestCsvReading::problemsCounted()
{
    QByteArray file = "Reporting Mark,Cost\n";
    for (int i = 0; i < 12; ++i)
        file += "UP,x" + QByteArray::number(i) + "\n";
    // Three fields under two headings, a problem of another kind, which brings the twelve bad
    // costs to 13.
    file += "BN,1,2\n";
    CsvTrainReader reader(file.toStdString());
    readAll(reader);
    QCOMPARE(reader.problems().count(), 13);
    const QStringList lines = reader.problems().report().split('\n');
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines.first(),
             QString("Line 2, column 2 (Cost): \"x0\" is not a whole number from 0 to 65535"));
    QCOMPARE(lines[9],
             QString("Line 11, column 2 (Cost): \"x9\" is not a whole number from 0 to 65535"));
    QCOMPARE(lines.last(), QString("… and 3 more, 13 in all."));
}

void TestCsvReading::separator_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<char>("separator");

    QTest::newRow("comma") << QByteArray("a,b") << ',';
    QTest::newRow("semicolon") << QByteArray("a;b") << ';';
    QTest::newRow("tab") << QByteArray("a\tb") << '\t';
    // Two semicolons against one comma: the more frequent character wins.
    QTest::newRow("most often") << QByteArray("a,b;c;d") << ';';
    QTest::newRow("quoted ones do not count") << QByteArray("\"a;b;c\",d") << ',';
    // The three commas of the second line would win if they counted; the single semicolon of the
    // header decides.
    QTest::newRow("header line only") << QByteArray("a;b\nc,d,e,f") << ';';
    QTest::newRow("tie goes to comma") << QByteArray("a,b;c") << ',';
    // With no separator to count, comma is the default.
    QTest::newRow("one column") << QByteArray("Notes") << ',';
}

void TestCsvReading::separator()
{
    QFETCH(QByteArray, header);
    QFETCH(char, separator);
    // The separator is already settled when the constructor returns; no row is read first.
    QCOMPARE(CsvReader(header.toStdString()).separator(), separator);
}

void TestCsvReading::problemLines()
{
    // A field with line breaks moves the lines of everything after it.
    const QByteArray file = "Notes,Cost\n\"one\ntwo\nthree\",1\nok,\"\n\"\nok,2\nok,-3\n";
    CsvTrainReader reader(file.toStdString());
    readAll(reader);
    QCOMPARE(
        reader.problems().first(),
        QStringList({QString::fromUtf8("Line 5, column 2 (Cost): \"\xE2\x90\x8A\" is not a whole "
                                       "number from 0 to 65535"),
                     "Line 8, column 2 (Cost): \"-3\" is not a whole number from 0 to 65535"}));
}

void TestCsvReading::unreadableFile()
{
    QTemporaryDir folder;
    QString error;
    // A file that cannot be opened gives a null pointer and a message in error, not a reader with
    // problems.
    QVERIFY(!CsvTrainReader::fromFile(folder.filePath("none.csv"), error));
    QVERIFY(!error.isEmpty());

    QFile file(folder.filePath("trains.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Notes\nok\n");
    // Closing flushes what QFile still buffers, before the reader opens the same file.
    file.close();
    const std::unique_ptr<CsvTrainReader> reader
        = CsvTrainReader::fromFile(folder.filePath("trains.csv"), error);
    QVERIFY(reader);
    QCOMPARE(readAll(*reader), Rows {row(nullptr, null, null, null, b("ok"))});
}

void TestCsvReading::inParts_data()
{
    records_data();
}

// Read a few bytes at a time, parts that split rows, quotes, CRLFs and letters of every
// encoding: the same rows as read at once.
void TestCsvReading::inParts()
{
    QFETCH(QByteArray, file);
    QFETCH(Rows, expected);
    QFETCH(bool, windows1252);

    // A part of one byte splits every CRLF, doubled quote and multi-byte letter; the larger sizes
    // move the cuts to other places. A new reader is needed each time, since one reads its file
    // once through.
    for (size_t part = 1; part <= 9; ++part) {
        CsvTrainReader reader(std::make_unique<CsvTextStream>(file.toStdString(), part));
        const Rows rows = readAll(reader);
        QVERIFY2(reader.problems().isEmpty(), qPrintable(reader.problems().report()));
        // failure() is checked apart from problems(), so a stream that broke off cannot pass as a
        // file that merely ended early.
        QVERIFY(reader.failure().isEmpty());
        QCOMPARE(rows, expected);
        QCOMPARE(reader.readAsWindows1252(), windows1252);
        QCOMPARE(reader.progress(), 1.0);
    }
}

void TestCsvReading::notQuiteUtf8InParts_data()
{
    notQuiteUtf8_data();
}

void TestCsvReading::notQuiteUtf8InParts()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QByteArray, notes);

    for (size_t part = 1; part <= 5; ++part) {
        CsvTrainReader reader(std::make_unique<CsvTextStream>(file.toStdString(), part));
        QVERIFY(reader.readAsWindows1252());
        QCOMPARE(reader.notUtf8Line(), line);
        QVERIFY(reader.next());
        ImportedTrain train;
        reader.take(train);
        QCOMPARE(text(train.notes), QVariant(notes));
    }
}

// A main() with a QCoreApplication, so the test runs without a display. The moc file is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCsvReading)
#include "tst_csvreading.moc"
