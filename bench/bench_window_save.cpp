// Saving a level of loose images through the main window, as a user does: the
// window's Open of a generated level, then its Save, ten times over.
//
// Figures: ten saves of a level of 100 sprites over 20 loose images, none
// changed on disk since the open, once with images of about 4 MB each and once
// with images of about 1 KB, and the ratio of the two (the bytes of the images
// should not count when nothing changed).

#include <QApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "KFLevelEditor.h"
#include "LevelFileController.h"
#include "WindowBench.h"

namespace {

using namespace windowbench;

constexpr int kImages = 20;
constexpr int kSprites = 100;
constexpr int kSaves = 10;

// Noise does not compress: a side of 1024 gives a PNG of about 4 MB, a side
// of 16 one of about 1 KB.
void writeNoiseImage(const QString& path, int side, quint32 seed)
{
    QImage image(side, side, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = random.generate();
    }
    image.save(path);
}

// A level in its own folder whose sprites name the images beside it by
// relative names; returns the level's path and sets bytes to the images' size.
QString writeLevel(const QString& folder, int side, qint64* bytes)
{
    QDir().mkpath(folder);
    *bytes = 0;
    for (int i = 0; i < kImages; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("image%1.png").arg(i));
        writeNoiseImage(path, side, quint32(i + 1));
        *bytes += QFileInfo(path).size();
    }
    std::string level = "<view bottom=\"-100\" left=\"-100\" top=\"1000\" right=\"1000\">\n";
    for (int i = 0; i < kSprites; ++i)
        level += "<item file=\"image" + std::to_string(i % kImages) + ".png\" x=\"" + num(40.0 * (i % 10)) + "\" y=\""
            + num(40.0 * (i / 10)) + "\" z=\"1\" uid=\"-1\"/>\n";
    level += "</view>\n";
    const QString path = QDir(folder).filePath(QStringLiteral("level.kfml"));
    writeFile(path, level);
    writeFile(path + QStringLiteral(".phyxml"), spaceText(""));
    return path;
}

// Median of three runs of ten saves, in milliseconds.
double timeSaves(KFLevelEditor& window, const QString& level)
{
    window.openFile(level);
    settle();
    std::vector<double> runs;
    for (int run = 0; run < 3; ++run)
        runs.push_back(milliseconds([&] {
            for (int save = 0; save < kSaves; ++save)
                window.levelFiles().save();
        }));
    return median(runs);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    prepareProcess(dir.filePath(QStringLiteral("settings")));
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(images);
    dropDebugOutput();

    qint64 largeBytes = 0;
    qint64 smallBytes = 0;
    const QString large = writeLevel(dir.filePath(QStringLiteral("large")), 1024, &largeBytes);
    const QString small = writeLevel(dir.filePath(QStringLiteral("small")), 16, &smallBytes);
    // A designer's images were written well before the level is opened; a file
    // written within the last moments may still change without its times showing it.
    QThread::sleep(3);

    KFLevelEditor window;
    const double largeMs = timeSaves(window, large);
    const double smallMs = timeSaves(window, small);
    std::printf("%d saves of %d sprites over %d loose images, unchanged on disk (median of 3, ms)\n", kSaves, kSprites,
                kImages);
    std::printf("%-22s %12s %10s\n", "images", "image bytes", "saves");
    std::printf("%-22s %12lld %10.1f\n", "about 4 MB each", static_cast<long long>(largeBytes), largeMs);
    std::printf("%-22s %12lld %10.1f\n", "about 1 KB each", static_cast<long long>(smallBytes), smallMs);
    std::printf("ratio 4 MB / 1 KB: %.2f (at most 1.15)\n", largeMs / smallMs);
    return 0;
}
