#pragma once

#include "services/interfaces/LoginItemService.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The login item as an XDG autostart entry: $XDG_CONFIG_HOME/autostart/orvessa.desktop (~/.config when
// the variable is unset), which every XDG-compliant desktop starts at login. Another program (the widget
// host) keeps an entry of its own under another file name and display name.
//
// Registering writes the entry atomically, with an Exec line that quotes this program's path so that no
// character of it (spaces, quotes, '$', '%', backslashes) can change what runs; a path that an entry
// cannot hold (a line break, another control character, bytes that are not UTF-8) is refused. The status
// is enabled when the entry exists, is not hidden or switched off, and its Exec line names this program;
// anything else is notRegistered.
//
// Errors: registerItem() and unregisterItem() throw std::runtime_error with a description for people.
class XdgAutostartLoginItem final : public LoginItemService {
public:
    static constexpr const char* fileName = "orvessa.desktop";

    // This program, as the system names it (/proc/self/exe).
    XdgAutostartLoginItem();
    // The given program; the path must be absolute.
    explicit XdgAutostartLoginItem(std::filesystem::path executable);
    // The given program under its own entry: `entryFileName` in the autostart folder, `name` as the
    // entry's Name.
    XdgAutostartLoginItem(std::filesystem::path executable, std::string entryFileName, std::string name);

    void registerItem() override;
    void unregisterItem() override;
    LoginItemStatus status() const override;

    // The application's entry file, read from the environment at each call; none without a config folder.
    static std::optional<std::filesystem::path> entryFile();
    // This item's entry file, likewise.
    std::optional<std::filesystem::path> file() const;
    // The whole file that registerItem() writes. Throws std::runtime_error for a path it cannot hold.
    std::string entryText() const;
    // What an entry file holding `text` means for `executable`: enabled exactly when it starts that
    // program at login, as status() reads the file.
    static LoginItemStatus statusOfEntry(std::string_view text, const std::filesystem::path& executable);

private:
    std::filesystem::path executable_;
    std::string fileName_ = fileName;
    std::string name_ = "Orvessa";
};

} // namespace platform
