// The CSV status log and the watch that marks silent telemetry.
#include "app/window_main.h"

namespace qm03app {

void WindowMain::TimerLog_Action() {
    // Stale-data marking and one CSV line per second; filled in with the status log.
}

}  // namespace qm03app
