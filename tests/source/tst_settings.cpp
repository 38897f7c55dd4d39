/*
 * Checks the editor's Settings wrapper through short-lived instances: each test starts from
 * cleared storage, writes through one instance and reads through a new one, so a value only counts
 * if it outlives the object that set it. It covers where the store lives while testing, what an
 * empty store yields, how file paths are cut down to folders, and that window state bytes come
 * back unchanged.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "GuiTestMain.h"
#include "Settings.h"

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void storesInTheTestLocation();
    void firstRunDefaults();
    void foldersComeFromFilePaths_data();
    void foldersComeFromFilePaths();
    void windowStateRoundTrips();
};

void TestSettings::init()
{
    // init runs before every test function and every data row, so clearing here keeps one row's
    // stored folders from reaching the next.
    Settings settings;
    settings.clear();
}

void TestSettings::storesInTheTestLocation()
{
    Settings settings;
    // The file name is printed on failure, so a run shows which store was actually opened.
    QVERIFY2(settings.fileName().contains(QStringLiteral(".qttest")), qPrintable(settings.fileName()));
    QVERIFY(settings.fileName().contains(QStringLiteral("kestrel-forge")));
    QCOMPARE(settings.applicationName(), QStringLiteral("level-editor"));
}

void TestSettings::firstRunDefaults()
{
    Settings settings;
    // With nothing stored, both folder getters fall back to the home directory.
    QCOMPARE(settings.openFilePath(), QDir::homePath());
    QCOMPARE(settings.openSpriteSheetPath(), QDir::homePath());
    QVERIFY(settings.mainWindowState().isEmpty());
    QVERIFY(settings.mainWindowGeometry().isEmpty());
}

void TestSettings::foldersComeFromFilePaths_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    // Expected folders for relative paths are built from the working directory: "sub/a.kfml" with
    // a working directory of /w expects /w/sub, and a bare "a.kfml" expects /w itself.
    const QString cwd = QDir::currentPath();
    QTest::newRow("absolute") << QStringLiteral("/levels/world1/a.kfml") << QStringLiteral("/levels/world1");
    QTest::newRow("relative") << QStringLiteral("sub/a.kfml") << QDir(cwd).filePath(QStringLiteral("sub"));
    QTest::newRow("bare name") << QStringLiteral("a.kfml") << cwd;
}

// The setters take a file and keep its absolute folder; separate keys never mix.
void TestSettings::foldersComeFromFilePaths()
{
    QFETCH(QString, file);
    QFETCH(QString, folder);
    {
        // Each block ends its Settings before the next one is built, so reads go through a new
        // instance and not through a value held in memory.
        Settings settings;
        settings.setOpenFilePath(file);
    }
    {
        Settings settings;
        QCOMPARE(settings.openFilePath(), folder);
        // Setting the file folder must leave the sprite sheet key at its home default.
        QCOMPARE(settings.openSpriteSheetPath(), QDir::homePath());
        settings.setOpenSpriteSheetPath(QStringLiteral("/sheets/x.plist"));
    }
    Settings settings;
    // "/sheets/x.plist" keeps only its folder, "/sheets".
    QCOMPARE(settings.openSpriteSheetPath(), QStringLiteral("/sheets"));
    QCOMPARE(settings.openFilePath(), folder);
}

void TestSettings::windowStateRoundTrips()
{
    // The explicit length of 11 keeps the leading zero byte and everything after it; built from
    // the literal alone, the array would end at that zero.
    const QByteArray state("\x00\xff layout \x01", 11);
    {
        Settings settings;
        settings.setMainWindowState(state);
    }
    Settings settings;
    QCOMPARE(settings.mainWindowState(), state);
}

LEVELEDITOR_GUI_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
