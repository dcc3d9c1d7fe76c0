#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QFileSystemWatcher;

namespace platform {

// Notices when the system's zone file (/etc/localtime) is changed: rewritten in place, or replaced by a
// new file or symbolic link, which is how zone changes are made. The file and its folder are both
// watched, because a replacement ends the watch on the old file (the watch is then added again for the
// new one) and a watch on a symbolic link sees only the file it points to. Changes to other entries of
// the folder are ignored: the handler runs only when the file's link target, or its identity, size or
// modification time, differs from what was last seen.
//
// Threading: create it, and get the handler called, on the main thread.
class LocalTimeWatcher {
public:
    LocalTimeWatcher(std::filesystem::path file, std::function<void()> changed);
    LocalTimeWatcher(const LocalTimeWatcher&) = delete;
    LocalTimeWatcher& operator=(const LocalTimeWatcher&) = delete;
    ~LocalTimeWatcher();

private:
    void check();
    void watchFile();
    std::string fingerprint() const;

    std::filesystem::path file_;
    std::function<void()> changed_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    std::string fingerprint_;
};

} // namespace platform
