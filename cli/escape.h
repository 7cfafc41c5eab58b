#pragma once
#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <string>
#include <string_view>

namespace cli {

// Text of the settings image or of its field table, which is Latin-1.
inline QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Command-line arguments are bytes. Decoding takes valid UTF-8 as characters and every other
// byte as the lone surrogate U+DC00 + byte, so a file name that is not UTF-8 survives the
// parser and EncodeArgument gives back exactly the bytes given.
QString DecodeArgument(const char* argument);
QByteArray EncodeArgument(const QString& argument);

// A decoded argument (a file name) as a person can read it: bytes that are not UTF-8 and
// control characters as \xHH, a backslash as \\.
QString PrintableName(const QString& argument);
// The same for a name given as bytes; the result is UTF-8.
std::string PrintableName(std::string_view bytes);
void AppendPrintableName(std::string& out, std::string_view bytes);

// Text from a controller or a file for the terminal: control characters (C0, DEL, C1) as \xHH,
// a backslash as \\, so no byte of it can move the cursor or start an escape sequence.
QString EscapeControls(const QString& text);
std::string EscapeControls(std::string_view latin1);
void AppendEscapedControls(std::string& out, std::string_view latin1);

// UTF-8 JSON in which every control character is escaped, C1 and DEL included (the JSON
// writer escapes only those below 0x20).
QByteArray JsonBytes(const QJsonDocument& document, QJsonDocument::JsonFormat format);
// Whether JSON text holds a character JsonBytes escapes (C1 or DEL), so it cannot be shown as
// it stands.
bool JsonNeedsEscaping(const QByteArray& json);
// A JSON string literal, quotes included, of a Latin-1 text.
void AppendJsonString(std::string& out, std::string_view latin1);
// The JSON members that name a file, without braces or a leading comma: `"key":` the path as
// text (each byte that is not UTF-8 as U+FFFD) and, only for a path that is not UTF-8,
// `"key_bytes":` its bytes in hexadecimal, so the exact name is never lost.
void AppendJsonPath(std::string& out, std::string_view key, std::string_view bytes);

// A CSV field, quoted when it holds a comma, a quote or a line break. A text cell (a
// controller's text, a path, a reason; not a number the tool formats) that a spreadsheet would
// take for a formula, starting with =, +, -, @, a tab or a carriage return, gets a leading '.
enum class CsvCell { Text, Number };
QString CsvField(const QString& text, CsvCell cell = CsvCell::Text);

} // namespace cli
