// Writing CSV for spreadsheets: the exact bytes, the formula guard, the texts that come back
// whole through the reader, and a failure that leaves no file under the chosen name.

#include "csvtrainreader.h"
#include "csvwriter.h"

#include <QtTest>

#include <functional>

using Writes = std::function<void(CsvWriter &)>;
// Lets a table column hold a function, so that each row of bytes_data() carries its own calls on
// the writer.
Q_DECLARE_METATYPE(Writes)

namespace {

// A save file whose writes fail once this many bytes are written: a full disk.
class FailingSaveFile : public QSaveFile
{
public:
    FailingSaveFile(const QString &name, qint64 room) : QSaveFile(name), room(room) { }

protected:
    // QIODevice passes written data on to this method. A block that does not fit is refused whole
    // with -1 and leaves the room as it was; one that fits exactly is written.
    qint64 writeData(const char *data, qint64 size) override
    {
        if (size > room) {
            // failedWriteLeavesNoFile() expects this very text from the writer's errorString().
            setErrorString("No space left on device");
            return -1;
        }
        room -= size;
        return QSaveFile::writeData(data, size);
    }

private:
    qint64 room;
};

// A missing file and an empty one both give an empty array, so a test that needs to tell them
// apart has to list the folder.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCsvWriting : public QObject
{
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void textsComeBack();
    void failedWriteLeavesNoFile_data();
    void failedWriteLeavesNoFile();
    void folderMissing();
};

// The expected bytes leave out the byte-order mark, which bytes() puts in front of each of them.
void TestCsvWriting::bytes_data()
{
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << Writes([](CsvWriter &w) {
        w.addText("UP");
        w.addNumber(42);
        w.addNumber(70000);
        w.addText("Boxcar");
        w.addText("gr\xC3\xBCn");
        w.endRow();
    }) << QByteArray("UP,42,70000,Boxcar,gr\xC3\xBCn\r\n");
    // NULL is written as nothing and an empty text as two quote marks, the difference by which the
    // reader tells them apart again.
    QTest::newRow("NULL nothing, empty text quoted") << Writes([](CsvWriter &w) {
        w.addNull();
        w.addText("");
        w.addNull();
        w.endRow();
    }) << QByteArray(",\"\",\r\n");
    // Comma, quote, CR and LF call for quotes. Semicolon and tab do not, as the separator written
    // is the comma.
    QTest::newRow("quoting") << Writes([](CsvWriter &w) {
        w.addText("a,b");
        w.addText("say \"hi\"");
        w.addText("one\r\ntwo");
        w.addText("lf\n");
        w.addText("cr\r");
        w.addText("semi;tab\t");
        w.endRow();
    }) << QByteArray("\"a,b\",\"say \"\"hi\"\"\",\"one\r\ntwo\",\"lf\n\",\"cr\r\",semi;tab\t\r\n");
    // Eight bytes are looked at a time: the marks in every place of a word, and none.
    QTest::newRow("long texts")
        << Writes([](CsvWriter &w) {
               // Counted from 0, the comma is byte 13, inside the second word of eight. The next
               // texts have their mark at byte 3, at byte 7 as the last of a word, and at byte 8
               // as the first of the next.
               w.addText("0123456789abc,efghij");
               w.addText("abc\ndefghijklmno");
               w.addText("abcdefg\"");
               w.addText("abcdefgh\r");
               // Bytes above 0x7F in every length of UTF-8 letter, none of which may be taken for
               // a mark; the text stays unquoted.
               w.addText("gr\xC3\xBCn \xF0\x9F\x9A\x82 G\xC3\xBCterwagen \xE8\xB2\xA8\xE8\xBB\x8A");
               w.endRow();
           })
        << QByteArray(
               "\"0123456789abc,efghij\",\"abc\ndefghijklmno\",\"abcdefg\"\"\",\"abcdefgh\r\","
               "gr\xC3\xBCn \xF0\x9F\x9A\x82 G\xC3\xBCterwagen \xE8\xB2\xA8\xE8\xBB\x8A\r\n");
    QTest::newRow("formula guard") << Writes([](CsvWriter &w) {
        w.addText("=SUM(A1)");
        w.addText("+1");
        w.addText("-2");
        w.addText("@x");
        w.addText("\tx");
        // Guard and quotes together: the apostrophe goes inside the quotes, and the carriage
        // return is what calls for them.
        w.addText("\rx");
        w.endRow();
    }) << QByteArray("'=SUM(A1),'+1,'-2,'@x,'\tx,\"'\rx\"\r\n");
    QTest::newRow("guard before a guard, none elsewhere") << Writes([](CsvWriter &w) {
        // A text that already looks guarded gets one more apostrophe. The reader takes one away,
        // so without it '=x would come back as =x.
        w.addText("'=x");
        w.addText("'hello");
        w.addText("a=b");
        w.addText("'");
        w.endRow();
    }) << QByteArray("''=x,'hello,a=b,'\r\n");
    QTest::newRow("numbers as stored, never guarded") << Writes([](CsvWriter &w) {
        w.addNumber(-1);
        // The smallest 64-bit value has no positive counterpart, so it cannot be written by
        // negating it first. The minus sign does not bring a guard, which is for texts alone.
        w.addNumber(INT64_MIN);
        w.addNumber(0);
        w.endRow();
    }) << QByteArray("-1,-9223372036854775808,0\r\n");
    QTest::newRow("a row encoded before") << Writes([](CsvWriter &w) {
        // The row is copied as it stands, its quotes not doubled again, and its last comma leaves
        // an empty final field. The line end is added by addRow() itself: x starts the next line
        // without an endRow() between.
        w.addRow("a,\"b\"\"\",");
        w.addText("x");
        w.endRow();
    }) << QByteArray("a,\"b\"\"\",\r\nx\r\n");
    QTest::newRow("rows") << Writes([](CsvWriter &w) {
        w.addText("a");
        w.endRow();
        // A row of a single NULL comes out as an empty line.
        w.addNull();
        w.endRow();
    }) << QByteArray("a\r\n\r\n");
    // Sixteen bytes are looked at a time, the last sixteen again: a mark in each place.
    QTest::newRow("marks past sixteen bytes")
        << Writes([](CsvWriter &w) {
               // The comma is byte 15, the last of the first sixteen; in the next text the line
               // feed is byte 16, just past them. The two after that do the same around byte 32.
               w.addText("0123456789abcde,");
               w.addText("0123456789abcdef\n");
               w.addText("0123456789abcdef0123456789abcde\"");
               w.addText("0123456789abcdef0123456789abcdef\r");
               // 42 bytes, so the last sixteen are bytes 26 to 41 and overlap those already looked
               // at; the comma is byte 39.
               w.addText("0123456789abcdef0123456789abcdef0123456,89");
               // Exactly sixteen bytes, then 33, both without a mark: the overlapping look at the
               // end must not write any byte twice.
               w.addText("0123456789abcdef");
               w.addText("0123456789abcdef0123456789abcdefg");
               w.endRow();
           })
        << QByteArray("\"0123456789abcde,\",\"0123456789abcdef\n\","
                      "\"0123456789abcdef0123456789abcde\"\"\","
                      "\"0123456789abcdef0123456789abcdef\r\","
                      "\"0123456789abcdef0123456789abcdef0123456,89\","
                      "0123456789abcdef,0123456789abcdef0123456789abcdefg\r\n");
    QTest::newRow("guards and quotes of long texts")
        << Writes([](CsvWriter &w) {
               w.addText("=0123456789abcdef0123");
               w.addText("-0123456789abcdef012,");
               // The quotes at the start, in the middle and at the end are each doubled, and the
               // field's own pair goes around them, which makes three in a row at both ends.
               w.addText("\"0123456789\"abcdef0123456789\"");
               w.addText("''@0123456789abcdef0123456789");
               w.endRow();
           })
        << QByteArray(
               "'=0123456789abcdef0123,\"'-0123456789abcdef012,\","
               "\"\"\"0123456789\"\"abcdef0123456789\"\"\",'''@0123456789abcdef0123456789\r\n");
    // Longer than the writer's block: it grows, and what it held stays.
    const QByteArray huge = QByteArray(3 << 20, 'x') + '"';
    // The text is captured by value because the function runs in bytes(), after this method's
    // locals are gone. Its one mark is the very last byte, so the opening quote belongs more than
    // 3 MiB before the place where the need for it shows.
    QTest::newRow("a text longer than the buffer") << Writes([huge](CsvWriter &w) {
        w.addText("UP");
        w.addText(std::string_view(huge.constData(), static_cast<size_t>(huge.size())));
        w.addNumber(7);
        w.endRow();
    }) << "UP,\"" + huge + "\"\",7\r\n";
}

void TestCsvWriting::bytes()
{
    QFETCH(Writes, writes);
    QFETCH(QByteArray, expected);

    QTemporaryDir folder;
    const QString path = folder.filePath("out.csv");
    QSaveFile file(path);
    CsvWriter writer(file);
    QVERIFY(writer.open());
    writes(writer);
    // QSaveFile puts the file under its name at commit, so the contents can be read only after
    // this.
    QVERIFY2(writer.commit(), qPrintable(writer.errorString()));
    QCOMPARE(contents(path), "\xEF\xBB\xBF" + expected);
}

void TestCsvWriting::textsComeBack()
{
    // Hostile texts: every one comes back byte for byte through a file.
    const std::vector<std::string> texts = {"",
                                            "plain",
                                            "a,b",
                                            "\"",
                                            "\"\"",
                                            "say \"hi\"",
                                            "one\r\ntwo",
                                            "\n",
                                            "\r",
                                            "\r\n",
                                            "trailing\n",
                                            "=1+1",
                                            "+",
                                            "-",
                                            "@",
                                            "\t",
                                            "\tx",
                                            "\rx",
                                            "'",
                                            "''",
                                            "'=x",
                                            "''=x",
                                            "'\t",
                                            "'hello",
                                            " lead and trail ",
                                            ";",
                                            "\xF0\x9F\x9A\x82\xF0\x9F\x92\xA8",
                                            "gr\xC3\xBCn",
                                            "\xEF\xBB\xBFno bom",
                                            std::string("ab\0cd", 5),
                                            "\"quoted\",end"};
    QTemporaryDir folder;
    const QString path = folder.filePath("out.csv");
    QSaveFile file(path);
    CsvWriter writer(file);
    QVERIFY(writer.open());
    // Headings the reader knows, so both columns are matched when the file is read back.
    writer.addText("Notes");
    writer.addText("Type");
    writer.endRow();
    for (const std::string &text : texts) {
        writer.addText(text);
        writer.addNull();
        writer.endRow();
    }
    QVERIFY(writer.commit());

    QString error;
    const std::unique_ptr<CsvTrainReader> reader = CsvTrainReader::fromFile(path, error);
    QVERIFY(reader);
    QVERIFY(!reader->readAsWindows1252());
    ImportedTrain train;
    for (const std::string &text : texts) {
        QVERIFY(reader->next());
        reader->take(train);
        // The empty text has to come back as a text; as NULL it would fail here, before its bytes
        // are compared.
        QVERIFY(train.notes);
        QCOMPARE(QByteArray::fromStdString(*train.notes), QByteArray::fromStdString(text));
        QVERIFY(!train.type);
    }
    // No row is left over, so no line break inside a text has split its row in two.
    QVERIFY(!reader->next());
    QVERIFY2(reader->problems().isEmpty(), qPrintable(reader->problems().report()));
}

void TestCsvWriting::failedWriteLeavesNoFile_data()
{
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("new name") << false;
    QTest::newRow("over an earlier file") << true;
}

void TestCsvWriting::failedWriteLeavesNoFile()
{
    QFETCH(bool, earlierFile);

    QTemporaryDir folder;
    const QString path = folder.filePath("out.csv");
    if (earlierFile) {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\r\n");
    }
    {
        // Past the first chunk, so that part of the file was written when the disk fills.
        FailingSaveFile file(path, 3 << 20);
        CsvWriter writer(file);
        QVERIFY(writer.open());
        // Each row takes at least 20 bytes, so the rows come to over 4,000,000 bytes against a
        // room of 3,145,728. The loop runs on after the failed write, and the test looks for the
        // failure at commit().
        for (int row = 0; row < 200000; ++row) {
            writer.addText("a reporting mark");
            writer.addNumber(row);
            writer.endRow();
        }
        QVERIFY(!writer.commit());
        QCOMPARE(writer.errorString(), QString("No space left on device"));
    }
    // The writer and the save file went out of scope above, and with them QSaveFile's temporary
    // file. Hidden files are listed too, so that a leftover under another name would show.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             earlierFile ? QStringList {"out.csv"} : QStringList());
    // The name alone is not enough: the earlier file must also still hold its old bytes.
    if (earlierFile)
        QCOMPARE(contents(path), QByteArray("earlier\r\n"));
}

void TestCsvWriting::folderMissing()
{
    QTemporaryDir folder;
    QSaveFile file(folder.filePath("gone/out.csv"));
    CsvWriter writer(file);
    // The folder "gone" is never made, so there is nowhere to create the file. A commit() after
    // the failed open() must report failure as well.
    QVERIFY(!writer.open());
    QVERIFY(!writer.errorString().isEmpty());
    QVERIFY(!writer.commit());
}

QTEST_GUILESS_MAIN(TestCsvWriting)
#include "tst_csvwriting.moc"
