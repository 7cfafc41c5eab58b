#pragma once
// The window as after a complete Read All of an image, without a debugger: the link lit, every
// block filled, the supervision tick run, the fields showing the image.
#include "settings/settings_image.h"
#include "ui/app_state.h"
#include "ui/codecs.h"
#include "ui/main_window.h"

namespace testsupport {

inline void ShowReadAll(TForm1& form, ui::AppState& state, const settings::SettingsImage& image) {
    form.protocol().status().debuggerLinked = 1;
    form.protocol().status().controllerOnline = 1;
    form.protocol().image() = image;
    state.blockFilled.fill(true);
    form.protocol().setReadCounter(9);
    form.Timer1Timer();
    ui::ShowAllBlocks(form, image);
}

} // namespace testsupport
