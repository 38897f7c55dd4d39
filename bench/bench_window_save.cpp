// Saving a level of loose images through the main window, as a user does: the
// window's Open of a generated level, then its Save, ten times over.
//
// Figures: ten saves of a level of 100 sprites over 20 loose images, none
// changed on disk since the open, once with images of about 4 MB each and once
// with images of about 1 KB, in wall-clock and processor time (the wall clock
// holds the waits for the disk), and the ratio of the two (the bytes of the
// images should not count when nothing changed).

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
constexpr int kRounds = 9;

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
// The names differ from level to level: the images shown are kept by name for
// the whole process, and both levels are open at once.
QString writeLevel(const QString& folder, const std::string& name, int side, qint64* bytes)
{
    QDir().mkpath(folder);
    *bytes = 0;
    for (int i = 0; i < kImages; ++i) {
        const QString path = QDir(folder).filePath(QString::fromStdString(name + std::to_string(i) + ".png"));
        writeNoiseImage(path, side, quint32(i + 1));
        *bytes += QFileInfo(path).size();
    }
    std::string level = "<view bottom=\"-100\" left=\"-100\" top=\"1000\" right=\"1000\">\n";
    for (int i = 0; i < kSprites; ++i)
        level += "<item file=\"" + name + std::to_string(i % kImages) + ".png\" x=\"" + num(40.0 * (i % 10)) + "\" y=\""
            + num(40.0 * (i / 10)) + "\" z=\"1\" uid=\"-1\"/>\n";
    level += "</view>\n";
    const QString path = QDir(folder).filePath(QStringLiteral("level.kfml"));
    writeFile(path, level);
    writeFile(path + QStringLiteral(".phyxml"), spaceText(""));
    return path;
}

// Wall-clock and processor milliseconds of ten saves.
struct Run
{
    double wall;
    double cpu;
};

Run timeSaves(KFLevelEditor& window)
{
    const CpuStopwatch cpu;
    const double wall = milliseconds([&] {
        for (int save = 0; save < kSaves; ++save)
            window.levelFiles().save();
    });
    return {wall, cpu.ms()};
}

} // namespace

int main(int argc, char** argv)
{
    Process process(argc, argv);
    const QTemporaryDir& dir = process.scratch();

    qint64 largeBytes = 0;
    qint64 smallBytes = 0;
    const QString large = writeLevel(dir.filePath(QStringLiteral("large")), "large", 1024, &largeBytes);
    const QString small = writeLevel(dir.filePath(QStringLiteral("small")), "small", 16, &smallBytes);
    // A designer's images were written well before the level is opened; a file
    // written within the last moments may still change without its times showing it.
    QThread::sleep(3);

    KFLevelEditor largeWindow;
    KFLevelEditor smallWindow;
    largeWindow.openFile(large);
    smallWindow.openFile(small);
    settle();
    // Taken in turns, so that a slow spell of the machine falls on both.
    std::vector<double> largeWall, largeCpu, smallWall, smallCpu;
    for (int round = 0; round < kRounds; ++round) {
        const Run l = timeSaves(largeWindow);
        const Run s = timeSaves(smallWindow);
        largeWall.push_back(l.wall);
        largeCpu.push_back(l.cpu);
        smallWall.push_back(s.wall);
        smallCpu.push_back(s.cpu);
    }
    std::printf("%d saves of %d sprites over %d loose images, unchanged on disk (median of %d rounds, ms)\n", kSaves,
                kSprites, kImages, kRounds);
    std::printf("%-18s %12s %10s %10s\n", "images", "image bytes", "wall", "processor");
    std::printf("%-18s %12lld %10.1f %10.1f\n", "about 4 MB each", static_cast<long long>(largeBytes),
                median(largeWall), median(largeCpu));
    std::printf("%-18s %12lld %10.1f %10.1f\n", "about 1 KB each", static_cast<long long>(smallBytes),
                median(smallWall), median(smallCpu));
    std::printf("4 MB / 1 KB (at most 1.15): wall %.2f, processor %.2f\n", median(largeWall) / median(smallWall),
                median(largeCpu) / median(smallCpu));
    return 0;
}
