#pragma once
#include "link/session.h"
#include "settings/settings_image.h"

#include <array>
#include <bitset>
#include <chrono>
#include <cstddef>
#include <string>

namespace proto {

// Pause between the frames of a write, so the debugger can pass each one on.
inline constexpr std::chrono::milliseconds kWritePause{50};

// What a write did, as far as this end of the line can know.
struct WriteOutcome {
    // Check after the commit: a read-back of every object, compared with what was written.
    enum class Check {
        NotAsked, // no read-back asked for; the debugger reported the end of the write
        Verified, // the read-back equals what was written
        Differs,  // the read-back differs
        NotDone,  // the commit went out, but the end of the write or the read-back did not come
                  // (confirmed tells which)
    };

    // Writable blocks (by their place in settings::WritableBlocks) that the port took, with no
    // error or hang-up before the next frame.
    std::array<bool, settings::WritableBlocks.size()> sent{};
    bool commitSent = false;
    // After the commit, a status frame without busy bits: the controller says it took it.
    bool confirmed = false;
    Check check = Check::NotAsked;
    // Why the write stopped before the commit, or why the check was not done; empty otherwise.
    std::string failure;
    // The controller's settings as read back (Verified or Differs).
    settings::SettingsImage readBack;

    // The controller is known to hold what was written.
    bool succeeded() const {
        return commitSent && (check == Check::NotAsked || check == Check::Verified);
    }
};

// Names of the blocks sent, "speedWheelBlock (0x6000), ...".
std::string SentBlocksText(const WriteOutcome& outcome);

struct WriteTiming {
    std::chrono::milliseconds pause = kWritePause;
    // After the commit, before a status frame may report the end of the write.
    std::chrono::milliseconds settle{500};
    // For the end of the write, then for the read-back.
    std::chrono::milliseconds timeout{10000};
};

// Write All on one session: the four writable blocks, a pause apart, then the commit; then it
// waits for a status frame without busy bits and, when asked, reads everything back and
// compares. Plain state: the owner calls advance() after each data event and on a timer, and
// portLost() when the device goes away; waiting and event pumping stay with the owner.
class WriteSequence {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Phase { Idle, Sending, WaitingForEnd, ReadingBack, Done };

    explicit WriteSequence(Session& session) : m_session(session) {}

    // Sends the first block now. image holds what to write.
    void start(const settings::SettingsImage& image, bool verify, Clock::time_point now,
               WriteTiming timing = {});
    void advance(Clock::time_point now);
    // From the session's block hook: counts the objects of the read-back.
    void objectStored(const settings::Block& block);
    void portLost(const std::string& why);

    Phase phase() const { return m_phase; }
    bool running() const { return m_phase != Phase::Idle && m_phase != Phase::Done; }
    bool finished() const { return m_phase == Phase::Done; }
    const WriteOutcome& outcome() const { return m_outcome; }
    // What was sent (or meant to be).
    const settings::SettingsImage& image() const { return m_image; }

  private:
    void send(Clock::time_point now);
    void fail(const std::string& why);
    std::string linkLost() const;
    std::string missingObjects() const;

    Session& m_session;
    WriteTiming m_timing;
    Phase m_phase = Phase::Idle;
    WriteOutcome m_outcome;
    settings::SettingsImage m_image;
    bool m_verify = false;
    std::size_t m_next = 0;    // next frame: 0..3 the blocks, 4 the commit
    bool m_sending = false;    // inside a send, while the port runs the owner's events
    std::string m_lost;        // why the port went away
    Clock::time_point m_due{}; // when the next step may be taken
    Clock::time_point m_deadline{};
    std::uint64_t m_statusMark = 0; // status frames seen when the current wait began
    std::bitset<settings::ParameterBlocks.size()> m_arrived;
};

} // namespace proto
