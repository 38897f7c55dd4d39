/*
 * Checks the text helpers that turn bytes into QString and back, read and write numbers, and
 * remove characters that XML cannot carry. Decoding accepts UTF-8 and, where the bytes are not
 * valid UTF-8, reads them as Latin-1. Encoding produces UTF-8. xmlSafeText filters encoded bytes
 * and writableText filters a QString. The writable test joins the two: text filtered by
 * writableText must pass through encoding, byte filtering and decoding unchanged.
 */
#include "IO/TextCodec.h"

#include <QtTest>

class TestTextCodec : public QObject
{
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void encodeIsUtf8();
    void number_data();
    void number();
    void writtenNumber_data();
    void writtenNumber();
    void xmlSafe_data();
    void xmlSafe();
    void writable_data();
    void writable();
};

void TestTextCodec::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii") << QByteArray("plain") << QStringLiteral("plain");
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9") << QStringLiteral("caf\u00e9");
    QTest::newRow("latin-1 fallback") << QByteArray("caf\xe9") << QStringLiteral("caf\u00e9");
    // A UTF-8 lead byte with nothing after it is invalid, so the bytes are read as Latin-1 and
    // 0xC3 becomes U+00C3.
    QTest::newRow("truncated utf-8") << QByteArray("a\xc3") << QStringLiteral("a\u00c3");
    QTest::newRow("empty") << QByteArray("") << QString();
}

void TestTextCodec::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(decodeText(bytes.constData()), expected);
    // The C-string and std::string forms must decode alike.
    QCOMPARE(decodeText(bytes.toStdString()), expected);
}

void TestTextCodec::encodeIsUtf8()
{
    const QString text = QStringLiteral("\u00e9\u4e2d");
    QCOMPARE(QByteArray::fromStdString(encodeText(text)), text.toUtf8());
    QCOMPARE(decodeText(encodeText(text)), text);
    // A null pointer decodes to a null QString, not an empty one.
    QVERIFY(decodeText(nullptr).isNull());
}

void TestTextCodec::number_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("plain") << "12.5" << 12.5;
    QTest::newRow("exponent") << "-1e3" << -1000.0;
    // Trailing text makes the whole conversion fail, giving 0 rather than the leading 12.
    QTest::newRow("garbage") << "12abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    // Values that are not finite, and values too large for a double, read as 0.
    QTest::newRow("nan") << "nan" << 0.0;
    QTest::newRow("inf") << "inf" << 0.0;
    QTest::newRow("overflow") << "1e999" << 0.0;
}

void TestTextCodec::number()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(numberFromText(text), expected);
    // The QString and std::string readers must agree on every row.
    QCOMPARE(decodeNumber(text.toStdString()), expected);
}

void TestTextCodec::writtenNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("integer") << 42.0 << QByteArray("42");
    // At most six significant digits are written, with exponent form for large values: 123456789
    // rounds to 1.23457e+08.
    QTest::newRow("six digits") << 3.14159265 << QByteArray("3.14159");
    QTest::newRow("large") << 123456789.0 << QByteArray("1.23457e+08");
    // In double arithmetic this is about 5.6e-17, which must be written as 0 rather than in
    // exponent form.
    QTest::newRow("float noise") << (0.1 + 0.2 - 0.3) << QByteArray("0");
    QTest::newRow("negative") << -0.5 << QByteArray("-0.5");
}

void TestTextCodec::writtenNumber()
{
    QFETCH(double, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(encodeNumber(value)), expected);
}

void TestTextCodec::xmlSafe_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain") << QByteArray("a\tb\nc\rd \xc3\xa9") << QByteArray("a\tb\nc\rd \xc3\xa9");
    // The literal is split so that the \x1f-style escape cannot swallow the letter b as a hex
    // digit.
    QTest::newRow("controls") << QByteArray("a\x01" "b\x1f") << QByteArray("ab");
    // The explicit length keeps the embedded NUL, which would otherwise end the literal.
    QTest::newRow("nul") << QByteArray("a\0b", 3) << QByteArray("ab");
    // The whole three-byte sequence is removed, not just one byte of it.
    QTest::newRow("surrogate") << QByteArray("a\xed\xa0\x80" "b") << QByteArray("ab");
    QTest::newRow("noncharacters") << QByteArray("\xef\xbf\xbe\xef\xbf\xbfz") << QByteArray("z");
    // A control between the bytes of a surrogate: once it goes, they meet.
    QTest::newRow("surrogate across a control") << QByteArray("a\xed\x13\xb3\x86" "b") << QByteArray("ab");
    // Bytes that are not valid UTF-8 but are not controls pass through untouched and are not
    // re-encoded.
    QTest::newRow("latin-1 kept") << QByteArray("caf\xe9") << QByteArray("caf\xe9");
}

void TestTextCodec::xmlSafe()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    const std::string safe = xmlSafeText(bytes.toStdString());
    QCOMPARE(QByteArray::fromStdString(safe), expected);
    // What was made safe stays as it is on the next save.
    QCOMPARE(xmlSafeText(safe), safe);
}

void TestTextCodec::writable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Single halves of a surrogate pair, built as separate QChars so each can stand alone.
    const QString high(QChar(0xd83d));
    const QString low(QChar(0xde00));
    QTest::newRow("tab, line feed and return kept") << "a\tb\nc\rd" << "a\tb\nc\rd";
    QTest::newRow("C0 controls") << QStringLiteral("a") + QChar(0) + QChar(1) + QChar(0x1b) + QChar(0x1f) + QStringLiteral("b")
                                 << "ab";
    QTest::newRow("U+FFFE and U+FFFF") << QChar(0xfffe) + QStringLiteral("a") + QChar(0xffff) << "a";
    QTest::newRow("a pair kept") << QStringLiteral("a") + high + low << QStringLiteral("a") + high + low;
    QTest::newRow("a lone high half") << QStringLiteral("h") + high + QStringLiteral("i") << "hi";
    QTest::newRow("a lone low half") << QStringLiteral("h") + low + QStringLiteral("i") << "hi";
    // A low half followed by a high half forms no pair, so both are dropped.
    QTest::newRow("halves the wrong way round") << low + high << "";
    // Of two high halves, only the one followed by a low half forms a pair; the first is dropped.
    QTest::newRow("a high half before a pair") << high + high + low << high + low;
    // Unlike the byte filter, removing the control does not join the halves: each is judged where
    // it stood, and both go.
    QTest::newRow("a control between the halves") << high + QChar(1) + low << "";
    // These characters look unusual but XML allows them, so they are kept.
    QTest::newRow("U+FFFD, U+FEFF and DEL kept") << QStringLiteral("\ufffd\ufeff\x7f") << QStringLiteral("\ufffd\ufeff\x7f");
}

// What the editor holds of a name or a text is what a save writes of it, and
// what reading that back gives.
void TestTextCodec::writable()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString writable = writableText(text);
    QCOMPARE(writable, expected);
    const std::string written = encodeText(writable);
    // Once encoded, filtered text must already be XML-safe, with nothing left for the byte filter
    // to remove.
    QCOMPARE(xmlSafeText(written), written);
    QCOMPARE(decodeText(written), writable);
}

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
