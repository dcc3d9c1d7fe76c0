#include "platform/storage/DocumentFile.hpp"

#include "platform/storage/FileDescriptor.hpp"
#include "platform/storage/LinkTarget.hpp"
#include "platform/storage/StorageError.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

namespace platform::DocumentFile {
namespace {

// Read and write for everyone the umask lets in, as any program's new documents.
constexpr mode_t ordinaryMode = 0666;
// The same names as the private stores' temporary files: ".<name>.tmp-XXXXXX".
constexpr std::string_view temporaryInfix = ".tmp-";
constexpr std::size_t temporaryRandomLength = 6;
constexpr int nameAttempts = 100;

using Action = StorageError::Action;

[[noreturn]] void fail(Action action, const std::filesystem::path& path, int error)
{
    throw StorageError(action, path, error);
}

std::string temporaryPrefix(const std::string& name) { return "." + name + std::string(temporaryInfix); }

std::string temporaryName(const std::string& name)
{
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string result = temporaryPrefix(name);
    for (std::size_t i = 0; i < temporaryRandomLength; ++i)
        result.push_back(alphabet[pick(random)]);
    return result;
}

void writeAll(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::system_category());
        }
        bytes.remove_prefix(std::size_t(written));
    }
}

// Temporary files of this name left by a write that was killed before its rename (only where the file
// system has no unnamed files, or in the instant between naming the new file and the rename).
void removeStaleTemporaries(const std::filesystem::path& folder, int descriptor, const std::string& name)
{
    const std::string prefix = temporaryPrefix(name);
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() == prefix.size() + temporaryRandomLength && entry.starts_with(prefix))
            ::unlinkat(descriptor, entry.c_str(), 0);
    }
}

// A folder that takes no new files from us; the file in it may still be writable.
bool refusesNewFiles(int error) { return error == EACCES || error == EPERM; }

// What open gives for O_TMPFILE where the file system (or an old kernel) has no unnamed files.
bool hasNoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Whether the user may write the existing file: its mode and owner as they bind us, and its file system.
// Where the system cannot tell, the write itself finds out.
bool mayWrite(const std::filesystem::path& file)
{
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0)
        return true;
    return errno != EACCES && errno != EPERM && errno != EROFS;
}

// Overwrites the file where it is, for a file that must keep its identity (other hard links to it) or
// that cannot be replaced (its folder takes no new files). The room for the new content is taken first,
// so a full disk or quota refuses the write before a byte changes; then the new content goes over the
// old from the start, the rest is cut off and all is flushed. A crash in the middle leaves the new
// beginning over the old end, which is why this is only for those two cases.
void writeInPlace(const std::filesystem::path& file, std::string_view bytes, Action whenUnopened)
{
    FileDescriptor descriptor(::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (descriptor.value < 0) {
        const int error = errno;
        fail(whenUnopened, file, error);
    }
    if (!bytes.empty() && ::fallocate(descriptor.value, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0 &&
        (errno == ENOSPC || errno == EDQUOT)) {
        const int error = errno;
        fail(Action::write, file, error);
    }
    try {
        writeAll(descriptor.value, bytes);
        if (::ftruncate(descriptor.value, off_t(bytes.size())) != 0 || ::fsync(descriptor.value) != 0)
            throw std::system_error(errno, std::system_category());
    } catch (const std::system_error& error) {
        fail(Action::write, file, error.code().value());
    }
}

} // namespace

void write(const std::filesystem::path& chosen, std::string_view bytes)
{
    const std::filesystem::path file = LinkTarget::resolve(chosen);
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..")
        fail(Action::write, file, EISDIR);

    // Only a regular file is replaced: a rename over a device or a pipe would put a file in its place.
    bool exists = false;
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            fail(Action::write, file, EISDIR);
        if (!S_ISREG(status.st_mode))
            throw StorageError::notRegularFile(Action::write, file);
        exists = true;
    } else if (errno != ENOENT) {
        const int error = errno;
        fail(Action::write, file, error);
    }
    if (exists) {
        if (!mayWrite(file))
            throw ReadOnlyError(chosen.filename().string());
        // A rename would put a new file under this one name only, and the other links would keep the
        // old content: every name of the file must show the export.
        if (status.st_nlink > 1) {
            writeInPlace(file, bytes, Action::write);
            return;
        }
    }

    // A folder we may not list can still be written to: then it is only not flushed.
    bool flushable = true;
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.value < 0) {
        flushable = false;
        directory.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (directory.value < 0) {
            const int error = errno;
            fail(Action::write, file, error);
        }
    }
    removeStaleTemporaries(folder, directory.value, name);

    std::string named; // the temporary file's name while it has one
    FileDescriptor temporary(::openat(directory.value, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, ordinaryMode));
    int creationError = temporary.value < 0 ? errno : 0;
    if (temporary.value < 0 && hasNoUnnamedFiles(creationError)) {
        for (int attempt = 0; attempt < nameAttempts && temporary.value < 0; ++attempt) {
            named = temporaryName(name);
            temporary.reset(::openat(directory.value, named.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, ordinaryMode));
            creationError = temporary.value < 0 ? errno : 0;
            if (temporary.value < 0 && creationError != EEXIST)
                break;
        }
        if (temporary.value < 0)
            named.clear();
    }
    if (temporary.value < 0) {
        if (exists && refusesNewFiles(creationError)) {
            writeInPlace(file, bytes, Action::overwrite);
            return;
        }
        fail(Action::createFile, folder, creationError);
    }

    bool placed = false;
    try {
        // The replacement keeps the permissions the user gave the old file (a private file stays private),
        // set before any content goes in.
        if (exists && ::fchmod(temporary.value, status.st_mode & 0777) != 0)
            throw std::system_error(errno, std::system_category());
        writeAll(temporary.value, bytes);
        if (::fsync(temporary.value) != 0)
            throw std::system_error(errno, std::system_category());
        if (named.empty()) {
            const std::string self = "/proc/self/fd/" + std::to_string(temporary.value);
            if (!exists && ::linkat(AT_FDCWD, self.c_str(), directory.value, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                placed = true;
            } else if (!exists && errno != EEXIST) {
                throw std::system_error(errno, std::system_category());
            } else {
                // An old file is replaced by a rename, which needs the new one named: it has a name of its
                // own only for the instant before the rename.
                for (int attempt = 0; attempt < nameAttempts && named.empty(); ++attempt) {
                    named = temporaryName(name);
                    if (::linkat(AT_FDCWD, self.c_str(), directory.value, named.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                        const int error = errno;
                        named.clear();
                        if (error != EEXIST)
                            throw std::system_error(error, std::system_category());
                    }
                }
                if (named.empty())
                    throw std::system_error(EEXIST, std::system_category());
            }
        }
        if (!placed) {
            if (::renameat(directory.value, named.c_str(), directory.value, name.c_str()) != 0)
                throw std::system_error(errno, std::system_category());
            named.clear();
        }
    } catch (const std::system_error& error) {
        if (!named.empty())
            ::unlinkat(directory.value, named.c_str(), 0);
        fail(Action::write, file, error.code().value());
    }
    // The content was flushed above; closing adds nothing that could fail on its own.
    temporary.reset(-1);
    if (flushable && ::fsync(directory.value) != 0) {
        const int error = errno;
        fail(Action::flushFolder, folder, error);
    }
}

} // namespace platform::DocumentFile
