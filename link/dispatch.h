#pragma once
#include "link/receiver.h"
#include "settings/settings_image.h"

#include <cstdint>
#include <functional>

namespace proto {

// What the debugger last reported. Each status frame writes every field.
struct LinkStatus {
    std::uint8_t controllerOnline = 0;
    std::uint8_t debuggerLinked = 0;
    std::uint8_t busyFlag0 = 0;
    std::uint8_t statusData1 = 0;
    std::uint8_t busyFlag1 = 0;
    std::uint8_t statusData0 = 0;
    std::uint8_t statusFlag2 = 0;

    // The debugger is still reading or writing while either busy bit is set.
    bool busy() const { return busyFlag0 != 0 || busyFlag1 != 0; }
};

// Copies the current frame's payload into its block; a payload longer than the block is cut to
// the block's capacity so the neighbouring blocks are never touched.
void StoreObjectPayload(const FrameReceiver& rx, const settings::Block& block,
                        settings::SettingsImage& image);

// Gives each checked frame its meaning: status frames update the link status, the eight
// parameter objects are stored, reported and counted, anything else is ignored.
class Dispatcher : public FrameSink {
  public:
    using BlockStored = std::function<void(const settings::Block&)>;

    Dispatcher(LinkStatus& status, std::int32_t& readCounter, settings::SettingsImage& image,
               BlockStored blockStored = {})
        : m_status(status), m_readCounter(readCounter), m_image(image),
          m_blockStored(std::move(blockStored)) {}

    void DispatchFrame(const FrameReceiver& rx) override;

  private:
    LinkStatus& m_status;
    std::int32_t& m_readCounter;
    settings::SettingsImage& m_image;
    BlockStored m_blockStored;
};

} // namespace proto
