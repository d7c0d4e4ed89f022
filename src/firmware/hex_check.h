// Whether a firmware file's text is Intel HEX that the converter can take, looked at
// before anything is sent: every line a record with a good checksum, data that fits the
// flash, and the end-of-file record, so that a truncated copy is never flashed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/translatable.h"

namespace qm03 {

// The ATmega2560's flash.
inline constexpr std::uint64_t kConverterFlashBytes = 256 * 1024;

// Far beyond any HEX file of a 256 KiB flash (about 0.7 MiB); a front-end reads at most
// one byte more than this.
inline constexpr std::size_t kLargestHexText = 8u << 20;

enum class HexProblem {
    None,
    NotARecord,   // a line that is not ":LLAAAATT<data>CC" with types 00 to 05
    BadChecksum,  // its bytes do not sum to 0
    PastFlash,    // a data record reaches beyond the flash
    NoData,       // no data record before the end-of-file record
    NoEndRecord,  // the text ends without an end-of-file record
    TooLarge,     // longer than kLargestHexText, with no fault before that
};

struct HexCheck {
    HexProblem problem = HexProblem::None;
    std::size_t line = 0;  // the line at fault, from 1; 0 when the fault is the whole file's
    // PastFlash: the record's first address and its length.
    std::uint64_t address = 0;
    std::size_t length = 0;
    friend bool operator==(const HexCheck&, const HexCheck&) = default;
};

// Checks `text` line by line up to its end-of-file record (what follows is not read, as
// avrdude does not); blank lines and a carriage return before a line end are allowed.
// Record types 02 and 04 move the address of the data records that follow them.
HexCheck checkHexText(std::string_view text, std::uint64_t flashBytes = kConverterFlashBytes);

// Why it is not firmware, such as "line 12 has a wrong checksum"; empty for None.
std::string hexProblemText(const HexCheck& check, TextLookup lookup = untranslated);

// "The file PATH is not an Intel HEX file: REASON."
std::string notIntelHexText(std::string_view path, std::string_view reason, TextLookup lookup = untranslated);

}  // namespace qm03
