#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Exec key of a desktop entry file: how a command line is written so that the desktop runs exactly
// the program named, whatever characters its path holds, and how such a line is read back.
//
// Two layers of escaping apply. The command line quotes each argument in double quotes, with a backslash
// before '"', '`', '$' and '\', and writes '%' as "%%" (a lone '%' would start a field code). The file
// format then escapes every backslash of the value once more ("\\"), and reads "\s", "\n", "\t", "\r" as
// space, newline, tab and carriage return.
namespace platform::DesktopEntryExec {

// The Exec value that runs `arguments` with no further argument. Throws std::invalid_argument when an
// argument is empty, is not UTF-8, or holds a control character (a newline, for one), which no
// desktop would read back as written.
std::string quote(const std::vector<std::string>& arguments);

// The arguments of an Exec value as written by quote() or by hand under the same rules; none when the
// value breaks them (an unclosed quote, a reserved character outside quotes, a field code, a stray
// escape). Field codes are refused rather than expanded: this reader only checks what a file runs.
std::optional<std::vector<std::string>> parse(std::string_view value);

} // namespace platform::DesktopEntryExec
