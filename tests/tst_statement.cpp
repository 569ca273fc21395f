// Statement on an in-memory database: every failure carries SQLite's own text, and the
// statement is finalized on every path out of its scope, so that sqlite3_close (which, unlike
// sqlite3_close_v2, refuses while a statement is left) succeeds after each test.

#include "dbexception.h"
#include "failureof.h"
#include "statement.h"

#include <QtTest>

#include <sqlite3.h>

#include <functional>
#include <string>

// Lets a function be a test data column, so that a row can carry the bind call it is about.
Q_DECLARE_METATYPE(std::function<void(Statement &)>)

class TestStatement : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row too, so each starts with a fresh database and nothing set on an
    // earlier connection, such as a lowered limit, reaches it.
    void init();
    void cleanup();

    void failingPrepare_data();
    void failingPrepare();
    void failingStep_data();
    void failingStep();
    void failingBind_data();
    void failingBind();
    void leftBeforeDone();
    void valuesWhole();

private:
    // No statement of the connection is left unfinalized.
    bool noStatementLeft() const { return sqlite3_next_stmt(db, nullptr) == nullptr; }
    void exec(const char *sql);

    sqlite3 *db = nullptr;
};

void TestStatement::init()
{
    QCOMPARE(sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
             SQLITE_OK);
    // The table gives the step tests their failures: a key already taken, a column that refuses
    // NULL, and a trigger that aborts. The one row is needed by the first and the last, as the
    // trigger fires once per row to be deleted.
    exec("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT NOT NULL);"
         "INSERT INTO t VALUES (1, 'one');"
         "CREATE TRIGGER refuse BEFORE DELETE ON t BEGIN SELECT RAISE(ABORT, 'refused'); END");
}

void TestStatement::cleanup()
{
    QVERIFY(noStatementLeft());
    // The result is kept and compared last, so that a refused close still releases the connection
    // through sqlite3_close_v2 and resets the pointer before the test fails.
    const int closed = sqlite3_close(db);
    if (closed != SQLITE_OK)
        sqlite3_close_v2(db);
    db = nullptr;
    QCOMPARE(closed, SQLITE_OK);
}

void TestStatement::exec(const char *sql)
{
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
}

void TestStatement::failingPrepare_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");

    QTest::newRow("syntax") << "SELEC 1"
                            << "Can't create prepared statement: near \"SELEC\": syntax error";
    QTest::newRow("no such table") << "SELECT * FROM missing"
                                   << "Can't create prepared statement: no such table: missing";
    QTest::newRow("no such column") << "SELECT c FROM t"
                                    << "Can't create prepared statement: no such column: c";
    // The text ends inside the parenthesis, which SQLite reports differently from a wrong word.
    QTest::newRow("incomplete") << "SELECT (1"
                                << "Can't create prepared statement: incomplete input";
}

void TestStatement::failingPrepare()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);

    const QByteArray text = sql.toUtf8();
    // Nothing is stepped here, so the failure has to come from the constructor.
    QCOMPARE(failureOf([&] { Statement statement(db, text.constData()); }), message);
    QVERIFY(noStatementLeft());
}

// These all prepare without error and fail only when run, hence "execute" in the messages where
// the rows above have "create".
void TestStatement::failingStep_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");

    QTest::newRow("unique") << "INSERT INTO t VALUES (1, 'again')"
                            << "Can't execute prepared statement: UNIQUE constraint failed: t.a";
    QTest::newRow("not null")
        << "INSERT INTO t VALUES (2, NULL)"
        << "Can't execute prepared statement: NOT NULL constraint failed: t.b";
    QTest::newRow("trigger") << "DELETE FROM t"
                             << "Can't execute prepared statement: refused";
}

void TestStatement::failingStep()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);

    const QByteArray text = sql.toUtf8();
    // The exception leaves the lambda and destroys the statement on its way, so none may be left
    // by the time the message is compared.
    QCOMPARE(failureOf([&] {
                 Statement statement(db, text.constData());
                 statement.stepExpecting(SQLITE_DONE);
             }),
             message);
    QVERIFY(noStatementLeft());
    // The failed statement changed nothing.
    Statement rows(db, "SELECT COUNT(*) FROM t");
    rows.stepExpecting(SQLITE_ROW);
    QCOMPARE(rows.columnInt(0), 1);
}

void TestStatement::failingBind_data()
{
    QTest::addColumn<std::function<void(Statement &)>>("bind");
    QTest::addColumn<QString>("message");

    const QString range = "Can't execute prepared statement: column index out of range";
    // The statement under test has two parameters, counted from 1, so 0 and 3 are the nearest
    // indexes outside the range.
    QTest::newRow("int, index 0") << std::function<void(Statement &)>([](Statement &s) {
        s.bindInt(0, 1);
    }) << range;
    QTest::newRow("int, index past the last")
        << std::function<void(Statement &)>([](Statement &s) { s.bindInt(3, 1); }) << range;
    QTest::newRow("int64, index past the last")
        << std::function<void(Statement &)>([](Statement &s) { s.bindInt64(3, 1); }) << range;
    QTest::newRow("text, index past the last")
        << std::function<void(Statement &)>([](Statement &s) { s.bindText(3, "x"); }) << range;
    // The connection's length limit is lowered to 10 bytes below.
    QTest::newRow("text too long") << std::function<void(Statement &)>([](Statement &s) {
        // Eleven bytes, one more than the limit allows.
        s.bindText(1, std::string(11, 'x'));
    }) << "Can't execute prepared statement: string or blob too big";
}

void TestStatement::failingBind()
{
    QFETCH(std::function<void(Statement &)>, bind);
    QFETCH(QString, message);

    // This limits values, not the statement's text, which has 11 characters itself but falls under
    // SQLite's separate limit for SQL length.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 10);
    QCOMPARE(failureOf([&] {
                 Statement statement(db, "SELECT ?, ?");
                 bind(statement);
             }),
             message);
    QVERIFY(noStatementLeft());
}

void TestStatement::leftBeforeDone()
{
    // A statement left with rows still to come is finalized too, and so is one never stepped.
    {
        Statement rows(db, "SELECT a FROM t");
        QCOMPARE(rows.step(), SQLITE_ROW);
        Statement unused(db, "SELECT b FROM t");
        // Shows that the check can fail while statements are open, which gives the same check
        // after the scope its meaning.
        QVERIFY(!noStatementLeft());
    }
    QVERIFY(noStatementLeft());
}

void TestStatement::valuesWhole()
{
    // Texts go in and come out with their length: a zero byte inside stays, NULL is empty.
    const std::string zero("ab\0cd", 5);
    // Parameters count from 1 but columns from 0, and the NULL between takes a column without
    // being a parameter: parameter 1 is read back as column 0, parameter 2 as column 2.
    Statement statement(db, "SELECT ?, NULL, ?");
    statement.bindText(1, zero);
    // Two to the power of 32, the first value that needs more than 32 bits; cut to 32 it would
    // come back as 0.
    statement.bindInt64(2, 4294967296LL);
    statement.stepExpecting(SQLITE_ROW);
    QCOMPARE(statement.columnText(0), zero);
    QCOMPARE(std::string(statement.columnTextView(0)), zero);
    // The type is what tells NULL from an empty text, since columnText gives an empty string for
    // both.
    QCOMPARE(statement.columnType(1), SQLITE_NULL);
    QCOMPARE(statement.columnText(1), std::string());
    QCOMPARE(statement.columnInt64(2), 4294967296LL);
    QCOMPARE(statement.columnType(2), SQLITE_INTEGER);
    // A SELECT without a table yields exactly one row, so the second step is the end.
    QCOMPARE(statement.step(), SQLITE_DONE);
}

// No application object is made, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestStatement)
#include "tst_statement.moc"
