// UTF-8 as the cutter meets it in sheets, lists and file names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length of the well-formed UTF-8 sequence at At (1 to 4), or 0 where
// the bytes there are none (a stray continuation byte, an overlong form, a
// surrogate, a code point past U+10FFFF, a sequence cut short).
size_t Utf8SequenceLength(std::string_view Text, size_t At);

// Whether the whole text is well-formed UTF-8.
bool IsUtf8(std::string_view Text);

// The code point as UTF-8; CodePoint must be a scalar value (no surrogate).
void AppendUtf8(std::string& Text, char32_t CodePoint);

// Whether the sequence at At is one of the C1 control characters (U+0080 to
// U+009F): terminals take some of them (U+009B) as the start of a command.
bool IsC1Control(std::string_view Text, size_t At);
