#pragma once
#include "settings/input_problem.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace rules {

// What is wrong in what a person wrote, and where.
struct InputError {
    settings::InputProblem problem;
    QStringList values; // as the problem lists them
    int line = 0;       // in a profile; 0 for the file as a whole, or for no file
    QString subject;    // what it is about as written ("speedLimit=99"); may be empty
};
using InputErrors = std::vector<InputError>;

} // namespace rules
