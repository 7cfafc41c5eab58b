// ebikeset_bench_list [COPIES [CLI]]: lists an archive of automatic copies (default 10^4) with
// ebikeset-cli list, as a folder (text and JSON) and as named files, and reads the same files
// with cat, each with a warm cache. The four run in turn, 11 rounds after one uncounted round;
// printed are each one's median time and peak resident set, and the medians of the ratios
// within a round to cat and of text to JSON. Exits 1 when a goal is missed: each at most cat's
// time and 64 MB resident, text no slower than JSON (within 5 %).
#include "process_run.h"
#include "settings/fields.h"
#include "sim/simulated_debugger.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 11;
constexpr double kAllowedMegabytes = 64;

// Copies as Read All leaves them, one a minute, each with its own serial number.
std::vector<std::string> MakeArchive(const std::string& folder, int copies) {
    std::vector<std::string> paths;
    settings::SettingsImage image = sim::DefaultControllerImage();
    std::time_t when = 1'700'000'000;
    for (int i = 0; i < copies; ++i, when += 60) {
        std::tm tm{};
        localtime_r(&when, &tm);
        char name[64];
        std::strftime(name, sizeof name, "/Temp%Y%m%d %H%M%S.can", &tm);
        char serial[16];
        std::snprintf(serial, sizeof serial, "VT5M%010d", i);
        std::copy_n(serial, 14, image.bytes.begin() + settings::serialNumber.offset);
        paths.push_back(folder + name);
        const int fd = open(paths.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 ||
            write(fd, image.bytes.data(), image.bytes.size()) != ssize_t(image.bytes.size())) {
            std::perror(paths.back().c_str());
            std::exit(2);
        }
        close(fd);
    }
    return paths;
}

} // namespace

int main(int argc, char** argv) {
    const int copies = argc > 1 ? std::atoi(argv[1]) : 10000;
    // Another build's tool, to compare builds.
    const std::string cli = argc > 2 ? argv[2] : CLI_PATH;
    if (copies <= 0 || argc > 3) {
        std::fputs("usage: ebikeset_bench_list [COPIES [CLI]]\n", stderr);
        return 2;
    }
    char folderTemplate[] = "/tmp/ebl-XXXXXX"; // short: 10^5 names fit in 6 MB
    const char* folder = mkdtemp(folderTemplate);
    if (folder == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::vector<std::string> paths = MakeArchive(folder, copies);

    std::vector<std::string> cat{"cat"};
    cat.insert(cat.end(), paths.begin(), paths.end());
    std::vector<std::string> listFiles{cli, "list"};
    listFiles.insert(listFiles.end(), paths.begin(), paths.end());
    const std::vector<std::vector<std::string>> commands = {
        cat, {cli, "list", folder}, {cli, "list", "--json", folder}, listFiles};
    const char* const names[] = {"cat FILES", "list DIR", "list --json DIR", "list FILES"};
    constexpr std::size_t kCommands = 4;

    std::vector<Run> runs[kCommands];
    for (int round = 0; round <= kRounds; ++round) {
        for (std::size_t c = 0; c < kCommands; ++c) {
            const Run run = RunOnce(commands[c]);
            if (round > 0) { // the first round warms the cache
                runs[c].push_back(run);
            }
        }
    }
    std::filesystem::remove_all(folder);

    const auto ratios = [&](std::size_t a, std::size_t b) {
        std::vector<double> r;
        for (int i = 0; i < kRounds; ++i) {
            r.push_back(runs[a][std::size_t(i)].seconds / runs[b][std::size_t(i)].seconds);
        }
        return Median(r);
    };
    bool within = true;
    std::printf("%d copies, %d rounds, warm cache: median time, peak resident set, median of "
                "the ratios to cat\n",
                copies, kRounds);
    for (std::size_t c = 0; c < kCommands; ++c) {
        std::vector<double> seconds, megabytes;
        for (const Run& run : runs[c]) {
            seconds.push_back(run.seconds);
            megabytes.push_back(run.megabytes);
        }
        const double toCat = ratios(c, 0);
        std::printf("  %-16s %8.1f ms  %6.1f MB", names[c], Median(seconds) * 1000,
                    Median(megabytes));
        if (c > 0) {
            std::printf("  %.2f x cat", toCat);
            within = within && toCat <= 1.0 && Median(megabytes) <= kAllowedMegabytes;
        }
        std::printf("\n");
    }
    const double textToJson = ratios(1, 2);
    std::printf("  text / JSON      %.2f\n", textToJson);
    within = within && textToJson <= 1.05;
    std::printf("%s: each at most 1 x cat and in %.0f MB, text at most 1.05 x JSON\n",
                within ? "within" : "OVER", kAllowedMegabytes);
    return within ? 0 : 1;
}
