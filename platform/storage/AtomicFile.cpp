/*
 * Reads whole files under a size cap, and rewrites files whole while holding an exclusive lock on
 * their folder. A FolderLock holds an exclusive flock on an open descriptor of the folder.
 * replace, keepCopy and removeStaleTemporaries take that lock and work relative to a folder
 * descriptor. When the name in the folder is a symbolic link, they follow it to where its links
 * end, so the link itself is never overwritten. replace writes a hidden temporary file beside the
 * target, flushes it, renames it over the target and then flushes the folder.
 * removeStaleTemporaries deletes temporaries left behind by a replace that never reached its
 * rename; failures are thrown as StorageError, while read reports them in its result.
 */
#include "platform/storage/AtomicFile.hpp"

#include "platform/storage/FileDescriptor.hpp"
#include "platform/storage/LinkTarget.hpp"
#include "platform/storage/StorageError.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform::AtomicFile {
namespace {

// Temporary names are "." + name + ".tmp-" + six characters from mkostemp, for example
// ".data.json.tmp-" followed by six; removeTemporariesIn matches exactly this shape.
constexpr std::string_view temporaryInfix = ".tmp-";
constexpr std::size_t temporaryRandomLength = 6; // the XXXXXX of mkostemp

using Action = StorageError::Action;

[[noreturn]] void fail(Action action, const std::filesystem::path& path, int error)
{
    throw StorageError(action, path, error);
}

std::string temporaryPrefix(std::string_view name)
{
    std::string prefix(".");
    prefix.append(name).append(temporaryInfix);
    return prefix;
}

// Loops over short writes and retries on EINTR; any other error becomes a system_error, which
// replace catches and rethrows as a StorageError.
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

// Flushing the folder makes a rename or a new link in it durable, not just the file's bytes.
void flushFolder(int folder, const std::filesystem::path& path)
{
    if (::fsync(folder) != 0) {
        const int error = errno;
        fail(Action::flushFolder, path, error);
    }
}

// Where the file `name` of a locked folder really is: in that folder, or, when the name is a symbolic
// link, wherever its links end. Writes go there, so that the link stays a link.
struct Location {
    std::filesystem::path folder;
    std::string name;
    // Points at the lock's descriptor when the name is not a link, otherwise at `opened`, which
    // closes the target's folder when the Location is destroyed.
    int descriptor = -1; // the folder's: the lock's own, or `opened`
    FileDescriptor opened;

    std::filesystem::path file() const { return folder / name; }
};

Location locate(const FolderLock& lock, std::string_view name)
{
    Location location;
    const std::filesystem::path named = lock.folder() / std::string(name);
    const std::filesystem::path target = LinkTarget::resolve(named);
    if (target == named) {
        location.folder = lock.folder();
        location.name = std::string(name);
        location.descriptor = lock.descriptor();
        return location;
    }
    // A relative link target without a folder part resolves in the current directory, hence ".".
    location.folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    location.name = target.filename().string();
    location.opened.value = ::open(location.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (location.opened.value < 0) {
        const int error = errno;
        fail(Action::openFolder, location.folder, error);
    }
    location.descriptor = location.opened.value;
    return location;
}

void removeTemporariesIn(int folder, const std::filesystem::path& path, std::string_view name)
{
    const std::string prefix = temporaryPrefix(name);
    std::error_code error;
    // Best effort: an error from the listing simply ends the loop, and the results of unlinkat are
    // ignored.
    for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        // With the name "a", the prefix ".a.tmp-" has 7 characters, so only entries of exactly 13
        // characters that start with it are removed.
        if (entry.size() == prefix.size() + temporaryRandomLength && entry.starts_with(prefix))
            ::unlinkat(folder, entry.c_str(), 0);
    }
}

} // namespace

ReadResult read(const std::filesystem::path& file, std::size_t limit)
{
    ReadResult result;
    // O_NONBLOCK keeps the open from waiting on a FIFO; anything that is not a regular file is
    // rejected by the fstat check that follows.
    FileDescriptor descriptor{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (descriptor.value < 0) {
        result.error = errno;
        // A plain file standing where a folder of the path should be: nothing can be at the path either.
        result.status = result.error == ENOENT || result.error == ENOTDIR ? ReadStatus::missing : ReadStatus::failed;
        return result;
    }
    struct stat status {};
    if (::fstat(descriptor.value, &status) != 0) {
        result.error = errno;
        result.status = ReadStatus::failed;
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        result.status = ReadStatus::failed;
        return result;
    }
    // Checked before allocating, so an oversized file never gets a buffer.
    if (std::size_t(status.st_size) > limit) {
        result.status = ReadStatus::tooLarge;
        return result;
    }
    result.bytes.resize(std::size_t(status.st_size));
    std::size_t filled = 0;
    for (;;) {
        // One byte of room beyond the expected end notices a file that grew (not through us) meanwhile.
        if (filled == result.bytes.size()) {
            if (result.bytes.size() > limit) {
                result.bytes.clear();
                result.status = ReadStatus::tooLarge;
                return result;
            }
            // Example: st_size 100 fills 100 bytes, then grows to 4196; a read returning 0 ends
            // the loop and the buffer shrinks back to 100.
            result.bytes.resize(result.bytes.size() + 4096);
        }
        const ssize_t got = ::read(descriptor.value, result.bytes.data() + filled, result.bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result.error = errno;
            result.bytes.clear();
            result.status = ReadStatus::failed;
            return result;
        }
        if (got == 0)
            break;
        filled += std::size_t(got);
    }
    result.bytes.resize(filled);
    // Catches growth within the last 4096-byte extension, which the check inside the loop does not
    // see.
    if (filled > limit) {
        result.bytes.clear();
        result.status = ReadStatus::tooLarge;
        return result;
    }
    result.status = ReadStatus::read;
    return result;
}

std::string failureReason(const ReadResult& result)
{
    // read() gives EINVAL for anything that is neither a regular file nor a folder.
    return result.error == EINVAL ? std::string("it is not a regular file") : std::system_category().message(result.error);
}

// Maps the same EINVAL case to the dedicated not-a-regular-file error; any other error keeps its
// errno.
StorageError readFailure(StorageError::Action action, const std::filesystem::path& file, const ReadResult& result)
{
    return result.error == EINVAL ? StorageError::notRegularFile(action, file) : StorageError(action, file, result.error);
}

void createFolders(const std::filesystem::path& folder)
{
    std::filesystem::path partial;
    // Creates each component in turn with mode 0700; EEXIST is accepted, so components that
    // already exist, including "/", keep their own mode.
    for (const auto& component : folder) {
        partial /= component;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            const int error = errno;
            fail(Action::createFolder, partial, error);
        }
    }
    struct stat status {};
    // stat follows links, so a link to a folder is accepted; a plain file at the end fails with
    // ENOTDIR.
    if (::stat(folder.c_str(), &status) != 0) {
        const int error = errno;
        fail(Action::createFolder, folder, error);
    }
    if (!S_ISDIR(status.st_mode))
        fail(Action::createFolder, folder, ENOTDIR);
}

FolderLock::FolderLock(std::filesystem::path folder) : folder_(std::move(folder))
{
    descriptor_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor_ < 0) {
        const int error = errno;
        fail(Action::openFolder, folder_, error);
    }
    // Blocks until the exclusive lock is granted, retrying on EINTR; on any other error the
    // descriptor is closed here, because the destructor does not run when the constructor throws.
    while (::flock(descriptor_, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        const int error = errno;
        ::close(descriptor_);
        fail(Action::lockFolder, folder_, error);
    }
}

FolderLock::~FolderLock()
{
    // Closing the last descriptor of the open folder releases the lock.
    ::close(descriptor_);
}

void removeStaleTemporaries(const FolderLock& lock, std::string_view name)
{
    removeTemporariesIn(lock.descriptor(), lock.folder(), name);
    try {
        // A write through a link leaves its temporary file beside the link's target.
        const Location location = locate(lock, name);
        // Only when the name is a link is the target's folder scanned as well.
        if (location.descriptor != lock.descriptor())
            removeTemporariesIn(location.descriptor, location.folder, location.name);
    } catch (const StorageError&) {
        // The write that follows meets the same trouble and reports it.
    }
}

// Tries "<name>.unreadable", then "-2" up to "-1000"; if the first two exist,
// "<name>.unreadable-3" is returned, named within the target's folder.
std::string keepCopy(const FolderLock& lock, std::string_view name)
{
    const Location location = locate(lock, name);
    const std::string& source = location.name;
    constexpr int attempts = 1000;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        std::string copy = source + ".unreadable";
        if (attempt > 1)
            copy.append("-").append(std::to_string(attempt));
        // A hard link keeps the bytes without copying them, and linkat fails with EEXIST on a
        // taken name, which moves on to the next name.
        if (::linkat(location.descriptor, source.c_str(), location.descriptor, copy.c_str(), 0) == 0) {
            flushFolder(location.descriptor, location.folder);
            return copy;
        }
        const int linkError = errno;
        if (linkError == EEXIST)
            continue;
        if (linkError != EPERM && linkError != EXDEV && linkError != EMLINK && linkError != ENOTSUP && linkError != ENOSYS)
            fail(Action::keepCopy, location.file(), linkError);

        // No hard link here (a file system without them, or a file the system will not let us link): copy
        // the bytes instead.
        std::error_code error;
        const auto from = location.file();
        const auto to = location.folder / copy;
        // copy_options::none refuses an existing destination, which moves on to the next name; any
        // other failure removes the partial copy before throwing.
        if (!std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, error)) {
            if (error == std::errc::file_exists)
                continue;
            const int copyError = error.value();
            std::error_code ignored;
            std::filesystem::remove(to, ignored);
            fail(Action::keepCopy, from, copyError);
        }
        FileDescriptor descriptor{::open(to.c_str(), O_RDONLY | O_CLOEXEC)};
        // The copy's bytes are flushed first, then its folder entry is flushed.
        if (descriptor.value < 0 || ::fsync(descriptor.value) != 0) {
            const int flushError = errno;
            fail(Action::flushCopy, to, flushError);
        }
        flushFolder(location.descriptor, location.folder);
        return copy;
    }
    // Reached only when all 1000 names are taken.
    fail(Action::keepCopy, location.file(), EEXIST);
}

void replace(const FolderLock& lock, std::string_view name, std::string_view bytes)
{
    const Location location = locate(lock, name);
    std::string temporary =
        (location.folder / (temporaryPrefix(location.name) + std::string(temporaryRandomLength, 'X'))).string();
    // mkostemp fills in the six X characters and creates the file exclusively, so it never opens
    // an existing file.
    FileDescriptor descriptor{::mkostemp(temporary.data(), O_CLOEXEC)};
    if (descriptor.value < 0) {
        const int error = errno;
        fail(Action::createTemporary, location.folder, error);
    }
    const std::string temporaryName = std::filesystem::path(temporary).filename().string();
    try {
        writeAll(descriptor.value, bytes);
        if (::fsync(descriptor.value) != 0)
            throw std::system_error(errno, std::system_category());
        // release() hands over the descriptor so FileDescriptor does not close it a second time; a
        // failing close is treated as a failed write.
        if (::close(descriptor.release()) != 0)
            throw std::system_error(errno, std::system_category());
        // The rename swaps the whole file in one step, so readers see either the old content or
        // the new content, never a mix.
        if (::renameat(location.descriptor, temporaryName.c_str(), location.descriptor, location.name.c_str()) != 0)
            throw std::system_error(errno, std::system_category());
    } catch (const std::system_error& error) {
        ::unlinkat(location.descriptor, temporaryName.c_str(), 0);
        fail(Action::write, location.file(), error.code().value());
    }
    // Runs after the rename, so a failure here throws even though the file has already been
    // replaced.
    flushFolder(location.descriptor, location.folder);
}

} // namespace platform::AtomicFile
