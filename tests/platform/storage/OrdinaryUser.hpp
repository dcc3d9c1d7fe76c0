#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace storage_test {

// The user and group "nobody": someone whom file permissions bind.
inline constexpr uid_t ordinaryUser = 65534;
inline constexpr gid_t ordinaryGroup = 65534;

inline bool runsAsSuperuser() { return ::geteuid() == 0; }

// Runs `body` as an ordinary user and returns the text it returns, or "threw: <what>" when it throws.
// Where the tests run as the superuser (as CI does), permissions would not bind: then `body` runs in a
// child process that has become "nobody", and `handOver` (files and folders of the fixture, the
// temporary folder first) is given to that user beforehand. Elsewhere `body` runs here, as the user.
inline std::string asOrdinaryUser(const std::function<std::string()>& body,
                                  const std::vector<std::filesystem::path>& handOver = {})
{
    auto run = [&body]() -> std::string {
        try {
            return body();
        } catch (const std::exception& error) {
            return std::string("threw: ") + error.what();
        }
    };
    if (!runsAsSuperuser())
        return run();

    for (const auto& path : handOver)
        if (::lchown(path.c_str(), ordinaryUser, ordinaryGroup) != 0)
            return "could not hand " + path.string() + " over";
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "no child process";
    if (child == 0) {
        ::close(channel[0]);
        std::string result;
        if (::setgroups(0, nullptr) != 0 || ::setgid(ordinaryGroup) != 0 || ::setuid(ordinaryUser) != 0)
            result = "could not become an ordinary user";
        else
            result = run();
        std::string_view rest = result;
        while (!rest.empty()) {
            const ssize_t written = ::write(channel[1], rest.data(), rest.size());
            if (written <= 0)
                break;
            rest.remove_prefix(std::size_t(written));
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0)
            break;
        result.append(buffer, std::size_t(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return result;
}

} // namespace storage_test
