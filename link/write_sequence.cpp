/*
 * Carries a write through its phases, one step per call from the owner. start() sends the first
 * block; later advance() calls send the other blocks and the commit, wait for a fresh status frame
 * that is not busy and, if asked, read back and compare. A send runs the owner's events, so these
 * methods can be entered again in the middle of one; m_sending holds further steps back until it
 * returns. Failures end the run through fail(), which keeps the reason in the outcome.
 */
#include "link/write_sequence.h"

#include "link/frame.h"

#include <algorithm>

namespace proto {

namespace {

// Tenths are cut off, not rounded: 10000 ms gives "10 s", 1250 ms gives "1.2 s".
std::string SecondsText(std::chrono::milliseconds timeout) {
    const auto ms = timeout.count();
    return ms % 1000 == 0
               ? std::to_string(ms / 1000) + " s"
               : std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

} // namespace

std::string SentBlocksText(const WriteOutcome& outcome) {
    std::string text;
    for (std::size_t i = 0; i < outcome.sent.size(); ++i) {
        if (outcome.sent[i]) {
            text += (text.empty() ? "" : ", ") + settings::BlockLabel(settings::WritableBlocks[i]);
        }
    }
    return text;
}

// Clears what an earlier run left, its loss reason included. The image is copied because a
// read-back overwrites the session's own, and the comparison needs the values that were sent.
void WriteSequence::start(const settings::SettingsImage& image, bool verify, Clock::time_point now,
                          WriteTiming timing) {
    m_timing = timing;
    m_image = image;
    m_verify = verify;
    m_outcome = {};
    m_lost.clear();
    m_next = 0;
    // Status frames up to here are ignored by linkLost(), so an old status cannot stop the first
    // block.
    m_statusMark = m_session.statusFrames();
    m_phase = Phase::Sending;
    m_due = now;
    advance(now);
}

// The first reason is kept. During a send it is only recorded, and send() or advance() fails the
// run once the port call returns.
void WriteSequence::portLost(const std::string& why) {
    if (m_lost.empty()) {
        m_lost = why;
    }
    if (running() && !m_sending) {
        fail(m_lost);
    }
}

// Before the commit the check stays NotAsked, and commitSent being false keeps succeeded() false;
// after it, NotDone does that.
void WriteSequence::fail(const std::string& why) {
    if (m_outcome.commitSent) {
        m_outcome.check = WriteOutcome::Check::NotDone;
    }
    m_outcome.failure = why;
    m_phase = Phase::Done;
}

std::string WriteSequence::linkLost() const {
    // Only a status frame received during this write counts: the one before may be stale.
    const LinkStatus& status = m_session.status();
    if (m_session.statusFrames() == m_statusMark) {
        return {};
    }
    if (!status.debuggerLinked) {
        return "the debugger lost its link to the controller";
    }
    if (!status.controllerOnline) {
        return "the controller went off line";
    }
    return {};
}

// Objects stored in other phases do not count. A repeated object sets the same bit again, so only
// the read counter shows the repeat.
void WriteSequence::objectStored(const settings::Block& block) {
    if (m_phase == Phase::ReadingBack) {
        m_arrived.set(static_cast<std::size_t>(settings::BlockIndexForObject(block.objectId)));
    }
}

std::string WriteSequence::missingObjects() const {
    std::string names;
    for (std::size_t i = 0; i < settings::ParameterBlocks.size(); ++i) {
        if (!m_arrived.test(i)) {
            names +=
                (names.empty() ? "" : ", ") + settings::BlockLabel(settings::ParameterBlocks[i]);
        }
    }
    return names;
}

void WriteSequence::send(Clock::time_point now) {
    // The frame before this one went out: nothing failed until now.
    if (m_next > 0) {
        m_outcome.sent[m_next - 1] = true;
    }
    bool taken = false;
    std::string frameName;
    // While this is set, advance() returns at once, so an event cannot start another frame inside
    // this one.
    m_sending = true;
    if (m_next < settings::WritableBlocks.size()) {
        const settings::Block& block = settings::WritableBlocks[m_next];
        frameName = settings::BlockLabel(block);
        taken = m_session.sendWrite(block, m_image);
    } else {
        frameName = "the commit";
        taken = m_session.sendCommit();
    }
    m_sending = false;
    // A loss noted during the send comes before the port's own answer, so the failure names the
    // cause. m_next stays put and the block is not marked as sent.
    if (!m_lost.empty()) {
        fail(m_lost);
        return;
    }
    if (!taken) {
        fail("the port did not take " + frameName);
        return;
    }
    // With the default 50 ms pause the blocks go out at 0, 50, 100 and 150 ms at the earliest, and
    // the commit at 200 ms.
    if (m_next < settings::WritableBlocks.size()) {
        ++m_next;
        m_due = now + m_timing.pause;
        return;
    }
    // Nothing follows the commit that could show it lost: taken is sent.
    m_outcome.commitSent = true;
    m_phase = Phase::WaitingForEnd;
    m_due = now + m_timing.settle;
    // The timeout starts after the settling time: by default 500 + 10000 ms from the commit.
    m_deadline = m_due + m_timing.timeout;
}

void WriteSequence::advance(Clock::time_point now) {
    if (!running() || m_sending) {
        return;
    }
    if (!m_lost.empty()) {
        fail(m_lost);
        return;
    }
    if (const std::string lost = linkLost(); !lost.empty()) {
        fail(lost);
        return;
    }
    switch (m_phase) {
    case Phase::Sending:
        if (now >= m_due) {
            send(now);
        }
        return;
    case Phase::WaitingForEnd: {
        const LinkStatus& status = m_session.status();
        // Only a status frame sent after the commit had time to take effect tells the end.
        if (now < m_due) {
            // Moving the mark along makes the frames of the settling time count as old.
            m_statusMark = m_session.statusFrames();
            return;
        }
        if (m_session.statusFrames() > m_statusMark && !status.busy()) {
            m_outcome.confirmed = true;
            if (!m_verify) {
                m_phase = Phase::Done;
                return;
            }
            // Cleared, and the phase changed, before the request goes out: responses may arrive
            // while it is being sent, and objectStored() would ignore them in the earlier phase.
            m_arrived.reset();
            m_phase = Phase::ReadingBack;
            m_deadline = now + m_timing.timeout;
            m_sending = true;
            const bool taken = m_session.sendReadAll();
            m_sending = false;
            if (!m_lost.empty()) {
                fail(m_lost);
            } else if (!taken) {
                fail("the port did not take the read-back request");
            }
        } else if (now >= m_deadline) {
            fail(m_session.statusFrames() == m_statusMark
                     ? "no status frame from the debugger within " + SecondsText(m_timing.timeout) +
                           " after the commit"
                     : "the debugger still reported a transfer in progress " +
                           SecondsText(m_timing.timeout) + " after the commit");
        }
        return;
    }
    case Phase::ReadingBack:
        // Both tests are needed. The block hook runs before the response is counted, so all bits
        // can be set while the counter is still short of 9.
        if (m_arrived.all() && m_session.readCounter() >= responsesPerRead) {
            m_outcome.readBack = m_session.image();
            // Only the writable blocks are compared, each from its offset up to but not including
            // lengthAt(); differences elsewhere in the image do not matter.
            const bool same =
                std::all_of(settings::WritableBlocks.begin(), settings::WritableBlocks.end(),
                            [&](const settings::Block& b) {
                                return std::equal(m_image.bytes.begin() + b.offset,
                                                  m_image.bytes.begin() + b.lengthAt(),
                                                  m_outcome.readBack.bytes.begin() + b.offset);
                            });
            m_outcome.check = same ? WriteOutcome::Check::Verified : WriteOutcome::Check::Differs;
            m_phase = Phase::Done;
        } else if (now >= m_deadline) {
            // Objects are named only if some are missing; when all came but the counter fell
            // short, the message ends after the time.
            fail("the read-back did not complete within " + SecondsText(m_timing.timeout) +
                 (m_arrived.all() ? std::string() : ": missing " + missingObjects()));
        }
        return;
    case Phase::Idle:
    case Phase::Done:
        return;
    }
}

} // namespace proto
