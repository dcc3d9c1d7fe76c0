#pragma once

#include "PrayerCore/Localization/Translations.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace Orvessa {

// A status line, kept untranslated so that a change of language re-translates it the next time it is
// shown. The key is the English text (or a plural key when `count` is present); `arguments` fill its
// {placeholders}.
struct AppMessage {
    AppMessage() = default;
    explicit AppMessage(std::string key, PrayerCore::TextArguments arguments = {},
                        std::optional<std::int64_t> count = std::nullopt)
        : key(std::move(key)), arguments(std::move(arguments)), count(count)
    {
    }

    std::string key;
    PrayerCore::TextArguments arguments;
    std::optional<std::int64_t> count;

    bool operator==(const AppMessage&) const = default;
};

} // namespace Orvessa
