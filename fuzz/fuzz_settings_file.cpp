// Loads arbitrary file content as a settings file: a short file must be refused with the image
// untouched, a long one must load its first 465 bytes, and what was loaded must survive a save
// and a second load unchanged.
#include "settings/settings_file.h"
#include "settings/settings_image.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Violation(const char* what) {
    std::fprintf(stderr, "fuzz_settings_file: %s\n", what);
    std::abort();
}

void Require(bool ok, const char* what) {
    if (!ok) {
        Violation(what);
    }
}

// One private folder for the whole run; every input reuses its two files. A save syncs to disk,
// so a memory file system is preferred where there is one.
struct TempFolder {
    TempFolder() {
        std::string base = "/dev/shm";
        if (::access(base.c_str(), W_OK) != 0) {
            const char* tmp = std::getenv("TMPDIR");
            base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
        }
        std::string pattern = base + "/fuzz_settings_file.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        folder = pattern;
        input = (folder / "input.can").string();
        saved = (folder / "saved.can").string();
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    std::string input;
    std::string saved;
};

TempFolder& Temp() {
    static TempFolder temp;
    return temp;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    Require(f != nullptr, "cannot create the input file");
    Require(size == 0 || std::fwrite(data, 1, size, f) == size, "cannot write the input file");
    Require(std::fclose(f) == 0, "cannot close the input file");
}

settings::SettingsImage Pattern(std::uint8_t seed) {
    settings::SettingsImage image;
    for (std::size_t i = 0; i < settings::kImageSize; ++i) {
        image.bytes[i] = static_cast<std::uint8_t>(seed + i * 29);
    }
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TempFolder& temp = Temp();
    WriteFile(temp.input, data, size);

    const settings::SettingsImage before = Pattern(0x5B);
    settings::SettingsImage image = before;
    if (size < settings::kImageSize) {
        bool refused = false;
        try {
            settings::LoadSettingsFile(temp.input, image);
        } catch (const settings::SettingsFileError& e) {
            refused = true;
            Require(e.cause() == settings::SettingsFileError::ReadBeyondEnd,
                    "short file refused with the wrong cause");
            Require(std::strcmp(e.what(), "Read beyond end of file") == 0,
                    "short file refused with the wrong message");
        }
        Require(refused, "short file loaded");
        Require(image == before, "refused load changed the image");
        return 0;
    }

    settings::LoadSettingsFile(temp.input, image);
    Require(std::memcmp(image.bytes.data(), data, settings::kImageSize) == 0,
            "load did not take the file's first 465 bytes");

    settings::SaveSettingsFile(temp.saved, image);
    Require(fs::file_size(temp.saved) == settings::kImageSize, "saved file is not 465 bytes");
    settings::SettingsImage reloaded = Pattern(0xC4);
    settings::LoadSettingsFile(temp.saved, reloaded);
    Require(reloaded == image, "save and load again changed the image");
    return 0;
}
