#include "link/connection.h"

namespace qm03 {

ConnectionStep nextConnectionStep(ConnectionState state, ConnectionEvent event, bool devicePresent) {
    using S = ConnectionState;
    using E = ConnectionEvent;
    using A = ConnectionAction;
    switch (state) {
        case S::Disconnected:
            switch (event) {
                case E::ConnectPressed: return {S::Disconnected, A::Open};
                case E::Opened: return {S::Connected, A::StartLink};
                case E::OpenFailed: return {S::Disconnected, A::ReportOpenFailure};
                case E::FlashingStarted: return {S::Flashing, A::None};
                default: return {S::Disconnected, A::None};
            }
        case S::Connected:
            switch (event) {
                case E::DisconnectPressed: return {S::Disconnected, A::StopLink};
                case E::DeviceLost: return {S::WaitingForDevice, A::CloseAndWait};
                case E::FlashingStarted: return {S::Flashing, A::StopLink};
                default: return {S::Connected, A::None};
            }
        case S::WaitingForDevice:
            switch (event) {
                case E::DisconnectPressed: return {S::Disconnected, A::StopWaiting};
                case E::RetryDue: return {S::WaitingForDevice, devicePresent ? A::Open : A::None};
                case E::Opened: return {S::Connected, A::StartLink};
                case E::FlashingStarted: return {S::Flashing, A::StopWaiting};
                default: return {S::WaitingForDevice, A::None};  // a failed retry waits on quietly
            }
        case S::Flashing:
            // Connect is pressed again (by the run) only once the port is free.
            return {event == E::FlashingEnded ? S::Disconnected : S::Flashing, A::None};
    }
    return {state, A::None};
}

}  // namespace qm03
