/*
 * Plays the device end of a serial line from a single serving thread. Each pass of run() updates
 * the bikes, the status and the busy bits, writes a piece of the queued output, then sleeps in
 * ppoll and feeds what arrives to a frame receiver. The receiver's sink calls handleFrame, which
 * changes the working image and queues answers for later passes. Public methods run on other
 * threads: they share state under m_mutex, cut the sleep short through a pipe and wait for
 * progress on m_changed. A commit copies the working image to the committed one when both busy
 * bits are down.
 */
#include "sim/simulated_debugger.h"

#include "link/frame.h"
#include "link/receiver.h"
#include "settings/fields.h"
#include "sim/pty.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace sim {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// 10 bits per byte at 115200 baud.
constexpr auto kByteTime = std::chrono::nanoseconds(1'000'000'000LL * 10 / proto::lineRate);

// How long a bike that is done stays on line before it is unplugged.
constexpr auto kBikeLinger = 300ms;

// Clips the text to the block, zeroes the whole block so that a shorter text leaves nothing of a
// longer one behind, and stores the clipped length: "HW-V2.1" gives 7 where the block has room for
// it.
void PutText(SettingsImage& image, const settings::Block& block, std::string_view text) {
    text = text.substr(0, block.capacity);
    std::fill_n(image.bytes.begin() + block.offset, block.capacity, 0);
    std::copy(text.begin(), text.end(), image.bytes.begin() + block.offset);
    image.bytes[block.lengthAt()] = static_cast<std::uint8_t>(text.size());
}

// Fills the bytes of a block that no field covers with base + block byte.
void FillCarried(SettingsImage& image, const settings::Block& block, std::uint8_t base) {
    // One flag per block byte, so the block's capacity and the extent of its fields must stay
    // within 64.
    std::array<bool, 64> used{};
    for (const settings::Field& field : settings::NumericFields) {
        if (field.block->objectId == block.objectId) {
            // A field of width 2 and count 9 marks 18 bytes from its offset.
            std::fill_n(used.begin() + field.offset, field.width * field.count, true);
        }
    }
    for (std::size_t i = 0; i < block.capacity; ++i) {
        if (!used[i]) {
            // The sum is cut to eight bits; with base 0xA0, byte 5 becomes 0xA5 if no field covers
            // it.
            image.bytes[block.offset + i] = static_cast<std::uint8_t>(base + i);
        }
    }
}

// Stands in for the real sink when garbage is tried out, so that a trial parse records no frame
// and triggers no answer.
struct CountingSink : proto::FrameSink {
    std::size_t frames = 0;
    std::size_t lastLength = 0;
    void DispatchFrame(const proto::FrameReceiver& rx) override {
        ++frames;
        lastLength = static_cast<std::size_t>(rx.expectedLength);
    }
};

// Garbage in front of frame must not hide it: a fresh receiver fed both finds exactly the frame.
bool LeavesFrameIntact(const std::vector<std::uint8_t>& garbage,
                       const std::vector<std::uint8_t>& frame) {
    proto::FrameReceiver rx;
    CountingSink sink;
    proto::AVS1ReceiveData(rx, garbage.data(), garbage.size(), sink);
    proto::AVS1ReceiveData(rx, frame.data(), frame.size(), sink);
    // The length tells the real frame from one formed by chance in the garbage. rxCount back at
    // zero shows that no half-read frame is left to swallow the bytes that follow.
    return sink.frames == 1 && sink.lastLength == frame.size() && rx.rxCount == 0;
}

} // namespace

SettingsImage DefaultControllerImage() {
    using namespace settings;
    SettingsImage image;
    PutText(image, hardwareVersion, "HW-V2.1");
    PutText(image, softwareVersion, "SW-V1.6.3");
    PutText(image, modelName, "VT-500M");
    PutText(image, serialNumber, "VT5M2024110701");

    Set(image, startupAngle, 90);
    // Set does not go through PutText, so the numeric blocks get their length byte by hand, here
    // and below.
    image.bytes[startupAngleBlock.lengthAt()] = startupAngleBlock.capacity;

    Set(image, speedLimit, 2500);
    Set(image, wheelSizeCode, 0x01B5); // 27.5
    Set(image, circumference, 2200);
    image.bytes[speedWheelBlock.lengthAt()] = speedWheelBlock.capacity;

    // Touches just the bytes no field covers, so it cannot disturb the values set for this block.
    FillCarried(image, assistBlock, 0xA0);
    constexpr std::array<std::uint16_t, 9> kAccelerations{1, 2, 2, 3, 4, 5, 6, 7, 8};
    for (std::size_t level = 0; level < 9; ++level) {
        Set(image, levelAcceleration, kAccelerations[level], level);
    }
    Set(image, rampCurve1, 100);
    Set(image, rampCurve2, 200);
    Set(image, rampCurve3, 300);
    image.bytes[assistBlock.lengthAt()] = assistBlock.capacity;

    FillCarried(image, systemBlock, 0x50);
    Set(image, ratedVoltage, 36);
    Set(image, maxCurrent, 15);
    Set(image, overCutVoltage, 42);
    Set(image, lowCutVoltage, 30000);
    Set(image, restoreVoltage, 32000);
    Set(image, motorType, 1);
    Set(image, polePairs, 8);
    Set(image, speedSensor, 1);
    Set(image, tempSensor, 1);
    Set(image, reductionRatio, 1250);
    constexpr std::array<std::uint16_t, 9> kCurrents{20, 30, 40, 50, 60, 70, 80, 90, 100};
    constexpr std::array<std::uint16_t, 9> kSpeeds{30, 40, 50, 60, 70, 80, 90, 95, 100};
    for (std::size_t level = 0; level < 9; ++level) {
        Set(image, levelCurrentLimit, kCurrents[level], level);
        Set(image, levelSpeedLimit, kSpeeds[level], level);
    }
    image.bytes[systemBlock.lengthAt()] = systemBlock.capacity;
    return image;
}

// With n = 3 the last serial is VT5M2024110703. With n = 0 the list is empty, which as
// Options::bikes selects the single permanent controller.
std::vector<std::string> NumberedBikes(std::size_t n) {
    std::vector<std::string> serials;
    for (std::size_t i = 0; i < n; ++i) {
        serials.push_back("VT5M" + std::to_string(2024110701 + i));
    }
    return serials;
}

// Bytes waiting for the line, and the timing of the work they report. Touched by the serving
// thread only.
struct SimulatedDebugger::Output {
    std::deque<std::uint8_t> pending;
    std::size_t queued = 0;   // bytes ever queued
    std::size_t consumed = 0; // bytes ever sent or dropped
    // The value of queued right after the latest read-all answer. If it is 300, the answer has
    // left the queue once consumed reaches 300.
    std::size_t answerEnd = 0;
    // The default lies in the clock's past, so the first write need not wait.
    Clock::time_point nextWrite{};
    Clock::time_point busy0Until{};
    Clock::time_point busy1Until{};
    std::mt19937 rng;
};

// The delegated constructor has finished before this body runs, so if OpenPty throws, the
// destructor still runs and closes the pipe.
SimulatedDebugger::SimulatedDebugger(Options options) : SimulatedDebugger(-1, std::move(options)) {
    const Pty pty = OpenPty();
    m_fd = pty.master;
    m_devicePath = pty.slavePath;
}

// In bikes mode the controller starts off line, whatever controllerOnline says; serveBikes brings
// it on line with the first bike.
SimulatedDebugger::SimulatedDebugger(int masterFd, Options options)
    : m_options(std::move(options)), m_fd(masterFd), m_debuggerLinked(m_options.debuggerLinked),
      m_controllerOnline(m_options.controllerOnline && m_options.bikes.empty()),
      m_working(DefaultControllerImage()), m_committed(m_working), m_bikeImage(m_working) {
    int pipeFds[2];
    // Non-blocking on both ends: wake() must not stall on a full pipe, and the draining loop in
    // run() ends when the pipe is empty.
    if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        // The destructor does not run for an exception thrown here, so the descriptor taken over
        // from the caller is closed by hand. It is -1 when the other constructor delegates.
        if (m_fd >= 0) {
            close(m_fd);
        }
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    m_wakeRead = pipeFds[0];
    m_wakeWrite = pipeFds[1];
}

SimulatedDebugger::~SimulatedDebugger() {
    // The thread polls these descriptors, so it has to be joined before they are closed.
    stop();
    if (m_fd >= 0) {
        close(m_fd);
    }
    close(m_wakeRead);
    close(m_wakeWrite);
}

// Does nothing while serving, after a hang-up or without a descriptor. A start after stop() begins
// with an empty queue, because Output lives inside run() and unsent bytes go with it.
void SimulatedDebugger::start() {
    std::lock_guard lock(m_mutex);
    if (m_running || m_hungUp || m_fd < 0) {
        return;
    }
    m_running = true;
    m_stopRequested = false;
    m_thread = std::thread(&SimulatedDebugger::run, this);
}

void SimulatedDebugger::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
    }
    wake();
    // Joined without the mutex, since run() needs it to see the request and to finish.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    m_running = false;
}

SettingsImage SimulatedDebugger::image() const {
    std::lock_guard lock(m_mutex);
    return m_working;
}

SettingsImage SimulatedDebugger::committedImage() const {
    std::lock_guard lock(m_mutex);
    return m_committed;
}

void SimulatedDebugger::setImage(const SettingsImage& image) {
    std::lock_guard lock(m_mutex);
    m_working = image;
    m_committed = image;
    m_bikeImage = image;
}

std::vector<std::vector<std::uint8_t>> SimulatedDebugger::receivedFrames() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

bool SimulatedDebugger::waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_received.size() >= count; });
}

std::size_t SimulatedDebugger::bytesSent() const {
    std::lock_guard lock(m_mutex);
    return m_bytesSent;
}

void SimulatedDebugger::setDebuggerLinked(bool linked) {
    {
        std::lock_guard lock(m_mutex);
        m_debuggerLinked = linked;
        // The frame is not queued here because Output belongs to the serving thread; the flag asks
        // that thread to do it on its next pass.
        m_statusDue = true;
    }
    wake();
}

void SimulatedDebugger::setControllerOnline(bool online) {
    {
        std::lock_guard lock(m_mutex);
        m_controllerOnline = online;
        m_statusDue = true;
    }
    wake();
}

void SimulatedDebugger::hangUp() {
    std::unique_lock lock(m_mutex);
    // With no thread serving, the descriptor can be closed right here. Otherwise the thread has to
    // close it, as it uses m_fd while the mutex is free.
    if (!m_running) {
        closeLine();
        return;
    }
    m_hangUpRequested = true;
    lock.unlock();
    wake();
    lock.lock();
    // Also ends when serving stops for another reason, so a stop() at the same moment cannot leave
    // the caller waiting forever.
    m_changed.wait(lock, [&] { return m_hungUp || !m_running; });
}

bool SimulatedDebugger::hungUp() const {
    std::lock_guard lock(m_mutex);
    return m_hungUp;
}

void SimulatedDebugger::wake() {
    const std::uint8_t byte = 1;
    // The result does not matter: if the pipe is full, the bytes already in it wake the poll.
    [[maybe_unused]] const auto written = write(m_wakeWrite, &byte, 1);
}

// Called with the mutex held.
void SimulatedDebugger::closeLine() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    m_hungUp = true;
    m_changed.notify_all();
}

std::uint8_t SimulatedDebugger::statusBits() const {
    return static_cast<std::uint8_t>((m_controllerOnline ? proto::statusControllerOnlineBit : 0) |
                                     (m_debuggerLinked ? proto::statusDebuggerLinkedBit : 0) |
                                     (m_busy0 ? proto::statusBusy0Bit : 0) |
                                     (m_busy1 ? proto::statusBusy1Bit : 0));
}

// Called with the mutex held. Garbage goes in front of the frame and counts in queued, so
// answerEnd covers it too.
void SimulatedDebugger::queueFrame(Output& out, std::uint8_t control, std::uint16_t objectId,
                                   const std::uint8_t* payload, std::size_t n, bool corrupt) {
    std::vector<std::uint8_t> frame(n + proto::minFrameLength);
    proto::BuildFrame(control, objectId, payload, n, frame.data());
    if (m_options.garbage) {
        std::uniform_int_distribution<int> length(1, 12);
        std::uniform_int_distribution<int> byte(0, 255);
        std::vector<std::uint8_t> garbage;
        // A stray start byte could open a false frame that eats into the real one, so garbage is
        // drawn again until the frame survives it.
        do {
            garbage.resize(static_cast<std::size_t>(length(out.rng)));
            for (std::uint8_t& b : garbage) {
                // Every fourth byte a stray start byte, so the receiver has to slide past them.
                const int value = byte(out.rng);
                b = value % 4 == 0 ? proto::startByte : static_cast<std::uint8_t>(value);
            }
        } while (!LeavesFrameIntact(garbage, frame));
        out.pending.insert(out.pending.end(), garbage.begin(), garbage.end());
        out.queued += garbage.size();
    }
    if (corrupt) {
        // XOR with a non-zero value changes the byte in every case, for example 0x10 to 0x4A. It
        // comes after the garbage check, which needs the intact frame.
        frame.back() ^= 0x5A;
    }
    out.pending.insert(out.pending.end(), frame.begin(), frame.end());
    out.queued += frame.size();
}

// Called with the mutex held.
void SimulatedDebugger::queueStatus(Output& out) {
    // handleFrame counts a commit before it queues the status, so the commit's own status frame is
    // held back as well.
    if (m_options.silentAfterCommit && m_commits > 0) {
        return;
    }
    const std::array<std::uint8_t, 2> payload{0x00, 0x00};
    queueFrame(out, statusBits(), proto::statusObjectId, payload.data(), payload.size());
}

// Called with the mutex held.
void SimulatedDebugger::queueReadAllAnswer(Output& out) {
    // Ids that name no object stand for "none" when the faults do not apply yet.
    const bool faulty = !m_options.faultsOnlyAfterCommit || m_commits > 0;
    const std::uint16_t missingObject = faulty ? m_options.missingObject.value_or(0) : 0;
    const std::uint16_t corruptObject = faulty ? m_options.corruptObject.value_or(0) : 0;
    const std::uint16_t repeatedObject =
        faulty ? m_options.repeatedObject : Options{}.repeatedObject;
    const int repeatTimes = faulty ? m_options.repeatTimes : Options{}.repeatTimes;
    const auto answered = [&](std::uint16_t id) {
        return id != missingObject && id != corruptObject;
    };
    const auto& blocks = settings::ParameterBlocks;
    auto repeated = std::find_if(blocks.begin(), blocks.end(), [&](const settings::Block& b) {
        return b.objectId == repeatedObject;
    });
    // An id that is not among the parameter blocks falls back to the first block.
    if (repeated == blocks.end()) {
        repeated = blocks.begin();
    }
    // Moves on to the next answered block, wrapping from the last to the first. The bound on i
    // ends the search after one round even if no block is answered.
    for (std::size_t i = 0; i < blocks.size() && !answered(repeated->objectId); ++i) {
        repeated = std::next(repeated) == blocks.end() ? blocks.begin() : std::next(repeated);
    }

    // m_working already holds the new writes while a commit is pending, so the old settings come
    // from m_committed. At other times a read also shows writes that were not committed.
    const SettingsImage& source = m_applyingCommit ? m_committed : m_working;
    // Raised before the status is queued, so the frame that leads the answer already shows the
    // bit.
    m_busy0 = true;
    queueStatus(out);
    for (auto block = blocks.begin(); block != blocks.end(); ++block) {
        if (block->objectId == missingObject) {
            continue;
        }
        // A text block sends its stored length, not its capacity; the minimum keeps an oversized
        // length byte from reading past the block.
        const std::size_t n =
            settings::IsTextBlock(*block)
                ? std::min<std::size_t>(source.bytes[block->lengthAt()], block->capacity)
                : block->capacity;
        const bool corrupt = block->objectId == corruptObject;
        // With repeatTimes 2 the chosen block goes out twice in a row; with 0 it is left out.
        for (int copy = 0; copy < (block == repeated ? repeatTimes : 1); ++copy) {
            queueFrame(out, 0x00, block->objectId, source.bytes.data() + block->offset, n, corrupt);
        }
    }
    out.answerEnd = out.queued;
    out.busy0Until = Clock::now() + m_options.busyHold;
    // Needs a commit made since this bike arrived: with commitsAtArrival 2 and m_commits 3 the
    // read counts, with both at 2 it does not. Once set, it stays until serveBikes clears it.
    m_bike.readBack = m_bike.readBack || (m_bike.online && m_commits > m_bike.commitsAtArrival);
}

// Called with the mutex held.
void SimulatedDebugger::serveBikes(Output& out, Clock::time_point now) {
    if (!m_bike.online && m_bike.next < m_options.bikes.size() && now >= m_bike.arrives) {
        // Starts from m_bikeImage rather than m_working, so what was written to the bike before
        // does not carry over.
        SettingsImage image = m_bikeImage;
        PutText(image, settings::serialNumber, m_options.bikes[m_bike.next++]);
        m_working = image;
        m_committed = image;
        m_controllerOnline = true;
        m_bike.online = true;
        m_bike.commitsAtArrival = m_commits;
        m_bike.readBack = false;
        m_bike.leaves = now + m_options.bikeStay;
        queueStatus(out);
    }
    // Waits until the answer has left the queue, then brings the departure forward. The minimum
    // never prolongs the stay, and clearing readBack keeps later passes from starting the linger
    // again.
    if (m_bike.online && m_bike.readBack && out.consumed >= out.answerEnd) {
        m_bike.leaves = std::min(m_bike.leaves, now + kBikeLinger);
        m_bike.readBack = false;
    }
    if (m_bike.online && now >= m_bike.leaves) {
        m_controllerOnline = false;
        m_bike.online = false;
        // Also set after the last bike, where the check on next keeps it without effect.
        m_bike.arrives = now + m_options.bikeAway;
        queueStatus(out);
    }
}

// Called with the mutex held.
void SimulatedDebugger::handleFrame(const std::uint8_t* frame, std::size_t length, Output& out) {
    // Recorded and announced before any check, so waitForFrames also counts frames that get no
    // answer.
    m_received.emplace_back(frame, frame + length);
    m_changed.notify_all();
    if (!m_debuggerLinked || !m_controllerOnline) {
        return;
    }
    const std::uint8_t control = frame[proto::controlByteAt];
    const std::uint16_t objectId = proto::ObjectIdOf(frame);
    if (objectId == proto::statusObjectId) {
        if (control == proto::cmdReadAll) {
            queueReadAllAnswer(out);
            return;
        }
        if (control != proto::cmdCommit) {
            return;
        }
        // Takes effect when the busy bits drop; until then a read gives the settings before.
        m_applyingCommit = true;
        ++m_commits;
        const auto hold = m_options.busyAfterCommit.value_or(m_options.busyHold);
        m_busy1 = true;
        // busyHold applies to busy1 unless that is the bit chosen for the commit. With
        // busyAfterCommit 200 ms, bit 0 and busyHold 50 ms, busy1 drops after about 50 ms and
        // busy0 after 200 ms, and the commit takes effect then.
        out.busy1Until =
            Clock::now() + (m_options.busyBitAfterCommit == 1 ? hold : m_options.busyHold);
        if (m_options.busyBitAfterCommit == 0) {
            m_busy0 = true;
            out.busy0Until = Clock::now() + hold;
        }
        queueStatus(out);
        return;
    } else {
        const settings::Block* block = settings::BlockForObject(objectId);
        if (control != proto::cmdWrite || block == nullptr) {
            return;
        }
        // Writes are counted just when this option is set. With a value of 3, the first two are
        // handled as usual and the third is neither applied nor acknowledged; run() closes the
        // line on its next pass.
        if (m_options.hangUpAfterWrites && ++m_writesReceived >= *m_options.hangUpAfterWrites) {
            m_hangUpRequested = true;
            return;
        }
        // An unset option compares unequal to every id. An ignored write still raises busy1 and
        // gets a status frame below, so it looks like an applied one.
        if (objectId != m_options.ignoreWriteObject) {
            // The subtraction cannot wrap, because the sink in run() passes on no frame shorter
            // than minFrameLength. A longer payload is cut to the block; a shorter one leaves the
            // bytes behind it as they were and lowers the length byte.
            const std::size_t n = std::min(length - proto::minFrameLength, block->capacity);
            std::copy_n(frame + proto::headerSize, n, m_working.bytes.begin() + block->offset);
            m_working.bytes[block->lengthAt()] = static_cast<std::uint8_t>(n);
        }
    }
    m_busy1 = true;
    out.busy1Until = Clock::now() + m_options.busyHold;
    queueStatus(out);
}

void SimulatedDebugger::run() {
    // Leads from the receiver back to this object. It is called from within AVS1ReceiveData, which
    // run() calls with the mutex held, as handleFrame requires.
    struct Sink : proto::FrameSink {
        SimulatedDebugger* self;
        Output* out;
        void DispatchFrame(const proto::FrameReceiver& rx) override {
            if (rx.expectedLength >= static_cast<std::int32_t>(proto::minFrameLength)) {
                self->handleFrame(rx.rxBuffer.data(), static_cast<std::size_t>(rx.expectedLength),
                                  *out);
            }
        }
    };
    Output out;
    out.rng.seed(m_options.seed);
    m_bike.arrives = Clock::now() + m_options.bikeAway;
    Sink sink;
    sink.self = this;
    sink.out = &out;
    proto::FrameReceiver rx;
    std::uniform_int_distribution<std::size_t> pieceSize(1, 24);
    std::uniform_int_distribution<int> gapMicroseconds(0, 1500);
    Clock::time_point nextStatus = Clock::now();
    std::array<std::uint8_t, 4096> buffer{};

    std::unique_lock lock(m_mutex);
    while (!m_stopRequested) {
        if (m_hangUpRequested) {
            closeLine();
            break;
        }
        // Nobody holds the other side open: a real line would lose what is sent now.
        pollfd probe{m_fd, 0, 0};
        // No events are asked for and the time-out is zero: poll reports POLLHUP unasked, and this
        // is just a look.
        const bool peerAbsent = poll(&probe, 1, 0) == 1 && (probe.revents & POLLHUP) != 0;

        Clock::time_point now = Clock::now();
        if (!m_options.bikes.empty()) {
            serveBikes(out, now);
        }
        if (m_statusDue) {
            m_statusDue = false;
            queueStatus(out);
        }
        if (m_options.statusPeriod > 0ms && now >= nextStatus) {
            queueStatus(out);
            // After a stall the missed periods are not made up one by one. Due at 1000 ms, period
            // 100 ms, now 1350 ms: the next is due at 1350, not 1100.
            nextStatus = std::max(nextStatus + m_options.statusPeriod, now);
        }
        // Both conditions are needed: a slow line may still be sending the answer after the hold,
        // and a fast one may be done before it.
        if (m_busy0 && out.consumed >= out.answerEnd && now >= out.busy0Until) {
            m_busy0 = false;
            queueStatus(out);
        }
        if (m_busy1 && now >= out.busy1Until) {
            m_busy1 = false;
            queueStatus(out);
        }
        if (m_applyingCommit && !m_busy0 && !m_busy1) {
            // Writes that arrived while the bits were up are in m_working by now, so this commit
            // keeps them too.
            m_committed = m_working;
            m_applyingCommit = false;
            m_hangUpRequested = m_hangUpRequested || m_options.hangUpAfterCommit;
        }
        if (peerAbsent) {
            // Dropped bytes count as consumed, or answerEnd would never be reached and busy0 would
            // stay up. They do not count in m_bytesSent.
            out.consumed += out.pending.size();
            out.pending.clear();
        }

        if (!out.pending.empty() && now >= out.nextWrite) {
            std::size_t n = std::min(out.pending.size(), buffer.size());
            if (m_options.chunks) {
                n = std::min(n, pieceSize(out.rng));
            } else if (m_options.paced) {
                n = std::min<std::size_t>(n, 16);
            }
            if (m_options.hangUpAfterBytes) {
                // Cuts the piece so that the total ends exactly on the limit: with a limit of 100
                // and 90 sent, at most 10 go out. As the total never passes the limit, the
                // difference cannot wrap.
                n = std::min(n, *m_options.hangUpAfterBytes - m_bytesSent);
            }
            std::copy_n(out.pending.begin(), n, buffer.begin());
            // The mutex is free during the system call, so callers are not held up. The queue
            // cannot change meanwhile, as no other thread touches it.
            lock.unlock();
            const ssize_t written = write(m_fd, buffer.data(), n);
            lock.lock();
            // A write that fails or would block leaves its bytes in the queue for a later pass.
            if (written > 0) {
                const auto sent = static_cast<std::size_t>(written);
                out.pending.erase(out.pending.begin(), out.pending.begin() + written);
                out.consumed += sent;
                m_bytesSent += sent;
                m_changed.notify_all();
                now = Clock::now();
                out.nextWrite = now;
                if (m_options.paced) {
                    // A byte takes 86805 ns at this rate, so a full piece of 16 delays the next
                    // write by about 1.39 ms.
                    out.nextWrite += sent * kByteTime;
                }
                if (m_options.chunks) {
                    out.nextWrite += std::chrono::microseconds(gapMicroseconds(out.rng));
                }
            }
            if (m_options.hangUpAfterBytes && m_bytesSent >= *m_options.hangUpAfterBytes) {
                closeLine();
                break;
            }
        }

        // Sleep at most one second; each pending event below can bring the deadline forward.
        Clock::time_point deadline = now + 1s;
        if (m_options.statusPeriod > 0ms) {
            deadline = std::min(deadline, nextStatus);
        }
        if (m_busy0) {
            // The hold may be over while answer bytes still wait; the floor of 1 ms keeps the loop
            // from spinning until they are gone.
            deadline = std::min(deadline, std::max(out.busy0Until, now + 1ms));
        }
        if (m_busy1) {
            deadline = std::min(deadline, out.busy1Until);
        }
        const bool writeReady = !out.pending.empty() && now >= out.nextWrite;
        if (!out.pending.empty() && !writeReady) {
            deadline = std::min(deadline, out.nextWrite);
        }
        if (peerAbsent) {
            // The line is not polled while the peer is absent, so its arrival is noticed by
            // looking again every 20 ms.
            deadline = std::min(deadline, now + 20ms);
        }
        if (m_bike.online) {
            deadline = std::min(deadline, std::max(m_bike.leaves, now + 1ms));
        } else if (m_bike.next < m_options.bikes.size()) {
            deadline = std::min(deadline, std::max(m_bike.arrives, now));
        }
        const auto wait = std::max(deadline - now, Clock::duration::zero());
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
        // Split for ppoll: a wait of 20 ms becomes 0 s and 20,000,000 ns.
        const timespec timeout{static_cast<time_t>(seconds.count()),
                               static_cast<long>((wait - seconds) / 1ns)};
        std::array<pollfd, 2> fds{
            pollfd{m_wakeRead, POLLIN, 0},
            pollfd{m_fd, static_cast<short>(POLLIN | (writeReady ? POLLOUT : 0)), 0}};
        lock.unlock();
        // An absent peer keeps POLLHUP raised, which would end every wait at once, so just the
        // pipe is polled then.
        ppoll(fds.data(), peerAbsent ? 1 : 2, &timeout, nullptr);
        std::uint8_t drain[64];
        // Bytes left in the pipe would make the next poll return at once. No request is lost by
        // draining, since callers set their flags before they wake and the next pass reads the
        // flags.
        while (read(m_wakeRead, drain, sizeof drain) > 0) {
        }
        ssize_t got = 0;
        while (!peerAbsent && (fds[1].revents & POLLIN) != 0 &&
               (got = read(m_fd, buffer.data(), buffer.size())) > 0) {
            lock.lock();
            // rx outlives the pass, so a frame split over several reads is put together here.
            proto::AVS1ReceiveData(rx, buffer.data(), static_cast<std::size_t>(got), sink);
            lock.unlock();
        }
        lock.lock();
    }
    // Reached by stop and hang-up alike; the notification releases a caller still waiting in
    // hangUp().
    m_running = false;
    m_changed.notify_all();
}

} // namespace sim
