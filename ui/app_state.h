#pragma once
#include "link/dispatch.h"
#include "link/receiver.h"
#include "link/transmit.h"
#include "settings/settings_image.h"

#include <array>
#include <cstdint>

// The records the protocol, the commands and the supervision tick share. One instance lives as
// long as the application; every test starts from a fresh one.
struct AppState {
    proto::FrameReceiver receiver;
    proto::TxBuffer tx;
    proto::LinkStatus linkStatus;
    std::int32_t readCounter = 0;
    settings::SettingsImage image;
    // Which blocks (by their place in settings::ParameterBlocks) hold bytes that came from the
    // controller or a file rather than the blank start.
    std::array<bool, settings::ParameterBlocks.size()> blockFilled{};
    bool settingsRead = false;
    std::int32_t languageFlag = 0;
};
