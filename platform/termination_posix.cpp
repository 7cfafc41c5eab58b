#include "platform/termination.h"

#include <QObject>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

int g_wakeFd = -1; // written by the signal handler, read by the event loop

void Handle(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_wakeFd, &byte, 1);
    // The next request is not ours to handle: a program that hangs still ends on a second ^C.
    std::signal(signal, SIG_DFL);
    errno = saved;
}

} // namespace

void OnTerminationRequest(QObject* context, std::function<void(int signal)> onRequest) {
    int fds[2];
    if (g_wakeFd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        return;
    }
    g_wakeFd = fds[1];
    auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [fd = fds[0], onRequest = std::move(onRequest)] {
                         char byte = 0;
                         if (::read(fd, &byte, 1) == 1) {
                             onRequest(static_cast<unsigned char>(byte));
                         }
                     });
    struct sigaction action {};
    action.sa_handler = Handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT}) {
        // A program started in the background by a shell keeps ignoring ^C, as it was told to.
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            ::sigaction(signal, &action, nullptr);
        }
    }
}

void ReportFileSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace platform
