/*
 * Joins the two directions of one connection. Received bytes go through the receiver, which calls
 * DispatchFrame back for each good frame; requests leave through the transmit path, and both sides
 * work on state the session owns.
 */
#include "link/session.h"

#include "link/frame.h"

namespace proto {

Session::Session(BlockWriter& port, SessionHooks hooks)
    : m_dispatcher(m_status, m_readCounter, m_image, std::move(hooks.blockStored)),
      m_transmit(m_tx, port, std::move(hooks.pumpEvents)),
      m_statusChanged(std::move(hooks.statusChanged)) {}

void Session::receive(const std::uint8_t* bytes, std::size_t n) {
    AVS1ReceiveData(m_receiver, bytes, n, *this);
}

// The dispatcher runs first and the count rises before the hook, so a hook that compares
// statusFrames() finds the new status already counted.
void Session::DispatchFrame(const FrameReceiver& rx) {
    m_dispatcher.DispatchFrame(rx);
    if (ObjectIdOf(rx.rxBuffer.data()) != statusObjectId) {
        return;
    }
    ++m_statusFrames;
    if (m_statusChanged) {
        m_statusChanged();
    }
}

bool Session::sendReadAll() {
    // Cleared before the send, because the send runs the owner's events and responses may be
    // counted during it.
    m_readCounter = 0;
    return m_transmit.SendReadAllRequest();
}

bool Session::sendWrite(const settings::Block& block) {
    return sendWrite(block, m_image);
}

bool Session::sendWrite(const settings::Block& block, const settings::SettingsImage& from) {
    return m_transmit.SendWriteFrame(block.objectHigh(), block.objectLow(),
                                     static_cast<std::uint16_t>(block.capacity),
                                     from.bytes.data() + block.offset);
}

bool Session::sendCommit() {
    return m_transmit.SendCommitRequest();
}

} // namespace proto
