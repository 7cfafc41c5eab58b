// ebikeset_bench_history [LINES [ROUNDS]]: ebikeset-cli history over a write history of LINES
// lines (default 10^6: intents and outcomes of half as many writes, one in a thousand left
// without its outcome), as JSON lines, as text, newest first and as CSV, against jq -c . over
// the same file, in turn, ROUNDS rounds (default 3) after one uncounted round. Printed are each
// one's median time and peak resident set and the median of the ratios within a round to jq.
// Exits 1 when a goal is missed: --json at most half of jq's time, each in at most 32 MB.
#include "process_run.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr double kAllowedMegabytes = 32;
constexpr double kAllowedRatio = 0.5;

// Lines as the tool writes them (keys in the order Qt's writer puts them).
void MakeHistory(const std::string& path, long lines) {
    std::ofstream out(path, std::ios::binary);
    long time = 1'700'000'000;
    char line[3072];
    for (long write = 0; 2 * write < lines; ++write, time += 60) {
        char id[64];
        std::snprintf(id, sizeof id, "%08lx-0000-4000-8000-%012lx", write, write * 7);
        char common[1400];
        std::snprintf(
            common, sizeof common,
            "\"before\":\"/home/shop/eBikeSet/Temp/Temp20231114 %06ld.can\","
            "\"changes\":[{\"field\":\"speedLimit\",\"new\":\"25 km/h\",\"old\":\"32 km/h\"},"
            "{\"field\":\"wheelSize\",\"new\":\"27.5\",\"old\":\"29\"},"
            "{\"field\":\"levelSpeedLimit[9]\",\"new\":\"95 %%\",\"old\":\"100 %%\"}],"
            "\"device\":\"/dev/ttyUSB0\",\"hardwareVersion\":\"HW-V2.1\",\"id\":\"%s\","
            "\"model\":\"VT-500M\",\"profile\":\"EU 25\",\"program\":\"ebikeset-cli\"",
            write % 1000000, id);
        const char* serial = "VT5M20241107";
        std::snprintf(line, sizeof line,
                      "{%s,\"record\":\"intent\",\"serialNumber\":\"%s%04ld\","
                      "\"softwareVersion\":\"SW-V1.6.3\",\"time\":\"%ld\"}\n",
                      common, serial, write % 10000, time);
        out << line;
        if (write % 1000 == 999 || 2 * write + 1 >= lines) {
            continue;
        }
        std::snprintf(line, sizeof line,
                      "{%s,\"commitSent\":true,\"confirmed\":true,\"error\":null,"
                      "\"finished\":\"%ld\",\"outcome\":\"verified\",\"record\":\"outcome\","
                      "\"sent\":[\"speedWheelBlock\",\"startupAngleBlock\",\"assistBlock\","
                      "\"systemBlock\"],\"serialNumber\":\"%s%04ld\","
                      "\"softwareVersion\":\"SW-V1.6.3\",\"time\":\"%ld\",\"verified\":true}\n",
                      common, time + 5, serial, write % 10000, time);
        out << line;
    }
}

} // namespace

int main(int argc, char** argv) {
    const long lines = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    if (lines <= 0 || rounds <= 0 || argc > 3) {
        std::fputs("usage: ebikeset_bench_history [LINES [ROUNDS]]\n", stderr);
        return 2;
    }
    char folderTemplate[] = "/tmp/ebh-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (folder == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    // A copy of the tool in a folder of its own reads the history beside it.
    const std::string cli = std::string(folder) + "/ebikeset-cli";
    const std::string history = std::string(folder) + "/history.jsonl";
    std::filesystem::copy_file(CLI_PATH, cli);
    MakeHistory(history, lines);

    const std::vector<std::vector<std::string>> commands = {
        {"jq", "-c", ".", history},
        {cli, "history", "--json"},
        {cli, "history"},
        {cli, "history", "--json", "--newest-first"},
        {cli, "history", "--format", "csv"}};
    const char* const names[] = {"jq -c .", "history --json", "history", "--newest-first",
                                 "--format csv"};
    std::vector<std::vector<Run>> runs(commands.size());
    for (int round = 0; round <= rounds; ++round) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            const Run run = RunOnce(commands[c]);
            if (round > 0) { // the first round warms the cache
                runs[c].push_back(run);
            }
        }
    }
    const auto size = std::filesystem::file_size(history);
    std::filesystem::remove_all(folder);

    std::printf("%ld lines (%.0f MB), %d rounds, warm cache: median time, peak resident set, "
                "median of the ratios to jq\n",
                lines, double(size) / 1e6, rounds);
    bool within = true;
    for (std::size_t c = 0; c < commands.size(); ++c) {
        std::vector<double> seconds, megabytes, toJq;
        for (std::size_t i = 0; i < runs[c].size(); ++i) {
            seconds.push_back(runs[c][i].seconds);
            megabytes.push_back(runs[c][i].megabytes);
            toJq.push_back(runs[c][i].seconds / runs[0][i].seconds);
        }
        std::printf("  %-16s %8.2f s  %6.1f MB", names[c], Median(seconds), Median(megabytes));
        if (c > 0) {
            std::printf("  %.2f x jq", Median(toJq));
            within = within && Median(megabytes) <= kAllowedMegabytes;
        }
        if (c == 1) {
            within = within && Median(toJq) <= kAllowedRatio;
        }
        std::printf("\n");
    }
    std::printf("%s: history --json at most %.1f x jq, each in %.0f MB\n",
                within ? "within" : "OVER", kAllowedRatio, kAllowedMegabytes);
    return within ? 0 : 1;
}
