/*
 * Treats INI text as a list of lines, so that a write can change or add a few and put the others
 * back with their own endings. The readers all go through ReadProfileSection, which loads the
 * file, splits it and collects the entries of one section. The writer uses the same splitting and
 * search, changes the line list and rewrites the whole file from it. A file that cannot be read
 * gives the readers an empty result, while the writer throws.
 */
#include "platform/ini_profile.h"

#include "platform/file_attributes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace platform {

namespace {

struct Line {
    QByteArray text; // without the line ending
    QByteArray eol;  // "\r\n", "\n", or empty for a last line without one
};

// Cuts after each \n and counts a \r just before it as part of the ending, so joining text and eol
// of all lines gives content back. "a=1\r\nb=2" becomes {"a=1", "\r\n"} and {"b=2", ""}. Empty
// content gives no lines, and a final newline adds no empty line.
QList<Line> SplitLines(const QByteArray& content) {
    QList<Line> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype nl = content.indexOf('\n', start);
        if (nl < 0) {
            lines.append({content.mid(start), {}});
            break;
        }
        Line line{content.mid(start, nl - start), "\n"};
        if (line.text.endsWith('\r')) {
            line.text.chop(1);
            line.eol = "\r\n";
        }
        lines.append(line);
        start = nl + 1;
    }
    return lines;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<QString> SectionName(const QByteArray& text) {
    const QByteArray t = text.trimmed();
    if (!t.startsWith('[')) {
        return std::nullopt;
    }
    // The first ] ends the name and the rest of the line is ignored: "[Ports] x" gives "Ports".
    const qsizetype close = t.indexOf(']');
    if (close < 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(t.mid(1, close - 1)).trimmed();
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// line is an index into the list given to FindSection, so it holds only until a line is inserted
// or removed before it.
struct Entry {
    QString key;
    QString value;
    qsizetype line;
};

// The key=value lines of the first section named section, and the index of its header line.
struct Section {
    qsizetype header = -1;
    qsizetype lastUsed = -1; // last non-blank line of the section (the header when empty)
    QList<Entry> entries;
};

// Only the first matching section counts: the next header ends the scan, even one that repeats the
// same name.
Section FindSection(const QList<Line>& lines, const QString& section) {
    Section found;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i].text);
        if (found.header >= 0) {
            if (name) {
                break;
            }
            const QByteArray& text = lines[i].text;
            if (text.trimmed().isEmpty()) {
                continue;
            }
            // Lines without a = count here too, so a new key goes below them but above the blank
            // lines that separate two sections.
            found.lastUsed = i;
            // The first = divides the line, so "a=b=c" has key "a" and value "b=c".
            const qsizetype eq = text.indexOf('=');
            if (eq >= 0) {
                found.entries.append({QString::fromUtf8(text.left(eq)).trimmed(),
                                      QString::fromUtf8(text.mid(eq + 1)).trimmed(), i});
            }
        } else if (name && SameName(*name, section)) {
            found.header = i;
            found.lastUsed = i;
        }
    }
    return found;
}

// Larger files are no settings of ours.
constexpr qint64 kMaxFileSize = 1 << 20;

// Only a regular file is read: a FIFO would wait for a writer, a device may never end.
std::optional<QByteArray> ReadFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxFileSize) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // One byte more than the limit is requested, so a file that grew after the size check is
    // refused rather than cut short.
    QByteArray content = file.read(kMaxFileSize + 1);
    if (content.size() > kMaxFileSize) {
        return std::nullopt;
    }
    return content;
}

// Gives nothing for an empty text, a character outside the base or a value above 0xFFFFFFFF. The
// limit is checked after each digit, so value cannot overflow however long the text is.
std::optional<qint64> ParseDigits(QStringView digits, int base) {
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (QChar c : digits) {
        const int d = c.isDigit() ? c.digitValue()
                      : (base == 16 && c.toLower() >= u'a' && c.toLower() <= u'f')
                          ? c.toLower().unicode() - u'a' + 10
                          : -1;
        if (d < 0 || d >= base) {
            return std::nullopt;
        }
        value = value * base + d;
        if (value > 0xFFFFFFFFLL) {
            return std::nullopt;
        }
    }
    return value;
}

// A sign is accepted only before decimal digits: "-0x1" takes the decimal branch and fails at the
// x, as does a bare "0x".
std::optional<qint32> ParseProfileInt(const QString& text) {
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        // Hex texts cover the full 32 bits, so 0xFFFFFFFF reads as -1.
        const auto v = ParseDigits(QStringView(text).mid(2), 16);
        if (!v) {
            return std::nullopt;
        }
        return static_cast<qint32>(static_cast<quint32>(*v));
    }
    QStringView digits(text);
    bool negative = false;
    if (!digits.isEmpty() && (digits[0] == u'-' || digits[0] == u'+')) {
        negative = digits[0] == u'-';
        digits = digits.mid(1);
    }
    const auto v = ParseDigits(digits, 10);
    if (!v) {
        return std::nullopt;
    }
    // The sign is applied before the range check, so -2147483648 is accepted while 2147483648 is
    // not.
    const qint64 signedValue = negative ? -*v : *v;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<qint32>(signedValue);
}

} // namespace

// When a key is repeated the first one wins, which is also the one WriteProfileString replaces. A
// key with an empty value cannot be told from a missing key.
QString ReadProfileString(const QString& path, const QString& section, const QString& key) {
    for (const auto& [k, v] : ReadProfileSection(path, section)) {
        if (SameName(k, key)) {
            return v;
        }
    }
    return {};
}

qint32 ReadProfileInt(const QString& path, const QString& section, const QString& key, qint32 def) {
    return ParseProfileInt(ReadProfileString(path, section, key)).value_or(def);
}

QList<std::pair<QString, QString>> ReadProfileSection(const QString& path, const QString& section) {
    QList<std::pair<QString, QString>> result;
    const auto content = ReadFile(path);
    if (!content) {
        return result;
    }
    for (const Entry& e : FindSection(SplitLines(*content), section).entries) {
        result.append({e.key, e.value});
    }
    return result;
}

void WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value) {
    const QFileInfo info(path);
    // Does not return: the throw keeps a failed check from going on to the truncating open below.
    const auto fail = [&info]() {
        const QString full = QDir::toNativeSeparators(info.absoluteFilePath());
        throw IniWriteError(QStringLiteral("Unable to write to %1").arg(full).toStdString());
    };

    QByteArray content;
    if (info.exists()) {
        // Mode bits do not stop the superuser, so a read-only file is refused here.
        if (IsReadOnly(path)) {
            fail();
        }
        const auto existing = ReadFile(path);
        if (!existing) {
            fail();
        }
        content = *existing;
    }

    QList<Line> lines = SplitLines(content);
    // New lines follow the file: \r\n if it occurs anywhere or there is no newline at all, as in a
    // new file, and \n only when every newline is bare.
    const QByteArray eol = content.contains("\r\n") || !content.contains('\n') ? "\r\n" : "\n";
    const auto endLastLine = [&](qsizetype i) {
        // Without an ending, the old last line would run together with the one placed after it.
        if (i >= 0 && lines[i].eol.isEmpty()) {
            lines[i].eol = eol;
        }
    };

    const Section found = FindSection(lines, section);
    const QByteArray valueBytes = value.toUtf8();
    bool replaced = false;
    for (const Entry& e : found.entries) {
        if (SameName(e.key, key)) {
            Line& line = lines[e.line];
            // Keeps everything up to the first =, including the key's spelling; blanks after it go
            // with the old value. Writing 19200 to "Baud = 9600" gives "Baud =19200".
            line.text = line.text.left(line.text.indexOf('=') + 1) + valueBytes;
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        const Line entry{key.toUtf8() + '=' + valueBytes, eol};
        // With the header at 0, one entry at 1 and a blank line at 2, lastUsed is 1 and the new
        // line goes in at 2, ahead of the blank.
        if (found.header >= 0) {
            endLastLine(found.lastUsed);
            lines.insert(found.lastUsed + 1, entry);
        } else {
            endLastLine(lines.size() - 1);
            lines.append({'[' + section.toUtf8() + ']', eol});
            lines.append(entry);
        }
    }

    QByteArray out;
    for (const Line& line : lines) {
        out += line.text + line.eol;
    }

    // Opening discards the old content, so the refusals above and the building of out have to come
    // first.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail();
    }
    // Buffered bytes reach the system at flush, so a full disk can show up here although write
    // took everything.
    if (file.write(out) != out.size() || !file.flush()) {
        fail();
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        fail();
    }
}

} // namespace platform
