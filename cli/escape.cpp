#include "cli/escape.h"

#include <algorithm>
#include <cstring>

namespace cli {

namespace {

constexpr char16_t kEscapedByte = 0xDC00;

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

constexpr char kHex[] = "0123456789abcdef";

void AppendHex(QString& out, unsigned byte) {
    out += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
}

void AppendHex(std::string& out, unsigned byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// Length of the valid UTF-8 sequence at p (at most `left` bytes), or 0 when it is not one.
std::size_t Utf8Length(const unsigned char* p, std::size_t left, char32_t& code) {
    const unsigned char c = p[0];
    std::size_t length = 0;
    char32_t minimum = 0;
    if ((c & 0xE0) == 0xC0) {
        length = 2, code = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, code = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, code = c & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (length > left) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (p[k] & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code >= minimum && code <= 0x10FFFF && !surrogate ? length : 0;
}

// An escaped byte: a low surrogate of the escape range not preceded by a high surrogate
// (decoding never leaves a high surrogate alone).
bool IsEscapedByte(const QString& text, qsizetype i) {
    const char16_t u = text[i].unicode();
    return u >= kEscapedByte + 0x80 && u <= kEscapedByte + 0xFF &&
           !(i > 0 && QChar::isHighSurrogate(text[i - 1].unicode()));
}

} // namespace

QString DecodeArgument(const char* argument) {
    const auto* p = reinterpret_cast<const unsigned char*>(argument);
    const std::size_t n = std::strlen(argument);
    QString out;
    out.reserve(qsizetype(n));
    for (std::size_t i = 0; i < n;) {
        if (p[i] < 0x80) {
            out += QChar(p[i++]);
            continue;
        }
        char32_t code = 0;
        const std::size_t length = Utf8Length(p + i, n - i, code);
        if (length == 0) {
            out += QChar(char16_t(kEscapedByte + p[i++]));
            continue;
        }
        out += QString::fromUcs4(&code, 1);
        i += length;
    }
    return out;
}

QByteArray EncodeArgument(const QString& argument) {
    QByteArray out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (IsEscapedByte(argument, i)) {
            out += argument.mid(start, i - start).toUtf8();
            out += char(argument[i].unicode() - kEscapedByte);
            start = i + 1;
        }
    }
    out += argument.mid(start).toUtf8();
    return out;
}

QString PrintableName(const QString& argument) {
    const QByteArray bytes = EncodeArgument(argument);
    return QString::fromStdString(
        PrintableName(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
}

std::string PrintableName(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    AppendPrintableName(out, bytes);
    return out;
}

void AppendPrintableName(std::string& out, std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t code = p[i];
        const std::size_t length = p[i] < 0x80 ? 1 : Utf8Length(p + i, bytes.size() - i, code);
        if (length == 0) {
            AppendHex(out, p[i]);
            ++i;
            continue;
        }
        if (IsControl(code)) {
            AppendHex(out, unsigned(code));
        } else if (code == '\\') {
            out += "\\\\";
        } else {
            out.append(bytes.substr(i, length));
        }
        i += length;
    }
}

QString EscapeControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (IsControl(c.unicode())) {
            AppendHex(out, c.unicode());
        } else if (c == QLatin1Char('\\')) {
            out += QStringLiteral("\\\\");
        } else {
            out += c;
        }
    }
    return out;
}

std::string EscapeControls(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    AppendEscapedControls(out, latin1);
    return out;
}

void AppendEscapedControls(std::string& out, std::string_view latin1) {
    for (const char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsControl(c)) {
            AppendHex(out, c);
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x80) {
            out += ch;
        } else {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        }
    }
}

QByteArray JsonBytes(const QJsonDocument& document, QJsonDocument::JsonFormat format) {
    const QByteArray json = document.toJson(format);
    QByteArray out;
    out.reserve(json.size());
    // Outside strings JSON has no bytes of these; inside, U+0080..U+009F is C2 80..C2 9F.
    for (qsizetype i = 0; i < json.size(); ++i) {
        const auto c = static_cast<unsigned char>(json[i]);
        if (c == 0x7F) {
            out += "\\u007f";
        } else if (c == 0xC2 && i + 1 < json.size() &&
                   static_cast<unsigned char>(json[i + 1]) <= 0x9F) {
            out +=
                QByteArray("\\u00") + QByteArray::number(static_cast<unsigned char>(json[++i]), 16);
        } else {
            out += char(c);
        }
    }
    return out;
}

bool JsonNeedsEscaping(const QByteArray& json) {
    for (qsizetype i = 0; i < json.size(); ++i) {
        const auto c = static_cast<unsigned char>(json[i]);
        if (c == 0x7F ||
            (c == 0xC2 && i + 1 < json.size() && static_cast<unsigned char>(json[i + 1]) <= 0x9F)) {
            return true;
        }
    }
    return false;
}

void AppendJsonString(std::string& out, std::string_view latin1) {
    out += '"';
    for (const char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (IsControl(c)) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else if (c < 0x80) {
            out += ch;
        } else {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        }
    }
    out += '"';
}

void AppendJsonPath(std::string& out, std::string_view key, std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    bool exact = true;
    out += '"';
    out += key;
    out += "\":\"";
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t code = p[i];
        const std::size_t length = p[i] < 0x80 ? 1 : Utf8Length(p + i, bytes.size() - i, code);
        if (length == 0) {
            out += "\xEF\xBF\xBD"; // U+FFFD
            exact = false;
            ++i;
            continue;
        }
        if (code == '"' || code == '\\') {
            out += '\\';
            out += char(code);
        } else if (IsControl(code)) {
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 0xF];
        } else {
            out.append(bytes.substr(i, length));
        }
        i += length;
    }
    out += '"';
    if (!exact) {
        out += ",\"";
        out += key;
        out += "_bytes\":\"";
        for (const unsigned char c : bytes) {
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
        out += '"';
    }
}

QString CsvField(const QString& text, CsvCell cell) {
    static const QString kFormulaStart = QStringLiteral("=+-@\t\r");
    QString field = text;
    if (cell == CsvCell::Text && !field.isEmpty() && kFormulaStart.contains(field.front())) {
        field.prepend(QLatin1Char('\''));
    }
    if (std::none_of(field.cbegin(), field.cend(),
                     [](QChar c) { return c == u'"' || c == u',' || c == u'\r' || c == u'\n'; })) {
        return field;
    }
    return QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace cli
