/*
 * Runs plistReader through Qt Test, using it as a map that converts to QVariantMap. The tests read
 * sample sprite-sheet and value-kind files, merge a second file over a first, and check that
 * malformed or hostile input is refused while the map stays untouched. They also parse the
 * brace-delimited rectangle and point strings that frame entries hold. Each data-driven slot pairs
 * a _data method that builds rows with a body that fetches the row's columns and runs once per
 * row. Reads add to the same object, so entries from an earlier read or insert stay unless a later
 * file replaces them.
 */
#include "IO/PlistReader.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPlistReader : public QObject
{
    Q_OBJECT
private slots:
    void readsSpriteSheet();
    void valueKinds();
    void filesMergeLaterWins();
    void plistWithoutDict();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void rect_data();
    void rect();
    void point_data();
    void point();
};

void TestPlistReader::readsSpriteSheet()
{
    plistReader plist;
    QVERIFY(plist.readFile(testDataPath("io/sheet.plist")));
    QCOMPARE(plist.keys(), QStringList({"frames", "metadata"}));

    const QVariantMap metadata = plist.value("metadata").toMap();
    // The value is compared with an int QVariant, so integer elements must come back as numbers,
    // not as their text.
    QCOMPARE(metadata.value("format"), QVariant(2));
    QCOMPARE(metadata.value("textureFileName"), QVariant(QStringLiteral("hero & friends.png")));

    const QVariantMap frames = plist.value("frames").toMap();
    // frames is a QVariantMap, whose keys come back sorted, so the order of the frames in the file
    // does not matter here.
    QCOMPARE(frames.keys(), QStringList({"hero_01.png", "hero_02.png"}));
    const QVariantMap first = frames.value("hero_01.png").toMap();
    // The four numbers are taken as x, y, width and height, in that order, as the rect() rows
    // show: {{0,0},{64,32}} gives QRect(0, 0, 64, 32).
    QCOMPARE(plistReader::parseStringToRect(first.value("frame").toString()), QRect(2, 2, 64, 32));
    QCOMPARE(plistReader::parseStringToPoint(first.value("offset").toString()), QPoint(0, -1));
    // A boolean is no kind the reader knows: the key stays, without a value.
    QVERIFY(first.contains("rotated"));
    QVERIFY(!first.value("rotated").isValid());
    // ... and reading goes on after it.
    QCOMPARE(first.value("sourceSize"), QVariant(QStringLiteral("{66,34}")));
}

void TestPlistReader::valueKinds()
{
    plistReader plist;
    QVERIFY(plist.readFile(testDataPath("io/kinds.plist")));

    QCOMPARE(plist.value("count"), QVariant(42));
    // Integer text that does not convert, whether it is not a number or is out of range, is stored
    // as 0 rather than being dropped or refusing the file.
    QCOMPARE(plist.value("notANumber"), QVariant(0));
    QCOMPARE(plist.value("tooBig"), QVariant(0));
    // A real and an array are both kinds the reader does not keep: each key stays with an invalid
    // QVariant. The array's content is skipped, so afterList is still read.
    QVERIFY(plist.contains("scale") && !plist.value("scale").isValid());
    QVERIFY(plist.contains("list") && !plist.value("list").isValid());
    QCOMPARE(plist.value("afterList"), QVariant(QStringLiteral("still read")));
    // A key that appears twice keeps the value read last.
    QCOMPARE(plist.value("twice"), QVariant(QStringLiteral("second")));
    QCOMPARE(plist.value("empty"), QVariant(QString()));
    // Nested dictionaries become nested QVariantMaps at any depth, and negative integers keep
    // their sign.
    QCOMPARE(plist.value("inner").toMap().value("deeper").toMap().value("leaf"), QVariant(-7));

    // Where a key is expected and a string stands, the dictionary ends.
    QCOMPARE(plist.value("broken"), QVariant(1));
    // The keys that follow the point where the dictionary ended are not read, yet readFile still
    // reports success.
    QVERIFY(!plist.contains("neverRead"));
    QVERIFY(!plist.contains("stray"));
}

void TestPlistReader::filesMergeLaterWins()
{
    plistReader plist;
    QVERIFY(plist.readFile(testDataPath("io/sheet.plist")));
    // The second read merges into the same map. A new key is added, and a key present in both
    // takes the later file's value, even when a dictionary is replaced by a string.
    QVERIFY(plist.readFile(testDataPath("io/extra.plist")));
    QCOMPARE(plist.keys(), QStringList({"added", "frames", "metadata"}));
    QCOMPARE(plist.value("metadata"), QVariant(QStringLiteral("replaced")));
    QCOMPARE(plist.value("added"), QVariant(5));
}

void TestPlistReader::plistWithoutDict()
{
    plistReader plist;
    plist.insert("kept", 1);
    // A plist with no dict counts as read and leaves the existing entries as they were.
    QVERIFY(plist.readFile(testDataPath("io/nodict.plist")));
    QCOMPARE(plist.keys(), QStringList({"kept"}));
}

void TestPlistReader::badFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray good = "<plist><dict><key>a</key><integer>1</integer>"
                            "<key>b</key><dict><key>c</key><string>d</string></dict></dict></plist>";
    QTest::newRow("empty file") << QByteArray();
    // Dropping the last 20 bytes cuts into the closing tags, so the document is left unbalanced.
    QTest::newRow("truncated") << good.left(good.size() - 20);
    // The first 40 bytes end inside a tag: "...<integer>1</int".
    QTest::newRow("cut inside a tag") << good.left(40);
    static const char binaryPlist[] = "bplist00\xd1\x01\x02QaQb\x08\x0b\x0d\x00\x00\x00\x00\x00\x00\x01\x01";
    static const char png[] = "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR";
    // Subtracting one drops the literal's terminating NUL. Because the QByteArray is built with an
    // explicit length, zero bytes inside the data are kept.
    QTest::newRow("binary plist") << QByteArray(binaryPlist, sizeof binaryPlist - 1);
    QTest::newRow("png bytes") << QByteArray(png, sizeof png - 1);
    QTest::newRow("wrong root") << QByteArray("<dict><key>a</key><integer>1</integer></dict>");
    // The root element is matched with its exact case.
    QTest::newRow("root of other case") << QByteArray("<Plist><dict/></Plist>");
    QTest::newRow("unterminated comment") << QByteArray("<plist><!-- <dict></dict></plist>");
    // A character reference past any valid code point must fail the read.
    QTest::newRow("bad entity") << QByteArray("<plist><dict><key>&#xFFFFFFFF;</key></dict></plist>");
    // Fifty thousand dictionaries that are opened and never closed must be refused as too deep.
    QTest::newRow("dictionaries nested too deeply")
        << "<plist>" + QByteArray("<dict><key>k</key>").repeated(50000) + "</plist>";
    // Markup the parser skips differently from a naive scan must not hide nesting.
    QTest::newRow("nesting behind an unknown declaration")
        << "<plist><!x [>" + QByteArray("<dict><key>k</key>").repeated(200000) + "]></plist>";
    // A quote inside the tag name must not make the parser treat the nested dictionaries that
    // follow as quoted text.
    QTest::newRow("nesting behind a quote in a name")
        << "<plist><dict\">" + QByteArray("<dict><key>k</key>").repeated(200000) + "\"</plist>";
}

void TestPlistReader::badFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.plist");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // write returns the number of bytes written. Checking it ensures the file holds the whole row,
    // which is zero bytes for the empty row.
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    plistReader plist;
    plist.insert("kept", QStringLiteral("before"));
    // The snapshot lets the test show that a failed read leaves the map exactly as it was, with
    // nothing partly filled.
    const QVariantMap before = plist;
    QVERIFY(!plist.readFile(path));
    QCOMPARE(QVariantMap(plist), before);
}

void TestPlistReader::rect_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<bool>("withinBounds");
    QTest::newRow("plain") << "{{0,0},{64,32}}" << QRect(0, 0, 64, 32) << true;
    QTest::newRow("spaces") << "{{ 1 , 2 },{ 3 , 4 }}" << QRect(1, 2, 3, 4) << true;
    // Empty parts are skipped, so {{1,2},,{3,4}} still yields four numbers.
    QTest::newRow("empty part dropped") << "{{1,2},,{3,4}}" << QRect(1, 2, 3, 4) << true;
    QTest::newRow("negative") << "{{-5,7},{10,20}}" << QRect(-5, 7, 10, 20) << true;
    // A part that is not a number reads as 0 but keeps its place, so the remaining three numbers
    // stay in order.
    QTest::newRow("not a number") << "{{a,2},{3,4}}" << QRect(0, 2, 3, 4) << true;
    // Neither 1.5 nor 1e30 is a whole int, so each becomes 0, and the rectangle still counts as
    // within bounds.
    QTest::newRow("not whole") << "{{1.5,2},{1e30,4}}" << QRect(0, 2, 0, 4) << true;
    // Exactly four numbers are needed; three or six give a null QRect with no bounds failure.
    QTest::newRow("three numbers") << "{{1,2},{3}}" << QRect() << true;
    QTest::newRow("six numbers") << "{{1,2},{3,4},{5,6}}" << QRect() << true;
    QTest::newRow("empty") << "" << QRect() << true;
    // Corners are computed in int: values that would overflow them give no rectangle.
    QTest::newRow("origin near INT_MAX") << "{{2147483600,0},{100,100}}" << QRect() << false;
    QTest::newRow("size of INT_MAX") << "{{1,1},{2147483647,2147483647}}" << QRect() << false;
    QTest::newRow("origin of INT_MIN") << "{{-2147483648,0},{1,1}}" << QRect() << false;
    QTest::newRow("past int") << "{{0,0},{-99999999999,1}}" << QRect() << false;
    // The bound is inclusive: 16777216 is accepted as x, as y negated and as width, while 16777217
    // is refused even though it fits in an int.
    QTest::newRow("at the bound") << "{{16777216,-16777216},{16777216,1}}" << QRect(16777216, -16777216, 16777216, 1) << true;
    QTest::newRow("past the bound") << "{{0,0},{16777217,1}}" << QRect() << false;
}

void TestPlistReader::rect()
{
    QFETCH(QString, text);
    QFETCH(QRect, expected);
    QFETCH(bool, withinBounds);
    // The flag starts opposite to the expected result, so the test proves the parser writes it in
    // every case.
    bool bounded = !withinBounds;
    QCOMPARE(plistReader::parseStringToRect(text, &bounded), expected);
    QCOMPARE(bounded, withinBounds);
    // The flag pointer is optional, and leaving it out must not change the rectangle returned.
    QCOMPARE(plistReader::parseStringToRect(text), expected);
}

void TestPlistReader::point_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<bool>("withinBounds");
    QTest::newRow("plain") << "{5,7}" << QPoint(5, 7) << true;
    QTest::newRow("spaces") << "{ -1 , 2 }" << QPoint(-1, 2) << true;
    QTest::newRow("one number") << "{5}" << QPoint() << true;
    // A rectangle string holds four numbers, so it is not read as a point.
    QTest::newRow("rectangle") << "{{1,2},{3,4}}" << QPoint() << true;
    // 2147483647 fits in an int but is past the same bound, so the point is null and out of
    // bounds.
    QTest::newRow("near INT_MAX") << "{2147483647,1}" << QPoint() << false;
}

void TestPlistReader::point()
{
    QFETCH(QString, text);
    QFETCH(QPoint, expected);
    QFETCH(bool, withinBounds);
    bool bounded = !withinBounds;
    QCOMPARE(plistReader::parseStringToPoint(text, &bounded), expected);
    QCOMPARE(bounded, withinBounds);
}

QTEST_GUILESS_MAIN(TestPlistReader)
#include "tst_plistreader.moc"
