#pragma once
// One timed run of a program with its own peak memory, for the benchmarks that compare the tool
// with another program.
#include "proc_status.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct Run {
    double seconds = 0;
    double megabytes = 0; // peak resident set
};

// One run of the program, its output to /dev/null. Its peak resident set is read as it exits
// (stopped there by ptrace): the peak that wait4 reports would also count the pages it had as a
// fork of this program, before its exec.
inline Run RunOnce(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& arg : command) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // Room for 10^5 names on the command line: the kernel allows a quarter of the stack, at
        // most 6 MB.
        const rlimit stack{64 << 20, RLIM_INFINITY};
        setrlimit(RLIMIT_STACK, &stack);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Run run;
    int status = 0;
    bool traced = false;
    while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        int signal = 0;
        if (!traced) { // stopped after its exec
            ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
            traced = true;
        } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            run.megabytes = StatusMegabytes(pid, "VmHWM:");
        } else {
            signal = WSTOPSIG(status);
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(std::intptr_t(signal)));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", command[0].c_str(), status);
        std::exit(2);
    }
    if (run.megabytes <= 0) {
        std::fprintf(stderr, "no peak memory of %s: tracing refused?\n", command[0].c_str());
        std::exit(2);
    }
    return run;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
