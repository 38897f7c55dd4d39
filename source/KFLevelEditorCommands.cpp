// The main window's commands on its sprite-sheet, sprite and animation
// library, the rescaling of positions, and the drops that open a level file.

#include "KFLevelEditor.h"

#include <QChildEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QStyle>

#include <cmath>

#include "IO/DroppedLevel.h"
#include "Items/AbstractLineItem.h"
#include "Items/SegmentShapeItem.h"
#include "Items/ShapeItem.h"
#include "Items/ShapeTie.h"
#include "Items/SpriteSheetItem.h"
#include "Items/Item.h"
#include "Items/PolyItem.h"
#include "LevelFileController.h"
#include "Toolkit/SpriteListModel.h"
#include "cpSpaceSerializer/PhysicsRules.h"
#include "Settings.h"
#include "Views/AnimationEditor.h"
#include "Views/AnimationListView.h"
#include "Views/EditorView.h"
#include "Views/SpriteListView.h"
#include "ui_KFLevelEditor.h"

namespace {

// Widens the input dialogs the window opens while it lives so that a window
// manager's title bar has room for the whole title: the dialog's contents
// alone may be narrower than a question asked in its title.
class TitleRoom : public QObject
{
public:
    explicit TitleRoom(QWidget* window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A child window is polished before it is first shown, and sized as it shows;
        // the dialog's layout keeps its minimum size, so only its size can grow.
        if (watched == m_window && event->type() == QEvent::ChildPolished) {
            if (auto* dialog = qobject_cast<QInputDialog*>(static_cast<QChildEvent*>(event)->child()))
                dialog->installEventFilter(this);
        } else if (event->type() == QEvent::Show && !event->spontaneous()) {
            if (auto* dialog = qobject_cast<QInputDialog*>(watched)) {
                QFont titleFont = dialog->font();
                titleFont.setBold(true);
                // The title bar's icon and three buttons, each about as wide as the bar is
                // high, with the window manager's margins between them and the title
                // (seen under a real window manager: four bar heights cut the title).
                const int bar = 6 * dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog);
                const int width = QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle()) + bar;
                if (dialog->width() < width)
                    dialog->resize(width, dialog->height());
            }
        }
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

void KFLevelEditor::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedLevel(event->mimeData()).isEmpty())
        acceptLevelDrop(event);
}

void KFLevelEditor::dragMoveEvent(QDragMoveEvent* event)
{
    acceptLevelDrop(event);
}

void KFLevelEditor::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void KFLevelEditor::dropEvent(QDropEvent* event)
{
    const QString path = droppedLevel(event->mimeData());
    if (path.isEmpty())
        return;
    m_files->openFile(path);
    acceptLevelDrop(event);
}

void KFLevelEditor::on_addToLibrary_clicked()
{
    Settings settings;
    const QStringList files = QFileDialog::getOpenFileNames(this, tr("Add to Library"), settings.openSpriteSheetPath(),
                                                            tr("plist (*.plist)"));
    if (files.isEmpty())
        return;
    settings.setOpenSpriteSheetPath(files.first());
    ProblemOperation adding(&m_context.problems, QStringLiteral("; "));
    for (const QString& file : files)
        addSpriteSheet(file);
}

void KFLevelEditor::addSpriteSheet(QString path)
{
    auto* sheet = new SpriteSheetItem(path);
    m_ui->editorView->editorScene()->addItem(sheet);
    addSpriteSheet(sheet);
    sceneStructureChanged();
    if (!sheet->readError().isEmpty())
        m_context.problems.report(ProblemSink::Error, tr("Could not read sprite sheet %1: %2")
                                                          .arg(QDir::toNativeSeparators(path), sheet->readError()));
}

void KFLevelEditor::addSpriteSheet(SpriteSheetItem* sheet)
{
    auto* view = new SpriteListView(m_ui->editorView, sheet, m_ui->spriteSheetTabs);
    m_ui->spriteSheetTabs->addTab(view, QFileInfo(sheet->plistFilePath()).completeBaseName());
    connect(view, &SpriteListView::toolSelected, this, &KFLevelEditor::setCurrentTool);
}

void KFLevelEditor::on_addToSpriteList_clicked()
{
    Settings settings;
    const QStringList files = QFileDialog::getOpenFileNames(this, tr("Add to Library"), settings.openSpriteSheetPath(),
                                                            tr("png (*.png)"));
    if (files.isEmpty())
        return;
    settings.setOpenSpriteSheetPath(files.first());
    ProblemOperation adding(&m_context.problems, QStringLiteral("; "));
    for (const QString& file : files)
        m_ui->spriteListView->addFile(file);
}

void KFLevelEditor::addSprite(QString pixmapKey)
{
    m_ui->spriteListView->addFile(pixmapKey);
}

void KFLevelEditor::on_addToAnimationList_clicked()
{
    auto* frames = new SpriteListModel(this);
    QList<SpriteListModel*> models;
    QStringList names;
    for (int i = 0; i < m_ui->spriteSheetTabs->count(); ++i) {
        if (auto* view = qobject_cast<SpriteListView*>(m_ui->spriteSheetTabs->widget(i))) {
            models << view->itemModel();
            names << m_ui->spriteSheetTabs->tabText(i);
        }
    }
    m_animationEditor->setAnimationModel(frames);
    m_animationEditor->setModels(models, names);
    if (m_animationEditor->exec() == QDialog::Accepted && frames->rowCount() > 0) {
        QPixmap image = frames->data(frames->index(0, 0), SpritePixmapRole).value<QPixmap>();
        SpriteListModel* animations = m_ui->animationListView->itemModel();
        const QString name = tr("Animation %1").arg(animations->rowCount() + 1);
        animations->appendRow(new SpriteAnimationModelItem(frames, image, name, name));
    } else {
        delete frames;
    }
}

void KFLevelEditor::on_rescaleButton_clicked()
{
    bool ok = false;
    TitleRoom room(this);
    const QString text = QInputDialog::getText(this, tr("Scale positions by:"), tr("Scale:"), QLineEdit::Normal,
                                               QStringLiteral("1.0"), &ok);
    if (!ok || text.isEmpty())
        return;
    bool number = false;
    const double k = text.toDouble(&number);
    // A factor that is not finite would carry NaN or infinity into the engine;
    // one past the bounds of ratios takes positions out of theirs, or so close
    // together that the points of a path meet.
    if (!number || !std::isfinite(k) || std::fabs(k) > physicsMaxRatio || std::fabs(k) < physicsMinRatio) {
        m_context.problems.report(
            ProblemSink::Warning,
            tr("Positions were not scaled: the factor must be a number from %1 to %2 in size, not \"%3\"")
                .arg(physicsMinRatio)
                .arg(physicsMaxRatio)
                .arg(text));
        return;
    }

    const QList<QGraphicsItem*> items = m_ui->editorView->editorScene()->items();
    // A polygon's vertices scale as one edit: moved one by one, a polygon shape
    // would check (and refuse) outlines half scaled.
    for (QGraphicsItem* item : items) {
        if (auto* polygon = dynamic_cast<AbstractPolyItem*>(item)) {
            QList<QPointF> scaled = polygon->handlePositions();
            for (QPointF& p : scaled)
                p = boundedCoordinates(p * k);
            polygon->setHandlePositions(scaled);
        }
    }
    ShapeTie::placeEach(items, [k](QGraphicsItem* item) {
        if (AbstractPolyItem::isVertexHandle(item))
            return;
        // A circle's or a polygon's body follows its drawing as it moves.
        item->setPos(boundedCoordinates(item->pos() * k));
        if (item->type() == LineItemNodeType)
            static_cast<LineItemNode*>(item)->updateEdges();
        if (item->type() == SegmentShapeItemType) {
            auto* segment = static_cast<SegmentShapeItem*>(item);
            segment->adjustShape();
            segment->setRadius(segment->radius() * std::fabs(k));
        }
    });
    propertiesChanged();
}
