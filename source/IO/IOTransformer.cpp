#include "IO/IOTransformer.h"

#include <QCoreApplication>

#include "IO/TextCodec.h"
#include "fileio/AtomicSave.h"
#include "fileio/RegularFile.h"
#include "fileio/XmlNesting.h"

#include "cpSpaceSerializer/cpSpaceSerializer.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

using rapidxml::xml_attribute;
using rapidxml::xml_node;

namespace {

// The mark of one saved pair: a hash of the level's text, the same for the
// same level, so saving the same level twice writes the same bytes.
std::string saveMark(const std::string& levelText)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : levelText) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Adds name="value" as the last attribute of the printed document's first
// element. The printer escapes '>' in values, so the first '>' after the
// element's name closes its start tag.
bool addRootAttribute(std::string& text, const char* name, const std::string& value)
{
    std::size_t open = text.find('<');
    while (open != std::string::npos && open + 1 < text.size()
           && (text[open + 1] == '?' || text[open + 1] == '!'))
        open = text.find('<', open + 1);
    if (open == std::string::npos)
        return false;
    std::size_t close = text.find('>', open);
    if (close == std::string::npos)
        return false;
    if (text[close - 1] == '/')
        --close;
    text.insert(close, std::string(" ") + name + "=\"" + value + "\"");
    return true;
}

// Appends one attribute as rapidxml's printer would, but with a tab, line
// feed or carriage return in the value as a character reference: a reader
// that follows XML turns each raw one into a space, and a game would show
// the value otherwise than the editor.
void printAttribute(std::string& out, const xml_attribute<char>* attribute)
{
    const char* begin = attribute->value();
    const char* end = begin + attribute->value_size();
    const char quote = std::find(begin, end, '"') != end ? '\'' : '"';
    out += ' ';
    out.append(attribute->name(), attribute->name_size());
    out += '=';
    out += quote;
    for (const char* c = begin; c != end; ++c) {
        switch (*c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
            if (*c == quote)
                out += quote == '"' ? "&quot;" : "&apos;";
            else
                out += *c;
        }
    }
    out += quote;
}

// Prints an element as rapidxml's printer does with indenting: one line per
// element, a tab per level. The written document holds elements and their
// attributes only.
void printElement(std::string& out, const xml_node<char>* element, int depth)
{
    out.append(std::size_t(depth), '\t');
    out += '<';
    out.append(element->name(), element->name_size());
    for (const xml_attribute<char>* a = element->first_attribute(); a; a = a->next_attribute())
        printAttribute(out, a);
    if (!element->first_node()) {
        out += "/>\n";
        return;
    }
    out += ">\n";
    for (const xml_node<char>* child = element->first_node(); child; child = child->next_sibling())
        printElement(out, child, depth + 1);
    out.append(std::size_t(depth), '\t');
    out += "</";
    out.append(element->name(), element->name_size());
    out += ">\n";
}

// What a reader that follows XML does to the document before it reads a value:
// a line end (CR LF, or a CR alone) becomes LF, and a raw tab, LF or CR in an
// attribute becomes a space. Outside attributes the editor reads no
// whitespace, so every one is made a space.
void normalizeWhitespace(std::string& text)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        text[kept++] = (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    }
    text.resize(kept);
}

} // namespace

IOTransformer::IOTransformer(const std::string& fileName, EditorContext* context,
                             cpSpaceSerializer* serializer)
    : m_fileName(fileName)
    , m_serializer(serializer)
    , m_context(context)
{
}

IOTransformer::~IOTransformer() = default;

std::string IOTransformer::physicsFileName() const
{
    return m_fileName + ".phyxml";
}

xml_node<char>* IOTransformer::currentOrDocument()
{
    if (!m_current)
        m_current = &m_document;
    return m_current;
}

xml_node<char>* IOTransformer::childElement(const std::string& name) const
{
    if (!m_current)
        return nullptr;
    Cursors& cursors = m_cursors[m_current];
    auto cursor = cursors.find(name);
    xml_node<char>* start = cursor != cursors.end() ? cursor->second : m_current->first_node();
    // Text children have empty names; only elements are looked up.
    for (xml_node<char>* child = start; child; child = child->next_sibling()) {
        if (child->type() == rapidxml::node_element && child->name_size() == name.size()
            && name.compare(0, name.size(), child->name(), child->name_size()) == 0) {
            cursors[name] = child;
            return child;
        }
    }
    // None left: elements written later are appended, so the next search
    // starts from the first child again.
    if (cursor != cursors.end())
        cursors.erase(cursor);
    return nullptr;
}

void IOTransformer::removeChild(xml_node<char>* parent, xml_node<char>* child)
{
    auto found = m_cursors.find(parent);
    if (found != m_cursors.end()) {
        for (auto it = found->second.begin(); it != found->second.end();) {
            if (it->second != child) {
                ++it;
            } else if (xml_node<char>* next = child->next_sibling()) {
                it->second = next;
                ++it;
            } else {
                it = found->second.erase(it);
            }
        }
    }
    m_cursors.erase(child);
    parent->remove_node(child);
}

xml_attribute<char>* IOTransformer::attribute(const std::string& name) const
{
    if (!m_current)
        return nullptr;
    for (xml_attribute<char>* a = m_current->first_attribute(); a; a = a->next_attribute()) {
        if (std::string(a->name(), a->name_size()) == name)
            return a;
    }
    return nullptr;
}

void IOTransformer::write(IONode& node)
{
    xml_node<char>* parent = currentOrDocument();
    const std::string key = node.key();
    char* name = m_document.allocate_string(key.data(), key.size());
    xml_node<char>* element = m_document.allocate_node(rapidxml::node_element, name, nullptr,
                                                       key.size(), 0);
    parent->append_node(element);
    m_current = element;
    node.write(*this);
    m_current = parent;
}

bool IOTransformer::read(IONode& node)
{
    xml_node<char>* parent = currentOrDocument();
    xml_node<char>* element = childElement(node.key());
    if (!element)
        return false;
    m_current = element;
    node.read(*this);
    removeChild(parent, element);
    m_current = parent;
    return true;
}

void IOTransformer::writeAttribute(const std::string& name, const std::string& value)
{
    xml_node<char>* element = currentOrDocument();
    char* n = m_document.allocate_string(name.data(), name.size());
    // The one place text enters the document: what XML cannot hold is left out,
    // so no save writes a level that cannot be read again.
    const std::string safe = xmlSafeText(value);
    char* v = m_document.allocate_string(safe.data(), safe.size());
    element->append_attribute(m_document.allocate_attribute(n, v, name.size(), safe.size()));
}

void IOTransformer::writeAttributes(const Attributes& attributes)
{
    for (const auto& attribute : attributes)
        writeAttribute(attribute.first, attribute.second);
}

std::string IOTransformer::readAttribute(const std::string& name)
{
    xml_attribute<char>* a = attribute(name);
    if (!a)
        return std::string();
    // A character reference may name what XML cannot hold (&#0;): it is left
    // out here as on writing, so what is read is what a save writes.
    std::string value = xmlSafeText(std::string(a->value(), a->value_size()));
    m_current->remove_attribute(a);
    return value;
}

void IOTransformer::readAttributes(Attributes& attributes)
{
    if (!m_current)
        return;
    for (xml_attribute<char>* a = m_current->first_attribute(); a; a = a->next_attribute())
        attributes.emplace_back(std::string(a->name(), a->name_size()),
                                xmlSafeText(std::string(a->value(), a->value_size())));
    m_current->remove_all_attributes();
}

bool IOTransformer::attributeExists(const std::string& name) const
{
    return attribute(name) != nullptr;
}

bool IOTransformer::nodeExists(const std::string& name) const
{
    return childElement(name) != nullptr;
}

std::string IOTransformer::peekNextNode() const
{
    if (!m_current)
        return std::string();
    xml_node<char>* first = m_current->first_node();
    if (!first)
        return std::string();
    return std::string(first->name(), first->name_size());
}

bool IOTransformer::save(cpSpace* space)
{
    m_errorString.clear();
    AtomicSave files;
    try {
        std::string text;
        // Printing appends character by character: room for the last save (or
        // the file read) saves growing the text again and again.
        text.reserve(std::max(m_printedSize, m_buffer ? m_buffer->size() : size_t(0)));
        // The one mark is added to the printed text below; a root attribute of
        // that name, from whatever road, would be a second.
        if (xml_node<char>* root = m_document.first_node()) {
            while (xml_attribute<char>* mark = root->first_attribute(kSaveMarkAttribute))
                root->remove_attribute(mark);
        }
        for (const xml_node<char>* root = m_document.first_node(); root; root = root->next_sibling())
            printElement(text, root, 0);
        // The document ends a line of its own, as every saved level has.
        text += '\n';
        m_printedSize = text.size() + text.size() / 8;
        if (m_serializer && space) {
            const std::string mark = saveMark(text);
            if (!mark.empty() && addRootAttribute(text, kSaveMarkAttribute, mark))
                m_serializer->setSaveMark(mark);
        }
        files.add(m_fileName, text);
    } catch (const std::exception& e) {
        m_errorString = decodeText(e.what());
        return false;
    }
    // The level and its physics file are replaced together or not at all: one
    // without the other would not match. Either write fails in the commit
    // alone, which names the file that failed.
    if (m_serializer && space)
        m_serializer->addToSave(files, *space, physicsFileName().c_str());
    if (m_serializer)
        m_serializer->setSaveMark(std::string());
    if (!files.commit()) {
        if (files.failedPath() == physicsFileName())
            m_errorString = tr("its physics file %1 could not be written: %2")
                                .arg(decodeText(physicsFileName()), decodeText(files.errorString()));
        else
            m_errorString = decodeText(files.errorString());
        return false;
    }
    return true;
}

bool IOTransformer::load(cpSpace* space)
{
    const bool loaded = loadLevel();
    if (loaded || m_levelMissing)
        loadPhysics(space);
    return loaded;
}

bool IOTransformer::loadLevel()
{
    m_document.clear();
    m_cursors.clear();
    m_current = nullptr;
    m_errorString.clear();
    m_levelMark.clear();
    m_levelMarkRepeated = false;
    m_physicsMark.clear();
    m_physicsLoaded = false;
    m_unshown.clear();
    m_unshownNames.clear();
    m_values.clear();
    m_untied.clear();
    m_onSegments = 0;
    m_firstOnSegment.clear();

    auto buffer = std::make_unique<std::string>();
    const FileRead read = readRegularFile(m_fileName, *buffer);
    if (!read.ok())
        m_errorString = decodeText(read.error);
    m_levelMissing = read.status == FileRead::Missing;
    normalizeWhitespace(*buffer);
    buffer->push_back('\0');
    // The parsed document points into the buffer, so it lives as long as we do.
    m_buffer = std::move(buffer);

    try {
        // The parser ends the document at the first NUL and would take what
        // comes before it (nothing, at the first byte) for the whole level.
        const std::size_t nul = m_buffer->find('\0');
        if (nul + 1 < m_buffer->size())
            throw rapidxml::parse_error("a NUL character, which no XML document holds",
                                        &(*m_buffer)[nul]);
        if (const char* tooDeep = xmlNestingExceeded(m_buffer->data()))
            throw rapidxml::parse_error("elements nested too deeply",
                                        const_cast<char*>(tooDeep));
        m_document.parse<0>(&(*m_buffer)[0]);
    } catch (const rapidxml::parse_error& e) {
        // Leave no half-parsed tree behind for a later read.
        m_document.clear();
        m_cursors.clear();
        m_errorString = tr("the file is not a well-formed level (%1)").arg(decodeText(e.what()));
        return false;
    }
    // The marks are the transformer's own: the root's readers never see one,
    // so none is written back beside the next save's. A save writes one mark;
    // a root with more was not written by one save alone.
    if (xml_node<char>* root = m_document.first_node()) {
        int marks = 0;
        while (xml_attribute<char>* mark = root->first_attribute(kSaveMarkAttribute)) {
            if (marks++ == 0)
                m_levelMark.assign(mark->value(), mark->value_size());
            root->remove_attribute(mark);
        }
        m_levelMarkRepeated = marks > 1;
    }
    return read.ok();
}

void IOTransformer::loadPhysics(cpSpace* space)
{
    if (!m_serializer || !space)
        return;
    m_serializer->load(space, physicsFileName().c_str());
    m_physicsMark = m_serializer->loadedSaveMark();
    m_physicsLoaded = true;
}

std::string IOTransformer::rootName() const
{
    for (xml_node<char>* node = m_document.first_node(); node; node = node->next_sibling())
        if (node->type() == rapidxml::node_element)
            return std::string(node->name(), node->name_size());
    return std::string();
}

int IOTransformer::rootCount() const
{
    int count = 0;
    for (xml_node<char>* node = m_document.first_node(); node; node = node->next_sibling())
        if (node->type() == rapidxml::node_element)
            ++count;
    return count;
}

namespace {

bool isRelativeName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char(':')) && !QDir::isAbsolutePath(name);
}

std::filesystem::path fileSystemPath(const QString& name)
{
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

// A path as the file system resolves it: each link followed where it stands,
// so that "link/.." is the folder above the link's target, which a lexical
// clean-up would take for the link's own folder. The last name stays as it
// is (a link to an image stays that link). Empty when a folder on the way is
// not there.
QString resolvedPath(const QString& path)
{
    std::error_code error;
    const std::filesystem::path file = std::filesystem::absolute(fileSystemPath(path), error);
    if (error)
        return QString();
    const std::filesystem::path folder = std::filesystem::canonical(file.parent_path(), error);
    if (error)
        return QString();
    return QFile::decodeName((folder / file.filename()).native().c_str());
}

// The folder a file stands in, resolved as the file system does; empty when
// it is not there.
QString folderOf(const QString& file)
{
    const QString resolved = resolvedPath(file);
    return resolved.isEmpty() ? resolved : QFileInfo(resolved).path();
}

// The file of that name in a resolved folder, resolved as the file system
// does; empty when there is none. A folder or FIFO of that name is no copy of
// the file.
QString fileIn(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return QString();
    const QString file = resolvedPath(folder + QLatin1Char('/') + name);
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

// True when both names lead to one file (links followed), not merely to
// files of the same name or content.
bool sameFile(const QString& one, const QString& other)
{
    std::error_code error;
    return std::filesystem::equivalent(fileSystemPath(one), fileSystemPath(other), error) && !error;
}

} // namespace

QString IOTransformer::findFile(const QString& name) const
{
    if (!isRelativeName(name) || m_fileName.empty())
        return name;
    // Once per level: a level names many files.
    if (!m_folderResolved) {
        m_folder = folderOf(QFile::decodeName(m_fileName.c_str()));
        m_folderResolved = true;
    }
    const QString beside = fileIn(m_folder, name);
    return beside.isEmpty() ? name : beside;
}

QString IOTransformer::writtenFileName(const QString& name)
{
    const QString written = fileNameFromSavedFolder(name);
    if (written != name)
        m_rewrittenNames.insert(name);
    return written;
}

QString IOTransformer::fileNameFromSavedFolder(const QString& name) const
{
    if (!isRelativeName(name) || m_namesReadBeside.isEmpty() || m_fileName.empty())
        return name;
    const QString saved = QFile::decodeName(m_fileName.c_str());
    // Resolved folders: a link in either path would make "../" lead elsewhere.
    const QString from = folderOf(m_namesReadBeside);
    const QString to = folderOf(saved);
    if (from.isEmpty() || to.isEmpty() || from == to)
        return name;
    // Only a name found beside the level it was read with is the level's own:
    // one found from the working folder, or nowhere, stays as it came.
    const QString shown = fileIn(from, name);
    if (shown.isEmpty())
        return name;
    // Looked up as a reader of the saved level looks it up, the name is kept
    // only where it finds the very file the sprite showed: another file of that
    // name would show another image.
    QString found = fileIn(to, name);
    if (found.isEmpty() && QFileInfo(name).isFile())
        found = name;
    if (!found.isEmpty() && sameFile(found, shown))
        return name;
    // Both resolved, no link is left in either path for ".." to step over.
    return QDir(to).relativeFilePath(shown);
}

void IOTransformer::noteUnshownFile(FileKind kind, const QString& name, bool missing, const QString& reason)
{
    // A level may name many files, and many sprites one file.
    const QString noted = QString::number(int(kind)) + QLatin1Char(':') + name;
    if (m_unshownNames.contains(noted))
        return;
    m_unshownNames.insert(noted);
    m_unshown.push_back({kind, name, missing, reason});
}

QString IOTransformer::unshownFilesMessage() const
{
    if (m_unshown.empty())
        return QString();
    int images = 0;
    int sheets = 0;
    int missing = 0;
    for (const UnshownFile& file : m_unshown) {
        (file.kind == FileKind::Image ? images : sheets) += 1;
        missing += file.missing ? 1 : 0;
    }
    const int all = int(m_unshown.size());
    const QString why = missing == all ? tr("found") : missing == 0 ? tr("read") : tr("found or read");
    QStringList what;
    if (images > 0)
        what << (images == 1 ? tr("1 image") : tr("%1 images").arg(images));
    if (sheets > 0)
        what << (sheets == 1 ? tr("1 sprite sheet") : tr("%1 sprite sheets").arg(sheets));
    const UnshownFile& first = m_unshown.front();
    QString message = tr("%1 could not be %2; the first: %3").arg(what.join(tr(" and ")), why, first.name);
    if (!first.missing && !first.reason.isEmpty())
        message += tr(" (%1)").arg(first.reason);
    return message;
}

void IOTransformer::noteHeldValue(const QString& kind, const QString& kinds, const QString& what)
{
    m_values.note(Values::Held, {kind, kinds, what});
}

double IOTransformer::readNumber(const std::string& name, const QString& kind, const QString& kinds,
                                 const QString& what)
{
    if (!attributeExists(name))
        return 0;
    bool isNumber = false;
    const double value = numberFromText(decodeText(readAttribute(name)), &isNumber);
    if (!isNumber)
        m_values.note(Values::Replaced, {kind, kinds, what});
    return value;
}

long long IOTransformer::readInteger(const std::string& name, const QString& kind, const QString& kinds,
                                     const QString& what)
{
    if (!attributeExists(name))
        return 0;
    bool isNumber = false;
    const long long value = decodeText(readAttribute(name)).trimmed().toLongLong(&isNumber, 10);
    if (!isNumber)
        m_values.note(Values::Replaced, {kind, kinds, what});
    return value;
}

namespace {

// One of the sentences given on the values noted: for one (%1 what it is),
// for several (%1 how many, %2 counted by kind, %3 the first); empty for none.
QString valuesSentence(const std::vector<IOTransformer::ValueNote>& notes, const QString& one, const QString& several)
{
    if (notes.empty())
        return QString();
    if (notes.size() == 1)
        return one.arg(notes.front().what);
    struct Kind
    {
        const IOTransformer::ValueNote* note;
        int count;
    };
    // By kind, in the order the reader met them.
    std::vector<Kind> kinds;
    for (const IOTransformer::ValueNote& note : notes) {
        const auto found =
            std::find_if(kinds.begin(), kinds.end(), [&note](const Kind& k) { return k.note->one == note.one; });
        if (found != kinds.end())
            ++found->count;
        else
            kinds.push_back({&note, 1});
    }
    QStringList counted;
    for (const Kind& kind : kinds)
        counted << IOTransformer::tr("%1 %2").arg(kind.count).arg(kind.count == 1 ? kind.note->one : kind.note->many);
    return several.arg(notes.size()).arg(counted.join(IOTransformer::tr(", ")), notes.front().what);
}

} // namespace

QString IOTransformer::heldValuesMessage() const
{
    QStringList sentences{
        valuesSentence(m_values.notes(Values::Held), tr("1 value past the editor's bounds was held at them: %1"),
                       tr("%1 values past the editor's bounds were held at them (%2); the first: %3")),
        valuesSentence(m_values.notes(Values::Replaced), tr("1 value that is not a finite number was read as 0: %1"),
                       tr("%1 values that are not finite numbers were read as 0 (%2); the first: %3")),
        valuesSentence(m_values.notes(Values::Truncated),
                       tr("1 value whose text goes on past its number was read as that number: %1"),
                       tr("%1 values whose text goes on past their numbers were read as those numbers (%2); "
                          "the first: %3"))};
    sentences.removeAll(QString());
    return sentences.join(tr(". "));
}

void IOTransformer::noteUntiedSprite(long long shapeId, const QString& sprite)
{
    m_untied.emplace_back(shapeId, sprite);
}

QString IOTransformer::untiedSpritesMessage() const
{
    if (m_untied.empty())
        return QString();
    std::vector<long long> shapes;
    QStringList names;
    for (const auto& [shape, name] : m_untied) {
        if (std::find(shapes.begin(), shapes.end(), shape) == shapes.end())
            shapes.push_back(shape);
        if (names.size() < 3)
            names << name;
    }
    if (m_untied.size() > 3)
        names << QStringLiteral("...");
    const int sprites = int(m_untied.size() + shapes.size());
    const QString named = shapes.size() == 1
        ? tr("%1 sprites named one shape").arg(sprites)
        : tr("%1 sprites named %2 shapes").arg(sprites).arg(shapes.size());
    return m_untied.size() == 1
        ? tr("%1: sprite %2 was untied").arg(named, names.first())
        : tr("%1: sprites %2 were untied").arg(named, names.join(QStringLiteral(", ")));
}

void IOTransformer::noteSpriteOnSegment(const QString& sprite)
{
    if (m_onSegments++ == 0)
        m_firstOnSegment = sprite;
}

QString IOTransformer::spritesOnSegmentsMessage() const
{
    if (m_onSegments == 0)
        return QString();
    return m_onSegments == 1
        ? tr("1 sprite named a segment, which carries no sprite, so it stands untied where the file puts it: %1")
              .arg(m_firstOnSegment)
        : tr("%1 sprites named segments, which carry no sprite, so they stand untied where the file puts them; "
             "the first: %2")
              .arg(m_onSegments)
              .arg(m_firstOnSegment);
}
