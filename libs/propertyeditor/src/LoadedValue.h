#ifndef LOADEDVALUE_H
#define LOADEDVALUE_H

#include <QVariant>

class QWidget;

// What an editor of a row was last loaded with: the row's value, and what the
// editor made of it (a number held within its range and decimals, a point as
// a text of six digits). While the editor still shows that, it stands for the
// row's value as it was, so that an edit ended with nothing changed writes
// back no other value than the row held: an infinite mass shows as 2147483647.
void noteLoaded(QWidget* editor, const QVariant& value, const QVariant& shown);
// The row's value the editor was loaded with while it still shows what it
// made of it; otherwise an invalid value.
QVariant loadedValueStillShown(const QWidget* editor, const QVariant& shown);
// A value of the user's own was written from the editor: showing the loaded
// text again is then that number, no longer the row's earlier value.
void forgetLoaded(QWidget* editor);

#endif // LOADEDVALUE_H
