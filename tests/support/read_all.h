#pragma once
// The window as after a complete Read All of an image, without a debugger: the link lit, every
// block filled, the supervision tick run, the fields showing the image.
#include "settings/settings_image.h"
#include "tests/support/window_probe.h"
#include "ui/app_state.h"
#include "ui/codecs.h"
#include "ui/main_window.h"

namespace testsupport {

inline void ShowReadAll(TForm1& form, ui::AppState& state, const settings::SettingsImage& image) {
    WindowProbe::session(form).status().debuggerLinked = 1;
    WindowProbe::session(form).status().controllerOnline = 1;
    WindowProbe::session(form).image() = image;
    state.blockFilled.fill(true);
    WindowProbe::session(form).setReadCounter(9);
    form.Timer1Timer();
    ui::ShowAllBlocks(form, image);
}

} // namespace testsupport
