// The follow waits only while a cell's editor is open: another widget in the table (one that
// a cell shows) does not hold it.

#include "sqlitefile.h"
#include "threetrains.h"
#include "windowdriver.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class TestFollowEditor : public QObject
{
    Q_OBJECT

private slots:
    void widgetInACellIsNoEditor();
};

void TestFollowEditor::widgetInACellIsNoEditor()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("widget.db");
    makeCatalogue(path, threeTrains());
    WindowDriver window;
    QVERIFY(window.open(path));
    auto *label = new QLabel("shown in a cell");
    window.table()->setIndexWidget(window.model()->index(2, 4), label);
    QVERIFY(label->isVisible());

    {
        SqliteFile other(path);
        QVERIFY(other.exec("DELETE FROM Trains WHERE train_id = 7"));
    }
    QTRY_COMPARE(window.model()->rowCount(), threeTrains().size() - 1);
    window.checkMatchesFile(path);
}

QTEST_MAIN(TestFollowEditor)
#include "tst_followeditor.moc"
