#pragma once
// A memory figure of a process, read from /proc/PID/status.
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/types.h>

// The field ("VmRSS:", "VmHWM:", ...) in MB; 0 when the process has none (it has ended).
inline double StatusMegabytes(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::strtod(line.c_str() + field.size(), nullptr) / 1024.0;
        }
    }
    return 0;
}
