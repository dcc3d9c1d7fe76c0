// The Exec value of a desktop entry: any bytes either read as a command line or are refused; and any
// arguments that can be quoted read back exactly as they were, so no character of a path changes what
// runs.

#include "services/desktop/DesktopEntryExec.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace DesktopEntryExec = platform::DesktopEntryExec;

namespace {

void expectRoundTrip(const std::vector<std::string>& arguments)
{
    std::string line;
    try {
        line = DesktopEntryExec::quote(arguments);
    } catch (const std::invalid_argument&) {
        return;
    }
    const auto back = DesktopEntryExec::parse(line);
    if (!back || *back != arguments) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto arguments = DesktopEntryExec::parse(bytes)) {
        // What reads is written again in the quoted form; an argument that cannot be quoted (an empty
        // one, a control character) is refused there.
        expectRoundTrip(*arguments);
    }

    // The bytes as arguments, separated at NUL bytes.
    std::vector<std::string> arguments;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == '\0') {
            arguments.emplace_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    expectRoundTrip(arguments);
    return 0;
}
