#ifndef LEVELROOT_H
#define LEVELROOT_H

#include <QString>

#include <functional>

#include "IO/IOTransformer.h"

class EditorView;
class ExtraAttributes;
class SpriteSheetItem;

// The level file's root element ("view"): the canvas's level-wide attributes
// and the top-level items, read through the canvas's setters and written from
// its getters. Owned by the canvas; holds the canvas and its kept attributes.
class LevelRoot
{
public:
    LevelRoot(EditorView* view, ExtraAttributes* extraAttributes);

    // The main window's panels learn of the sheets and sprites a level brings;
    // without them the reader skips that, so the canvas reads levels alone.
    void setRegistrars(std::function<void(SpriteSheetItem*)> addSpriteSheet,
                       std::function<void(const QString&)> addSprite);

    void read(IOTransformer& transformer);
    void write(IOTransformer& transformer);

private:
    // Reads every child element of one kind, each into a new item.
    template <typename Item, typename Make, typename Registered>
    void readItems(IOTransformer& transformer, Make make, Registered registered);
    void registerSpriteSheet(SpriteSheetItem* sheet);
    void registerSprite(const QString& pixmapKey);

    EditorView* m_view;
    ExtraAttributes* m_extraAttributes;
    std::function<void(SpriteSheetItem*)> m_addSpriteSheet;
    std::function<void(const QString&)> m_addSprite;
};

#endif // LEVELROOT_H
