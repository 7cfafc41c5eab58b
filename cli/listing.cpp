#include "cli/listing.h"

#include "cli/escape.h"
#include "cli/output.h"

#include <algorithm>

namespace cli {

namespace {

// What is gathered before it is written: small enough to stay in the cache, large enough for
// few writes.
constexpr std::size_t kPiece = 64 * 1024;

// Characters a terminal shows for UTF-8 text: every byte that does not continue a character.
std::size_t Width(const std::string& utf8) {
    return std::size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

const std::string ListedFile::*const kTextColumns[] = {
    &ListedFile::modelName, &ListedFile::serialNumber, &ListedFile::hardwareVersion,
    &ListedFile::softwareVersion};

void AppendText(std::string& out, const ListedFile& f, const std::size_t (&widths)[4],
                std::string& cell) {
    out += f.time;
    for (std::size_t i = 0; i < 4; ++i) {
        cell.clear();
        AppendEscapedControls(cell, f.*kTextColumns[i]);
        out += "  ";
        out += cell;
        out.append(widths[i] - Width(cell), ' ');
    }
    out += "  ";
    AppendPrintableName(out, f.path);
    out += '\n';
}

void AppendJson(std::string& out, const ListedFile& f) {
    out += "{\"time\":";
    AppendJsonString(out, f.time);
    out += ",\"modelName\":";
    AppendJsonString(out, f.modelName);
    out += ",\"serialNumber\":";
    AppendJsonString(out, f.serialNumber);
    out += ",\"hardwareVersion\":";
    AppendJsonString(out, f.hardwareVersion);
    out += ",\"softwareVersion\":";
    AppendJsonString(out, f.softwareVersion);
    out += ',';
    AppendJsonPath(out, "path", f.path);
    out += "}\n";
}

} // namespace

void WriteList(const std::vector<ListedFile>& files, bool json) {
    std::string cell;
    std::size_t widths[4] = {};
    if (!json) {
        for (const ListedFile& f : files) {
            for (std::size_t i = 0; i < 4; ++i) {
                cell.clear();
                AppendEscapedControls(cell, f.*kTextColumns[i]);
                widths[i] = std::max(widths[i], Width(cell));
            }
        }
    }
    std::string out;
    out.reserve(kPiece + 4096);
    for (const ListedFile& f : files) {
        if (json) {
            AppendJson(out, f);
        } else {
            AppendText(out, f, widths, cell);
        }
        if (out.size() >= kPiece) {
            WriteOut(out);
            out.clear();
        }
    }
    WriteOut(out);
}

} // namespace cli
