#pragma once
#include <QIcon>

// Pictures drawn here so the program carries no image files.
QIcon OpenPortIcon();
QIcon ReadAllIcon();
QIcon WriteAllIcon();
QIcon WindowIcon();
