#pragma once
#include <functional>

class QObject;

namespace platform {

// Runs onRequest (with the signal's number) from the event loop of context's thread when the
// system asks the program to end (SIGTERM, SIGINT), so the program ends the way closing its
// window does. A second request while the first is still being handled ends the program at once.
void OnTerminationRequest(QObject* context, std::function<void(int signal)> onRequest);

// A file-size limit (ulimit -f) then makes a write fail with an error the program reports and
// takes back, instead of killing the program in the middle of a line.
void ReportFileSizeLimit();

} // namespace platform
