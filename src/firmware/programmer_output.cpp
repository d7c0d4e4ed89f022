#include "firmware/programmer_output.h"

#include <algorithm>
#include <cctype>

namespace qm03 {

namespace {

void removeAll(std::string& text, const std::string& part) {
    if (part.empty()) return;
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(part, from)) != std::string::npos; from = at + part.size()) {
        out.append(text, from, at - from);
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::string withoutPaths(std::string_view text, const std::string& firmwarePath, const std::string& resourcesPath) {
    std::string out(text);
    const bool firmwareFirst = firmwarePath.size() >= resourcesPath.size();
    removeAll(out, firmwareFirst ? firmwarePath : resourcesPath);
    removeAll(out, firmwareFirst ? resourcesPath : firmwarePath);
    return out;
}

bool containsIgnoringCase(std::string_view text, std::string_view word) {
    const auto it = std::search(text.begin(), text.end(), word.begin(), word.end(),
                                [](char a, char b) { return lower(a) == lower(b); });
    return it != text.end() || word.empty();
}

int writingBarPercent(std::string_view text) {
    static constexpr std::string_view head = "Writing |";
    const std::size_t at = text.rfind(head);
    if (at == std::string_view::npos) return -1;
    std::size_t i = at + head.size();
    while (i < text.size() && text[i] == ' ') ++i;
    int marks = 0;
    while (i < text.size() && text[i] == '#') {
        ++marks;
        ++i;
    }
    return std::min(100, marks * 2);
}

ProgrammerOutput::ProgrammerOutput(std::string firmwarePath, std::string resourcesPath)
    : firmwarePath_(std::move(firmwarePath)), resourcesPath_(std::move(resourcesPath)) {}

void ProgrammerOutput::append(std::string_view text) { text_.append(text); }

std::string ProgrammerOutput::searchedText() const { return withoutPaths(text_, firmwarePath_, resourcesPath_); }

bool ProgrammerOutput::saysTimeout() const { return containsIgnoringCase(searchedText(), "timeout"); }

bool ProgrammerOutput::saysThankYou() const { return containsIgnoringCase(searchedText(), "thank you."); }

int ProgrammerOutput::writingPercent() const { return writingBarPercent(searchedText()); }

}  // namespace qm03
