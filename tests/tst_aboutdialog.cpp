/*
 * Checks the About dialog in two ways: opened from the main window's menu, where a modal script
 * ends it, and built directly with no parent. A menu test queues endAbout steps in a ModalScript
 * before it triggers the action, because the script has to be finished when the trigger returns.
 * Each step copies what it saw into an AboutSeen, which the test compares once the dialog is gone.
 * The direct tests find the widgets by object name and check their text, places and link. Two
 * tests change state of the whole process, the font and the https handler, and a local struct's
 * destructor puts it back.
 */
#include "aboutdialog.h"
#include "modalscript.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "underwine.h"
#include "windowdriver.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtTest>

#include <sqlite3.h>

namespace {

// What the About dialog showed when a script step closed it.
struct AboutSeen
{
    // Turns null when the dialog is destroyed, so a test can ask whether a closed dialog was also
    // deleted without touching freed memory.
    QPointer<QDialog> dialog;
    QString className;
    QString title;
    QSize size;
    bool modal = false;
    QWidget *parent = nullptr;
    QString version;
    QString caption;
    // Neither Rejected (0) nor Accepted (1), so a dialog that never reported its end fails the
    // comparison.
    int result = -1;
};

// A script step that notes the dialog, lets change do anything to it, then ends it the way
// answer says ("OK", "Escape" or "close") and notes the result it ended with.
std::function<void(QWidget *)> endAbout(AboutSeen *seen, const QString &answer,
                                        std::function<void(QDialog *)> change = {})
{
    // The step runs after this function has returned, so it holds copies of answer and change. Of
    // seen it holds only the pointer: the AboutSeen must live until the step has run and the
    // dialog has ended.
    return [=](QWidget *window) {
        auto *dialog = qobject_cast<QDialog *>(window);
        // Some other window is closed so that its modal loop can end. seen then keeps its
        // defaults, and the test's own comparisons fail.
        if (!dialog) {
            window->close();
            return;
        }
        // A label that is missing shows up later as a marker text in the comparison instead of a
        // crash here.
        auto *version = dialog->findChild<QLabel *>("sqliteversion");
        auto *caption = dialog->findChild<QLabel *>("label_3");
        *seen = {dialog,
                 dialog->metaObject()->className(),
                 dialog->windowTitle(),
                 dialog->size(),
                 dialog->isModal(),
                 dialog->parentWidget(),
                 version ? version->text() : "(no sqliteversion)",
                 caption ? caption->text() : "(no label_3)",
                 -1};
        // Connected before the dialog is ended below, as finished is emitted while the click, key
        // or close is being handled.
        QObject::connect(dialog, &QDialog::finished, [seen](int result) { seen->result = result; });
        // Runs after the values were noted, so seen holds the dialog as it opened, whatever change
        // does to it.
        if (change)
            change(dialog);
        // OK accepts the dialog; Escape and close() both reject it. Any answer other than the
        // first two ends in close().
        if (answer == "OK")
            QTest::mouseClick(dialog->findChild<QPushButton *>("pushButton"), Qt::LeftButton);
        else if (answer == "Escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
    };
}

} // namespace

class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void menuOpensIt_data();
    void menuOpensIt();
    void nullVersionLeavesLabelEmpty();
    void databaseStaysAsItWas();
    void secondOpeningIsFresh();
    void widgets_data();
    void widgets();
    void versionIsTheBuilds();
    void addressOpensInBrowser_data();
    void addressOpensInBrowser();
};

// Stands in for the desktop's browser: notes the addresses it is asked to open.
class Browser : public QObject
{
    Q_OBJECT

public:
    // A list rather than the last address, so that the comparison also covers how many times an
    // address was opened.
    QList<QUrl> opened;

public slots:
    // Has to stay a slot with this name: setUrlHandler is given "open" as a string, and a mismatch
    // would show only at run time.
    void open(const QUrl &url) { opened << url; }
};

void TestAboutDialog::menuOpensIt_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("result");
    // The result is what QDialog::finished carries: 1 for OK, 0 for the two ways of leaving
    // without it.
    QTest::newRow("OK") << "OK" << int(QDialog::Accepted);
    QTest::newRow("Escape") << "Escape" << int(QDialog::Rejected);
    QTest::newRow("closed") << "close" << int(QDialog::Rejected);
}

void TestAboutDialog::menuOpensIt()
{
    QFETCH(QString, answer);
    QFETCH(int, result);

    WindowDriver driver;
    AboutSeen seen;
    ModalScript script;
    script.then(endAbout(&seen, answer));
    driver.trigger("actionAbout_This_Program");
    QVERIFY(script.finished());
    // Exactly one modal window: an error box before or after the dialog would raise the count.
    QCOMPARE(script.seen().size(), 1);
    QCOMPARE(script.unexpected(), 0);

    QCOMPARE(seen.className, QString("AboutDialog"));
    QCOMPARE(seen.title, QString("About"));
    QVERIFY(seen.modal);
    QCOMPARE(seen.parent, &driver.window);
    QCOMPARE(seen.caption, QString("SQLite version:"));
    // The label must show the version of the SQLite header this test is compiled with, and so not
    // the placeholder the dialog is built with.
    QCOMPARE(seen.version, QString(SQLITE_VERSION));
    QVERIFY(seen.version != "XX.XX.XX");
    QCOMPARE(seen.result, result);
    // Thrown away once closed; the window carries on as before.
    QVERIFY(!seen.dialog);
    QVERIFY(driver.window.isVisible());
    // No database was opened, so the table has no model and the count stays at 0.
    QVERIFY(!driver.model());
    QCOMPARE(driver.count(), QString("0"));
}

void TestAboutDialog::nullVersionLeavesLabelEmpty()
{
    AboutDialog dialog(nullptr);
    auto *version = dialog.findChild<QLabel *>("sqliteversion");
    QVERIFY(version);
    QCOMPARE(version->text(), QString("XX.XX.XX"));
    // A real version goes in first, so that the null below can be told apart from a call that
    // leaves the label as it was.
    dialog.setSqliteVersion("3.8.7.1");
    QCOMPARE(version->text(), QString("3.8.7.1"));
    dialog.setSqliteVersion(nullptr);
    QCOMPARE(version->text(), QString());
    QCOMPARE(dialog.findChild<QLabel *>("label_3")->text(), QString("SQLite version:"));
}

void TestAboutDialog::databaseStaysAsItWas()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("three.db");
    makeCatalogue(path, threeTrains());
    // Read before the window opens the file, so the later comparison covers opening it as well as
    // the dialog.
    const QVector<QVariantList> before = storedTrains(path);
    WindowDriver driver;
    QVERIFY(driver.open(path));
    // The pointer is compared afterwards: a model built anew with the same rows would not pass.
    QAbstractItemModel *model = driver.model();
    const QStringList rows[] = {driver.row(0), driver.row(1), driver.row(2)};
    // A cell away from the top left corner, so that a selection lost or moved to the first cell
    // would be noticed.
    driver.clickCell(1, 2);

    AboutSeen seen;
    ModalScript script;
    script.then(endAbout(&seen, "OK"));
    driver.trigger("actionAbout_This_Program");
    QVERIFY(script.finished());
    QCOMPARE(seen.result, int(QDialog::Accepted));

    QCOMPARE(driver.model(), model);
    QCOMPARE(model->rowCount(), 3);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(driver.row(row), rows[row]);
    QCOMPARE(driver.table()->selectionModel()->selectedIndexes(),
             QModelIndexList({model->index(1, 2)}));
    QCOMPARE(driver.count(), QString("3"));
    QCOMPARE(driver.cost(), QString("$65585"));
    QCOMPARE(storedTrains(path), before);
    // Still open: New Record reaches the same file.
    driver.click("pushButton");
    // Three rows and the new one. The clicked button shares its object name with the About
    // dialog's OK, and that dialog was a child of the window, so the lookup by name counts on it
    // being gone.
    QCOMPARE(storedTrains(path).size(), 4);
}

void TestAboutDialog::secondOpeningIsFresh()
{
    WindowDriver driver;
    AboutSeen first;
    AboutSeen second;
    ModalScript script;
    // The first step spoils the size and the version label after noting them. If the window kept
    // one dialog and showed it again, the second step would note 620 x 480 and "changed".
    script
        .then(endAbout(&first, "OK",
                       [](QDialog *dialog) {
                           dialog->resize(620, 480);
                           dialog->findChild<QLabel *>("sqliteversion")->setText("changed");
                       }))
        .then(endAbout(&second, "Escape"));
    driver.trigger("actionAbout_This_Program");
    // Asked before the second opening, so the first dialog must go when it closes and not when the
    // next one replaces it.
    QVERIFY(!first.dialog);
    driver.trigger("actionAbout_This_Program");
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), 0);

    QCOMPARE(first.size, QSize(400, 300));
    QCOMPARE(second.size, QSize(400, 300));
    QCOMPARE(second.version, QString(SQLITE_VERSION));
    QCOMPARE(second.result, int(QDialog::Rejected));
    QVERIFY(!second.dialog);
}

void TestAboutDialog::widgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    // Each rectangle is left, top, width, height inside the dialog: the button starts at 150, 240
    // and ends within the 400 x 300 area.
    QTest::newRow("pushButton") << "pushButton"
                                << "QPushButton" << QRect(150, 240, 95, 31) << "OK";
    QTest::newRow("label") << "label"
                           << "QLabel" << QRect(90, 20, 211, 21)
                           << QString("Consistra V") + CONSISTRA_VERSION;
    QTest::newRow("label_2") << "label_2"
                             << "QLabel" << QRect(40, 50, 320, 21)
                             << "(C) 2026 the Consistra authors, GPL-3.0-or-later";
    QTest::newRow("label_3") << "label_3"
                             << "QLabel" << QRect(80, 80, 121, 21) << "SQLite version:";
    // The placeholder, because widgets() builds the dialog without calling setSqliteVersion.
    QTest::newRow("sqliteversion") << "sqliteversion"
                                   << "QLabel" << QRect(220, 80, 191, 21) << "XX.XX.XX";
    QTest::newRow("label_4") << "label_4"
                             << "QLabel" << QRect(80, 180, 251, 21)
                             << "<a href=\"https://consistra.example.org/\">"
                                "https://consistra.example.org/</a>";
}

void TestAboutDialog::widgets()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    // The fixed places are drawn for a desktop's usual 9 pt text; the offscreen plugin's
    // default is 12 pt.
    struct FontKept
    {
        // Taken when kept is made, before the font is changed below. The destructor restores it on
        // every way out, including the early returns of a failed QCOMPARE and of QSKIP, so later
        // tests see the usual font.
        QFont font = QApplication::font();
        ~FontKept() { QApplication::setFont(font); }
    } kept;
    QApplication::setFont(QFont("Sans Serif", 9));

    AboutDialog dialog(nullptr);
    QCOMPARE(dialog.objectName(), QString("AboutDialog"));
    QCOMPARE(dialog.windowTitle(), QString("About"));
    QCOMPARE(dialog.size(), QSize(400, 300));
    QVERIFY(!dialog.layout());
    dialog.show();
    // isVisible() on a child is true only once the dialog itself is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QList<QWidget *> found = dialog.findChildren<QWidget *>(name);
    // The name must be unique, otherwise findChild in the other tests could pick another widget.
    QCOMPARE(found.size(), 1);
    QWidget *widget = found.first();
    QCOMPARE(QString(widget->metaObject()->className()), className);
    QCOMPARE(widget->parentWidget(), &dialog);
    QCOMPARE(widget->property("text").toString(), text);
    QCOMPARE(widget->geometry(), geometry);
    QVERIFY(widget->isVisible());
    const QSize needed = widget->sizeHint();

    // No layout moves the widgets when the dialog grows.
    dialog.resize(640, 480);
    // Delivers the pending resize events first, so that anything that would move the widget has
    // had its chance.
    QCoreApplication::processEvents();
    QCOMPARE(widget->geometry(), geometry);

    const QString wine = wineVersion();
    // QSKIP leaves the function, so the checks that do not depend on fonts all stand above it.
    if (!wine.isEmpty())
        QSKIP(qPrintable("text sizes not checked under wine " + wine
                         + ": its fonts are not those of Windows"));
    // The fixed place holds the whole text: nothing is cut off.
    QVERIFY2(needed.width() <= geometry.width() && needed.height() <= geometry.height(),
             qPrintable(QString("needs %1 x %2").arg(needed.width()).arg(needed.height())));
}

void TestAboutDialog::versionIsTheBuilds()
{
    // The version of project() in CMakeLists.txt, as the installer and the exe carry it.
    QFile lists(CONSISTRA_SOURCE_DIR "/CMakeLists.txt");
    QVERIFY(lists.open(QIODevice::ReadOnly | QIODevice::Text));
    // The capture takes digits and dots and stops at anything else: from "project(Consistra
    // VERSION 1.2.3 LANGUAGES" it would be "1.2.3".
    const QRegularExpressionMatch project
        = QRegularExpression(R"(project\(Consistra VERSION ([0-9.]+))").match(lists.readAll());
    QVERIFY(project.hasMatch());
    AboutDialog dialog(nullptr);
    QCOMPARE(dialog.findChild<QLabel *>("label")->text(), "Consistra V" + project.captured(1));
}

void TestAboutDialog::addressOpensInBrowser_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("clicked") << false;
    QTest::newRow("Tab and Enter") << true;
}

void TestAboutDialog::addressOpensInBrowser()
{
    QFETCH(bool, byKeyboard);

    Browser browser;
    // Takes over https addresses for the whole process, so that no real browser starts.
    QDesktopServices::setUrlHandler("https", &browser, "open");
    struct HandlerKept
    {
        // kept is declared after browser and so destroyed before it; the handler never points at a
        // dead object, even when a check fails.
        ~HandlerKept() { QDesktopServices::unsetUrlHandler("https"); }
    } kept;

    AboutDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *address = dialog.findChild<QLabel *>("label_4");
    QVERIFY(address);
    // With this set the label hands the address to QDesktopServices, where the handler is; without
    // it the label would just emit linkActivated.
    QVERIFY(address->openExternalLinks());
    QCOMPARE(address->textFormat(), Qt::RichText);
    // Every other label is plain text.
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        if (label != address)
            QVERIFY2(!Qt::mightBeRichText(label->text()), qPrintable(label->objectName()));

    if (byKeyboard) {
        QVERIFY(address->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
        // Focus is on the label first; Tab then moves to the link inside it, and Return activates
        // that link.
        address->setFocus(Qt::TabFocusReason);
        QTest::keyClick(address, Qt::Key_Tab);
        QTest::keyClick(address, Qt::Key_Return);
    } else {
        // The link's text starts at the label's left edge, half way down.
        const QPoint onLink(address->fontMetrics().averageCharWidth() * 3, address->height() / 2);
        QTest::mouseClick(address, Qt::LeftButton, Qt::NoModifier, onLink);
    }
    // Waits for the opening to arrive and wants exactly one.
    QTRY_COMPARE(browser.opened, QList<QUrl>({QUrl("https://consistra.example.org/")}));
}

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
