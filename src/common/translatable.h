// Texts of the core that the window shows in the user's language. lupdate collects the
// texts marked with QT_TRANSLATE_NOOP("qm03", ...); without Qt the mark leaves a text as
// it is, so the core and qm03 stay English.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, text) text
#endif

namespace qm03 {

// The translation context of every marked core text.
inline constexpr const char* textScope = "qm03";

// Looks a marked text up in the front end's language.
using TextLookup = std::string (*)(const char* text);

// The lookup of qm03 and of the core's own callers: the English source text.
std::string untranslated(const char* text);

// `pattern` with %1 to %9 replaced by the values, in one pass: a value's own "%1" stays.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace qm03
