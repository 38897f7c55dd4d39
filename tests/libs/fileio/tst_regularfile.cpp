/*
 * Checks readRegularFile from both sides. The first data-driven pair builds, for each row, one
 * kind of path that is not a readable regular file of bounded size: a FIFO, a link to a device, a
 * folder, a dangling link, a link loop, a sparse file past the limit, an empty name or a
 * write-only file. It then checks the returned status, a fragment of the error text, and that the
 * output string was emptied. The second pair writes known bytes, reads them back directly or
 * through a symbolic link, then reads again with a limit one byte under the size. Each row works
 * in its own QTemporaryDir, which is removed when the row ends.
 */
#include "fileio/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

// Every file the editor reads goes through readRegularFile: what is not a
// regular file of a bounded size is refused at once, with a reason.
class TestRegularFile : public QObject
{
    Q_OBJECT
private slots:
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void readsWholeFiles_data();
    void readsWholeFiles();
};

void TestRegularFile::refusesWhatIsNoRegularFile_data()
{
    // Each row gives the kind of path to build, the expected FileRead status as an int (so the
    // column type is plain), and a fragment that the error text must contain.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::newRow("fifo") << "fifo" << int(FileRead::Refused) << "not a regular file";
    QTest::newRow("link to /dev/zero") << "zero" << int(FileRead::Refused) << "not a regular file";
    QTest::newRow("folder") << "folder" << int(FileRead::Refused) << "folder";
    QTest::newRow("missing") << "missing" << int(FileRead::Missing) << "does not exist";
    // Not missing: a file cannot be made in its place without replacing the link.
    QTest::newRow("link to nothing") << "dangling" << int(FileRead::Refused) << "symbolic link to nothing";
    QTest::newRow("symbolic link loop") << "loop" << int(FileRead::Refused) << "loop";
    QTest::newRow("past the limit") << "huge" << int(FileRead::Refused) << "larger than 256 MB";
    QTest::newRow("no name") << "" << int(FileRead::Missing) << "no file name";
    QTest::newRow("write-only") << "writeonly" << int(FileRead::Refused) << "Permission denied";
}

void TestRegularFile::refusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // An empty kind becomes an empty path, not the directory itself, which would be a folder and
    // would give a different reason.
    const QString path = kind.isEmpty() ? QString() : dir.filePath(kind);
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(name.constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(kind));
    else if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), path));
    else if (kind == QLatin1String("loop"))
        QCOMPARE(symlink(name.constData(), name.constData()), 0);
    // The file is created here, then given mode 0200 so its owner may write but not read; the
    // superuser ignores mode bits, so for it the row could not fail and is skipped.
    if (kind == QLatin1String("writeonly")) {
        if (geteuid() == 0)
            QSKIP("the superuser reads any file");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(chmod(name.constData(), 0200), 0);
    }
    // Resizing to one byte past kMaxReadBytes gives a file just over the limit; reading it would
    // need the whole size in memory.
    if (kind == QLatin1String("huge")) {
        // Sparse: a size past the limit costs no disk.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(kMaxReadBytes) + 1));
    }

    // Content starts non-empty, so the final check proves that a refusal clears the output and
    // leaves no earlier text in it.
    std::string content = "left over";
    // Should the FIFO ever be opened blocking, the test ends instead of hanging.
    alarm(60);
    const FileRead read = readRegularFile(name.toStdString(), content);
    // Cancels the pending alarm once the call returns, so it cannot fire during a later row.
    alarm(0);
    QCOMPARE(int(read.status), status);
    QVERIFY2(QString::fromStdString(read.error).contains(reason), read.error.c_str());
    // Checked for every row, Missing ones included.
    QVERIFY(content.empty());
}

void TestRegularFile::readsWholeFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("text") << QByteArray("<view/>\n") << false;
    QTest::newRow("bytes with NUL") << QByteArray("a\0b\xff", 4) << false;
    // 200000 bytes, so a reader that stops after its first chunk would return a short string and
    // fail the comparison.
    QTest::newRow("larger than one read") << QByteArray(200000, 'x') << false;
    QTest::newRow("through a link") << QByteArray("<space/>") << true;
}

void TestRegularFile::readsWholeFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, throughLink);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // write returns the count written; comparing it with the size proves the whole payload is on
    // disk before it is read.
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    const QString link = dir.filePath(QStringLiteral("link"));
    if (throughLink)
        QVERIFY(QFile::link(path, link));

    std::string content;
    const FileRead read = readRegularFile(QFile::encodeName(throughLink ? link : path).toStdString(), content);
    QVERIFY2(read.ok(), read.error.c_str());
    QCOMPARE(QByteArray::fromStdString(content), bytes);

    // A limit below the size refuses the file.
    if (bytes.size() > 1) {
        // The third argument is the byte limit: the 8-byte "<view/>\n" gets a limit of 7 and must
        // be refused. The empty row skips this, since a limit of size minus one would underflow.
        // It always reads the file itself, not the link.
        const FileRead small = readRegularFile(QFile::encodeName(path).toStdString(), content, std::size_t(bytes.size() - 1));
        QCOMPARE(int(small.status), int(FileRead::Refused));
        QVERIFY(content.empty());
    }
}

// A GUI-less main is enough, since only QtCore file classes and POSIX calls are used.
QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
