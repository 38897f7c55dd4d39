#ifndef IOTRANSFORMER_H
#define IOTRANSFORMER_H

#include <rapidxml/rapidxml.hpp>

#include "cpSpaceSerializer/ValueTally.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

typedef struct cpSpace cpSpace;
class cpSpaceSerializer;
class EditorContext;
class IOTransformer;

// Everything stored in a level file. key() names the element the object is
// written under and looked up by; read and write are called by the transformer
// only, while the object's own element is the current one.
class IONode
{
public:
    virtual ~IONode() {}
    virtual void read(IOTransformer& transformer) = 0;
    virtual void write(IOTransformer& transformer) = 0;
    virtual std::string key() = 0;
};

// The level document of one save or one open.
//
// A current element moves down into a node's element while that node reads or
// writes, and back up afterwards. Reading consumes: every element and attribute
// taken is removed, so reading one name again yields the next like-named sibling.
//
// Save road: write(root), then save(space). Open road: load(space), then read(root).
// Names are compared case-sensitively.
class IOTransformer
{
    Q_DECLARE_TR_FUNCTIONS(IOTransformer)

public:
    typedef std::vector<std::pair<std::string, std::string>> Attributes;

    // Neither the context nor the serializer is owned; the serializer may be null,
    // in which case save and load touch the level file only.
    IOTransformer(const std::string& fileName, EditorContext* context, cpSpaceSerializer* serializer);
    ~IOTransformer();

    IOTransformer(const IOTransformer&) = delete;
    IOTransformer& operator=(const IOTransformer&) = delete;

    // Appends an element named node.key() under the current element and lets the
    // node fill it.
    void write(IONode& node);
    // Finds the first child element named node.key(), lets the node read it, then
    // removes it. False, with nothing changed, when there is none.
    bool read(IONode& node);

    void writeAttribute(const std::string& name, const std::string& value);
    void writeAttributes(const Attributes& attributes);
    // The attribute's value ("" when absent); the attribute is removed.
    std::string readAttribute(const std::string& name);
    // Appends every remaining attribute in document order, then removes them all.
    void readAttributes(Attributes& attributes);

    // Both false before the first read or write, when there is no current element.
    bool attributeExists(const std::string& name) const;
    bool nodeExists(const std::string& name) const;
    // Name of the current element's first child node ("" for a text child or none).
    std::string peekNextNode() const;

    // Where a file the level names is looked for: a relative name beside the
    // level file first (a regular file, or a link to one), then in the working folder. Absolute and resource
    // names, and names found in neither place, come back as given. The level
    // keeps every name as it came; only the lookup changes.
    QString findFile(const QString& name) const;

    // The level file whose folder the level's names were read beside, for a
    // save into another folder: writtenFileName then writes a relative name
    // that was found beside that file relative to the saved one's folder,
    // unless it finds that same file (not another of its name) from there,
    // beside the saved file or in the working folder.
    void setNamesReadBeside(const QString& levelFile) { m_namesReadBeside = levelFile; }
    // The name a file the level names (an image or a sheet) is written under;
    // every other name comes back as given. Each name rewritten is counted once.
    QString writtenFileName(const QString& name);
    int rewrittenFileCount() const { return int(m_rewrittenNames.size()); }
    // The name writtenFileName gives, for a name this save did not write (a
    // sprite whose deletion the history holds), counting nothing.
    QString fileNameFromSavedFolder(const QString& name) const;

    // A file the level names (an image or a sprite sheet) that could not be
    // shown, noted by the reader of its element; each name is counted once.
    enum class FileKind { Image, SpriteSheet };
    void noteUnshownFile(FileKind kind, const QString& name, bool missing, const QString& reason);
    // One sentence on the files noted ("2 images could not be found; the
    // first: images/tree.png"); empty when every file was shown.
    QString unshownFilesMessage() const;
    // A value a reader did not take as the file says it: its kind, named for
    // one and for several ("mass", "masses"), and what names the value for
    // the user.
    struct ValueNote
    {
        QString one;
        QString many;
        QString what;
    };
    typedef ValueTally<ValueNote> Values;
    // Where every reader of the open notes such values, by the tally's one
    // rule; a reader keeps a Values::Point over the x and y of a point.
    Values& values() { return m_values; }
    // A value held at a bound of the editor's.
    void noteHeldValue(const QString& kind, const QString& kinds, const QString& what);
    // The number an attribute holds, the attribute removed. Absent, it reads
    // as 0 without a word; present text that is no finite number reads as 0
    // too and is noted as replaced.
    double readNumber(const std::string& name, const QString& kind, const QString& kinds, const QString& what);
    // The same of a whole number in decimals (a colour channel, a width):
    // other text, "12.5" too, reads as 0 and is noted as replaced.
    long long readInteger(const std::string& name, const QString& kind, const QString& kinds, const QString& what);
    // One sentence on the values held, counted by kind ("3 values past the
    // editor's bounds were held at them (2 masses, 1 position); the first:
    // ..."), followed by one alike on those replaced ("2 values that are not
    // finite numbers were read as 0 (...); the first: ...") and on those read
    // as the number their text begins with; empty when none was.
    QString heldValuesMessage() const;

    // A sprite untied on reading because a later one named the same shape
    // (a shape carries one sprite), named by its image and place;
    // one sentence on them all ("2 sprites named one shape: sprite a.png at
    // (10, 20) was untied"), empty when none was.
    void noteUntiedSprite(long long shapeId, const QString& sprite);
    QString untiedSpritesMessage() const;
    // A sprite that named a segment, which carries none, read untied where
    // the file puts it; one sentence on them all, naming the first, empty
    // when none was.
    void noteSpriteOnSegment(const QString& sprite);
    QString spritesOnSegmentsMessage() const;

    cpSpaceSerializer* physics_io() const { return m_serializer; }
    EditorContext* context() const { return m_context; }

    // Writes the level file and, with a serializer and a space, its physics
    // file as one step: both are replaced, or (on false) both stay as they were
    // and errorString() says why. Such a pair carries one save mark on both
    // root elements.
    bool save(cpSpace* space);
    // Why the last save or load failed, without the level file's name; empty
    // after a successful one.
    const QString& errorString() const { return m_errorString; }
    // Parses the level file. A raw tab or line end in an attribute value is
    // read as a space, as XML says; a save writes each such character as a
    // reference. False, with an empty document and errorString() saying why,
    // when the level file is missing or cannot be read (not a regular file,
    // too large, no permission), and for a NUL byte or malformed markup (the
    // parser's error in errorString()).
    bool loadLevel();
    // Loads the physics file beside the level into the space, with a
    // serializer; a physics file that cannot be read is the serializer's to
    // say (lastLoadFailed).
    void loadPhysics(cpSpace* space);
    // loadLevel, then loadPhysics where the level file was parsed or is
    // missing (a physics file without its level is all there is of the pair).
    bool load(cpSpace* space);
    // After a load: the name of the document's first element ("" for none),
    // and whether the level file was empty (0 bytes).
    std::string rootName() const;
    // After a load: how many elements the document holds at its top. The
    // parser takes more than one, but a save would keep the first only.
    int rootCount() const;
    bool loadedEmptyFile() const { return m_buffer && m_buffer->size() <= 1; }
    // After a load: whether the level file is not there at all (nor the folder
    // it names), as opposed to there but unreadable.
    bool levelFileMissing() const { return m_levelMissing; }
    // After a load with a serializer and a space: false when the level and the
    // physics file beside it were not written by the same save (one that was
    // cut short between its two renames). Files written before saves were
    // marked always match.
    // A level whose root carries more than one mark matches no physics file.
    bool physicsMatches() const
    {
        return !m_physicsLoaded || (!m_levelMarkRepeated && m_levelMark == m_physicsMark);
    }

private:
    // The level file's full name followed by ".phyxml".
    std::string physicsFileName() const;
    rapidxml::xml_node<char>* currentOrDocument();
    rapidxml::xml_node<char>* childElement(const std::string& name) const;
    // Takes a child element out of the current element, keeping the lookup
    // cursors of its siblings on remaining children.
    void removeChild(rapidxml::xml_node<char>* parent, rapidxml::xml_node<char>* child);
    rapidxml::xml_attribute<char>* attribute(const std::string& name) const;

    // Per element, per name: a child from which on the first remaining child of
    // that name is found (none comes before it). Reading consumes in document
    // order, so a level whose kinds are interleaved is still read in one pass
    // per kind instead of one scan from the first child per element.
    typedef std::unordered_map<std::string, rapidxml::xml_node<char>*> Cursors;
    mutable std::unordered_map<const rapidxml::xml_node<char>*, Cursors> m_cursors;

    std::string m_fileName;
    // The level file's folder as the file system resolves it, found once.
    mutable QString m_folder;
    mutable bool m_folderResolved = false;
    QString m_errorString;
    size_t m_printedSize = 0;
    std::unique_ptr<std::string> m_buffer;
    // Save marks of the loaded level and physics file ("" for none).
    std::string m_levelMark;
    std::string m_physicsMark;
    bool m_levelMarkRepeated = false;
    bool m_physicsLoaded = false;
    bool m_levelMissing = false;
    struct UnshownFile
    {
        FileKind kind;
        QString name;
        bool missing;
        QString reason;
    };
    // In the order the reader met them, and by kind and name.
    std::vector<UnshownFile> m_unshown;
    Values m_values;
    std::vector<std::pair<long long, QString>> m_untied;
    int m_onSegments = 0;
    QString m_firstOnSegment;
    QSet<QString> m_unshownNames;
    QString m_namesReadBeside;
    QSet<QString> m_rewrittenNames;
    rapidxml::xml_document<char> m_document;
    rapidxml::xml_node<char>* m_current = nullptr;
    cpSpaceSerializer* m_serializer;
    EditorContext* m_context;
};

#endif // IOTRANSFORMER_H
