/*
 * Manages an XDG autostart entry file. entryText() builds the entry with a quoted Exec line, and
 * registerItem() writes it atomically under a folder lock. unregisterItem() deletes the file, and
 * status() reads it back through a size-bounded read and a small parser of the [Desktop Entry]
 * group. file() recomputes the path from the config home at each call, so the location follows the
 * environment. Enabled needs a readable file whose Exec line parses and whose first argument
 * equals the executable path exactly.
 */
#include "services/desktop/XdgAutostartLoginItem.hpp"

#include "services/desktop/DesktopEntryExec.hpp"
#include "platform/storage/AtomicFile.hpp"
#include "platform/storage/StandardPaths.hpp"

#include <stdexcept>
#include <string_view>
#include <system_error>

namespace platform {

namespace {

// The most bytes status() reads. Any read result other than read counts as notRegistered.
constexpr std::size_t entrySizeLimit = 64 * 1024;

std::filesystem::path ownExecutable()
{
    std::error_code error;
    // On failure the path is empty, which entryText() refuses and status() reports as
    // notRegistered.
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // A trailing carriage return is stripped, so files with CRLF line endings still give clean
    // keys and values.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

struct EntryKeys {
    std::optional<std::string> exec;
    std::optional<std::string> hidden;
    std::optional<std::string> autostartEnabled;
};

// The keys of the [Desktop Entry] group that decide whether the entry starts this program.
EntryKeys readKeys(std::string_view text)
{
    EntryKeys keys;
    bool inMainGroup = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        // The last line may lack a newline. npos then leaves the remaining text empty, and the
        // loop ends after that line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Keys count only inside [Desktop Entry]. Another group header, such as [Desktop
            // Action new], switches them off until the main group appears again.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos)
            continue;
        const std::string_view key = trim(line.substr(0, equals));
        std::string value(trim(line.substr(equals + 1)));
        // A key repeated within the group keeps its last value.
        if (key == "Exec")
            keys.exec = std::move(value);
        else if (key == "Hidden")
            keys.hidden = std::move(value);
        else if (key == "X-GNOME-Autostart-enabled")
            keys.autostartEnabled = std::move(value);
    }
    return keys;
}

std::filesystem::path requireEntryFile(const XdgAutostartLoginItem& item)
{
    auto file = item.file();
    if (!file)
        throw std::runtime_error("The login item cannot be changed: there is no configuration folder for this user.");
    return *file;
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem() : executable_(ownExecutable()) {}

XdgAutostartLoginItem::XdgAutostartLoginItem(std::filesystem::path executable) : executable_(std::move(executable)) {}

XdgAutostartLoginItem::XdgAutostartLoginItem(std::filesystem::path executable, std::string entryFileName,
                                             std::string name)
    : executable_(std::move(executable)), fileName_(std::move(entryFileName)), name_(std::move(name))
{
}

std::optional<std::filesystem::path> XdgAutostartLoginItem::entryFile()
{
    // A throwaway item with an empty executable suffices, because file() depends only on the
    // default file name and the config home.
    return XdgAutostartLoginItem(std::filesystem::path()).file();
}

std::optional<std::filesystem::path> XdgAutostartLoginItem::file() const
{
    const auto configHome = StandardPaths::configHome();
    if (!configHome)
        return std::nullopt;
    return *configHome / "autostart" / fileName_;
}

std::string XdgAutostartLoginItem::entryText() const
{
    if (executable_.empty() || !executable_.is_absolute())
        throw std::runtime_error("The login item cannot be added: the program's own path is unknown.");
    std::string exec;
    try {
        exec = DesktopEntryExec::quote({executable_.string()});
    } catch (const std::invalid_argument& error) {
        throw std::runtime_error(std::string("The login item cannot be added: ") + error.what());
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + name_ + "\n"
           "Exec=" + exec + "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

void XdgAutostartLoginItem::registerItem()
{
    // The entry text is built first, so an unusable program path is reported before a missing
    // config folder, and nothing is created in either case.
    const std::string text = entryText();
    const std::filesystem::path file = requireEntryFile(*this);
    AtomicFile::createFolders(file.parent_path());
    const AtomicFile::FolderLock lock(file.parent_path());
    // Leftover temporaries for this file name are removed under the same lock before the new entry
    // replaces the old one.
    AtomicFile::removeStaleTemporaries(lock, fileName_);
    AtomicFile::replace(lock, fileName_, text);
}

void XdgAutostartLoginItem::unregisterItem()
{
    const std::filesystem::path file = requireEntryFile(*this);
    std::error_code error;
    // std::filesystem::remove reports no error for a file that does not exist, so unregistering an
    // absent entry succeeds.
    std::filesystem::remove(file, error);
    if (error)
        throw std::runtime_error("The login item could not be removed: " + error.message() + ".");
}

LoginItemStatus XdgAutostartLoginItem::status() const
{
    const auto file = this->file();
    if (!file || executable_.empty())
        return LoginItemStatus::notRegistered;
    const AtomicFile::ReadResult read = AtomicFile::read(*file, entrySizeLimit);
    if (read.status != AtomicFile::ReadStatus::read)
        return LoginItemStatus::notRegistered;
    return statusOfEntry(read.bytes, executable_);
}

LoginItemStatus XdgAutostartLoginItem::statusOfEntry(std::string_view text, const std::filesystem::path& executable)
{
    if (executable.empty())
        return LoginItemStatus::notRegistered;
    const EntryKeys keys = readKeys(text);
    // Hidden=true or X-GNOME-Autostart-enabled=false switch the entry off. The comparisons are
    // exact, so "True" does not count, and an absent key compares unequal.
    if (keys.hidden == "true" || keys.autostartEnabled == "false" || !keys.exec)
        return LoginItemStatus::notRegistered;
    const auto arguments = DesktopEntryExec::parse(*keys.exec);
    // The paths are compared as written, not resolved, so an Exec naming a symlink to this program
    // does not match.
    if (!arguments || arguments->empty() || std::filesystem::path(arguments->front()) != executable)
        return LoginItemStatus::notRegistered;
    return LoginItemStatus::enabled;
}

} // namespace platform
