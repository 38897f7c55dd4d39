/*
 * Stores the pair as two dynamic properties on the editor itself, so each editor carries its own
 * pair and it goes away with the editor.
 */
#include "LoadedValue.h"

#include <QWidget>

namespace {
// The editor's dynamic properties that keep the two.
const char* const kLoadedValue = "loadedValue";
const char* const kLoadedAs = "loadedAs";
}

void noteLoaded(QWidget* editor, const QVariant& value, const QVariant& shown)
{
    editor->setProperty(kLoadedValue, value);
    editor->setProperty(kLoadedAs, shown);
}

QVariant loadedValueStillShown(const QWidget* editor, const QVariant& shown)
{
    const QVariant loadedAs = editor->property(kLoadedAs);
    // Without the validity check, an invalid shown value would equal the invalid value left behind
    // by forgetLoaded.
    return loadedAs.isValid() && loadedAs == shown ? editor->property(kLoadedValue) : QVariant();
}

void forgetLoaded(QWidget* editor)
{
    noteLoaded(editor, QVariant(), QVariant());
}
