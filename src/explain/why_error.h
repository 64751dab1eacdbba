// Why a conversion showed "Error", in words a technician can act on. The
// window's status line and the command line's messages both come from here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "values/conversion_fields.h"
#include "values/units.h"

namespace quelvarin {

// The reason the conversion of `entry` (the input field's text as Convert
// reads it) in `mode` gave no figure: not a number, outside the sensor's
// range in the entry's unit, between type D's sets, or the reference junction
// outside the type's range. It judges from the same range data the
// conversions use; call it only after a conversion showed "Error".
// The entry is in `units`, as the window shows its fields; ranges are said in
// the entry's unit.
// With `exact`, EMF and resistance to temperature were solved exactly.
std::string WhyError(ConversionMode mode, const ConversionSelection& sel, std::string_view entry,
                     const Units& units = {}, bool exact = false);

// A value that does not fit a field of `capacity` characters.
std::string TooLongReason(std::string_view value, std::size_t capacity);

// `text` in single quotes for a message: at most its first 32 characters,
// control bytes and bytes that start no valid UTF-8 character written as
// \xNN, C1 control characters (U+0080 to U+009F) and invisible format
// characters (as U+200B) as \u{200b}.
std::string QuoteValue(std::string_view text);

// `text` whole, without quotes, its control bytes and bytes that start no
// valid UTF-8 character written as \xNN: a file name in a message, which
// then cannot move the cursor or forge a line.
std::string EscapeText(std::string_view text);

// At most `limit` characters of `text`, escaped as EscapeText does, and
// "..." after them when some are left out.
std::string EscapeText(std::string_view text, std::size_t limit);

// How many characters of a value a message quotes.
inline constexpr std::size_t kQuotedCharacters = 32;

}  // namespace quelvarin
