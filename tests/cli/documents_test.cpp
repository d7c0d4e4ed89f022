// The rows of qm03's commands and exit codes against what is written elsewhere: the
// parser takes every example, and the manual page and the README say what the rows say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli_test_support.h"

namespace qm03cli {
namespace {

// Reads a file under the folder that QM03_SOURCE_DIR names; a file that cannot be opened gives an
// empty string, which the README test checks for.
std::string fileText(const std::string& relative) {
    std::ifstream file(std::string(QM03_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Splits at newlines; a final newline adds no empty line, and a carriage return stays at the end
// of its line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A macro line's arguments: blank-separated, double quotes keep blanks.
std::vector<std::string> roffArguments(std::string_view text) {
    std::vector<std::string> arguments;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        // A quoted argument starts after its quote and ends at the next quote, an unquoted one at
        // the next blank; with no closing mark, the rest of the text is taken. For example, ` "a
        // b" c` gives "a b" and then "c".
        const bool quoted = text[at] == '"';
        const std::size_t start = quoted ? at + 1 : at;
        const std::size_t end = text.find(quoted ? '"' : ' ', start);
        const std::size_t length = end == std::string_view::npos ? std::string_view::npos : end - start;
        arguments.emplace_back(text.substr(start, length));
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    return arguments;
}

// Each escape is replaced throughout before the next is sought, and `\e` comes last so the
// backslash it makes is not read again as the start of an earlier escape.
std::string unescaped(std::string text) {
    const std::pair<std::string, std::string> escapes[] = {{"\\-", "-"}, {"\\fB", ""}, {"\\fI", ""}, {"\\fR", ""},
                                                           {"\\fP", ""}, {"\\(aq", "'"}, {"\\e", "\\"}};
    for (const auto& [escape, plain] : escapes) {
        // The search resumes just past the inserted text, so a replacement is never scanned a
        // second time.
        for (std::size_t at = text.find(escape); at != std::string::npos; at = text.find(escape, at + plain.size())) {
            text.replace(at, escape.size(), plain);
        }
    }
    return text;
}

// The text of man page lines with bold words in `backquotes`, as the rows mark them:
// .B and .I space their arguments, .BR and its kin join them, alternating the fonts.
std::string roffText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        std::string piece;
        if (line.starts_with('.')) {
            // The macro name runs from after the dot to the first blank; a line with no blank is
            // all macro and has no arguments.
            const std::size_t blank = line.find(' ');
            const std::string macro = line.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
            const std::vector<std::string> arguments =
                roffArguments(blank == std::string::npos ? std::string_view() : std::string_view(line).substr(blank));
            if (macro == "B" || macro == "I") {
                std::string joined;
                for (const std::string& argument : arguments) joined += (joined.empty() ? "" : " ") + argument;
                piece = macro == "B" ? "`" + joined + "`" : joined;
            } else if (macro.size() == 2 && std::string_view("BIR").find(macro[0]) != std::string_view::npos) {
                for (std::size_t i = 0; i < arguments.size(); ++i) {
                    piece += macro[i % 2] == 'B' ? "`" + arguments[i] + "`" : arguments[i];
                }
            }
        } else {
            piece = line;
        }
        // Other macros, such as .TP or .br, give an empty piece and add nothing, not even a blank.
        if (!piece.empty()) text += (text.empty() ? "" : " ") + unescaped(piece);
    }
    // Leading blanks are dropped and runs of blanks shrink to one; a single trailing blank can
    // remain.
    std::string collapsed;
    for (const char c : text) {
        if (c != ' ' || (!collapsed.empty() && collapsed.back() != ' ')) collapsed += c;
    }
    return collapsed;
}

// The man page's sections by name, each its lines.
std::map<std::string, std::vector<std::string>> sections(const std::string& page) {
    // Lines before the first .SH belong to no section and are dropped. Quotes are removed from
    // names, so `.SH "EXIT STATUS"` is keyed "EXIT STATUS". A repeated heading adds to the same
    // entry, and the pointer stays valid because map nodes do not move.
    std::map<std::string, std::vector<std::string>> found;
    std::vector<std::string>* current = nullptr;
    for (const std::string& line : linesOf(page)) {
        if (line.starts_with(".SH ")) {
            std::string name = line.substr(4);
            std::erase(name, '"');
            current = &found[name];
        } else if (current) {
            current->push_back(line);
        }
    }
    return found;
}

// A section's parts between lines that are `separator`.
std::vector<std::vector<std::string>> parts(const std::vector<std::string>& lines, const std::string& separator) {
    // Starting with one part lets lines before the first separator form a part; empty parts, from
    // a leading or doubled separator, are then removed. For example, `.TP`, `a`, `.TP`, `b` gives
    // {a} and {b}.
    std::vector<std::vector<std::string>> split(1);
    for (const std::string& line : lines) {
        if (line == separator) {
            split.emplace_back();
        } else {
            split.back().push_back(line);
        }
    }
    std::erase_if(split, [](const std::vector<std::string>& part) { return part.empty(); });
    return split;
}

// Capitalises the first letter and adds a full stop, the form the man page uses for an exit code's
// meaning.
std::string sentence(std::string_view meaning) {
    std::string text(meaning);
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text + ".";
}

TEST(CommandRows, EveryCommandHasOneRowWhoseExampleTheParserTakes) {
    const auto rows = commandRows();
    // The count is fixed, so adding or removing a command means updating this number.
    ASSERT_EQ(rows.size(), 10u);
    for (const CommandRow& row : rows) {
        SCOPED_TRACE(row.name);
        const auto same = [&](const CommandRow& r) { return r.command == row.command; };
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), same), 1);
        EXPECT_EQ(commandName(row.command), row.name);
        const std::string prefix = "qm03 " + std::string(row.name) + " ";
        ASSERT_TRUE(row.example.starts_with(prefix));
        std::vector<std::string> args;
        // Drops the leading "qm03 " (five characters) and splits on whitespace, so an example
        // cannot hold a quoted argument with blanks.
        std::istringstream words(std::string(row.example.substr(5)));
        for (std::string word; words >> word;) args.push_back(word);
        const ParseResult parsed = parseCommandLine(args);
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<Outcome>(parsed).text;
        EXPECT_EQ(std::get<Options>(parsed).command, row.command);
    }
    // Each exit code's row must sit at the index equal to its number.
    for (int code = 0; code < static_cast<int>(exitCodeRows().size()); ++code) {
        EXPECT_EQ(static_cast<int>(exitCodeRows()[static_cast<std::size_t>(code)].code), code);
    }
}

TEST(ManualPage, SaysWhatTheRowsSay) {
    auto page = sections(fileText("packaging/qm03.1"));

    std::vector<std::string> synopsis;
    // Each `.br`-separated part of SYNOPSIS is one usage line, compared in row order.
    for (const auto& part : parts(page["SYNOPSIS"], ".br")) synopsis.push_back(plainText(roffText(part)));
    std::vector<std::string> usages;
    for (const CommandRow& row : commandRows()) {
        usages.push_back("qm03 " + std::string(row.name) + " " + std::string(row.usage));
    }
    // The last synopsis line is the version and help form, which has no command row.
    usages.push_back("qm03 --version | --help");
    EXPECT_EQ(synopsis, usages);

    std::vector<std::string> described;
    // Only the tag line after each `.TP` is compared, and it must be the command name.
    for (const auto& part : parts(page["COMMANDS"], ".TP")) described.push_back(plainText(roffText({part.front()})));
    std::vector<std::string> names;
    for (const CommandRow& row : commandRows()) names.emplace_back(row.name);
    EXPECT_EQ(described, names);

    std::vector<std::string> exitStatus;
    // The tag is the code's number and the remaining lines are its sentence. That sentence keeps
    // bold words in backquotes, since only the tag goes through plainText. A row with code 2 and
    // meaning "x y" must read "2 X y.".
    for (const auto& part : parts(page["EXIT STATUS"], ".TP")) {
        const std::vector<std::string> text(part.begin() + 1, part.end());
        exitStatus.push_back(plainText(roffText({part.front()})) + " " + roffText(text));
    }
    std::vector<std::string> meanings;
    for (const ExitCodeRow& row : exitCodeRows()) {
        meanings.push_back(std::to_string(static_cast<int>(row.code)) + " " + sentence(row.meaning));
    }
    EXPECT_EQ(exitStatus, meanings);

    std::vector<std::string> examples;
    // Examples are matched against whole unescaped lines, so each one must stand alone on a line
    // of the section.
    for (const std::string& line : page["EXAMPLES"]) examples.push_back(unescaped(line));
    for (const CommandRow& row : commandRows()) {
        EXPECT_NE(std::find(examples.begin(), examples.end(), row.example), examples.end()) << row.example;
    }
}

TEST(Readme, SaysWhatTheRowsSay) {
    const std::string readme = fileText("README.md");
    ASSERT_FALSE(readme.empty());
    for (const CommandRow& row : commandRows()) {
        // The opening backquote requires the command to appear as a code span.
        EXPECT_NE(readme.find("`qm03 " + std::string(row.name)), std::string::npos) << row.name;
    }
    for (const ExitCodeRow& row : exitCodeRows()) {
        // Each exit code must be a Markdown table row, with single blanks around the cells and a
        // newline straight after it.
        const std::string line =
            "| " + std::to_string(static_cast<int>(row.code)) + " | " + std::string(row.meaning) + " |\n";
        EXPECT_NE(readme.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace qm03cli
