#include "IO/PlistReader.h"

#include "IO/TextCodec.h"
#include "fileio/RegularFile.h"
#include "fileio/XmlNesting.h"

#include <rapidxml/rapidxml.hpp>

#include <QFile>
#include <QStringList>

#include <string>

namespace {

QString nodeName(const rapidxml::xml_node<char>* node)
{
    return decodeText(node->name(), qsizetype(node->name_size()));
}

QString nodeText(const rapidxml::xml_node<char>* node)
{
    return decodeText(node->value(), qsizetype(node->value_size()));
}

// Largest coordinate or size taken from a sheet, far beyond any texture: sums
// of two such values stay far inside int, where QRect computes its corners.
const int kMaxSheetCoordinate = 1 << 24;

// True for a sign followed by decimal digits only.
bool isWholeNumber(const QString& text)
{
    qsizetype i = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The integers of a "{a,b,...}" text when it holds exactly count of them, each
// within kMaxSheetCoordinate of 0. withinBounds is set false when the text has
// the right count but a number beyond that bound.
QList<int> parseNumbers(QString text, int count, bool* withinBounds)
{
    if (withinBounds)
        *withinBounds = true;
    text.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    const QStringList parts = text.trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<int> numbers;
    if (parts.size() != count)
        return numbers;
    for (const QString& part : parts) {
        const QString digits = part.trimmed();
        bool ok = false;
        const int n = digits.toInt(&ok);
        if (!ok && !isWholeNumber(digits)) {
            // Not a whole number: 0, as the format has always read it.
            numbers.append(0);
            continue;
        }
        // A whole number past int is as far out as one past the bound.
        if (!ok || n > kMaxSheetCoordinate || n < -kMaxSheetCoordinate) {
            if (withinBounds)
                *withinBounds = false;
            return QList<int>();
        }
        numbers.append(n);
    }
    return numbers;
}

} // namespace

// Reads key/value pairs until the alternation breaks; what came before stays.
void parseDict(rapidxml::xml_node<char>* dict, QMap<QString, QVariant>* map)
{
    rapidxml::xml_node<char>* node = dict->first_node();
    while (node && nodeName(node) == QLatin1String("key")) {
        const QString key = nodeText(node);
        rapidxml::xml_node<char>* valueNode = node->next_sibling();
        if (!valueNode)
            break;
        const QString kind = nodeName(valueNode);
        QVariant value;
        if (kind == QLatin1String("integer")) {
            value = nodeText(valueNode).toInt();
        } else if (kind == QLatin1String("string")) {
            value = nodeText(valueNode);
        } else if (kind == QLatin1String("dict")) {
            QMap<QString, QVariant> inner;
            parseDict(valueNode, &inner);
            value = inner;
        }
        map->insert(key, value);
        node = valueNode->next_sibling();
    }
}

plistReader::plistReader() = default;

plistReader::~plistReader() = default;

bool plistReader::readFile(const QString& path)
{
    m_error.clear();
    std::string buffer;
    const FileRead read = readRegularFile(QFile::encodeName(path).toStdString(), buffer);
    if (!read.ok()) {
        m_error = decodeText(read.error);
        return false;
    }

    // Everything is read into a map of its own first, so that a file that turns
    // out to be broken leaves this one untouched.
    QMap<QString, QVariant> entries;
    try {
        if (xmlNestingExceeded(buffer.data())) {
            m_error = tr("its elements are nested too deeply");
            return false;
        }
        rapidxml::xml_document<char> document;
        document.parse<0>(&buffer[0]);
        rapidxml::xml_node<char>* plist = document.first_node("plist");
        if (!plist) {
            m_error = tr("it is not a property list");
            return false;
        }
        if (rapidxml::xml_node<char>* dict = plist->first_node("dict"))
            parseDict(dict, &entries);
    } catch (const rapidxml::parse_error& e) {
        m_error = tr("it is not a well-formed property list (%1)").arg(decodeText(e.what()));
        return false;
    }

    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        insert(it.key(), it.value());
    return true;
}

QRect plistReader::parseStringToRect(const QString& text, bool* withinBounds)
{
    const QList<int> n = parseNumbers(text, 4, withinBounds);
    return n.isEmpty() ? QRect() : QRect(n[0], n[1], n[2], n[3]);
}

QPoint plistReader::parseStringToPoint(const QString& text, bool* withinBounds)
{
    const QList<int> n = parseNumbers(text, 2, withinBounds);
    return n.isEmpty() ? QPoint() : QPoint(n[0], n[1]);
}
