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
constexpr auto kByteTime = std::chrono::nanoseconds(1'000'000'000LL * 10 / 115200);

void PutText(SettingsImage& image, const settings::Block& block, std::string_view text) {
    std::copy(text.begin(), text.end(), image.bytes.begin() + block.offset);
    image.bytes[block.lengthAt()] = static_cast<std::uint8_t>(text.size());
}

// Fills the bytes of a block that no field covers with base + block byte.
void FillCarried(SettingsImage& image, const settings::Block& block, std::uint8_t base) {
    std::array<bool, 64> used{};
    for (const settings::Field& field : settings::NumericFields) {
        if (field.objectId == block.objectId) {
            std::fill_n(used.begin() + field.offset, field.width * field.count, true);
        }
    }
    for (std::size_t i = 0; i < block.capacity; ++i) {
        if (!used[i]) {
            image.bytes[block.offset + i] = static_cast<std::uint8_t>(base + i);
        }
    }
}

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
    image.bytes[startupAngleBlock.lengthAt()] = startupAngleBlock.capacity;

    Set(image, speedLimit, 2500);
    Set(image, wheelSizeCode, 0x01B5); // 27.5
    Set(image, circumference, 2200);
    image.bytes[speedWheelBlock.lengthAt()] = speedWheelBlock.capacity;

    FillCarried(image, assistBlock, 0xA0);
    constexpr std::array<std::uint16_t, 9> accelerations{1, 2, 2, 3, 4, 5, 6, 7, 8};
    for (std::size_t level = 0; level < 9; ++level) {
        Set(image, levelAcceleration, accelerations[level], level);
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
    constexpr std::array<std::uint16_t, 9> currents{20, 30, 40, 50, 60, 70, 80, 90, 100};
    constexpr std::array<std::uint16_t, 9> speeds{30, 40, 50, 60, 70, 80, 90, 95, 100};
    for (std::size_t level = 0; level < 9; ++level) {
        Set(image, levelCurrentLimit, currents[level], level);
        Set(image, levelSpeedLimit, speeds[level], level);
    }
    image.bytes[systemBlock.lengthAt()] = systemBlock.capacity;
    return image;
}

// Bytes waiting for the line, and the timing of the work they report. Touched by the serving
// thread only.
struct SimulatedDebugger::Output {
    std::deque<std::uint8_t> pending;
    std::size_t queued = 0;   // bytes ever queued
    std::size_t consumed = 0; // bytes ever sent or dropped
    std::size_t answerEnd = 0;
    Clock::time_point nextWrite{};
    Clock::time_point busy0Until{};
    Clock::time_point busy1Until{};
    std::mt19937 rng;
};

SimulatedDebugger::SimulatedDebugger(Options options) : SimulatedDebugger(-1, std::move(options)) {
    const Pty pty = OpenPty();
    fd_ = pty.master;
    devicePath_ = pty.slavePath;
}

SimulatedDebugger::SimulatedDebugger(int masterFd, Options options)
    : options_(std::move(options)), fd_(masterFd), debuggerLinked_(options_.debuggerLinked),
      controllerOnline_(options_.controllerOnline), working_(DefaultControllerImage()),
      committed_(working_) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        if (fd_ >= 0) {
            close(fd_);
        }
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
}

SimulatedDebugger::~SimulatedDebugger() {
    stop();
    if (fd_ >= 0) {
        close(fd_);
    }
    close(wakeRead_);
    close(wakeWrite_);
}

void SimulatedDebugger::start() {
    std::lock_guard lock(mutex_);
    if (running_ || hungUp_ || fd_ < 0) {
        return;
    }
    running_ = true;
    stopRequested_ = false;
    thread_ = std::thread(&SimulatedDebugger::Run, this);
}

void SimulatedDebugger::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    Wake();
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    running_ = false;
}

SettingsImage SimulatedDebugger::image() const {
    std::lock_guard lock(mutex_);
    return working_;
}

SettingsImage SimulatedDebugger::committedImage() const {
    std::lock_guard lock(mutex_);
    return committed_;
}

void SimulatedDebugger::setImage(const SettingsImage& image) {
    std::lock_guard lock(mutex_);
    working_ = image;
    committed_ = image;
}

std::vector<std::vector<std::uint8_t>> SimulatedDebugger::receivedFrames() const {
    std::lock_guard lock(mutex_);
    return received_;
}

bool SimulatedDebugger::waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
}

std::size_t SimulatedDebugger::bytesSent() const {
    std::lock_guard lock(mutex_);
    return bytesSent_;
}

void SimulatedDebugger::setDebuggerLinked(bool linked) {
    {
        std::lock_guard lock(mutex_);
        debuggerLinked_ = linked;
        statusDue_ = true;
    }
    Wake();
}

void SimulatedDebugger::setControllerOnline(bool online) {
    {
        std::lock_guard lock(mutex_);
        controllerOnline_ = online;
        statusDue_ = true;
    }
    Wake();
}

void SimulatedDebugger::hangUp() {
    std::unique_lock lock(mutex_);
    if (!running_) {
        CloseLine();
        return;
    }
    hangUpRequested_ = true;
    lock.unlock();
    Wake();
    lock.lock();
    changed_.wait(lock, [&] { return hungUp_ || !running_; });
}

bool SimulatedDebugger::hungUp() const {
    std::lock_guard lock(mutex_);
    return hungUp_;
}

void SimulatedDebugger::Wake() {
    const std::uint8_t byte = 1;
    [[maybe_unused]] const auto written = write(wakeWrite_, &byte, 1);
}

// Called with the mutex held.
void SimulatedDebugger::CloseLine() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    hungUp_ = true;
    changed_.notify_all();
}

std::uint8_t SimulatedDebugger::StatusBits() const {
    return static_cast<std::uint8_t>((controllerOnline_ ? proto::statusControllerOnlineBit : 0) |
                                     (debuggerLinked_ ? proto::statusDebuggerLinkedBit : 0) |
                                     (busy0_ ? proto::statusBusy0Bit : 0) |
                                     (busy1_ ? proto::statusBusy1Bit : 0));
}

void SimulatedDebugger::QueueFrame(Output& out, std::uint8_t control, std::uint16_t objectId,
                                   const std::uint8_t* payload, std::size_t n, bool corrupt) {
    std::vector<std::uint8_t> frame(n + proto::minFrameLength);
    proto::BuildFrame(control, objectId, payload, n, frame.data());
    if (options_.garbage) {
        std::uniform_int_distribution<int> length(1, 12);
        std::uniform_int_distribution<int> byte(0, 255);
        std::vector<std::uint8_t> garbage;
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
        frame.back() ^= 0x5A;
    }
    out.pending.insert(out.pending.end(), frame.begin(), frame.end());
    out.queued += frame.size();
}

// Called with the mutex held.
void SimulatedDebugger::QueueStatus(Output& out) {
    const std::array<std::uint8_t, 2> payload{0x00, 0x00};
    QueueFrame(out, StatusBits(), proto::statusObjectId, payload.data(), payload.size());
}

// Called with the mutex held.
void SimulatedDebugger::QueueReadAllAnswer(Output& out) {
    const auto answered = [&](std::uint16_t id) {
        return id != options_.missingObject && id != options_.corruptObject;
    };
    const auto& blocks = settings::ParameterBlocks;
    auto repeated = std::find_if(blocks.begin(), blocks.end(), [&](const settings::Block& b) {
        return b.objectId == options_.repeatedObject;
    });
    if (repeated == blocks.end()) {
        repeated = blocks.begin();
    }
    for (std::size_t i = 0; i < blocks.size() && !answered(repeated->objectId); ++i) {
        repeated = std::next(repeated) == blocks.end() ? blocks.begin() : std::next(repeated);
    }

    busy0_ = true;
    QueueStatus(out);
    for (auto block = blocks.begin(); block != blocks.end(); ++block) {
        if (block->objectId == options_.missingObject) {
            continue;
        }
        const std::size_t n =
            settings::IsTextBlock(*block)
                ? std::min<std::size_t>(working_.bytes[block->lengthAt()], block->capacity)
                : block->capacity;
        const bool corrupt = block->objectId == options_.corruptObject;
        for (int copy = 0; copy < (block == repeated ? 2 : 1); ++copy) {
            QueueFrame(out, 0x00, block->objectId, working_.bytes.data() + block->offset, n,
                       corrupt);
        }
    }
    out.answerEnd = out.queued;
    out.busy0Until = Clock::now() + options_.busyHold;
}

// Called with the mutex held.
void SimulatedDebugger::HandleFrame(const std::uint8_t* frame, std::size_t length, Output& out) {
    received_.emplace_back(frame, frame + length);
    changed_.notify_all();
    if (!debuggerLinked_ || !controllerOnline_) {
        return;
    }
    const std::uint8_t control = frame[proto::controlByteAt];
    const std::uint16_t objectId = proto::ObjectIdOf(frame);
    if (objectId == proto::statusObjectId) {
        if (control == proto::cmdReadAll) {
            QueueReadAllAnswer(out);
            return;
        }
        if (control != proto::cmdCommit) {
            return;
        }
        committed_ = working_;
    } else {
        const settings::Block* block = settings::BlockForObject(objectId);
        if (control != proto::cmdWrite || block == nullptr) {
            return;
        }
        if (objectId != options_.ignoreWriteObject) {
            const std::size_t n = std::min(length - proto::minFrameLength, block->capacity);
            std::copy_n(frame + proto::headerSize, n, working_.bytes.begin() + block->offset);
            working_.bytes[block->lengthAt()] = static_cast<std::uint8_t>(n);
        }
    }
    busy1_ = true;
    out.busy1Until = Clock::now() + options_.busyHold;
    QueueStatus(out);
}

void SimulatedDebugger::Run() {
    struct Sink : proto::FrameSink {
        SimulatedDebugger* self;
        Output* out;
        void DispatchFrame(const proto::FrameReceiver& rx) override {
            if (rx.expectedLength >= static_cast<std::int32_t>(proto::minFrameLength)) {
                self->HandleFrame(rx.rxBuffer.data(), static_cast<std::size_t>(rx.expectedLength),
                                  *out);
            }
        }
    };
    Output out;
    out.rng.seed(options_.seed);
    Sink sink;
    sink.self = this;
    sink.out = &out;
    proto::FrameReceiver rx;
    std::uniform_int_distribution<std::size_t> pieceSize(1, 24);
    std::uniform_int_distribution<int> gapMicroseconds(0, 1500);
    Clock::time_point nextStatus = Clock::now();
    std::array<std::uint8_t, 4096> buffer{};

    std::unique_lock lock(mutex_);
    while (!stopRequested_) {
        if (hangUpRequested_) {
            CloseLine();
            break;
        }
        // Nobody holds the other side open: a real line would lose what is sent now.
        pollfd probe{fd_, 0, 0};
        const bool peerAbsent = poll(&probe, 1, 0) == 1 && (probe.revents & POLLHUP) != 0;

        Clock::time_point now = Clock::now();
        if (statusDue_) {
            statusDue_ = false;
            QueueStatus(out);
        }
        if (options_.statusPeriod > 0ms && now >= nextStatus) {
            QueueStatus(out);
            nextStatus = std::max(nextStatus + options_.statusPeriod, now);
        }
        if (busy0_ && out.consumed >= out.answerEnd && now >= out.busy0Until) {
            busy0_ = false;
            QueueStatus(out);
        }
        if (busy1_ && now >= out.busy1Until) {
            busy1_ = false;
            QueueStatus(out);
        }
        if (peerAbsent) {
            out.consumed += out.pending.size();
            out.pending.clear();
        }

        if (!out.pending.empty() && now >= out.nextWrite) {
            std::size_t n = std::min(out.pending.size(), buffer.size());
            if (options_.chunks) {
                n = std::min(n, pieceSize(out.rng));
            } else if (options_.paced) {
                n = std::min<std::size_t>(n, 16);
            }
            if (options_.hangUpAfterBytes) {
                n = std::min(n, *options_.hangUpAfterBytes - bytesSent_);
            }
            std::copy_n(out.pending.begin(), n, buffer.begin());
            lock.unlock();
            const ssize_t written = write(fd_, buffer.data(), n);
            lock.lock();
            if (written > 0) {
                const auto sent = static_cast<std::size_t>(written);
                out.pending.erase(out.pending.begin(), out.pending.begin() + written);
                out.consumed += sent;
                bytesSent_ += sent;
                changed_.notify_all();
                now = Clock::now();
                out.nextWrite = now;
                if (options_.paced) {
                    out.nextWrite += sent * kByteTime;
                }
                if (options_.chunks) {
                    out.nextWrite += std::chrono::microseconds(gapMicroseconds(out.rng));
                }
            }
            if (options_.hangUpAfterBytes && bytesSent_ >= *options_.hangUpAfterBytes) {
                CloseLine();
                break;
            }
        }

        Clock::time_point deadline = now + 1s;
        if (options_.statusPeriod > 0ms) {
            deadline = std::min(deadline, nextStatus);
        }
        if (busy0_) {
            deadline = std::min(deadline, std::max(out.busy0Until, now + 1ms));
        }
        if (busy1_) {
            deadline = std::min(deadline, out.busy1Until);
        }
        const bool writeReady = !out.pending.empty() && now >= out.nextWrite;
        if (!out.pending.empty() && !writeReady) {
            deadline = std::min(deadline, out.nextWrite);
        }
        if (peerAbsent) {
            deadline = std::min(deadline, now + 20ms);
        }
        const auto wait = std::max(deadline - now, Clock::duration::zero());
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
        const timespec timeout{static_cast<time_t>(seconds.count()),
                               static_cast<long>((wait - seconds) / 1ns)};
        std::array<pollfd, 2> fds{
            pollfd{wakeRead_, POLLIN, 0},
            pollfd{fd_, static_cast<short>(POLLIN | (writeReady ? POLLOUT : 0)), 0}};
        lock.unlock();
        ppoll(fds.data(), peerAbsent ? 1 : 2, &timeout, nullptr);
        std::uint8_t drain[64];
        while (read(wakeRead_, drain, sizeof drain) > 0) {
        }
        ssize_t got = 0;
        while (!peerAbsent && (fds[1].revents & POLLIN) != 0 &&
               (got = read(fd_, buffer.data(), buffer.size())) > 0) {
            lock.lock();
            proto::AVS1ReceiveData(rx, buffer.data(), static_cast<std::size_t>(got), sink);
            lock.unlock();
        }
        lock.lock();
    }
    running_ = false;
    changed_.notify_all();
}

} // namespace sim
