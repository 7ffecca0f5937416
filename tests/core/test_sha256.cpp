// Sha256 against QCryptographicHash: texts of every length around the
// block's 64 bytes and its padding, added whole or in two pieces, with a
// copy of the state taken between them, by the processor's instructions
// and by the portable code.

#include "core/text/sha256.h"

#include <QCryptographicHash>
#include <QTest>

using namespace kvizard;

class TestSha256 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void digest_data();
    void digest();
    void text_data();
    void text();
};

void TestSha256::digest_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<qsizetype>("split");
    QTest::addColumn<bool>("instructions");

    for (const bool instructions : {true, false})
        for (const qsizetype length : {0, 1, 3, 55, 56, 57, 63, 64, 65, 100, 119, 120, 127, 128, 129, 1000, 4099})
            for (const qsizetype split : {qsizetype(0), length / 3, length})
                QTest::addRow("%s, %lld bytes, split at %lld", instructions ? "instructions" : "portable",
                              qint64(length), qint64(split))
                    << length << split << instructions;
}

void TestSha256::digest()
{
    QFETCH(qsizetype, length);
    QFETCH(qsizetype, split);
    QFETCH(bool, instructions);

    QByteArray bytes(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = char((i * 131 + 7) % 251);
    Sha256 first(instructions);
    first.add(bytes.first(split));
    // A copy goes on from the state the first piece left.
    Sha256 hash = first;
    hash.add(bytes.sliced(split));
    const Sha256::Digest digest = hash.result();
    const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(digest.data()), qsizetype(digest.size())), expected);
    // result() leaves the state as it was.
    QVERIFY(hash.result() == digest);
}

void TestSha256::text_data()
{
    QTest::addColumn<QString>("text");

    QTest::addRow("empty") << QString();
    QTest::addRow("ASCII") << u"What is 2 + 2?"_qs;
    QTest::addRow("Cyrillic") << u"Столица Франции — Париж; ёлка, «кавычки» №"_qs;
    QTest::addRow("three bytes") << u"2¹⁰ = 1024, H₂O, √x, €, \uFFFD, \uFFFF"_qs;
    QTest::addRow("a pair of surrogates") << u"a 😀 b"_qs;
    QTest::addRow("an unpaired surrogate") << u"a "_qs + QChar(0xD800) + u" b"_qs;
    QTest::addRow("past the encoder's buffer") << u"Вопрос номер один и ещё € "_qs.repeated(40);
    // Found after some pieces were hashed: the hash starts again from the
    // state before the text.
    QTest::addRow("a surrogate past the encoder's buffer")
        << u"Вопрос номер один и ещё € "_qs.repeated(40) + QChar(0xDC00) + u"ё"_qs;
}

// add_utf8() hashes the text's bytes as QString::toUtf8() gives them.
void TestSha256::text()
{
    QFETCH(QString, text);

    for (const bool instructions : {true, false}) {
        Sha256 hash(instructions);
        hash.add("\x1F");
        hash.add_utf8(text);
        const Sha256::Digest digest = hash.result();
        const QByteArray expected = QCryptographicHash::hash("\x1F" + text.toUtf8(), QCryptographicHash::Sha256);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(digest.data()), qsizetype(digest.size())), expected);
    }
}

QTEST_GUILESS_MAIN(TestSha256)
#include "test_sha256.moc"
