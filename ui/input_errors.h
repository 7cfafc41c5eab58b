#pragma once
#include "rules/input_error.h"

#include <QString>

namespace ui {

// What is wrong in a profile or a field list, in the window's language: "line 4: why" for a
// line of a profile, "SUBJECT: why" where it is about an assignment.
QString InputErrorText(const rules::InputError& error);
// Every error, one line each.
QString InputErrorLines(const rules::InputErrors& errors);

} // namespace ui
