// ebikeset_bench_list [COPIES]: lists an archive of automatic copies (default 10^4) with
// ebikeset-cli list, as a folder and as named files, and reads the same files with cat, each
// with a warm cache; prints the median times and how many times cat's time list takes. Exits 1
// when that exceeds 3.
#include "settings/fields.h"
#include "sim/simulated_debugger.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 11;
constexpr double kAllowedRatio = 3.0;

// The wall time of one run of the program, its output to /dev/null.
double RunSeconds(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& arg : command) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", command[0].c_str(), status);
        std::exit(2);
    }
    return seconds;
}

double MedianSeconds(const std::vector<std::string>& command) {
    RunSeconds(command); // warms the cache
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        times.push_back(RunSeconds(command));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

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
    char folderTemplate[] = "/tmp/ebikeset-bench-list-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (folder == nullptr || copies <= 0) {
        std::fputs("usage: ebikeset_bench_list [COPIES]\n", stderr);
        return 2;
    }
    const std::vector<std::string> paths = MakeArchive(folder, copies);

    std::vector<std::string> cat{"cat"};
    cat.insert(cat.end(), paths.begin(), paths.end());
    std::vector<std::string> listFiles{CLI_PATH, "list"};
    listFiles.insert(listFiles.end(), paths.begin(), paths.end());

    const double catSeconds = MedianSeconds(cat);
    const double listFolder = MedianSeconds({CLI_PATH, "list", folder});
    const double listJson = MedianSeconds({CLI_PATH, "list", "--json", folder});
    const double listNamed = MedianSeconds(listFiles);
    std::filesystem::remove_all(folder);

    const double worst = std::max({listFolder, listJson, listNamed}) / catSeconds;
    std::printf("%d copies, median of %d warm runs\n", copies, kRounds);
    std::printf("  cat FILES            %8.1f ms\n", catSeconds * 1000);
    std::printf("  list DIR             %8.1f ms  %.2f x cat\n", listFolder * 1000,
                listFolder / catSeconds);
    std::printf("  list --json DIR      %8.1f ms  %.2f x cat\n", listJson * 1000,
                listJson / catSeconds);
    std::printf("  list FILES           %8.1f ms  %.2f x cat\n", listNamed * 1000,
                listNamed / catSeconds);
    std::printf("%s: at most %.1f x cat allowed\n", worst <= kAllowedRatio ? "within" : "OVER",
                kAllowedRatio);
    return worst <= kAllowedRatio ? 0 : 1;
}
