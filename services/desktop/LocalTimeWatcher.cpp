#include "services/desktop/LocalTimeWatcher.hpp"

#include <QFileSystemWatcher>
#include <QString>

#include <sys/stat.h>

#include <utility>

namespace platform {

namespace {

QString qtPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace

LocalTimeWatcher::LocalTimeWatcher(std::filesystem::path file, std::function<void()> changed)
    : file_(std::move(file)), changed_(std::move(changed)), watcher_(std::make_unique<QFileSystemWatcher>())
{
    fingerprint_ = fingerprint();
    const std::filesystem::path folder = file_.parent_path().empty() ? std::filesystem::path(".") : file_.parent_path();
    watcher_->addPath(qtPath(folder));
    watchFile();
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(), [this] { check(); });
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(), [this] { check(); });
}

LocalTimeWatcher::~LocalTimeWatcher() = default;

void LocalTimeWatcher::watchFile()
{
    const QString path = qtPath(file_);
    // The watcher drops a file that was removed or renamed over; watch the one there now.
    if (!watcher_->files().contains(path))
        watcher_->addPath(path);
}

std::string LocalTimeWatcher::fingerprint() const
{
    struct stat info {};
    if (::lstat(file_.c_str(), &info) != 0)
        return "missing";
    if (S_ISLNK(info.st_mode)) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(file_, error);
        return "link:" + target.string();
    }
    return "file:" + std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':'
        + std::to_string(info.st_size) + ':' + std::to_string(info.st_mtim.tv_sec) + '.'
        + std::to_string(info.st_mtim.tv_nsec);
}

void LocalTimeWatcher::check()
{
    std::string now = fingerprint();
    if (now == fingerprint_) {
        watchFile();
        return;
    }
    fingerprint_ = std::move(now);
    // A watch follows a symbolic link to the file behind it, which stays when the link is replaced:
    // start over on whatever the path names now.
    watcher_->removePath(qtPath(file_));
    watchFile();
    changed_();
}

} // namespace platform
