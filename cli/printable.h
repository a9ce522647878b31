// Text from a sheet, a list or a command line as it may go to a terminal:
// the bytes a terminal would obey rather than show are written out instead.
#pragma once

#include <string>
#include <string_view>

// Text with every control character (C0, DEL, C1) and every byte that is not
// part of well-formed UTF-8 written as an escape: ESC becomes \x1b, U+009B
// \u009b, a stray byte 0xE9 \xe9. Other text is left as it is.
std::string Printable(std::string_view Text);
