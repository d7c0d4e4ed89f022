// The last line of a run in plain words: what happened, from what the programmer
// printed and how it ended. avrdude speaks to developers; this speaks to the user.
#pragma once

#include <string>
#include <string_view>

#include "common/translatable.h"
#include "firmware/child_process.h"

namespace qm03 {

// Why a run was declared over (the polling step, with the silence guard counted
// since the last output).
enum class RunEnd {
    Running,       // not over
    Exited,        // the programmer ended by itself (or never started)
    TimeoutSeen,   // it printed "timeout"
    ThankYouSeen,  // it printed "Thank you." and had not ended yet
    Silent,        // it printed nothing for 60 s
};

struct RunReport {
    std::string_view output;  // what it printed, with the firmware and resources paths taken out
    RunEnd end = RunEnd::Exited;
    ChildExit exit;
    bool stopped = false;  // the run ended it because it was still running
    // What the command says when its programmer cannot be started (its missingText);
    // empty: kProgrammerMissingText.
    std::string_view programmerMissing;
};

inline constexpr std::string_view kFirmwareWrittenText = QT_TRANSLATE_NOOP("qm03", "Firmware written.");
inline constexpr std::string_view kNoAnswerText =
    QT_TRANSLATE_NOOP("qm03", "The converter's bootloader did not answer. Check the cable and the selected port, then try again.");
inline constexpr std::string_view kPortNotOpenedText = QT_TRANSLATE_NOOP("qm03", "The port could not be opened by the programmer.");
inline constexpr std::string_view kProgrammerMissingText =
    QT_TRANSLATE_NOOP("qm03", "The programmer avrdude was not found. Install the avrdude package.");
inline constexpr std::string_view kProgrammerMissingMacText =
    QT_TRANSLATE_NOOP("qm03", "The programmer avrdude was not found. Install it with Homebrew: brew install avrdude");
inline constexpr std::string_view kProgrammerMissingWindowsText =
    QT_TRANSLATE_NOOP("qm03", "The programmer avrdude.exe was not found. Put avrdude.exe and avrdude.conf in the program's folder, "
                              "or install avrdude and add its folder to PATH.");
inline constexpr std::string_view kFileUnreadableText = QT_TRANSLATE_NOOP("qm03", "The firmware file could not be read.");
inline constexpr std::string_view kWrongDeviceText = QT_TRANSLATE_NOOP("qm03", "The device is not the converter's processor.");
inline constexpr std::string_view kSilentText =
    QT_TRANSLATE_NOOP("qm03", "The programmer printed nothing for 60 s and was stopped. The firmware may be incomplete.");
inline constexpr std::string_view kNotWrittenText =
    QT_TRANSLATE_NOOP("qm03", "The firmware was not written. The programmer's messages above tell why.");

// The first of these that fits, in this order: the programmer did not start (the
// report's programmerMissing, what to install); the port
// could not be opened (with the system's reason, as "...programmer: <reason>."); the
// firmware file could not be read; the device's signature is not the ATmega2560's;
// the bootloader did not answer ("timeout", "not in sync", "not responding"); the
// firmware was written (avrdude counted the bytes written, and it exited with 0 or was
// at its closing words); the programmer fell silent; anything else: not written.
std::string describeRun(const RunReport& report, TextLookup lookup = untranslated);

}  // namespace qm03
