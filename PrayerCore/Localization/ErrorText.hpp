#pragma once

#include "PrayerCore/Localization/AppLanguage.hpp"
#include "platform/storage/StorageError.hpp"

#include <exception>
#include <string>

// Errors told in the user's language. A storage error's English description holds a path and the
// system's reason, so it can never be a translation key: its sentence is built here from translated
// parts instead, the path shown as it is.
namespace PrayerCore {

// The reason the system gave for a failure (an errno value) in `language`: the ones a user meets when
// saving or exporting from the translation tables; any other in the C library's words for English, and as
// a translated "System error N" for any other language (the C library would answer in the language of
// LANGUAGE, or in English).
std::string systemReasonText(int error, const AppLanguage& language);

// Why a storage error happened, in `language`: the system's reason, or that the thing at its path is not
// a regular file.
std::string storageReasonText(const platform::StorageError& error, const AppLanguage& language);

// A storage error in `language`: what could not be done, to which file or folder, and why.
std::string storageErrorText(const platform::StorageError& error, const AppLanguage& language);

// Any error's description in `language`: a storage error as above, as is an error raised because of one
// (std::throw_with_nested); any other's description looked up as a translation key (shown unchanged where
// it has no translation).
std::string errorText(const std::exception& error, const AppLanguage& language);

} // namespace PrayerCore
