// The "Status" page: the live values, the lamps and the raw values table.
#include "app/window_main.h"

namespace qm03app {

void WindowMain::refreshData() {
    // Rewrites the status page from the record; filled in with the status display.
}

void WindowMain::Listbox1_Open() {
    // Headings, rows and visibility of the raw values table; filled in with the raw data page.
}

}  // namespace qm03app
