// ebikeset-sim: a simulated debugger with its controller on a pty, for trying the tool without
// hardware. Prints the device path to open, serves until SIGINT or SIGTERM.
#include "settings/settings_file.h"
#include "sim/simulated_debugger.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// Goes to standard output for --help and to standard error after a wrong command line.
constexpr std::string_view kUsage = R"(Usage: ebikeset-sim [options]
Serves a simulated debugger and controller on a pseudo-terminal and prints its device path.

  --not-linked            the debugger reports no link to the controller
  --offline               the controller is off line
  --garbage               random bytes between frames
  --corrupt OBJ           responses for OBJ carry a wrong checksum
  --missing OBJ           responses for OBJ are never sent
  --ignore-write OBJ      writes to OBJ are taken but not applied
  --repeat OBJ            the object answered twice in a read (default 0x6000)
  --repeat-times N        how often the repeated object is answered (default 2)
  --chunks SEED           output in random pieces, seeded
  --paced                 output at the line rate of 115200 baud
  --hangup-after N        close the line after N bytes sent
  --hangup-after-writes N close the line on receiving the Nth write frame
  --status-period MS      interval of status frames (default 100)
  --faults-after-commit   --missing, --corrupt and --repeat apply only to reads after a
                          commit (the read-back of a write)
  --busy-after-commit MS  keep the busy bit up for MS after a commit ("forever": never drop it)
  --busy-bit-after-commit B  the busy bit that --busy-after-commit holds: 0 or 1 (default 1)
  --silent-after-commit   send no status frame once a commit arrived
  --hangup-after-commit   close the line once a commit has taken effect
  --bikes N               N bikes come and go one after another, each with the default
                          settings (or those of --image) and a serial number of its own
                          (VT5M2024110701, ...02)
  --serials S1,S2,...     bikes with these serial numbers come and go one after another
  --bike-away MS          no controller for MS before each bike comes (default 500)
  --bike-stay MS          a bike stays on line at most MS (default 10000); it leaves
                          300 ms after its settings were read back after a commit
  --image FILE            start from the settings in a .can file
  --save-committed FILE   write the committed settings to a .can file on exit
  --help                  this text

OBJ is an object id such as 0x6010.
)";

// Exit status 2 marks a wrong command line, apart from the 1 main returns when the run itself
// fails. As it never returns, callers need no value to fall back on.
[[noreturn]] void Usage(const std::string& error) {
    std::cerr << "ebikeset-sim: " << error << "\n\n" << kUsage;
    std::exit(2);
}

unsigned long Number(const std::string& text, unsigned long maximum) {
    try {
        std::size_t used = 0;
        // Base 0 takes the base from the prefix: "0x6010" is hexadecimal, "100" decimal, and a
        // leading 0 means octal, so "010" is 8.
        const unsigned long value = std::stoul(text, &used, 0);
        // stoul stops at the first character it cannot use; comparing the count turns down "12ms",
        // which would otherwise pass as 12.
        if (used == text.size() && value <= maximum) {
            return value;
        }
    } catch (const std::exception&) {
    }
    // Reached by text that is no number, by one too large for the type, both of which stoul
    // reports by throwing, and by a value above the maximum.
    Usage("not a valid number: " + text);
}

} // namespace

int main(int argc, char** argv) {
    sim::Options options;
    std::string imagePath;
    std::string savePath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop goes on behind it.
        // Each call uses up one argument, so an option must call it just once.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage(arg + " needs a value");
            }
            return argv[++i];
        };
        // The limit of 0xFFFF keeps the cast to 16 bits from cutting anything off.
        const auto object = [&] { return static_cast<std::uint16_t>(Number(value(), 0xFFFF)); };
        // Ends the run right away; options further along are not looked at.
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--not-linked") {
            options.debuggerLinked = false;
        } else if (arg == "--offline") {
            options.controllerOnline = false;
        } else if (arg == "--garbage") {
            options.garbage = true;
        } else if (arg == "--corrupt") {
            options.corruptObject = object();
        } else if (arg == "--missing") {
            options.missingObject = object();
        } else if (arg == "--ignore-write") {
            options.ignoreWriteObject = object();
        } else if (arg == "--repeat") {
            options.repeatedObject = object();
        } else if (arg == "--chunks") {
            options.chunks = true;
            options.seed = static_cast<std::uint32_t>(Number(value(), 0xFFFFFFFF));
        } else if (arg == "--paced") {
            options.paced = true;
        } else if (arg == "--hangup-after") {
            // -1 converted to unsigned long is its largest value, so the type sets the only upper
            // limit.
            options.hangUpAfterBytes = Number(value(), static_cast<unsigned long>(-1));
        } else if (arg == "--hangup-after-writes") {
            options.hangUpAfterWrites = Number(value(), static_cast<unsigned long>(-1));
        } else if (arg == "--status-period") {
            // At most one hour, as for the other millisecond options.
            options.statusPeriod = std::chrono::milliseconds(Number(value(), 3'600'000));
        } else if (arg == "--faults-after-commit") {
            options.faultsOnlyAfterCommit = true;
        } else if (arg == "--busy-after-commit") {
            const std::string hold = value();
            // "forever" is in fact 365 days, a finite duration that both branches can express in
            // the same type. The word is tested before Number, which would reject it.
            options.busyAfterCommit = hold == "forever"
                                          ? std::chrono::hours(24 * 365)
                                          : std::chrono::milliseconds(Number(hold, 3'600'000));
        } else if (arg == "--repeat-times") {
            options.repeatTimes = static_cast<int>(Number(value(), 100));
        } else if (arg == "--hangup-after-commit") {
            options.hangUpAfterCommit = true;
        } else if (arg == "--busy-bit-after-commit") {
            options.busyBitAfterCommit = static_cast<int>(Number(value(), 1));
        } else if (arg == "--silent-after-commit") {
            options.silentAfterCommit = true;
        } else if (arg == "--bikes") {
            // Replaces the whole list, as --serials does, so the later of the two options wins.
            options.bikes = sim::NumberedBikes(Number(value(), 10000));
        } else if (arg == "--serials") {
            options.bikes.clear();
            std::stringstream list(value());
            // "A,B" gives two bikes. An empty piece between commas counts as a bike with an empty
            // serial number, while a comma at the very end adds none.
            for (std::string serial; std::getline(list, serial, ',');) {
                options.bikes.push_back(serial);
            }
        } else if (arg == "--bike-away") {
            options.bikeAway = std::chrono::milliseconds(Number(value(), 3'600'000));
        } else if (arg == "--bike-stay") {
            options.bikeStay = std::chrono::milliseconds(Number(value(), 3'600'000));
        } else if (arg == "--image") {
            imagePath = value();
        } else if (arg == "--save-committed") {
            savePath = value();
        } else {
            Usage("unknown option " + arg);
        }
    }

    // Blocked before the serving thread starts, so only sigtimedwait below receives them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // New threads inherit the mask of the thread that creates them. Without the block, the default
    // action of either signal would end the process at once, and the committed settings would not
    // be saved.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        // Built inside the try block so that an exception from here on ends in a message and
        // status 1.
        sim::SimulatedDebugger debugger(options);
        if (!imagePath.empty()) {
            settings::SettingsImage image;
            settings::LoadSettingsFile(imagePath, image);
            // Set before start, so serving begins with the settings from the file.
            debugger.setImage(image);
        }
        debugger.start();
        // endl flushes as well: a script reading the path through a pipe gets it while the
        // simulator keeps running.
        std::cout << debugger.devicePath() << std::endl;

        // A hung-up line ends the run as well.
        const timespec tick{0, 200'000'000};
        // sigtimedwait returns the signal's number when one arrives and -1 after 200 ms without
        // one, so the line is checked about five times a second and a signal ends the wait at
        // once.
        while (!debugger.hungUp() && sigtimedwait(&signals, nullptr, &tick) < 0) {
        }
        // Serving stops before the committed image is read for the file.
        debugger.stop();
        if (!savePath.empty()) {
            settings::SaveSettingsFile(savePath, debugger.committedImage());
        }
    } catch (const std::exception& error) {
        std::cerr << "ebikeset-sim: " << error.what() << '\n';
        return 1;
    }
    // A signal and a hung-up line both count as a normal end.
    return 0;
}
