// settings_file_tool load FILE | save FILE [SEED]
// Loads or saves a settings file (a patterned image made from SEED), so tests can do it as an
// unprivileged user. Prints the error text and exits 1 on failure.
#include "settings/settings_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: settings_file_tool load FILE | save FILE [SEED]\n", stderr);
        return 2;
    }
    settings::SettingsImage image;
    try {
        if (std::strcmp(argv[1], "load") == 0) {
            settings::LoadSettingsFile(argv[2], image);
        } else {
            const int seed = argc > 3 ? std::atoi(argv[3]) : 0;
            for (std::size_t i = 0; i < image.bytes.size(); ++i) {
                image.bytes[i] = static_cast<std::uint8_t>(seed + i * 31);
            }
            settings::SaveSettingsFile(argv[2], image);
        }
    } catch (const settings::SettingsFileError& error) {
        std::fputs(error.what(), stdout);
        return 1;
    }
    return 0;
}
