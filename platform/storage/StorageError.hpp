#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace platform {

// A file or folder that could not be written (or, before a write, read): what was being done, to which
// path, and why: the system's error number, or something at the path that is not a regular file. The
// stored file is unchanged whenever this is thrown before the final rename.
//
// The description (what()) is an English sentence for logs. Whoever tells the user builds the sentence
// anew from the fields, in the user's language, so the path and the system's reason are never part of a
// text that has to be looked up.
class StorageError : public std::runtime_error {
public:
    // What was being done when it failed; `path` names the file or folder it was done to.
    enum class Action {
        readBeforeChange,  // reading a file before changing it; it was left as it is
        readBeforeReplace, // reading a file before replacing it; it was left as it is
        write,
        overwrite,         // writing a file in place: its folder takes no new files
        createFolder,
        openFolder,
        lockFolder,
        flushFolder,
        keepCopy,          // keeping a copy of an unreadable file beside it
        flushCopy,         // flushing that copy (`path` is the copy's)
        createTemporary,   // creating a temporary file in the folder `path`
        createFile,        // creating a file in the folder `path`
        followLink,
        unspecified        // known only by its description
    };

    // A failure for which the system gave `systemError` (an errno value).
    StorageError(Action action, std::filesystem::path path, int systemError);
    // Something that is neither a regular file nor a folder (a pipe, a device) where a file was wanted.
    static StorageError notRegularFile(Action action, std::filesystem::path path);
    // A failure known only by its description, which is not made for the user's eyes.
    explicit StorageError(const std::string& description)
        : std::runtime_error(description), action_(Action::unspecified) {}

    Action action() const { return action_; }
    const std::filesystem::path& path() const { return path_; }
    // The system's error number; 0 when the reason is not one of the system's.
    int systemError() const { return systemError_; }
    bool isNotRegularFile() const { return notRegularFile_; }

    std::string errorDescription() const { return what(); }

protected:
    StorageError(const std::string& description, Action action, std::filesystem::path path, int systemError,
                 bool notRegularFile)
        : std::runtime_error(description), action_(action), path_(std::move(path)), systemError_(systemError),
          notRegularFile_(notRegularFile) {}

private:
    Action action_;
    std::filesystem::path path_;
    int systemError_ = 0;
    bool notRegularFile_ = false;
};

// The C library's message for a system error number, in English as it is written, whatever the process's
// locale and the LANGUAGE variable say.
std::string systemErrorMessageInEnglish(int error);

} // namespace platform
