// The "Settings" page: the settings table and its read and write sequences.
#include "app/window_main.h"

namespace qm03app {

void WindowMain::Listbox2_Open() {
    // Loads the settings catalogue; filled in with the catalogue.
}

void WindowMain::Listbox2_CellTextChange(int, int) {
    // Marks an edited row for writing; filled in with the write sequence.
}

bool WindowMain::Listbox2_CellClick(int, int, int, int) {
    // Opens the row's Value cell for editing; filled in with the write sequence.
    return false;
}

void WindowMain::PushButton_Read_EEPROM_Action() {
    // Starts the settings read sequence; filled in with the read sequence.
}

void WindowMain::TimerLectEEPROM_Action() {
    // One step of the read sequence; filled in with the read sequence.
}

void WindowMain::PushButton_Write_EEPROM_Action() {
    // Starts the settings write sequence; filled in with the write sequence.
}

void WindowMain::TimerEcrEEPROM_Action() {
    // One step of the write sequence; filled in with the write sequence.
}

}  // namespace qm03app
