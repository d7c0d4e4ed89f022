#include "firmware/run_outcome.h"

#include <initializer_list>

#include "firmware/programmer_output.h"

namespace qm03 {

namespace {

bool saysAny(std::string_view text, std::initializer_list<std::string_view> words) {
    for (std::string_view word : words) {
        if (containsIgnoringCase(text, word)) return true;
    }
    return false;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\"'");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\"'.");
    return text.substr(first, last - first + 1);
}

// The line of `text` holding one of `words`, or nothing.
std::string_view lineWith(std::string_view text, std::initializer_list<std::string_view> words) {
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(from, end - from);
        if (saysAny(line, words)) return line;
        from = end + 1;
    }
    return {};
}

std::string portNotOpened(std::string_view line, TextLookup lookup) {
    // "cannot open port /dev/ttyUSB0: Permission denied": the system's reason is last.
    const std::size_t colon = line.rfind(": ");
    const std::string_view reason = colon == std::string_view::npos ? std::string_view{} : trimmed(line.substr(colon + 2));
    if (reason.empty()) return lookup(kPortNotOpenedText.data());
    return fill(lookup(QT_TRANSLATE_NOOP("qm03", "The port could not be opened by the programmer: %1.")), {reason});
}

}  // namespace

std::string describeRun(const RunReport& report, TextLookup lookup) {
    const std::string_view out = report.output;
    if (report.exit.failedToStart) {
        return lookup(report.programmerMissing.empty() ? kProgrammerMissingText.data() : report.programmerMissing.data());
    }

    const auto portWords = {std::string_view("cannot open port"), std::string_view("can't open device"),
                            std::string_view("could not open port")};
    if (const std::string_view line = lineWith(out, portWords); !line.empty()) return portNotOpened(line, lookup);

    if (saysAny(out, {"is not readable", "can't open input file", "read from file"}))
        return lookup(kFileUnreadableText.data());
    if (saysAny(out, {"expected signature", "invalid device signature"})) return lookup(kWrongDeviceText.data());
    if (report.end == RunEnd::TimeoutSeen || saysAny(out, {"timeout", "not in sync", "not responding"}))
        return lookup(kNoAnswerText.data());

    const bool cleanExit = report.exit.exitedNormally && report.exit.exitCode == 0;
    const bool atClosingWords = report.end == RunEnd::ThankYouSeen;
    if (saysAny(out, {"bytes of flash written"}) && (cleanExit || atClosingWords))
        return lookup(kFirmwareWrittenText.data());
    if (report.end == RunEnd::Silent) return lookup(kSilentText.data());
    return lookup(kNotWrittenText.data());
}

}  // namespace qm03
