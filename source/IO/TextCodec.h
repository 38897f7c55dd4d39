#ifndef TEXTCODEC_H
#define TEXTCODEC_H

#include <QString>
#include <string>

// The one conversion between the 8-bit strings of the XML libraries and QString.
// Writing is always UTF-8. Reading takes UTF-8, and falls back to Latin-1 when the
// bytes are not valid UTF-8, so files written by older tools stay readable.
QString decodeText(const char* data, qsizetype size = -1);
QString decodeText(const std::string& text);
std::string encodeText(const QString& text);
// The UTF-8 text without what XML 1.0 cannot hold (C0 controls other than tab,
// line feed and carriage return, surrogates, U+FFFE and U+FFFF): a document
// holding any of them is not well-formed and a NUL ends it for the reader.
std::string xmlSafeText(const std::string& utf8);
// Whether a save leaves out the character at i: what xmlSafeText drops, and a
// surrogate that is not half of a pair (which UTF-8 cannot encode).
bool leftOutOnSave(const QString& text, qsizetype i);
// The text as a save writes it (each character leftOutOnSave left out): text
// the editor holds is kept so, and a saved level reopens to the same text.
QString writableText(const QString& text);

// A number read from a file: malformed text and values that are not finite
// ("nan", "inf", overflow) read as 0, like any text that is no number;
// isNumber, when given, says whether the text was a finite number.
double numberFromText(const QString& text, bool* isNumber = nullptr);
// A number as level files write it: six significant digits; a value below the
// normal range of doubles as 0.
QString textFromNumber(double value);
// The same two for the 8-bit text of a file's attribute.
double decodeNumber(const std::string& text);
std::string encodeNumber(double value);

#endif // TEXTCODEC_H
