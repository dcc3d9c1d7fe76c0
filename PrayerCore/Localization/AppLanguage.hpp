#pragma once

#include "PrayerCore/Records/JSONCoding.hpp"
#include "PrayerCore/Localization/Translations.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace PrayerCore {

// A language the user can choose: the code of an installed translation ("en", "id", ...). Any code can
// be wrapped; lookups for a code without a translation fall back to English.
//
// Every operation reads the process's shared translation table; each also has an overload taking a
// table explicitly, which is how tests look at translations of their own.
class AppLanguage {
public:
    // English.
    AppLanguage() : rawValue_("en") {}
    explicit AppLanguage(std::string rawValue) : rawValue_(std::move(rawValue)) {}

    static AppLanguage english() { return AppLanguage("en"); }
    static AppLanguage indonesian() { return AppLanguage("id"); }

    const std::string& rawValue() const { return rawValue_; }
    const std::string& id() const { return rawValue_; }

    // The installed languages, "en" first, then the other codes in ascending order.
    static std::vector<AppLanguage> allCases();
    static std::vector<AppLanguage> allCases(const TranslationTable& table);

    // The language's own name (the text of "language.name" in the language itself).
    std::string title() const;
    std::string title(const TranslationTable& table) const;

    // The locale identifier of the language ("en_US" for a language without translation).
    std::string locale() const;
    std::string locale(const TranslationTable& table) const;

    // Whether the language of `locale` is written right to left.
    bool isRightToLeft() const;
    bool isRightToLeft(const TranslationTable& table) const;

    // A whole number in the digits of `locale`, without grouping separators.
    std::string number(std::int64_t value) const;
    std::string number(std::int64_t value, const TranslationTable& table) const;

    // The translated text of a key with its placeholders filled.
    std::string text(std::string_view key, const TextArguments& arguments = {}) const;
    std::string text(std::string_view key, const TextArguments& arguments, const TranslationTable& table) const;

    // The plural form of a key for the count with its placeholders filled, or the bare count.
    std::string plural(std::string_view key, std::int64_t count, const TextArguments& arguments = {}) const;
    std::string plural(std::string_view key, std::int64_t count, const TextArguments& arguments,
                       const TranslationTable& table) const;

    // Reads one string: "english" and "indonesian" stand for "en" and "id"; a code without an installed
    // translation reads as "en". Anything but a string fails with JSONDecodingError.
    static AppLanguage fromJSON(const JSON& json, const std::string& path = "");
    static AppLanguage fromJSON(const JSON& json, const std::string& path, const TranslationTable& table);
    // The code as one string.
    JSON toJSON() const { return JSON(rawValue_); }

    bool operator==(const AppLanguage&) const = default;
    auto operator<=>(const AppLanguage&) const = default;

private:
    std::string rawValue_;
};

} // namespace PrayerCore

template <>
struct std::hash<PrayerCore::AppLanguage> {
    std::size_t operator()(const PrayerCore::AppLanguage& language) const noexcept
    {
        return std::hash<std::string> {}(language.rawValue());
    }
};
