#include "consistra.h"
#include "modalscript.h"
#include "sqlitefile.h"

#include <QAction>
#include <QLabel>
#include <QTableView>
#include <QtTest>

class TestConsistra : public QObject
{
    Q_OBJECT

private slots:
    void openShowsTotals();
    void refusedFileShowsError();

private:
    QTemporaryDir dir;
};

void TestConsistra::openShowsTotals()
{
    const QString path = dir.filePath("three.db");
    makeCatalogue(path,
                  {{1, "ATSF", 10, "Boxcar", 50, "a"},
                   {2, "UP", 11, "Hopper", 60, QVariant()},
                   {3, "BN", 12, "Tank", 40, "c"}});
    Consistra window(nullptr);
    window.show();
    ModalScript script;
    script.chooseFile(path);
    window.findChild<QAction *>("actionOpen_Database")->trigger();
    QVERIFY(script.finished());
    QCOMPARE(window.findChild<QLabel *>("numberOfTrains")->text(), QString("3"));
    QCOMPARE(window.findChild<QLabel *>("totalCost")->text(), QString("$150"));
    QCOMPARE(window.findChild<QTableView *>("trainTable")->model()->rowCount(), 3);
}

void TestConsistra::refusedFileShowsError()
{
    const QString path = dir.filePath("notes.txt");
    QFile text(path);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a catalogue, just some words that are long enough to be a header......");
    text.close();
    Consistra window(nullptr);
    window.show();
    ModalScript script;
    script.chooseFile(path).press(QMessageBox::Ok);
    window.findChild<QAction *>("actionOpen_Database")->trigger();
    QVERIFY(script.finished());
    QCOMPARE(script.seen().size(), 2);
    QCOMPARE(script.seen().at(1).title, QString("ERROR"));
    QCOMPARE(script.seen().at(1).text,
             QString("Can't create prepared statement: file is not a database"));
}

QTEST_MAIN(TestConsistra)
#include "tst_consistra.moc"
