/*
 * Qt Test cases for the AnimationEditor dialog, which picks a sprite sheet from a combo box and
 * builds a frames list by double clicks. It also plays the frames as a timed preview. init gives
 * the dialog an empty frames model and two sheets as children: first has frames of 5 by 4 and 8 by
 * 8, second has one of 2 by 2. Deleting the dialog in cleanup therefore deletes them too. tick
 * sends a QTimerEvent with the dialog's current preview timer id, so preview steps happen on
 * demand and not on the wall clock.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QGraphicsPixmapItem>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "Toolkit/SpriteListModel.h"
#include "Views/AnimationEditor.h"

namespace {

// A sheet model of frames of the given sizes, named f0, f1, ... with keys k0, k1, ...
SpriteListModel* sheetModel(const QList<QSize>& sizes, QObject* parent)
{
    auto* model = new SpriteListModel(parent);
    for (int i = 0; i < sizes.size(); ++i) {
        // The cases check only sizes, names and keys; the red fill just gives each pixmap defined
        // pixels.
        QPixmap image(sizes.at(i));
        image.fill(Qt::red);
        model->appendRow(new SpriteListModelItem(image, QStringLiteral("f%1").arg(i), QStringLiteral("k%1").arg(i)));
    }
    return model;
}

} // namespace

class TestAnimationEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void form();
    void chooseSheets();
    void framesByDoubleClick();
    void sheetSwitchEmptiesFrames();
    void previewTicks();
    void emptyPreviewStops();
    void closingStopsPreview_data();
    void closingStopsPreview();
    void okAcceptsDeleteRejects_data();
    void okAcceptsDeleteRejects();

private:
    // Looks up a dialog widget by object name; an unknown name gives nullptr.
    template <typename W> W* child(const char* name) const { return dialog->findChild<W*>(name); }
    // Uses whatever id the dialog holds now, which is 0 once the preview has stopped.
    void tick() { QTimerEvent e(dialog->previewTimerId()); QCoreApplication::sendEvent(dialog, &e); }

    AnimationEditor* dialog = nullptr;
    SpriteListModel* frames = nullptr;
    SpriteListModel* first = nullptr;
    SpriteListModel* second = nullptr;
};

void TestAnimationEditor::init()
{
    dialog = new AnimationEditor;
    frames = new SpriteListModel(dialog);
    first = sheetModel({QSize(5, 4), QSize(8, 8)}, dialog);
    second = sheetModel({QSize(2, 2)}, dialog);
}

void TestAnimationEditor::cleanup()
{
    delete dialog;
    dialog = nullptr;
}

void TestAnimationEditor::form()
{
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Animation Editor"));
    QVERIFY(dialog->isModal());
    QCOMPARE(child<QComboBox>("comboBox")->count(), 0);
    QVERIFY(!child<QListView>("spriteList")->model());
    QSpinBox* interval = child<QSpinBox>("intervalSpinBox");
    QCOMPARE(interval->minimum(), 0);
    QCOMPARE(interval->maximum(), 99999);
    // The frame interval spans 0 to 99999 and starts at 200; a timer id of 0 means no preview is
    // running.
    QCOMPARE(interval->value(), 200);
    QCOMPARE(child<QPushButton>("okButton")->text(), QStringLiteral("OK"));
    QCOMPARE(child<QPushButton>("deleteButton")->text(), QStringLiteral("Delete"));
    QCOMPARE(dialog->previewTimerId(), 0);
}

void TestAnimationEditor::chooseSheets()
{
    QList<SpriteListModel*> models{first, second};
    QStringList names{"one", "two"};
    // Names fill the combo in order, index 0 is selected, and the sprite list shows the first
    // model.
    dialog->setModels(models, names);
    QComboBox* box = child<QComboBox>("comboBox");
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(1), QStringLiteral("two"));
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(child<QListView>("spriteList")->model(), static_cast<QAbstractItemModel*>(first));

    // Replaced wholesale; an empty list leaves no model.
    QList<SpriteListModel*> none;
    QStringList noNames;
    dialog->setModels(none, noNames);
    QCOMPARE(box->count(), 0);
    QVERIFY(!child<QListView>("spriteList")->model());
}

// A double click on a sprite appends it as a frame (text, key, image); the same
// sprite twice gives two frames; a double click on a frame removes that row.
void TestAnimationEditor::framesByDoubleClick()
{
    QList<SpriteListModel*> models{first};
    QStringList names{"one"};
    dialog->setModels(models, names);
    dialog->setAnimationModel(frames);
    QCOMPARE(child<QListView>("framesList")->model(), static_cast<QAbstractItemModel*>(frames));

    QListView* sprites = child<QListView>("spriteList");
    // Emits doubleClicked directly: sprites 1, 0, 1 give frames f1, f0, f1, so row 1 is the copy
    // of sprite 0.
    emit sprites->doubleClicked(first->index(1, 0));
    emit sprites->doubleClicked(first->index(0, 0));
    emit sprites->doubleClicked(first->index(1, 0));
    QCOMPARE(frames->rowCount(), 3);
    const QModelIndex added = frames->index(1, 0);
    QCOMPARE(added.data(Qt::DisplayRole).toString(), QStringLiteral("f0"));
    QCOMPARE(added.data(Qt::ToolTipRole).toString(), QStringLiteral("k0"));
    QCOMPARE(added.data(SpritePixmapRole).value<QPixmap>().size(), QSize(5, 4));

    // A double click on frame row 1 removes only that row, leaving the two copies of f1.
    emit child<QListView>("framesList")->doubleClicked(frames->index(1, 0));
    QCOMPARE(frames->rowCount(), 2);
    QCOMPARE(frames->index(0, 0).data().toString(), QStringLiteral("f1"));
    QCOMPARE(frames->index(1, 0).data().toString(), QStringLiteral("f1"));
}

void TestAnimationEditor::sheetSwitchEmptiesFrames()
{
    QList<SpriteListModel*> models{first, second};
    QStringList names{"one", "two"};
    // The frames model is set before the sheets here, the reverse of framesByDoubleClick.
    dialog->setAnimationModel(frames);
    dialog->setModels(models, names);
    emit child<QListView>("spriteList")->doubleClicked(first->index(0, 0));
    QCOMPARE(frames->rowCount(), 1);

    // Choosing another sheet empties the frames and shows that sheet's sprites.
    child<QComboBox>("comboBox")->setCurrentIndex(1);
    QCOMPARE(frames->rowCount(), 0);
    QCOMPARE(child<QListView>("spriteList")->model(), static_cast<QAbstractItemModel*>(second));
}

// One frame per tick from the first, centred on the origin (a 5 by 4 frame at
// (-2.5, -2)); the tick after the last frame stops and keeps the last frame.
void TestAnimationEditor::previewTicks()
{
    QList<SpriteListModel*> models{first};
    QStringList names{"one"};
    dialog->setModels(models, names);
    dialog->setAnimationModel(frames);
    emit child<QListView>("spriteList")->doubleClicked(first->index(0, 0));
    emit child<QListView>("spriteList")->doubleClicked(first->index(1, 0));

    child<QToolButton>("playButton")->click();
    // Play starts the timer but shows nothing until the first tick.
    QVERIFY(dialog->previewTimerId() != 0);
    const QGraphicsPixmapItem* shown = dialog->previewItem();
    QVERIFY(shown->pixmap().isNull());

    tick();
    QCOMPARE(shown->pixmap().size(), QSize(5, 4));
    // The offset is minus half the size: 5 by 4 gives (-2.5, -2), and 8 by 8 gives (-4, -4).
    QCOMPARE(shown->offset(), QPointF(-2.5, -2));
    tick();
    QCOMPARE(shown->offset(), QPointF(-4, -4));
    // This third tick runs past the last frame, so it stops the timer and the 8 by 8 frame stays
    // shown.
    tick();
    QCOMPARE(dialog->previewTimerId(), 0);
    QCOMPARE(shown->pixmap().size(), QSize(8, 8));

    // Play again restarts from the first frame.
    child<QToolButton>("playButton")->click();
    tick();
    QCOMPARE(shown->pixmap().size(), QSize(5, 4));
    // Stop halts the timer at once and keeps the current frame.
    child<QToolButton>("stopButton")->click();
    QCOMPARE(dialog->previewTimerId(), 0);
    QCOMPARE(shown->pixmap().size(), QSize(5, 4));
}

void TestAnimationEditor::emptyPreviewStops()
{
    dialog->setAnimationModel(frames);
    child<QToolButton>("playButton")->click();
    // With no frames, the first tick stops the preview and nothing is shown.
    tick();
    QCOMPARE(dialog->previewTimerId(), 0);
    QVERIFY(dialog->previewItem()->pixmap().isNull());

    // Without any frames model at all, too.
    dialog->setAnimationModel(nullptr);
    child<QToolButton>("playButton")->click();
    tick();
    QCOMPARE(dialog->previewTimerId(), 0);
}

void TestAnimationEditor::closingStopsPreview_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("delete") << QStringLiteral("deleteButton");
    QTest::newRow("ok") << QStringLiteral("okButton");
}

// The caller deletes or hands on the frames once the dialog closes: no tick may
// read them afterwards.
void TestAnimationEditor::closingStopsPreview()
{
    QFETCH(QString, button);
    QList<SpriteListModel*> models{first};
    QStringList names{"one"};
    dialog->setModels(models, names);
    // Created without a parent, so this case alone decides when the model is deleted.
    auto* owned = new SpriteListModel;
    dialog->setAnimationModel(owned);
    emit child<QListView>("spriteList")->doubleClicked(first->index(0, 0));
    child<QToolButton>("playButton")->click();
    const int timer = dialog->previewTimerId();
    QVERIFY(timer != 0);

    dialog->show();
    // OK and Delete both must stop the preview as the dialog closes.
    child<QPushButton>(qPrintable(button))->click();
    QCOMPARE(dialog->previewTimerId(), 0);
    delete owned;
    // Once the model is deleted, animationModel() must read null.
    QVERIFY(!dialog->animationModel());

    // A stale event with the old timer id, and a fresh play and tick with no model, must leave the
    // preview stopped.
    QTimerEvent stale(timer);
    QCoreApplication::sendEvent(dialog, &stale);
    child<QToolButton>("playButton")->click();
    tick();
    QCOMPARE(dialog->previewTimerId(), 0);
}

void TestAnimationEditor::okAcceptsDeleteRejects_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("ok") << QStringLiteral("okButton") << int(QDialog::Accepted);
    QTest::newRow("delete") << QStringLiteral("deleteButton") << int(QDialog::Rejected);
}

// Run modally as the main window does; the frames stay as they were.
void TestAnimationEditor::okAcceptsDeleteRejects()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    QList<SpriteListModel*> models{first};
    QStringList names{"one"};
    dialog->setAnimationModel(frames);
    dialog->setModels(models, names);
    emit child<QListView>("spriteList")->doubleClicked(first->index(0, 0));
    // The zero timeout fires inside exec's own event loop, where the dialog is the active modal
    // widget, and clicks the button there.
    QTimer::singleShot(0, this, [this, button]() {
        auto* modal = qobject_cast<AnimationEditor*>(QApplication::activeModalWidget());
        QVERIFY(modal);
        modal->findChild<QPushButton*>(button)->click();
    });
    // OK returns Accepted and Delete returns Rejected; neither closing path changes the one frame.
    QCOMPARE(dialog->exec(), result);
    QCOMPARE(frames->rowCount(), 1);
}

QTEST_MAIN(TestAnimationEditor)
#include "tst_animationeditor.moc"
