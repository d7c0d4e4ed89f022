/*
 * Runs nextConnectionStep over a table covering each state with its events. Each case gives the
 * next state and the one action the caller carries out, and linkWanted is then checked per state.
 */
#include <gtest/gtest.h>

#include "link/connection.h"

namespace qm03 {
namespace {

TEST(Connection, EveryStateAndEvent) {
    using S = ConnectionState;
    using E = ConnectionEvent;
    using A = ConnectionAction;
    // Each case's name appears in any failure message. devicePresent changes the result only for
    // RetryDue while waiting. Open leaves the state as it is until Opened arrives, and OpenFailed
    // is reported only from Disconnected. Flashing ignores every event but FlashingEnded, which
    // always leads to Disconnected.
    const struct {
        const char* name;
        S state;
        E event;
        bool devicePresent;
        ConnectionStep step;
    } cases[] = {
        {"Connect pressed: open", S::Disconnected, E::ConnectPressed, true, {S::Disconnected, A::Open}},
        {"opened: the link starts", S::Disconnected, E::Opened, true, {S::Connected, A::StartLink}},
        {"open failed: the user is told", S::Disconnected, E::OpenFailed, true, {S::Disconnected, A::ReportOpenFailure}},
        {"a stale error while disconnected changes nothing", S::Disconnected, E::DeviceLost, true, {S::Disconnected, A::None}},
        {"a stray retry while disconnected changes nothing", S::Disconnected, E::RetryDue, true, {S::Disconnected, A::None}},
        {"Disconnect pressed: the link stops", S::Connected, E::DisconnectPressed, true, {S::Disconnected, A::StopLink}},
        {"device gone: close at once and wait", S::Connected, E::DeviceLost, true, {S::WaitingForDevice, A::CloseAndWait}},
        {"a retry while connected changes nothing", S::Connected, E::RetryDue, true, {S::Connected, A::None}},
        {"retry, device still absent: wait on", S::WaitingForDevice, E::RetryDue, false, {S::WaitingForDevice, A::None}},
        {"retry, device back: open it", S::WaitingForDevice, E::RetryDue, true, {S::WaitingForDevice, A::Open}},
        {"reopened: the link starts as after Connect", S::WaitingForDevice, E::Opened, true, {S::Connected, A::StartLink}},
        {"reopen failed: wait on, no message", S::WaitingForDevice, E::OpenFailed, true, {S::WaitingForDevice, A::None}},
        {"Disconnect pressed while waiting: stop waiting", S::WaitingForDevice, E::DisconnectPressed, true, {S::Disconnected, A::StopWaiting}},
        {"device lost again while waiting: nothing", S::WaitingForDevice, E::DeviceLost, true, {S::WaitingForDevice, A::None}},
        {"Program while connected: the link lets go of the port", S::Connected, E::FlashingStarted, true, {S::Flashing, A::StopLink}},
        {"Program while disconnected: nothing to close", S::Disconnected, E::FlashingStarted, true, {S::Flashing, A::None}},
        {"Program while waiting: the waiting stops", S::WaitingForDevice, E::FlashingStarted, true, {S::Flashing, A::StopWaiting}},
        {"Connect during a run: nothing", S::Flashing, E::ConnectPressed, true, {S::Flashing, A::None}},
        {"Disconnect during a run: nothing", S::Flashing, E::DisconnectPressed, true, {S::Flashing, A::None}},
        {"a stale error during a run: nothing", S::Flashing, E::DeviceLost, true, {S::Flashing, A::None}},
        {"a stray retry during a run: nothing", S::Flashing, E::RetryDue, true, {S::Flashing, A::None}},
        {"the run is over: the port is free again", S::Flashing, E::FlashingEnded, true, {S::Disconnected, A::None}},
    };
    for (const auto& c : cases) {
        // ConnectionStep must support == for this comparison.
        EXPECT_EQ(nextConnectionStep(c.state, c.event, c.devicePresent), c.step) << c.name;
    }
    // Waiting for the device still counts as wanting the link, while Flashing does not.
    EXPECT_FALSE(linkWanted(S::Disconnected));
    EXPECT_TRUE(linkWanted(S::Connected));
    EXPECT_TRUE(linkWanted(S::WaitingForDevice));
    EXPECT_FALSE(linkWanted(S::Flashing));
}

}  // namespace
}  // namespace qm03
