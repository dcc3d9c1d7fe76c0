// `cmake --install` into a prefix of the test's own: every installed desktop entry is valid, names the
// program installed under that prefix, and writes it so that the simplest launcher can run it; and a user
// who can read the build folder but not write it can install from it.

#include "services/desktop/DesktopEntryExec.hpp"
#include "tests/platform/storage/OrdinaryUser.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The command's standard output and error, and whether it exited with 0.
struct Run {
    std::string output;
    bool succeeded = false;
};

std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

Run run(const std::string& command)
{
    Run result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer {};
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
        result.output.append(buffer.data(), got);
    result.succeeded = ::pclose(pipe) == 0;
    return result;
}

bool haveValidator()
{
    return run("command -v desktop-file-validate").succeeded;
}

// Every error, warning and hint of the validator (Debian 12's knows the format up to Version 1.4).
std::vector<std::string> complaints(const fs::path& entry)
{
    const Run validation = run("desktop-file-validate " + shellQuoted(entry.string()));
    std::vector<std::string> lines;
    std::istringstream text(validation.output);
    for (std::string line; std::getline(text, line);)
        if (!line.empty())
            lines.push_back(line);
    if (!validation.succeeded && lines.empty())
        lines.push_back("the validator failed");
    return lines;
}

std::map<std::string, std::string> mainGroup(const fs::path& entry)
{
    std::ifstream in(entry);
    std::map<std::string, std::string> keys;
    bool inMain = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with('['))
            inMain = line == "[Desktop Entry]";
        else if (const std::size_t equals = line.find('='); inMain && equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// The program an Exec value runs, with its trailing field code (%u for links) set aside.
std::optional<std::string> execProgram(std::string exec)
{
    for (const char* code : {" %u", " %U", " %f", " %F"})
        if (exec.ends_with(code))
            exec.resize(exec.size() - 3);
    const auto arguments = platform::DesktopEntryExec::parse(exec);
    if (!arguments || arguments->empty())
        return std::nullopt;
    return arguments->front();
}

std::vector<fs::path> entriesIn(const fs::path& prefix)
{
    std::vector<fs::path> entries;
    for (const auto& file : fs::directory_iterator(prefix / "share" / "applications"))
        if (file.path().extension() == ".desktop")
            entries.push_back(file.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string install(const fs::path& prefix, const std::string& extra = {}, const std::string& environment = {},
                    const fs::path& build = ORVESSA_BINARY_DIR)
{
    const Run installed = run(environment + shellQuoted(ORVESSA_CMAKE_COMMAND) + " --install "
                              + shellQuoted(build.string()) + " --prefix " + shellQuoted(prefix.string()) + extra);
    return installed.succeeded ? std::string() : installed.output.empty() ? "failed" : installed.output;
}

// Read and searched by everybody, written only by its owner: `path`, and all that is inside it.
void makeReadableByAll(const fs::path& path)
{
    using fs::perms;
    const auto open = [](const fs::path& entry) {
        const bool runs = fs::is_directory(entry) || (fs::status(entry).permissions() & perms::owner_exec) != perms::none;
        fs::permissions(entry, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read
                                   | (runs ? perms::owner_exec | perms::group_exec | perms::others_exec : perms::none));
    };
    open(path);
    if (fs::is_directory(path))
        for (const auto& entry : fs::recursive_directory_iterator(path))
            open(entry.path());
}

// A copy of the build's install in `copy`, readable by everybody and written only by its owner: each
// folder's install script, with the source and build folders it names replaced by copy/source and
// copy/build, and every file and folder the scripts install from. The build itself may sit where another
// user cannot even look (a clone in a home folder that only its owner may open); the copy does not.
// Returns the copy's build folder.
fs::path readableCopyOfTheInstall(const fs::path& copy)
{
    // The build folder first: it may lie inside the source folder.
    const std::vector<std::pair<std::string, std::string>> folders {
        {fs::path(ORVESSA_BINARY_DIR).lexically_normal().string(), (copy / "build").string()},
        {fs::path(ORVESSA_SOURCE_DIR).lexically_normal().string(), (copy / "source").string()},
    };
    const auto place = [](const fs::path& original, const fs::path& target) {
        if (fs::exists(original) && !fs::exists(target)) {
            fs::create_directories(target.parent_path());
            fs::copy(original, target, fs::copy_options::recursive);
        }
    };

    for (const auto& entry : fs::recursive_directory_iterator(ORVESSA_BINARY_DIR)) {
        if (entry.path().filename() != "cmake_install.cmake")
            continue;
        std::ifstream in(entry.path());
        std::string script;
        for (std::string line; std::getline(in, line); script += line + "\n") {
            if (line.starts_with('#'))
                continue;
            // Every path the line names in either folder, up to the end of its quoted or bracketed argument.
            for (std::size_t at = 0; at < line.size(); ++at) {
                for (const auto& [from, to] : folders) {
                    const char next = line.compare(at, from.size(), from) == 0 ? line[at + from.size()] : '\0';
                    if (next != '/' && next != '"' && next != ']')
                        continue;
                    const std::size_t end = std::min(line.find('"', at), line.find("]==]", at));
                    std::string rest = line.substr(at + from.size(), end - at - from.size());
                    while (rest.ends_with('/'))
                        rest.pop_back();
                    // (The other scripts are copied below, rewritten.)
                    if (!rest.ends_with("/cmake_install.cmake"))
                        place(from + rest, to + rest);
                    line.replace(at, from.size(), to);
                    at += to.size();
                    break;
                }
            }
        }
        const fs::path target = copy / "build" / entry.path().lexically_relative(ORVESSA_BINARY_DIR);
        fs::create_directories(target.parent_path());
        std::ofstream(target) << script;
    }
    makeReadableByAll(copy);
    return copy / "build";
}

TEST(DesktopEntryInstall, EveryEntryIsValidAndRunsTheProgramInstalledUnderThePrefix)
{
    if (!haveValidator())
        GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
    storage_test::TemporaryFolder folder;
    const fs::path prefix = folder.path() / "home" / ".local";
    ASSERT_EQ(install(prefix), "");

    const auto entries = entriesIn(prefix);
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.filename().string());
    EXPECT_EQ(names, (std::vector<std::string> {"org.orvessa.Orvessa.Widgets.desktop", "org.orvessa.Orvessa.desktop"}));

    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.filename().string());
        EXPECT_EQ(complaints(entry), std::vector<std::string> {});
        const auto keys = mainGroup(entry);
        ASSERT_TRUE(keys.contains("Exec"));
        // Unquoted: xdg-open's generic fallback runs the first word as written.
        EXPECT_TRUE(keys.at("Exec").starts_with(prefix.string() + "/")) << keys.at("Exec");
        const auto program = execProgram(keys.at("Exec"));
        ASSERT_TRUE(program) << keys.at("Exec");
        EXPECT_TRUE(fs::path(*program).string().starts_with(prefix.string() + "/"));
        EXPECT_EQ(::access(program->c_str(), X_OK), 0) << *program;
        EXPECT_EQ(keys.count("TryExec") ? keys.at("TryExec") : std::string(), *program);
    }
    // One main window, so that the shell offers no "New Window", written in the form the validator knows.
    EXPECT_EQ(mainGroup(prefix / "share/applications/org.orvessa.Orvessa.desktop")["X-GNOME-SingleWindow"], "true");
}

TEST(DesktopEntryInstall, APrefixThatNeedsQuotingIsQuotedAndReadsBackAsWritten)
{
    if (!haveValidator())
        GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
    storage_test::TemporaryFolder folder;
    // (CMake itself cannot install below a backslash, so none here.)
    const fs::path prefix = folder.path() / "My Apps" / "100% \"$HOME\" `x`";
    // Only the entries: the programs themselves are the test above's business.
    ASSERT_EQ(install(prefix, " --component desktop-entries"), "");

    const auto entries = entriesIn(prefix);
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.filename().string());
        EXPECT_EQ(complaints(entry), std::vector<std::string> {});
        const auto keys = mainGroup(entry);
        const auto program = execProgram(keys.at("Exec"));
        ASSERT_TRUE(program) << keys.at("Exec");
        EXPECT_EQ(fs::path(*program).parent_path(), prefix / "lib" / "Orvessa");
    }
}

TEST(DesktopEntryInstall, AUserWhoCannotWriteTheBuildFolderInstallsFromIt)
{
    if (!haveValidator())
        GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
    if (!storage_test::runsAsSuperuser())
        GTEST_SKIP() << "installing as a user other than the build folder's owner needs the superuser";
    storage_test::TemporaryFolder folder;
    const fs::path home = folder.path() / "home";
    const fs::path temporary = folder.path() / "tmp";
    fs::create_directories(home);
    fs::create_directories(temporary);
    const fs::path prefix = home / ".local";
    // The superuser's copy, which "nobody" may read but not write.
    const fs::path build = readableCopyOfTheInstall(folder.path() / "copy");

    // As "nobody"; its own temporary folder, so that what the install leaves there can be seen.
    const std::string unreachable = "the temporary folder cannot be reached by the user who installs";
    const std::string outcome = storage_test::asOrdinaryUser(
        [&]() -> std::string {
            if (::access(folder.path().c_str(), X_OK) != 0)
                return unreachable;
            if (::access(build.c_str(), R_OK | X_OK) != 0)
                return "the build folder cannot be read by the user who installs";
            if (::access(build.c_str(), W_OK) == 0)
                return "the build folder can be written by the user who installs: nothing to test";
            return install(prefix, {}, "TMPDIR=" + shellQuoted(temporary.string()) + " ", build);
        },
        {folder.path(), home, temporary});
    if (outcome == unreachable)
        GTEST_SKIP() << "the system's temporary folder (" << fs::temp_directory_path() << ") is closed to other users";
    ASSERT_EQ(outcome, "");

    EXPECT_TRUE(fs::is_empty(temporary)) << "the install cleans up after itself";
    EXPECT_TRUE(fs::exists(prefix / "share/icons/hicolor/scalable/apps/org.orvessa.Orvessa.svg"));
    EXPECT_TRUE(fs::exists(prefix / "share/icons/hicolor/symbolic/apps/org.orvessa.Orvessa-symbolic.svg"));
    const auto entries = entriesIn(prefix);
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.filename().string());
        EXPECT_EQ(complaints(entry), std::vector<std::string> {});
        const auto program = execProgram(mainGroup(entry).at("Exec"));
        ASSERT_TRUE(program);
        EXPECT_EQ(::access(program->c_str(), X_OK), 0) << *program;
    }
}

} // namespace
