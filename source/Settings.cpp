/*
 * Reads and writes the editor's remembered window layout and dialog folders in one QSettings
 * store, named by fixed organization and application names, with one key per value.
 */
#include "Settings.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kMainWindowState = QStringLiteral("mainWindowState");
const QString kMainWindowGeometry = QStringLiteral("mainWindowGeometry");
const QString kOpenPath = QStringLiteral("openPath");
const QString kOpenSpriteSheetPath = QStringLiteral("openSpriteSheetPath");
}

Settings::Settings()
    : QSettings(QStringLiteral("kestrel-forge"), QStringLiteral("level-editor"))
{
}

QByteArray Settings::mainWindowState() const
{
    // A key never written reads as an empty byte array.
    return value(kMainWindowState).toByteArray();
}

void Settings::setMainWindowState(const QByteArray& state)
{
    setValue(kMainWindowState, state);
}

QByteArray Settings::mainWindowGeometry() const
{
    return value(kMainWindowGeometry).toByteArray();
}

void Settings::setMainWindowGeometry(const QByteArray& geometry)
{
    setValue(kMainWindowGeometry, geometry);
}

QString Settings::openFilePath() const
{
    return value(kOpenPath, QDir::homePath()).toString();
}

void Settings::setOpenFilePath(const QString& file)
{
    // Keeps the file's folder, not the file: "/levels/a/level.xml" stores "/levels/a".
    setValue(kOpenPath, QFileInfo(file).absolutePath());
}

QString Settings::openSpriteSheetPath() const
{
    return value(kOpenSpriteSheetPath, QDir::homePath()).toString();
}

void Settings::setOpenSpriteSheetPath(const QString& file)
{
    setValue(kOpenSpriteSheetPath, QFileInfo(file).absolutePath());
}
