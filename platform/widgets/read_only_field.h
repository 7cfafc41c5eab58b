#pragma once

class QWidget;

namespace platform {

// Makes every read-only line edit under `root` heard whole and once by a screen reader. Qt's own
// accessible line edit reports each character as a text-attribute run of its own, from which Orca
// drops the last character; and a line edit selects all of its text when reached by Tab, which
// screen readers hear before the focus (Orca then moves to the field silently, or speaks the
// value twice with "selected"). A read-only field has nothing to type over: it takes the focus as
// if clicked to, and an empty one says so.
void PresentReadOnlyFields(QWidget& root);

} // namespace platform
