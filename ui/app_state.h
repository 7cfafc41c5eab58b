#pragma once
#include "settings/settings_image.h"

#include <array>
#include <cstdint>

namespace ui {

// The records the commands and the supervision tick share beside the window's protocol session.
// One instance lives as long as the application; every test starts from a fresh one.
struct AppState {
    // Which blocks (by their place in settings::ParameterBlocks) hold bytes that came from the
    // controller or a file rather than the blank start.
    std::array<bool, settings::ParameterBlocks.size()> blockFilled{};
    bool settingsRead = false;
    std::int32_t languageFlag = 0;
};

} // namespace ui
