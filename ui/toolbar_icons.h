#pragma once
#include <QIcon>
#include <QImage>

namespace ui {

// Pictures drawn here so the program carries no image files.
QIcon OpenPortIcon();
QIcon ReadAllIcon();
QIcon WriteAllIcon();
QIcon WindowIcon();
// The window's picture at any size, for the icon files of an installed copy.
QImage WindowIconImage(int size);

} // namespace ui
