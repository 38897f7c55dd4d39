#include "LevelFileController.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QTextStream>
#include <QUndoStack>

#include <functional>
#include <set>

#include "actions/CCActionManager.h"
#include "Commands/UndoCommands.h"
#include "IO/IOTransformer.h"
#include "IO/TextCodec.h"
#include "Items/ColorMarkerItem.h"
#include "Items/ConstraintItem.h"
#include "Items/GradientItem.h"
#include "Items/GraphicItem.h"
#include "Items/ShapeItem.h"
#include "Items/SpriteSheetItem.h"
#include "Items/TextItem.h"
#include "PhysicsReaderHelper.h"
#include "Scene/EditorScene.h"
#include "Settings.h"
#include "Toolkit/PixmapCache.h"
#include "Views/EditorView.h"
#include "cpSpaceSerializer/cpCompat.h"
#include "cpSpaceSerializer/cpSpaceSerializer.h"
#include "fileio/AtomicSave.h"

namespace {

const QString kLevelExtension = QStringLiteral("kfml");

// A CSV field as it is, or quoted when it holds a separator, quote or line break.
QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The joints shown on the canvas that are out of its space (unbound, or taken
// out as unsolvable): the file has no way to say so, and a reader would bind
// them, so they are not saved. A joint held by the undo stack is not on the canvas.
int unboundJoints(EditorView* canvas)
{
    int count = 0;
    cpSpace* space = canvas->space();
    for (ConstraintItem* joint : canvas->registry()->constraintItems()) {
        const auto* item = dynamic_cast<const QGraphicsItem*>(joint);
        cpConstraint* constraint = joint->constraint();
        if (item && item->scene() == canvas->scene() && !(constraint && cpSpaceContainsConstraint(space, constraint)))
            ++count;
    }
    return count;
}

// Writes the joints of the level only: the physics pointer's drag joint is the
// tool's, and a reader would pin the body to the world with it.
class LevelJointsOnly : public cpSpaceSerializerDelegate
{
public:
    using cpSpaceSerializerDelegate::writing;
    bool writing(cpConstraint* constraint, long long) override { return !isPointerJoint(constraint); }
};

// The bodies on the canvas out of the simulation: the file cannot say so, and
// they are written standing, to be simulated again when the level reopens.
int stoppedBodies(EditorView* canvas)
{
    std::set<cpBody*> bodies;
    for (QGraphicsItem* item : canvas->scene()->items()) {
        const auto* shape = dynamic_cast<const ShapeItem*>(item);
        cpBody* body = shape && shape->cpshape() ? cpShapeGetBody(shape->cpshape()) : nullptr;
        if (isStoppedBody(canvas->space(), body))
            bodies.insert(body);
    }
    return int(bodies.size());
}

// The texts on the canvas that a reader of the level shows otherwise: a typed
// backslash before an "n" is a line break in the file.
int textsWithBackslashN(EditorView* canvas)
{
    int count = 0;
    for (QGraphicsItem* item : canvas->scene()->items())
        if (item->type() == TextItemType && static_cast<TextItem*>(item)->holdsBackslashN())
            ++count;
    return count;
}

// The gradients dropped with the gradient tool: decoration the level file
// has no element for, so they are not saved. The canvas's own background is.
int droppedGradients(EditorView* canvas)
{
    int count = 0;
    for (QGraphicsItem* item : canvas->scene()->items())
        if (item->type() == TriGradientItemType && item != canvas->background())
            ++count;
    return count;
}

// The loose images the canvas shows whose files no longer hold what was read
// (replaced, removed or moved away since), by the names the level gives them,
// sorted: the level keeps the name, which now finds something else or nothing.
QStringList imagesChangedOnDisk(EditorView* canvas)
{
    std::set<QString> shown;
    for (QGraphicsItem* item : canvas->scene()->items()) {
        const auto* sprite = item->type() == GraphicItemType ? static_cast<const GraphicItem*>(item) : nullptr;
        if (sprite && !sprite->spriteSheet() && !sprite->pixmapKey().isEmpty())
            shown.insert(sprite->pixmapKey());
    }
    QStringList changed;
    for (const QString& key : shown)
        if (PixmapCache::get()->changedOnDisk(key))
            changed << key;
    return changed;
}

// After a save into another folder, the sprites and sheets take the names of
// their files as that save writes them, so the level holds what its file
// holds; a sprite whose deletion the history holds takes it too, and an Undo
// gives it back under the name the saved level finds its image by.
void takeWrittenNames(EditorView* canvas, QUndoStack* history, const IOTransformer& saved)
{
    QHash<QString, QString> written;
    const auto nameNow = [&](const QString& name) {
        auto found = written.constFind(name);
        if (found == written.cend()) {
            found = written.insert(name, saved.fileNameFromSavedFolder(name));
            if (found.value() != name)
                PixmapCache::get()->keepAlsoUnder(name, found.value());
        }
        return found.value();
    };
    const auto take = [&nameNow](QGraphicsItem* item) {
        if (item->type() == GraphicItemType) {
            auto* sprite = static_cast<GraphicItem*>(item);
            if (!sprite->spriteSheet())
                sprite->takeImageName(nameNow(sprite->storedKey()));
        } else if (item->type() == SpriteSheetItemType) {
            auto* sheet = static_cast<SpriteSheetItem*>(item);
            sheet->takePlistName(nameNow(sheet->plistFilePath()));
        }
    };
    std::function<void(QGraphicsItem*)> takeHeld = [&](QGraphicsItem* item) {
        take(item);
        for (QGraphicsItem* child : item->childItems())
            takeHeld(child);
    };
    std::function<void(const QUndoCommand*)> takeFromStep = [&](const QUndoCommand* step) {
        if (const auto* deletion = dynamic_cast<const DeleteCommand*>(step); deletion && deletion->heldItem())
            takeHeld(deletion->heldItem());
        for (int i = 0; i < step->childCount(); ++i)
            takeFromStep(step->child(i));
    };
    for (QGraphicsItem* item : canvas->scene()->items())
        take(item);
    for (int i = 0; history && i < history->count(); ++i)
        takeFromStep(history->command(i));
}

} // namespace

LevelFileController::LevelFileController(EditorView* canvas, EditorContext* context, QWidget* window)
    : QObject(window)
    , m_canvas(canvas)
    , m_context(context)
    , m_window(window)
{
}

// Every road that replaces the level passes here: the old level goes with its
// history and with what was said about it, `fill` (when given) reads the new
// one into the fresh canvas, and the canvas shows what it holds then.
void LevelFileController::replaceLevel(const std::function<void()>& fill)
{
    emptyCanvas();
    m_context->problems.clear();
    if (fill)
        fill();
    m_canvas->showLevel();
}

void LevelFileController::emptyCanvas()
{
    // Running previews point at sprites that are about to go; removing them also
    // puts every sprite back where the level had it.
    CCActionManager::get()->removeAllActions();
    emit aboutToClear();
    m_context->undoStack->clear();
    m_canvas->clearAll();
    m_canvas->init();
    emit cleared();
}

void LevelFileController::clearLevel()
{
    replaceLevel(nullptr);
}

void LevelFileController::newLevel()
{
    m_fileName.clear();
    m_namesReadBeside.clear();
    replaceLevel(nullptr);
}

void LevelFileController::open()
{
    Settings settings;
    const QString name = QFileDialog::getOpenFileName(m_window, tr("Open Level"), settings.openFilePath(),
                                                      tr("KF File (*.") + kLevelExtension + QStringLiteral(")"));
    if (!name.isEmpty())
        openFile(name);
}

void LevelFileController::openFile(QString path)
{
    Settings settings;
    settings.setOpenFilePath(path);
    m_fileName = path;
    m_namesReadBeside = path;
    replaceLevel([this, &path] {
        ProblemOperation opening(&m_context->problems, QStringLiteral(". "));
        switch (readLevel(m_canvas, m_context, path)) {
        case LevelRead::Failed:
            // The canvas stays empty, and the level untitled so that the next
            // Save asks for a name instead of writing over the unreadable file.
            m_fileName.clear();
            break;
        case LevelRead::Untitled:
            // What the level file held stays; untitled, a Save cannot replace the
            // physics file with one that lacks its shapes.
            m_fileName.clear();
            break;
        case LevelRead::Read:
            break;
        }
    });
    emit openFinished();
}

void LevelFileController::reload()
{
    if (m_fileName.isEmpty())
        return;
    // Opening clears the level first.
    openFile(m_fileName);
}

bool LevelFileController::writeLevel()
{
    // A preview's transient positions, turns, scales and fades never reach the file.
    CCActionManager::get()->removeAllActions();
    LevelJointsOnly levelJoints;
    cpSpaceSerializer serializer(&levelJoints);
    IOTransformer transformer(QFile::encodeName(m_fileName).toStdString(), m_context, &serializer);
    transformer.setNamesReadBeside(m_namesReadBeside);
    transformer.write(*m_canvas);
    ProblemSink& problems = m_context->problems;
    // What an earlier command said may name another file.
    problems.clear();
    ProblemOperation saving(&problems, QStringLiteral("; "));
    if (!transformer.save(m_canvas->space())) {
        problems.report(ProblemSink::Error, tr("Could not save %1: %2")
                                                .arg(QDir::toNativeSeparators(m_fileName), transformer.errorString()));
        return false;
    }
    const auto warn = [&problems](const QString& text) { problems.report(ProblemSink::Warning, text); };
    if (const int unbound = unboundJoints(m_canvas))
        warn(unbound == 1 ? tr("1 unbound joint was not saved") : tr("%1 unbound joints were not saved").arg(unbound));
    if (const int stopped = stoppedBodies(m_canvas))
        warn(stopped == 1 ? tr("1 body out of the simulation was saved into it")
                          : tr("%1 bodies out of the simulation were saved into it").arg(stopped));
    if (const int texts = textsWithBackslashN(m_canvas))
        warn(texts == 1 ? tr("1 text holds \\n, which the level file stores as a line break")
                        : tr("%1 texts hold \\n, which the level file stores as line breaks").arg(texts));
    if (const int gradients = droppedGradients(m_canvas))
        warn(gradients == 1 ? tr("1 gradient dropped on the canvas is not kept in the level file")
                            : tr("%1 gradients dropped on the canvas are not kept in the level file").arg(gradients));
    if (const int stretched = serializer.stretchedPivots())
        warn(stretched == 1
                 ? tr("1 pivot joint is stretched: it is read joined at its first body's anchor")
                 : tr("%1 pivot joints are stretched: they are read joined at their first body's anchor")
                       .arg(stretched));
    if (const int rewritten = transformer.rewrittenFileCount())
        warn(rewritten == 1
                 ? tr("1 image or sheet path was rewritten to be found from the new folder")
                 : tr("%1 image or sheet paths were rewritten to be found from the new folder").arg(rewritten));
    if (m_namesReadBeside != m_fileName && !m_namesReadBeside.isEmpty()) {
        takeWrittenNames(m_canvas, m_context->undoStack, transformer);
        // The names the level holds now are those of the saved file.
        m_namesReadBeside = m_fileName;
    }
    if (const QStringList changed = imagesChangedOnDisk(m_canvas); !changed.isEmpty())
        warn(changed.size() == 1
                 ? tr("1 image changed on disk since it was shown: %1").arg(changed.first())
                 : tr("%1 images changed on disk since they were shown: %2")
                       .arg(changed.size())
                       .arg(changed.join(QStringLiteral(", "))));
    return true;
}

bool LevelFileController::save()
{
    if (m_fileName.isEmpty())
        return saveAs();
    return writeLevel();
}

bool LevelFileController::saveAs()
{
    Settings settings;
    QString name = QFileDialog::getSaveFileName(m_window, tr("Save Level"), settings.openFilePath(),
                                                tr("KF File (*.") + kLevelExtension + QStringLiteral(")"));
    if (name.isEmpty())
        return false;
    const QString suffix = tr(".") + kLevelExtension;
    if (!name.endsWith(suffix, Qt::CaseInsensitive)) {
        name += suffix;
        // The dialog's overwrite question saw only the name as typed.
        if (QFileInfo::exists(name)) {
            QMessageBox question(QMessageBox::Question, tr("Save Level"),
                                 tr("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(name)),
                                 QMessageBox::Yes | QMessageBox::No, m_window);
            // The name reads as it is, whatever it holds.
            question.setTextFormat(Qt::PlainText);
            question.setDefaultButton(QMessageBox::No);
            if (question.exec() != QMessageBox::Yes)
                return false;
        }
    }
    // A refused name is not kept: the next Save goes where the level came from.
    const QString previous = m_fileName;
    m_fileName = name;
    if (writeLevel())
        return true;
    m_fileName = previous;
    return false;
}

void LevelFileController::exportColorMapping()
{
    Settings settings;
    const QString name = QFileDialog::getSaveFileName(m_window, tr("Export Color Mapping"), settings.openFilePath(),
                                                      tr("CSV File (*.csv)"));
    if (name.isEmpty())
        return;

    const QList<ColorMarkerItem*> markers = m_canvas->colorMarkers();
    // Sorted, so the columns come out the same on every run.
    std::set<QString> columns;
    for (ColorMarkerItem* marker : markers) {
        const auto samples = marker->colorStringMap();
        for (auto it = samples.cbegin(); it != samples.cend(); ++it)
            columns.insert(it.key());
    }

    QString csv;
    QTextStream out(&csv);
    out << "id";
    for (const QString& column : columns)
        out << ',' << csvField(column);
    out << '\n';
    for (ColorMarkerItem* marker : markers) {
        const auto samples = marker->colorStringMap();
        out << csvField(marker->identifier());
        for (const QString& column : columns)
            out << ',' << csvField(samples.value(column));
        out << '\n';
    }
    out.flush();
    // By the road every save takes, so that only a file is ever replaced.
    AtomicSave file;
    file.add(QFile::encodeName(name).toStdString(), encodeText(csv));
    if (!file.commit())
        m_context->problems.report(ProblemSink::Error,
                                   tr("Could not write %1: %2")
                                       .arg(QDir::toNativeSeparators(name), decodeText(file.errorString())));
}
