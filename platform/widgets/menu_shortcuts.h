#pragma once

namespace platform {

// Lets a screen reader speak a menu item's shortcut ("Read from Fille, Ctrl+O"). Qt 6.4 hands
// AT-SPI the shortcut as the only field of the item's key binding, where Orca reads the third
// field of "mnemonic;path;shortcut". Applies to every menu item with a shortcut; call it once,
// before the menus are first read.
void SpeakMenuShortcuts();

} // namespace platform
