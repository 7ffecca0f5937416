// The strings a bank keeps in shared blocks: each one reads as its text,
// stays whole after the store and the other strings are gone, and changes
// alone; the memory the kernel fills ahead keeps what is written to it.

#include "core/text/text_store.h"

#include <QTest>

#include <memory>
#include <vector>

using namespace kvizard;

class TestTextStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kept_strings_data();
    void kept_strings();
    void large_blocks_one_after_another();
    void outlive_the_store();
    void change_alone();
    void filled_memory_keeps_its_bytes();
};

// The texts of a store that expects nothing (one small block after
// another), one sized to them, and one that expects a large file (blocks of
// 16 MiB).
void TestTextStore::kept_strings_data()
{
    QTest::addColumn<qint64>("expected");

    QTest::addRow("nothing expected") << qint64(0);
    QTest::addRow("sized to the texts") << qint64(60000);
    QTest::addRow("a large file") << (qint64(100) << 20);
}

void TestTextStore::kept_strings()
{
    QFETCH(qint64, expected);

    TextStore store(expected);
    std::vector<QString> texts;
    std::vector<QString> kept;
    for (int k = 0; k < 2000; ++k) {
        // Empty ones, short ones and one longer than a small block.
        texts.push_back(k % 7 == 0 ? QString() : u"ответ %1 "_qs.arg(k).repeated(k % 500 == 1 ? 60 : 1 + k % 4));
        kept.push_back(k % 3 == 0 ? store.keep({u"№"_qs, texts.back(), u"."_qs}) : store.keep(texts.back()));
        if (k % 3 == 0)
            texts.back() = u"№"_qs + texts.back() + u"."_qs;
    }
    for (size_t k = 0; k < texts.size(); ++k) {
        QCOMPARE(kept[k], texts[k]);
        QVERIFY(!kept[k].isNull());
        // Terminated, as Qt's functions that hand the text on expect.
        QCOMPARE(kept[k].utf16()[kept[k].size()], u'\0');
    }
}

// Strings over more than one block of 16 MiB, the next one filled ahead.
void TestTextStore::large_blocks_one_after_another()
{
    TextStore store(qint64(40) << 20);
    const QString base = u"Вулкан течение река вулкан "_qs.repeated(150);
    std::vector<QString> kept;
    for (int k = 0; k < 2600; ++k)
        kept.push_back(store.keep(base + QString::number(k)));
    for (int k = 0; k < 2600; ++k) {
        QCOMPARE(kept[size_t(k)], base + QString::number(k));
        QCOMPARE(kept[size_t(k)].utf16()[kept[size_t(k)].size()], u'\0');
    }
}

void TestTextStore::outlive_the_store()
{
    QString survivor;
    {
        TextStore store(1000);
        std::vector<QString> kept;
        for (int k = 0; k < 100; ++k)
            kept.push_back(store.keep(u"вопрос %1"_qs.arg(k)));
        survivor = kept[42];
    }
    QCOMPARE(survivor, u"вопрос 42"_qs);
    survivor += u'?';
    QCOMPARE(survivor, u"вопрос 42?"_qs);
}

void TestTextStore::change_alone()
{
    TextStore store(1000);
    QString first = store.keep(u"Москва"_qs);
    const QString second = store.keep(u"Санкт-Петербург"_qs);
    QString copy = second;

    first += u" и область"_qs;
    first[0] = u'м';
    copy.replace(0, 5, u"Кронштадт"_qs);
    QCOMPARE(first, u"москва и область"_qs);
    QCOMPARE(second, u"Санкт-Петербург"_qs);
    QCOMPARE(copy, u"Кронштадт-Петербург"_qs);
    QCOMPARE(store.keep(u"Казань"_qs), u"Казань"_qs);
    QCOMPARE(second, u"Санкт-Петербург"_qs);
}

// What was there before the kernel filled the pages, and what is written
// while it does, stays.
void TestTextStore::filled_memory_keeps_its_bytes()
{
    constexpr size_t bytes = size_t(32) << 20;
    const std::unique_ptr<unsigned char[]> memory(new unsigned char[bytes]);
    for (size_t k = 0; k < bytes / 2; ++k)
        memory[k] = static_cast<unsigned char>(k * 7);
    PageFiller filler;
    filler.fill(memory.get(), bytes);
    for (size_t k = bytes / 2; k < bytes; ++k)
        memory[k] = static_cast<unsigned char>(k * 7);
    filler.wait();
    for (size_t k = 0; k < bytes; ++k)
        if (memory[k] != static_cast<unsigned char>(k * 7))
            QFAIL(qPrintable(u"byte %1 changed"_qs.arg(k)));
}

QTEST_GUILESS_MAIN(TestTextStore)
#include "test_text_store.moc"
