#pragma once
#include "link/block_writer.h"
#include "link/dispatch.h"
#include "link/receiver.h"
#include "link/transmit.h"
#include "settings/settings_image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace proto {

// What a session reports to its owner, and how it lets the owner's events run.
struct SessionHooks {
    // Runs after each frame handed to the port (the window lets its events run).
    std::function<void()> pumpEvents = {};
    // A parameter object was stored in the image; the read counter does not count it yet.
    Dispatcher::BlockStored blockStored = {};
    // A status frame has written the link status.
    std::function<void()> statusChanged = {};
};

// One connection's protocol state: what arrives goes through the receiver and the dispatch into
// the link status, the read counter and the image; requests go out through the transmit path.
// The window and the command-line tool each hold one.
class Session : private FrameSink {
  public:
    explicit Session(BlockWriter& port, SessionHooks hooks = {});
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // One data event of the port, every byte of it.
    void receive(const std::uint8_t* bytes, std::size_t n);

    // Clears the read counter and sends the read-all request. Each send returns whether the port
    // took the frame.
    bool sendReadAll();
    // Sends the block's bytes as they stand in the image (or in another image).
    bool sendWrite(const settings::Block& block);
    bool sendWrite(const settings::Block& block, const settings::SettingsImage& from);
    bool sendCommit();

    LinkStatus& status() { return m_status; }
    const LinkStatus& status() const { return m_status; }
    // Responses counted since the last read-all request; a read is complete at
    // responsesPerRead.
    std::int32_t readCounter() const { return m_readCounter; }
    void setReadCounter(std::int32_t count) { m_readCounter = count; }
    settings::SettingsImage& image() { return m_image; }
    const settings::SettingsImage& image() const { return m_image; }
    const ReceiveCounters& counters() const { return m_receiver.counters; }
    // Status frames received so far: a newer count means a fresher status.
    std::uint64_t statusFrames() const { return m_statusFrames; }

  private:
    void DispatchFrame(const FrameReceiver& rx) override;

    FrameReceiver m_receiver;
    TxBuffer m_tx;
    LinkStatus m_status;
    std::int32_t m_readCounter = 0;
    settings::SettingsImage m_image;
    Dispatcher m_dispatcher;
    TransmitPath m_transmit;
    std::function<void()> m_statusChanged;
    std::uint64_t m_statusFrames = 0;
};

} // namespace proto
