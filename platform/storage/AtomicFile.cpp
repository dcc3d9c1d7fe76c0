#include "platform/storage/AtomicFile.hpp"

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

constexpr std::string_view temporaryInfix = ".tmp-";
constexpr std::size_t temporaryRandomLength = 6; // the XXXXXX of mkostemp

std::string reason(int error) { return std::system_category().message(error); }

[[noreturn]] void fail(const std::string& what, int error)
{
    throw StorageError(what + ": " + reason(error) + ".");
}

std::string temporaryPrefix(std::string_view name)
{
    std::string prefix(".");
    prefix.append(name).append(temporaryInfix);
    return prefix;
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

void flushFolder(const FolderLock& lock)
{
    if (::fsync(lock.descriptor()) != 0)
        fail("Could not flush the folder " + lock.folder().string(), errno);
}

// A descriptor closed on scope exit.
struct Descriptor {
    int value = -1;
    ~Descriptor()
    {
        if (value >= 0)
            ::close(value);
    }
    int release()
    {
        const int v = value;
        value = -1;
        return v;
    }
};

} // namespace

ReadResult read(const std::filesystem::path& file, std::size_t limit)
{
    ReadResult result;
    Descriptor descriptor{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (descriptor.value < 0) {
        result.error = errno;
        result.status = result.error == ENOENT ? ReadStatus::missing : ReadStatus::failed;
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
    if (filled > limit) {
        result.bytes.clear();
        result.status = ReadStatus::tooLarge;
        return result;
    }
    result.status = ReadStatus::read;
    return result;
}

void createFolders(const std::filesystem::path& folder)
{
    std::filesystem::path partial;
    for (const auto& component : folder) {
        partial /= component;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            fail("Could not create the folder " + partial.string(), errno);
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
        fail("Could not create the folder " + folder.string(), errno);
    if (!S_ISDIR(status.st_mode))
        fail("Could not create the folder " + folder.string(), ENOTDIR);
}

FolderLock::FolderLock(std::filesystem::path folder) : folder_(std::move(folder))
{
    descriptor_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor_ < 0)
        fail("Could not open the folder " + folder_.string(), errno);
    while (::flock(descriptor_, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        const int error = errno;
        ::close(descriptor_);
        fail("Could not lock the folder " + folder_.string(), error);
    }
}

FolderLock::~FolderLock()
{
    // Closing the last descriptor of the open folder releases the lock.
    ::close(descriptor_);
}

void removeStaleTemporaries(const FolderLock& lock, std::string_view name)
{
    const std::string prefix = temporaryPrefix(name);
    std::error_code error;
    for (std::filesystem::directory_iterator it(lock.folder(), error), end; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() == prefix.size() + temporaryRandomLength && entry.starts_with(prefix))
            ::unlinkat(lock.descriptor(), entry.c_str(), 0);
    }
}

std::string keepCopy(const FolderLock& lock, std::string_view name)
{
    const std::string source(name);
    constexpr int attempts = 1000;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        std::string copy = source + ".unreadable";
        if (attempt > 1)
            copy.append("-").append(std::to_string(attempt));
        if (::linkat(lock.descriptor(), source.c_str(), lock.descriptor(), copy.c_str(), 0) == 0) {
            flushFolder(lock);
            return copy;
        }
        if (errno == EEXIST)
            continue;
        if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP && errno != ENOSYS)
            fail("Could not keep a copy of " + (lock.folder() / source).string(), errno);

        // No hard links on this file system: copy the bytes instead.
        std::error_code error;
        const auto from = lock.folder() / source;
        const auto to = lock.folder() / copy;
        if (!std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, error)) {
            if (error == std::errc::file_exists)
                continue;
            std::filesystem::remove(to, error);
            fail("Could not keep a copy of " + from.string(), error.value());
        }
        Descriptor descriptor{::open(to.c_str(), O_RDONLY | O_CLOEXEC)};
        if (descriptor.value < 0 || ::fsync(descriptor.value) != 0)
            fail("Could not flush the copy " + to.string(), errno);
        flushFolder(lock);
        return copy;
    }
    fail("Could not keep a copy of " + (lock.folder() / source).string(), EEXIST);
}

void replace(const FolderLock& lock, std::string_view name, std::string_view bytes)
{
    std::string temporary = (lock.folder() / (temporaryPrefix(name) + std::string(temporaryRandomLength, 'X'))).string();
    Descriptor descriptor{::mkostemp(temporary.data(), O_CLOEXEC)};
    if (descriptor.value < 0)
        fail("Could not create a temporary file in " + lock.folder().string(), errno);
    const std::string temporaryName = std::filesystem::path(temporary).filename().string();
    try {
        writeAll(descriptor.value, bytes);
        if (::fsync(descriptor.value) != 0)
            throw std::system_error(errno, std::system_category());
        if (::close(descriptor.release()) != 0)
            throw std::system_error(errno, std::system_category());
        if (::renameat(lock.descriptor(), temporaryName.c_str(), lock.descriptor(), std::string(name).c_str()) != 0)
            throw std::system_error(errno, std::system_category());
    } catch (const std::system_error& error) {
        ::unlinkat(lock.descriptor(), temporaryName.c_str(), 0);
        fail("Could not write " + (lock.folder() / std::string(name)).string(), error.code().value());
    }
    flushFolder(lock);
}

} // namespace platform::AtomicFile
