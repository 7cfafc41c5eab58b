#include "cli/listing.h"

#include "cli/escape.h"

#include <algorithm>

namespace cli {

namespace {

// Characters a terminal shows for UTF-8 text: every byte that does not continue a character.
std::size_t Width(const std::string& utf8) {
    return std::size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

std::string ListText(const std::vector<ListedFile>& files) {
    struct Row {
        std::string columns[5];
    };
    std::vector<Row> rows;
    rows.reserve(files.size());
    std::size_t widths[4] = {};
    for (const ListedFile& f : files) {
        Row row{{EscapeControls(f.modelName), EscapeControls(f.serialNumber),
                 EscapeControls(f.hardwareVersion), EscapeControls(f.softwareVersion),
                 PrintableName(f.path)}};
        for (std::size_t i = 0; i < 4; ++i) {
            widths[i] = std::max(widths[i], Width(row.columns[i]));
        }
        rows.push_back(std::move(row));
    }
    std::string out;
    out.reserve(files.size() * 120);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += files[r].time;
        for (std::size_t i = 0; i < 4; ++i) {
            out += "  ";
            out += rows[r].columns[i];
            out.append(widths[i] - Width(rows[r].columns[i]), ' ');
        }
        out += "  ";
        out += rows[r].columns[4];
        out += '\n';
    }
    return out;
}

std::string ListJson(const std::vector<ListedFile>& files) {
    std::string out;
    out.reserve(files.size() * 200);
    for (const ListedFile& f : files) {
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
    return out;
}

} // namespace cli
