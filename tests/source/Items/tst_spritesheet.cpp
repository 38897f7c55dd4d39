/*
 * Tests SpriteSheetItem, which reads a plist, cuts each frame from the sheet's texture into the
 * shared PixmapCache under a key from makeSpriteSheetPixmapKey, and lists the frames in its
 * SpriteListModel. The tests cover frame order and images, reuse of cut frames by a second sheet,
 * the fallback texture name, plists that cannot be read, the sheet's ownership of its model and
 * sprites, frame rectangles that reach outside the texture or the int range, and sheet files that
 * are fifos or links to /dev/zero.
 */
#include "Items/GraphicItem.h"
#include "Items/SpriteSheetItem.h"
#include "Items/Item.h"
#include "Toolkit/SpriteListModel.h"
#include "Toolkit/PixmapCache.h"

#include "TestSupport.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The model's first-column text for each row, in row order.
QStringList frameNames(const SpriteSheetItem& sheet)
{
    QStringList names;
    for (int row = 0; row < sheet.model()->rowCount(); ++row)
        names << sheet.model()->index(row, 0).data().toString();
    return names;
}

// A sheet of one frame over a copy of sheet.png (16 x 8) named texture.
bool writeSheet(const QString& folder, const QString& texture, const QString& frame, bool copyTexture = true)
{
    // With copyTexture false, the texture path is left free so the caller can put a fifo or a link
    // there.
    if (copyTexture && !QFile::copy(spritePath(QStringLiteral("sheet.png")), folder + QLatin1Char('/') + texture))
        return false;
    QFile plist(folder + QStringLiteral("/sheet.plist"));
    if (!plist.open(QIODevice::WriteOnly))
        return false;
    // A single frame named f, whose rectangle string is taken as given, plus the texture name in
    // the metadata.
    plist.write(QStringLiteral("<plist><dict><key>frames</key><dict><key>f</key><dict><key>frame</key>"
                               "<string>%1</string></dict></dict><key>metadata</key><dict>"
                               "<key>textureFileName</key><string>%2</string></dict></dict></plist>")
                    .arg(frame, texture)
                    .toUtf8());
    return true;
}

} // namespace

class TestSpriteSheet : public QObject
{
    Q_OBJECT
private slots:
    void cutsFramesIntoCacheAndModel();
    void framesAreCutOncePerProcess();
    void missingTextureFallsBackToPlistName();
    void unreadablePlistLeavesNoFrames_data();
    void unreadablePlistLeavesNoFrames();
    void sheetOwnsItsSprites();
    void hostileFramesStayInsideTheTexture_data();
    void hostileFramesStayInsideTheTexture();
    void sheetFilesThatAreNoRegularFiles_data();
    void sheetFilesThatAreNoRegularFiles();
};

void TestSpriteSheet::cutsFramesIntoCacheAndModel()
{
    SpriteSheetItem sheet(spritePath(QStringLiteral("sheet.plist")));
    QCOMPARE(sheet.type(), int(SpriteSheetItemType));
    QCOMPARE(sheet.zValue(), 100.0);
    QCOMPARE(int(sheet.flags()), 0);
    // With no flags set, the sheet is a 6 × 6 marker centred on its origin.
    QCOMPARE(sheet.rect(), QRectF(-3, -3, 6, 6));
    QCOMPARE(sheet.imageFileName(), QStringLiteral("sheet.png"));
    QCOMPARE(sheet.key(), std::string("spritesheet"));

    // Case-sensitive key order; the entry that is no dictionary is passed over.
    QCOMPARE(frameNames(sheet), (QStringList{"A.png", "a.png", "b.png"}));

    struct Expected { const char* frame; QSize size; QRgb colour; };
    // Each frame is 8 × 4, a quarter of the 16 × 8 texture, told apart by the colour at (1, 1).
    const Expected expected[] = {{"A.png", QSize(8, 4), qRgb(0, 255, 0)},
                                 {"a.png", QSize(8, 4), qRgb(0, 0, 255)},
                                 {"b.png", QSize(8, 4), qRgb(255, 0, 0)}};
    for (int row = 0; row < 3; ++row) {
        const QString key = makeSpriteSheetPixmapKey(QStringLiteral("sheet.png"), QLatin1String(expected[row].frame));
        QPixmap cached;
        QVERIFY(PixmapCache::get()->find(key, &cached));
        QCOMPARE(cached.size(), expected[row].size);
        QCOMPARE(cached.toImage().pixel(1, 1), expected[row].colour);

        const QModelIndex index = sheet.model()->index(row, 0);
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), key);
        const QPixmap listed = index.data(SpritePixmapRole).value<QPixmap>();
        // Equal cache keys mean the model shows the very pixmap held in the cache.
        QCOMPARE(listed.cacheKey(), cached.cacheKey());
    }
    // The whole texture is cached too, under its path.
    QVERIFY(PixmapCache::get()->find(spritePath(QStringLiteral("sheet.png")), nullptr));
}

void TestSpriteSheet::framesAreCutOncePerProcess()
{
    SpriteSheetItem first(spritePath(QStringLiteral("sheet.plist")));
    const QString key = makeSpriteSheetPixmapKey(QStringLiteral("sheet.png"), QStringLiteral("b.png"));
    // A cacheKey identifies one pixmap, so an equal key after building the second sheet means the
    // frame was not cut again.
    const qint64 cut = PixmapCache::get()->retrieve(key).cacheKey();
    SpriteSheetItem second(spritePath(QStringLiteral("sheet.plist")));
    QCOMPARE(PixmapCache::get()->retrieve(key).cacheKey(), cut);
    QCOMPARE(second.model()->index(2, 0).data(SpritePixmapRole).value<QPixmap>().cacheKey(), cut);
}

void TestSpriteSheet::missingTextureFallsBackToPlistName()
{
    // The plist names nowhere.png; fallback.png beside it (the name up to its
    // first dot) is the texture, and the field keeps the plist's name.
    SpriteSheetItem sheet(spritePath(QStringLiteral("fallback.sheet.plist")));
    QCOMPARE(sheet.imageFileName(), QStringLiteral("nowhere.png"));
    QPixmap frame;
    // The frame key uses the name from the plist, even though the pixels come from fallback.png.
    QVERIFY(PixmapCache::get()->find(makeSpriteSheetPixmapKey(QStringLiteral("nowhere.png"), QStringLiteral("whole")), &frame));
    QCOMPARE(frame.size(), QSize(2, 2));
    QCOMPARE(frame.toImage().pixel(0, 0), qRgb(0, 255, 0));
}

void TestSpriteSheet::unreadablePlistLeavesNoFrames_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("missing") << "absent.plist";
    QTest::newRow("truncated xml") << "truncated.plist";
    QTest::newRow("binary") << "binary.plist";
    QTest::newRow("an image") << "sheet.png";
}

void TestSpriteSheet::unreadablePlistLeavesNoFrames()
{
    QFETCH(QString, file);
    SpriteSheetItem sheet(spritePath(file));
    // The path is kept even when nothing in the file could be read.
    QCOMPARE(sheet.plistFilePath(), spritePath(file));
    QVERIFY(sheet.imageFileName().isEmpty());
    QCOMPARE(sheet.model()->rowCount(), 0);
}

void TestSpriteSheet::sheetOwnsItsSprites()
{
    auto* sheet = new SpriteSheetItem(spritePath(QStringLiteral("sheet.plist")));
    QPointer<SpriteListModel> model(sheet->model());
    // Built with the sheet as its parent, so the sheet's deletion takes the sprite with it.
    QPointer<GraphicItem> sprite(new GraphicItem(sheet, nullptr));
    QCOMPARE(sprite->parentItem(), sheet);
    delete sheet;
    QVERIFY(model.isNull());
    QVERIFY(sprite.isNull());
    // Frames outlive their sheet.
    QVERIFY(PixmapCache::get()->find(makeSpriteSheetPixmapKey(QStringLiteral("sheet.png"), QStringLiteral("a.png")), nullptr));
}

void TestSpriteSheet::hostileFramesStayInsideTheTexture_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QSize>("size"); // empty: no image
    // Rectangles are {{x,y},{w,h}} cut against the 16 × 8 texture. At (12, 4) an 8 × 8 frame keeps
    // 16−12 by 8−4 = 4 × 4, and a frame reaching past every edge keeps the whole texture.
    QTest::newRow("inside") << "{{8,0},{8,4}}" << QSize(8, 4);
    QTest::newRow("partly outside") << "{{12,4},{8,8}}" << QSize(4, 4);
    QTest::newRow("far larger than the texture") << "{{0,0},{16000000,16000000}}" << QSize(16, 8);
    // These rows lie wholly outside the texture or beyond what is accepted, and get no image.
    QTest::newRow("origin near INT_MAX") << "{{2147483600,0},{100,100}}" << QSize();
    QTest::newRow("size of INT_MAX") << "{{1,1},{2147483647,2147483647}}" << QSize();
    QTest::newRow("origin of INT_MIN") << "{{-2147483648,-2147483648},{4,4}}" << QSize();
    QTest::newRow("outside") << "{{100,100},{4,4}}" << QSize();
    // What does not parse is the null rectangle, which shows the whole texture.
    QTest::newRow("three numbers") << "{{1,2},{3}}" << QSize(16, 8);
    QTest::newRow("no numbers") << "frame" << QSize(16, 8);
    QTest::newRow("no size") << "{{3,3},{0,0}}" << QSize(16, 8);
    QTest::newRow("past the bound") << "{{0,0},{16777217,4}}" << QSize();
    QTest::newRow("past int") << "{{0,0},{4,99999999999}}" << QSize();
}

// A frame's image is cut from what the texture holds, whatever the sheet says;
// values near the int range never overflow.
void TestSpriteSheet::hostileFramesStayInsideTheTexture()
{
    QFETCH(QString, frame);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    // The frame cache is per texture name: one name per row.
    const QString texture = QStringLiteral("hostile%1.png").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    QVERIFY(writeSheet(dir.path(), texture, frame));
    SpriteSheetItem sheet(dir.filePath(QStringLiteral("sheet.plist")));
    QCOMPARE(sheet.model()->rowCount(), 1);
    const QPixmap cut = sheet.model()->index(0, 0).data(SpritePixmapRole).value<QPixmap>();
    // An empty expected size means no image at all.
    QCOMPARE(cut.isNull(), size.isEmpty());
    if (!cut.isNull())
        QCOMPARE(cut.size(), size);
}

void TestSpriteSheet::sheetFilesThatAreNoRegularFiles_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("what");
    QTest::newRow("plist is a fifo") << "plist" << "fifo";
    QTest::newRow("plist links to /dev/zero") << "plist" << "zero";
    QTest::newRow("texture is a fifo") << "texture" << "fifo";
    QTest::newRow("texture links to /dev/zero") << "texture" << "zero";
}

// Neither blocks nor fills memory: a plist that is no regular file gives no
// frames, a texture that is none gives frames without images.
void TestSpriteSheet::sheetFilesThatAreNoRegularFiles()
{
    QFETCH(QString, which);
    QFETCH(QString, what);
    QTemporaryDir dir;
    const QString texture = QStringLiteral("odd-%1-%2.png").arg(which, what);
    const QString plist = dir.filePath(QStringLiteral("sheet.plist"));
    const QString odd = which == QLatin1String("plist") ? plist : dir.filePath(texture);
    if (which == QLatin1String("texture"))
        QVERIFY(writeSheet(dir.path(), texture, QStringLiteral("{{0,0},{8,4}}"), false));
    if (what == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(odd).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), odd));

    // If the constructor blocks on the fifo, SIGALRM ends the process after 60 seconds instead of
    // hanging the run; alarm(0) cancels it.
    alarm(60);
    SpriteSheetItem sheet(plist);
    alarm(0);
    // A bad plist gives no rows; a bad texture still gives the plist's one frame.
    QCOMPARE(sheet.model()->rowCount(), which == QLatin1String("plist") ? 0 : 1);
    if (sheet.model()->rowCount() == 1)
        QVERIFY(sheet.model()->index(0, 0).data(SpritePixmapRole).value<QPixmap>().isNull());
}

QTEST_MAIN(TestSpriteSheet)
#include "tst_spritesheet.moc"
