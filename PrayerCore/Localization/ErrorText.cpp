/*
 * Turns errors into user-facing sentences in the chosen AppLanguage. errorText first looks through
 * an exception, and any std::throw_with_nested layers, for a platform storage error.
 * storageErrorText then picks a sentence by the storage action, filling in the path unchanged and
 * a reason from storageReasonText, which relies on systemReasonText to map errno values to
 * translated phrases. Anything that is not a storage error falls back to its what() text used as a
 * translation key.
 */
#include "PrayerCore/Localization/ErrorText.hpp"

#include "platform/storage/DocumentFile.hpp"

#include <cerrno>
#include <optional>

namespace PrayerCore {

namespace {

using Action = platform::StorageError::Action;

std::string notRegularFileText(const AppLanguage& language) { return language.text("It is not a regular file"); }

// Matches "en" and locales such as "en_GB" or "en-US", but not a code that merely begins with
// those letters, like "eng".
bool isEnglish(const AppLanguage& language)
{
    const std::string locale = language.locale();
    return locale == "en" || locale.starts_with("en_") || locale.starts_with("en-");
}

} // namespace

std::string systemReasonText(int error, const AppLanguage& language)
{
    // Only errno values with their own phrase in the translation tables are listed; several codes
    // share one phrase, for example EACCES and EPERM.
    switch (error) {
    case ENOENT: return language.text("No such file or folder");
    case EACCES:
    case EPERM: return language.text("Permission denied");
    case EROFS: return language.text("The file system is read-only");
    case ENOSPC: return language.text("No space left on the disk");
    case EFBIG: return language.text("The file is too large");
    case EISDIR: return language.text("It is a folder, not a file");
    case ENOTDIR: return language.text("Part of the path is not a folder");
    case EIO: return language.text("The disk reported an input/output error");
    case EDQUOT: return language.text("The disk quota is used up");
    case ENAMETOOLONG: return language.text("The name is too long");
    case ELOOP: return language.text("Too many links in the path, or a link that leads to itself");
    case EMLINK: return language.text("There are too many links to the file or folder");
    case EMFILE:
    case ENFILE: return language.text("Too many files are open");
    case EBUSY:
    case ETXTBSY: return language.text("It is in use");
    case EXDEV: return language.text("It cannot be moved to another file system");
    default: break;
    }
    // The C library's own words follow LANGUAGE, not the language the user chose here: only English is
    // taken from it (its messages are written in English), and any other language gets the number.
    if (isEnglish(language)) {
        return platform::systemErrorMessageInEnglish(error);
    }
    // For an unlisted error such as 123 in a non-English language, the number is formatted by the
    // language and inserted into the translated template.
    return language.text("System error {number}", {{"number", language.number(error)}});
}

std::string storageReasonText(const platform::StorageError& error, const AppLanguage& language)
{
    return error.isNotRegularFile() ? notRegularFileText(language) : systemReasonText(error.systemError(), language);
}

std::string storageErrorText(const platform::StorageError& error, const AppLanguage& language)
{
    // A read-only document is checked first because it is told by its name rather than by a path
    // and a reason.
    if (const auto* readOnly = dynamic_cast<const platform::DocumentFile::ReadOnlyError*>(&error)) {
        return language.text("“{name}” is read-only.", {{"name", readOnly->name()}});
    }
    // Every action sentence below takes the same two arguments, so they are built once.
    const TextArguments arguments {
        {"file", error.path().string()},
        {"reason", storageReasonText(error, language)},
    };
    switch (error.action()) {
    case Action::readBeforeChange:
    case Action::readBeforeReplace:
        return language.text("Could not read {file}: {reason}. It was left as it is.", arguments);
    case Action::write:
    case Action::flushCopy: return language.text("Could not write {file}: {reason}.", arguments);
    case Action::overwrite:
        return language.text("Could not write {file}: {reason}. Its folder takes no new files.", arguments);
    case Action::createFolder: return language.text("Could not create the folder {file}: {reason}.", arguments);
    case Action::openFolder: return language.text("Could not open the folder {file}: {reason}.", arguments);
    case Action::lockFolder: return language.text("Could not lock the folder {file}: {reason}.", arguments);
    case Action::flushFolder:
        return language.text("Could not finish writing to the folder {file}: {reason}.", arguments);
    case Action::keepCopy: return language.text("Could not keep a copy of {file}: {reason}.", arguments);
    case Action::createTemporary:
    case Action::createFile: return language.text("Could not create a file in {file}: {reason}.", arguments);
    case Action::followLink: return language.text("Could not follow the link {file}: {reason}.", arguments);
    case Action::unspecified: break;
    }
    // An unspecified action has no sentence of its own: the error's English description is looked
    // up as a key and shown as is when untranslated.
    return language.text(error.what());
}

namespace {

// The storage error that `error` is, or that it was raised for (std::throw_with_nested, at any depth), in
// `language`; none when there is no such error.
std::optional<std::string> storageCauseText(const std::exception& error, const AppLanguage& language)
{
    if (const auto* storage = dynamic_cast<const platform::StorageError*>(&error)) {
        return storageErrorText(*storage, language);
    }
    // An exception thrown through std::throw_with_nested also derives from std::nested_exception,
    // so this cross-cast finds the wrapper; a wrapper holding no exception ends the search.
    const auto* wrapper = dynamic_cast<const std::nested_exception*>(&error);
    if (wrapper == nullptr || !wrapper->nested_ptr()) {
        return std::nullopt;
    }
    try {
        // Rethrowing is the only way to reach the wrapped object. The search then recurses, so a
        // storage error nested several layers deep is still found, while a wrapped value that is
        // not a std::exception yields none.
        std::rethrow_exception(wrapper->nested_ptr());
    } catch (const std::exception& cause) {
        return storageCauseText(cause, language);
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

std::string errorText(const std::exception& error, const AppLanguage& language)
{
    // An error raised because a file could not be kept is told by that storage error: its own description
    // holds the same English sentence, which no translation can match.
    if (std::optional<std::string> storage = storageCauseText(error, language)) {
        return *std::move(storage);
    }
    return language.text(error.what());
}

} // namespace PrayerCore
