/*
 * Checks which SharedText handles lead to one common string, by comparing the addresses text()
 * returns, and that shared texts are given up when their last handle goes. sharedCount() is a
 * static count for the whole process, so each test that starts by noting it in before compares
 * differences, not absolute numbers. TrainRecord is put through the same counting while it is
 * copied, changed, assigned and moved.
 */
#include "sharedtext.h"
#include "trainrecord.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

class TestSharedText : public QObject
{
    Q_OBJECT

private slots:
    void sameBytesShared();
    void releasedInAnyOrder_data();
    void releasedInAnyOrder();
    void longAndManyHeldAlone();
    void recordsCopiedAndChanged();
};

void TestSharedText::sameBytesShared()
{
    const size_t before = SharedText::sharedCount();
    SharedText up("UP");
    SharedText again(std::string("UP"));
    SharedText other("SP");
    QCOMPARE(&up.text(), &again.text());
    QVERIFY(&up.text() != &other.text());
    QCOMPARE(SharedText::sharedCount(), before + 2);
    // Every byte counts, zero bytes included.
    SharedText zero(std::string_view("U\0P", 3));
    // The length of 3 is needed on both sides, since a literal without it would end at the zero
    // byte and compare as just U.
    QCOMPARE(zero.text(), std::string("U\0P", 3));
    QVERIFY(&zero.text() != &up.text());
    QCOMPARE(SharedText::sharedCount(), before + 3);
    // Empty texts share nothing.
    SharedText empty("");
    QVERIFY(empty.text().empty());
    QCOMPARE(SharedText::sharedCount(), before + 3);
}

void TestSharedText::releasedInAnyOrder_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("count");
    // Just under half the first table, where runs of texts come round its end, and enough
    // for it to grow.
    for (int count : {511, 3000})
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
            QTest::newRow(qPrintable(QString("%1 texts, seed %2").arg(count).arg(seed)))
                << seed << count;
}

void TestSharedText::releasedInAnyOrder()
{
    QFETCH(quint32, seed);
    QFETCH(int, count);
    QRandomGenerator random(seed);
    const size_t before = SharedText::sharedCount();
    // Enough texts for the table to grow and for runs of them to collide.
    std::vector<std::unique_ptr<SharedText>> held;
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        // The index at the end keeps the texts distinct even when the random number repeats, so
        // the shared count has to rise by exactly one for each.
        texts.push_back("T" + std::to_string(random.bounded(100000)) + "-" + std::to_string(i));
        held.push_back(std::make_unique<SharedText>(texts.back()));
    }
    QCOMPARE(SharedText::sharedCount(), before + held.size());
    std::vector<size_t> order(held.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    for (size_t step = 0; step < order.size(); ++step) {
        held[order[step]].reset();
        // Every text still held is still found: a new handle gets the same one.
        if (count < 1000 || step % 97 == 0 || step + 10 > order.size()) {
            // Looks up each text still held, which is quadratic over the whole test. With 511
            // texts this runs at every step; with 3000 it runs at every 97th step and at the last
            // nine (2991 to 2999), where few texts remain.
            for (size_t i = 0; i < held.size(); ++i) {
                if (!held[i])
                    continue;
                // Lives for one pass of the loop only, so the count taken after the scan is not
                // raised by it.
                SharedText found(texts[i]);
                QVERIFY2(&found.text() == &held[i]->text(), texts[i].c_str());
                QCOMPARE(found.text(), texts[i]);
            }
        }
        QCOMPARE(SharedText::sharedCount(), before + held.size() - step - 1);
    }
    QCOMPARE(SharedText::sharedCount(), before);
}

void TestSharedText::longAndManyHeldAlone()
{
    const size_t before = SharedText::sharedCount();
    // 65 characters is a length that is not shared. The test fixes that much, not where the limit
    // lies.
    const std::string longText(65, 'x');
    SharedText one(longText);
    SharedText two(longText);
    QVERIFY(&one.text() != &two.text());
    QCOMPARE(two.text(), longText);
    QCOMPARE(SharedText::sharedCount(), before);

    // A column of distinct values stops being shared past a bound, and keeps every value.
    std::vector<SharedText> many;
    const int distinct = 70000;
    many.reserve(distinct);
    for (int i = 0; i < distinct; ++i)
        many.emplace_back("D" + std::to_string(i));
    // A count short of 70000 new texts proves that some were held alone. The loop below then
    // samples 71 values, 0 to 69790, from both early and late handles.
    QVERIFY(SharedText::sharedCount() < before + distinct);
    for (int i = 0; i < distinct; i += 997)
        QCOMPARE(many[static_cast<size_t>(i)].text(), "D" + std::to_string(i));
    many.clear();
    QCOMPARE(SharedText::sharedCount(), before);
}

void TestSharedText::recordsCopiedAndChanged()
{
    const size_t before = SharedText::sharedCount();
    auto record = std::make_unique<TrainRecord>(1, "NYC", 7, "Boxcar", 3, "n");
    TrainRecord copy = *record;
    QCOMPARE(&copy.getReportingMark(), &record->getReportingMark());
    // NYC and Boxcar make the two; the note is not counted. After the change to PRR, the copy
    // still holds NYC, so three are shared until the assignment releases it.
    QCOMPARE(SharedText::sharedCount(), before + 2);
    record->setReportingMark("PRR");
    QCOMPARE(record->getReportingMark(), std::string("PRR"));
    QCOMPARE(copy.getReportingMark(), std::string("NYC"));
    QCOMPARE(SharedText::sharedCount(), before + 3);
    copy = *record;
    // Nobody holds NYC any more.
    QCOMPARE(SharedText::sharedCount(), before + 2);
    TrainRecord moved = std::move(copy);
    QCOMPARE(moved.getType(), std::string("Boxcar"));
    record.reset();
    QCOMPARE(moved.getReportingMark(), std::string("PRR"));
    QCOMPARE(SharedText::sharedCount(), before + 2);
}

QTEST_GUILESS_MAIN(TestSharedText)
#include "tst_sharedtext.moc"
