#include "platform/termination.h"

namespace platform {

// A window program on Windows is asked to end with WM_CLOSE or WM_ENDSESSION, which Qt already
// turns into closing the window.
void OnTerminationRequest(QObject*, std::function<void(int)>) {}

void ReportFileSizeLimit() {}

} // namespace platform
