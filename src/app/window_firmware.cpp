// The "Firmware" page: choosing the HEX file and running the programmer.
#include "app/window_main.h"

namespace qm03app {

void WindowMain::PushButton_FW_Selection_Action() {
    // Open-file dialog for the firmware; filled in with the firmware selection.
}

void WindowMain::TextField_FW_Path_Open() {
    // Registers the path field as a drop target for .hex files; filled in with the firmware selection.
}

void WindowMain::TextField_FW_Path_DropObject(const QMimeData&, Qt::DropAction) {
    // Takes a dropped .hex file; filled in with the firmware selection.
}

void WindowMain::PushButton_FW_Program_Action() {
    // Runs the programmer on the freed port; filled in with the flashing.
}

void WindowMain::Timer_shell_Action() {
    // Polls the programmer's run; filled in with the flashing.
}

}  // namespace qm03app
