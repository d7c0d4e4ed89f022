// What the programmer has printed during one run, and what the run reads from it: the
// two keywords that end a run, and the progress of avrdude's "Writing" bar.
//
// avrdude echoes the file names it was given ("reading input file .../timeout/fw.hex"),
// so the keywords are looked for in the output with every occurrence of the firmware
// path and of the resources folder's path taken out first; a folder named "timeout"
// then ends nothing. The command line shown above the output is not part of it.
#pragma once

#include <string>
#include <string_view>

namespace qm03 {

class ProgrammerOutput {
public:
    ProgrammerOutput(std::string firmwarePath, std::string resourcesPath);

    void append(std::string_view text);

    // Everything printed, as printed.
    const std::string& text() const { return text_; }
    // The same with the firmware and resources paths taken out (the longer first).
    std::string searchedText() const;

    // "timeout" anywhere in the searched text, letters in any case.
    bool saysTimeout() const;
    // "Thank you." (avrdude's closing words) anywhere in the searched text, in any case.
    bool saysThankYou() const;
    // How far avrdude's last "Writing" bar has come: each "#" after "Writing |" is 2 %
    // (50 marks make 100 %). -1 before the bar has started.
    int writingPercent() const;

private:
    std::string text_;
    std::string firmwarePath_;
    std::string resourcesPath_;
};

// The searched text of `text`: every occurrence of each non-empty path taken out, the
// longer path first, so a firmware file inside the resources folder goes whole.
std::string withoutPaths(std::string_view text, const std::string& firmwarePath, const std::string& resourcesPath);

// Whether `text` contains `word`, ASCII letters compared without case.
bool containsIgnoringCase(std::string_view text, std::string_view word);

// The percent of the last "Writing |" bar in `text`, -1 when there is none.
int writingBarPercent(std::string_view text);

}  // namespace qm03
