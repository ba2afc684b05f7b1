/*
 * Checks that bytes decode to text without ever failing: well-formed UTF-8 comes through
 * unchanged, and each ill-formed piece becomes one U+FFFD. A piece is the longest start of a valid
 * sequence, or else a single byte, so the rows mainly pin down how many marks appear.
 */
#include "core/lenient_utf8.h"

#include <QTest>

class TestLenientUtf8 : public QObject {
    Q_OBJECT

private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        const QString r(QChar(0xFFFD));
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("well formed")
            << QByteArray("A\xe3\x83\x88\xf0\x9f\x98\x80") << QString::fromUtf8("Aト😀");
        QTest::newRow("byte-order mark kept")
            << QByteArray("\xef\xbb\xbf{}") << QString(QChar(0xFEFF)) + "{}";
        // Both lengths are needed, or each side would end at the NUL.
        QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << QString::fromUtf8("a\0b", 3);
        QTest::newRow("lone continuation") << QByteArray("\x80") << r;
        QTest::newRow("two continuations") << QByteArray("\x80\xbf") << r + r;
        // E3 83 is a valid start, so the two bytes share one mark. The literal is split because
        // \x83A would read as a single escape.
        QTest::newRow("truncated 3-byte then ASCII") << QByteArray("\xe3\x83"
                                                                   "A")
                                                     << r + "A";
        QTest::newRow("truncated at the end") << QByteArray("A\xf0\x9f\x98") << "A" + r;
        QTest::newRow("C0 never starts") << QByteArray("\xc0\xaf") << r + r;
        // After E0 the second byte must be A0 to BF, so 80 cannot join it and each byte gets its
        // own mark.
        QTest::newRow("overlong E0 80") << QByteArray("\xe0\x80\xaf") << r + r + r;
        QTest::newRow("surrogate ED A0 80") << QByteArray("\xed\xa0\x80") << r + r + r;
        // F4 allows only 80 to 8F next, hence four marks.
        QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << r + r + r + r;
        QTest::newRow("F5 and FF") << QByteArray("\xf5\xff"
                                                 "A")
                                   << r + r + "A";
        QTest::newRow("lead followed by lead") << QByteArray("\xe3\xe3\x83\x88") << r + "ト";
        // The example of the Unicode Standard, table 3-8.
        QTest::newRow("Unicode table 3-8")
            << QByteArray("\x61\xf1\x80\x80\xe1\x80\xc2\x62\x80\x63\x80\xbf\x64")
            << "a" + r + r + r + "b" + r + "c" + r + r + "d";
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(tickora::core::decodeUtf8Lenient(bytes), expected);
    }
};

QTEST_APPLESS_MAIN(TestLenientUtf8)
#include "tst_lenient_utf8.moc"
