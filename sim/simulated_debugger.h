#pragma once
#include "settings/settings_image.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sim {

using settings::SettingsImage;

// A controller as it might leave the factory: texts, speed and wheel, assist and system values
// within the window's ranges, recognisable non-zero carried bytes, and length bytes as a read
// leaves them (text length for texts, full capacity for the others).
SettingsImage DefaultControllerImage();

// How one simulated debugger behaves. The defaults give a healthy, linked debugger with its
// controller on line.
struct Options {
    bool debuggerLinked = true;
    bool controllerOnline = true;
    // Random bytes (stray start bytes among them) between frames.
    bool garbage = false;
    // Responses for this object go out with a wrong checksum.
    std::optional<std::uint16_t> corruptObject;
    // Responses for this object are never sent.
    std::optional<std::uint16_t> missingObject;
    // Writes to this object are taken but not applied.
    std::optional<std::uint16_t> ignoreWriteObject;
    // The parameter object answered twice, so that a read gives nine counted responses. When it
    // is the missing or corrupted one, the next object in the answer order is repeated instead.
    std::uint16_t repeatedObject = 0x6000;
    // How often the repeated object is answered.
    int repeatTimes = 2;
    // Output in random pieces with short random gaps.
    bool chunks = false;
    // Seeds the garbage and the chunking.
    std::uint32_t seed = 1;
    // Output no faster than the line rate, 10 bits per byte.
    bool paced = false;
    // Closes its end once this many bytes have been sent.
    std::optional<std::size_t> hangUpAfterBytes;
    // Closes its end once this many write frames have been received.
    std::optional<std::size_t> hangUpAfterWrites;
    // Interval of the unrequested status frames; zero sends them only when the status changes.
    std::chrono::milliseconds statusPeriod{100};
    // How long a busy bit stays up after the work it reports.
    std::chrono::milliseconds busyHold{50};
    // The missing, corrupted and repeated object apply only to reads answered after a commit (a
    // read-back), not to the reads before.
    bool faultsOnlyAfterCommit = false;
    // How long a busy bit stays up after a commit, instead of busyHold, and which one (0 or 1).
    std::optional<std::chrono::milliseconds> busyAfterCommit;
    int busyBitAfterCommit = 1;
    // No status frame at all once a commit arrived.
    bool silentAfterCommit = false;
    // Closes its end once a commit has taken effect.
    bool hangUpAfterCommit = false;
    // Bikes that come to the debugger one after another, by serial number: each comes on line
    // with the default settings and its own serial number, and goes off line again, the debugger
    // staying linked. Empty: one controller all along.
    std::vector<std::string> bikes;
    // Without a controller before each bike comes.
    std::chrono::milliseconds bikeAway{500};
    // On line at most; a bike leaves sooner, shortly after its settings were read back after a
    // commit, as a technician unplugs a bike that is done.
    std::chrono::milliseconds bikeStay{10000};
};

// n serial numbers that follow the default controller's: VT5M2024110701, VT5M2024110702, ...
std::vector<std::string> NumberedBikes(std::size_t n);

// The debugger's side of the line, with the controller behind it, served on its own thread.
// It streams status frames, answers a read-all request with nine counted responses, applies
// write frames to its working image and copies it to the committed image when a commit request
// has been applied (its busy bit drops); a read before that gives the settings as they were.
// While the peer has not opened the other side of a pty, nothing is sent.
class SimulatedDebugger {
  public:
    // Opens a pty of its own; the tool opens devicePath().
    explicit SimulatedDebugger(Options options = {});
    // Serves masterFd (the master of a pty or any non-blocking stream), which it then owns.
    SimulatedDebugger(int masterFd, Options options);
    ~SimulatedDebugger();

    SimulatedDebugger(const SimulatedDebugger&) = delete;
    SimulatedDebugger& operator=(const SimulatedDebugger&) = delete;

    // Path of the pty's other side; empty when constructed from a descriptor.
    const std::string& devicePath() const { return m_devicePath; }

    void start();
    // Stops serving and joins the thread; the descriptor stays open until destruction.
    void stop();

    SettingsImage image() const;          // working image
    SettingsImage committedImage() const; // what the last commit kept
    // Sets both the working and the committed image, and what each coming bike holds.
    void setImage(const SettingsImage& image);

    // Every frame received, whole and in order, whether it was answered or not.
    std::vector<std::vector<std::uint8_t>> receivedFrames() const;
    // True once at least count frames have been received; false when the time-out passes first.
    bool waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const;
    std::size_t bytesSent() const;

    // Take effect at once: a status frame with the new bits follows.
    void setDebuggerLinked(bool linked);
    void setControllerOnline(bool online);
    // Closes its end now; the peer sees the device gone. Serving ends.
    void hangUp();
    bool hungUp() const;

  private:
    struct Output;
    void run();
    void wake();
    void handleFrame(const std::uint8_t* frame, std::size_t length, Output& out);
    void queueStatus(Output& out);
    void queueFrame(Output& out, std::uint8_t control, std::uint16_t objectId,
                    const std::uint8_t* payload, std::size_t n, bool corrupt = false);
    void queueReadAllAnswer(Output& out);
    std::uint8_t statusBits() const;
    void closeLine();

    Options m_options;
    std::string m_devicePath;
    int m_fd = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_hangUpRequested = false;
    bool m_hungUp = false;
    bool m_statusDue = false;
    bool m_debuggerLinked;
    bool m_controllerOnline;
    bool m_busy0 = false;
    bool m_busy1 = false;
    SettingsImage m_working;
    SettingsImage m_committed;
    SettingsImage m_bikeImage; // what each coming bike holds, its serial number apart
    std::vector<std::vector<std::uint8_t>> m_received;
    std::size_t m_writesReceived = 0;
    std::size_t m_commits = 0;
    bool m_applyingCommit = false; // a commit whose busy bit is still up
    // The bike on line, in bikes mode; touched by the serving thread only.
    struct Bike {
        std::size_t next = 0; // the bike to come next
        bool online = false;
        std::size_t commitsAtArrival = 0;
        bool readBack = false; // a read after a commit has been answered
        std::chrono::steady_clock::time_point arrives{};
        std::chrono::steady_clock::time_point leaves{};
    } m_bike;
    void serveBikes(Output& out, std::chrono::steady_clock::time_point now);
    std::size_t m_bytesSent = 0;
};

} // namespace sim
