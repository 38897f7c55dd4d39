#include "IO/TextCodec.h"

#include <QStringDecoder>
#include <cmath>
#include <limits>
#include <cstring>

QString decodeText(const char* data, qsizetype size)
{
    if (!data)
        return QString();
    if (size < 0)
        size = qsizetype(std::strlen(data));
    // A leading U+FEFF is part of a value (an attribute may begin with one),
    // not a byte order mark: documents are decoded by their parsers, not here.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(QByteArrayView(data, size));
    if (utf8.hasError())
        return QString::fromLatin1(data, size);
    return text;
}

QString decodeText(const std::string& text)
{
    return decodeText(text.data(), qsizetype(text.size()));
}

std::string encodeText(const QString& text)
{
    return text.toUtf8().toStdString();
}

namespace {

// True for a byte XML cannot hold: C0 controls other than tab, LF and CR.
bool illegalByte(unsigned char c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// True when the last three bytes of text encode a character XML cannot hold:
// a surrogate (U+D800 to U+DFFF), U+FFFE or U+FFFF.
bool illegalTail(const std::string& text)
{
    const std::size_t n = text.size();
    if (n < 3)
        return false;
    const unsigned char c = static_cast<unsigned char>(text[n - 3]);
    const unsigned char c1 = static_cast<unsigned char>(text[n - 2]);
    const unsigned char c2 = static_cast<unsigned char>(text[n - 1]);
    if (c == 0xED && c1 >= 0xA0 && c1 <= 0xBF && c2 >= 0x80 && c2 <= 0xBF)
        return true;
    return c == 0xEF && c1 == 0xBF && (c2 == 0xBE || c2 == 0xBF);
}

} // namespace

std::string xmlSafeText(const std::string& utf8)
{
    // Each kept byte is checked with the two kept before it, so that bytes
    // which meet once a control between them is dropped are checked too: the
    // result holds nothing to drop, and a second pass changes nothing.
    std::string safe;
    safe.reserve(utf8.size());
    for (const char byte : utf8) {
        if (illegalByte(static_cast<unsigned char>(byte)))
            continue;
        safe += byte;
        if (illegalTail(safe))
            safe.resize(safe.size() - 3);
    }
    return safe;
}

bool leftOutOnSave(const QString& text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    if (c < 0x20)
        return c != '\t' && c != '\n' && c != '\r';
    if (c == 0xfffe || c == 0xffff)
        return true;
    if (QChar::isHighSurrogate(c))
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (QChar::isLowSurrogate(c))
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

QString writableText(const QString& text)
{
    // What is kept holds no surrogate out of its pair: each half kept is
    // next to the other, which is kept too.
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!leftOutOnSave(text, i))
            kept += text.at(i);
    return kept;
}

double numberFromText(const QString& text, bool* isNumber)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    ok = ok && std::isfinite(value);
    if (isNumber)
        *isNumber = ok;
    return ok ? value : 0.0;
}

namespace {
// Qt's fuzzy compare of places counts a difference this small as none.
constexpr double kNearZero = 1e-12;
} // namespace

QString textFromNumber(double value)
{
    // A value within 1e-12 of 0 (float noise such as 0.1 + 0.2 - 0.3, or one
    // below the normal range) is written as 0, which is what the editor reads
    // back of it: Qt takes a place that near to 0 as 0 when it moves an item.
    if (std::fabs(value) <= kNearZero)
        value = 0;
    return QString::number(value, 'g', 6);
}

double decodeNumber(const std::string& text)
{
    return numberFromText(decodeText(text));
}

std::string encodeNumber(double value)
{
    return encodeText(textFromNumber(value));
}
