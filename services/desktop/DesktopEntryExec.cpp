/*
 * Writes and reads the Exec value of a desktop entry. quote() checks each argument, then wraps it
 * in double quotes with both escaping layers applied at once. parse() first undoes the file-format
 * escapes through unescapeValue(), then splits the result on spaces into quoted or bare arguments.
 * Breaking any rule while reading yields no arguments at all rather than a partial list.
 */
#include "services/desktop/DesktopEntryExec.hpp"

#include "platform/text/UTF8.hpp"

#include <stdexcept>

namespace platform::DesktopEntryExec {

namespace {

// Characters that must not stand outside quotes in a command line argument.
bool isReserved(char c)
{
    switch (c) {
    case ' ': case '\t': case '\n': case '"': case '\'': case '\\': case '>': case '<': case '~':
    case '|': case '&': case ';': case '$': case '*': case '?': case '#': case '(': case ')': case '`':
        return true;
    default:
        return false;
    }
}

// The file format's own escapes, undone.
std::optional<std::string> unescapeValue(std::string_view value)
{
    // A trailing lone backslash, or any escape other than \s, \n, \t, \r and \\, makes the whole
    // value unreadable.
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

} // namespace

std::string quote(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments) {
        if (argument.empty())
            throw std::invalid_argument("A command line argument is empty.");
        if (!utf8::isValid(argument))
            throw std::invalid_argument("The path \"" + argument + "\" is not valid UTF-8.");
        for (char c : argument) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7F)
                throw std::invalid_argument("The path \"" + argument
                                            + "\" holds a control character (such as a line break) that a "
                                              "desktop entry cannot run.");
        }
        // Arguments are joined by single spaces; parse skips any run of spaces between them.
        if (!line.empty())
            line += ' ';
        line += '"';
        for (char c : argument) {
            switch (c) {
            // Quoting layer: \" \` \$ \\ ; file layer doubles each of these backslashes.
            case '"': line += "\\\\\""; break;
            case '`': line += "\\\\`"; break;
            case '$': line += "\\\\$"; break;
            // A backslash becomes four: the quoting layer's escaped backslash, with each backslash
            // doubled by the file layer. For example, the argument a\b is written "a\\\\b";
            // unescapeValue turns that into "a\\b", and the quoted reader turns it into a\b.
            case '\\': line += "\\\\\\\\"; break;
            // '%' is doubled but not backslashed, since it is not a quoting-layer escape; parse
            // accepts only %% in either kind of argument.
            case '%': line += "%%"; break;
            default: line += c; break;
            }
        }
        line += '"';
    }
    return line;
}

std::optional<std::vector<std::string>> parse(std::string_view value)
{
    const std::optional<std::string> unescaped = unescapeValue(value);
    if (!unescaped)
        return std::nullopt;
    const std::string& line = *unescaped;
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < line.size()) {
        // Spaces between arguments are skipped, so an empty value or one of only spaces gives an
        // empty list.
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::string argument;
        if (line[i] == '"') {
            for (++i;; ++i) {
                if (i == line.size())
                    return std::nullopt; // unclosed quote
                const char c = line[i];
                if (c == '"')
                    break;
                if (c == '\\') {
                    if (++i == line.size())
                        return std::nullopt;
                    const char escaped = line[i];
                    if (escaped != '"' && escaped != '`' && escaped != '$' && escaped != '\\')
                        return std::nullopt;
                    argument += escaped;
                } else if (c == '%') {
                    if (++i == line.size() || line[i] != '%')
                        return std::nullopt; // field codes are not allowed inside quotes
                    argument += '%';
                } else if (c == '`' || c == '$') {
                    return std::nullopt; // must be escaped inside quotes
                } else {
                    argument += c;
                }
            }
            ++i; // the closing quote
            // A closing quote must end the value or be followed by a space, so "a"b is refused
            // rather than joined.
            if (i < line.size() && line[i] != ' ')
                return std::nullopt;
        } else {
            // A bare argument runs to the next space and may hold no reserved character; %% here
            // is read as one %, and the loop's increment skips the second.
            for (; i < line.size() && line[i] != ' '; ++i) {
                const char c = line[i];
                if (isReserved(c))
                    return std::nullopt;
                if (c == '%') {
                    if (++i == line.size() || line[i] != '%')
                        return std::nullopt; // a field code: not ours to expand
                }
                argument += c;
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

} // namespace platform::DesktopEntryExec
