/*
 * Builds the English sentences a StorageError carries as its description. lead picks the opening
 * clause for the action, and describe adds the reason: the system's message for the error number,
 * or that the path is not a regular file. For the two read-before actions it also says the file
 * was left alone. Both public constructors pass their text to the protected constructor.
 * systemErrorMessageInEnglish reads the C library's message under a temporary "C" locale.
 */
#include "platform/storage/StorageError.hpp"

#include <clocale>
#include <cstring>
#include <locale.h>
#include <system_error>

namespace platform {
namespace {

std::string lead(StorageError::Action action, const std::string& path)
{
    using Action = StorageError::Action;
    switch (action) {
    case Action::readBeforeChange: return "Could not read " + path + " before changing it";
    case Action::readBeforeReplace: return "Could not read " + path + " before replacing it";
    case Action::write: return "Could not write " + path;
    case Action::overwrite:
        return "Could not write " + path + " (its folder takes no new files, and the file itself may not be written)";
    case Action::createFolder: return "Could not create the folder " + path;
    case Action::openFolder: return "Could not open the folder " + path;
    case Action::lockFolder: return "Could not lock the folder " + path;
    case Action::flushFolder: return "Could not flush the folder " + path;
    case Action::keepCopy: return "Could not keep a copy of " + path;
    case Action::flushCopy: return "Could not flush the copy " + path;
    case Action::createTemporary: return "Could not create a temporary file in " + path;
    case Action::createFile: return "Could not create a file in " + path;
    case Action::followLink: return "Could not follow the link " + path;
    // unspecified, and any value outside the listed enumerators, falls through to the generic
    // "Could not use" clause below.
    case Action::unspecified: break;
    }
    return "Could not use " + path;
}

std::string describe(StorageError::Action action, const std::filesystem::path& path, int systemError, bool notRegularFile)
{
    // For example, readBeforeChange on a.plist with a reason R gives "Could not read a.plist
    // before changing it: R. It was left as it is."
    std::string text = lead(action, path.string()) + ": "
                       + (notRegularFile ? std::string("it is not a regular file")
                                         : std::system_category().message(systemError))
                       + ".";
    if (action == StorageError::Action::readBeforeChange || action == StorageError::Action::readBeforeReplace)
        text += " It was left as it is.";
    return text;
}

} // namespace

StorageError::StorageError(Action action, std::filesystem::path path, int systemError)
    : StorageError(describe(action, path, systemError, false), action, path, systemError, false)
{
}

StorageError StorageError::notRegularFile(Action action, std::filesystem::path path)
{
    // The error number is 0 here, so systemError() reads 0, and the reason text comes from the
    // flag, not from any system message.
    return StorageError(describe(action, path, 0, true), action, path, 0, true);
}

std::string systemErrorMessageInEnglish(int error)
{
    // The C library's messages are written in English, so its own locale gives them as written; unlike an
    // English locale, it is not redirected by LANGUAGE either.
    const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // If the "C" locale cannot be made, the message falls back to the process locale's wording.
    if (!c)
        return std::system_category().message(error);
    // The text is copied into the std::string before freelocale, since the pointer strerror_l
    // returns may not outlive the locale.
    std::string message = ::strerror_l(error, c);
    ::freelocale(c);
    return message;
}

} // namespace platform
