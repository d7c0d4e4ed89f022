// The connection's states and what each event does to them. A converter whose adapter
// is pulled out while connected is waited for, and the link comes back by itself when
// the device can be opened again.
#pragma once

namespace qm03 {

enum class ConnectionState {
    Disconnected,
    Connected,
    WaitingForDevice,  // the device vanished while connected; trying to open it again
    Flashing,          // the firmware programmer has the port; Connect does nothing
};

enum class ConnectionEvent {
    ConnectPressed,
    DisconnectPressed,
    Opened,      // an open of the device succeeded
    OpenFailed,  // an open of the device failed
    DeviceLost,  // the port reports the device gone
    RetryDue,    // the retry timer fired
    FlashingStarted,  // the firmware programmer is to have the port
    FlashingEnded,    // the programmer is done with the port
};

enum class ConnectionAction {
    None,
    Open,               // open the device: set up at 57600 baud
    ReportOpenFailure,  // tell the user the connection could not be opened
    StartLink,          // as after Connect: timers, time stamps, settling
    StopLink,           // close the port; the record and the settling timer stay
    CloseAndWait,       // close the port at once and start retrying
    StopWaiting,        // stop retrying
};

struct ConnectionStep {
    ConnectionState next;
    ConnectionAction action;
    friend bool operator==(const ConnectionStep&, const ConnectionStep&) = default;
};

// `devicePresent` tells whether the device path exists now; only a retry asks it.
ConnectionStep nextConnectionStep(ConnectionState state, ConnectionEvent event, bool devicePresent = true);

// Connected, or waiting to be again: the window shows "Disconnect" and the status log
// keeps writing, so a recording shows the gap.
constexpr bool linkWanted(ConnectionState state) {
    return state == ConnectionState::Connected || state == ConnectionState::WaitingForDevice;
}

}  // namespace qm03
