// GIO first: Qt defines "signals" as a keyword, which GIO uses as a name.
#include <gio/gdesktopappinfo.h>

#include "services/desktop/DesktopEntryExec.hpp"
#include "services/desktop/XdgAutostartLoginItem.hpp"

#include "QtTestSupport.hpp"

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using platform::LoginItemStatus;
using platform::XdgAutostartLoginItem;
namespace Exec = platform::DesktopEntryExec;
namespace fs = std::filesystem;

namespace {

// Reads the whole file byte for byte. A file that cannot be opened reads as an empty string, so
// the marker wait below also checks that the file exists.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folders first, because the program names below hold slashes and the autostart
// folder may not exist yet. Binary mode writes the text unchanged.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Returns everything after "Exec=" on the first line that starts with it, whatever group that line
// is in. For example, the line Exec="/opt/x" gives "/opt/x" with its quotes. Returns nullopt when
// no line starts that way.
std::optional<std::string> execValue(const std::string& entry)
{
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Exec=", 0) == 0)
            return line.substr(5);
    return std::nullopt;
}

// Each test gets a fresh temporary folder. XDG_CONFIG_HOME points into it, so the entry always
// lands at config/autostart/orvessa.desktop below that folder.
class LoginItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        root_ = fs::path(folder_.path().toStdString());
        configHome_ = root_ / "config";
        ::setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
        // GIO announces launches on the session bus; there is none to find here.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvessa-test-bus", 1);
    }

    // The one path the item writes, reads and removes in these tests.
    fs::path entry() const { return configHome_ / "autostart" / "orvessa.desktop"; }

    // A program at `path` that writes the path it was started as into a marker file.
    fs::path makeProgram(const fs::path& path) const
    {
        // printf '%s' writes $0 without a trailing newline and without reading escapes in it, so
        // the marker holds exactly the path the shell was started as.
        writeFile(path, "#!/bin/sh\nprintf '%s' \"$0\" > \"$ORVESSA_TEST_MARKER\"\n");
        // Sets the permissions to owner read, write and execute, which makes the script runnable.
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    QTemporaryDir folder_;
    fs::path root_;
    fs::path configHome_;
};

} // namespace

// Each name becomes a program in nested folders below programs. Its entry must parse back to
// exactly that one path, and GIO must run that same path.
TEST_F(LoginItemTest, HostilePathsAreQuotedSoThatExactlyThisProgramRuns)
{
    const std::vector<std::string> names = {
        "plain/orvessa",
        "with space/Orvessa App",
        "quote\"s/it's",
        "$HOME/dollar${HOME}",
        "100%/a%%b%u",
        "back\\slash/x\\n\\\\",
        "tick`id`/semi;amp&pipe|lt<gt>star*q?hash#paren()tilde~",
        "Jakarta \xE2\x80\x93 \xD9\x85\xD9\x83\xD8\xA9/orvessa",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const fs::path program = makeProgram(root_ / "programs" / name);
        XdgAutostartLoginItem item(program);
        ASSERT_NO_THROW(item.registerItem());
        EXPECT_EQ(item.status(), LoginItemStatus::enabled);

        const auto exec = execValue(readFile(entry()));
        ASSERT_TRUE(exec.has_value());
        // The path must come back as a single argument: no split at spaces and no expansion of $,
        // %, backslashes or backquotes.
        EXPECT_EQ(Exec::parse(*exec), std::vector<std::string>{program.string()});

        // GIO, a second reader of the same rules, runs the entry: the program must see its own path.
        // (GIO looks for the program before it turns "%%" into "%", so it cannot load an entry whose
        // path holds a '%'; the parse above covers those.)
        if (name.find('%') != std::string::npos) {
            // Removes this case's entry before skipping the launch, so the next case starts from
            // none.
            item.unregisterItem();
            continue;
        }
        const fs::path marker = root_ / "marker";
        // Removes the previous case's marker; otherwise the wait would pass at once on the old
        // path.
        fs::remove(marker);
        ::setenv("ORVESSA_TEST_MARKER", marker.c_str(), 1);
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry().c_str());
        ASSERT_NE(info, nullptr);
        GError* error = nullptr;
        // Launches with no files and no launch context. The session bus address from SetUp points
        // at nothing, so GIO cannot announce the launch.
        const gboolean launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
        EXPECT_TRUE(launched) << (error ? error->message : "");
        g_clear_error(&error);
        g_object_unref(info);
        // The script runs in its own process, so the test waits for it to write its path rather
        // than reading at once.
        ASSERT_TRUE(waitUntil([&] { return fs::exists(marker) && !readFile(marker).empty(); }));
        EXPECT_EQ(readFile(marker), program.string());

        ASSERT_NO_THROW(item.unregisterItem());
        EXPECT_FALSE(fs::exists(entry()));
        EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    }
}

TEST_F(LoginItemTest, WritesTheDocumentedEscapes)
{
    XdgAutostartLoginItem item(fs::path("/opt/a b/\"q\"/$HOME/100%/back\\slash/`x`"));
    item.registerItem();
    EXPECT_EQ(readFile(entry()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Orvessa\n"
              "Exec=\"/opt/a b/\\\\\"q\\\\\"/\\\\$HOME/100%%/back\\\\\\\\slash/\\\\`x\\\\`\"\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");
}

TEST_F(LoginItemTest, PathsThatAnEntryCannotHoldAreRefusedAndNothingIsWritten)
{
    // Covers a newline, a tab, a control character, invalid UTF-8, a relative path and an empty
    // path.
    const std::vector<std::string> refused = {
        "/opt/new\nline/orvessa", "/opt/tab\there", "/opt/bell\x07", "/opt/bad\xFF" "utf8", "relative/orvessa", ""};
    // An earlier entry must survive every refusal, which shows the path is checked before anything
    // is written.
    writeFile(entry(), "previous content");
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        XdgAutostartLoginItem item{fs::path(path)};
        EXPECT_THROW(item.registerItem(), std::runtime_error);
        EXPECT_EQ(readFile(entry()), "previous content");
    }
}

// Only the Exec in the [Desktop Entry] group counts, and its first argument must be this program;
// later arguments do not matter. Hidden=true or an autostart switch set to false means not
// registered, and so does an Exec that does not parse.
TEST_F(LoginItemTest, StatusIsEnabledOnlyForAVisibleEntryThatRunsThisProgram)
{
    const fs::path program = "/opt/Orvessa/Orvessa";
    struct Case {
        const char* label;
        std::optional<std::string> file;
        LoginItemStatus expected;
    };
    const std::vector<Case> cases = {
        {"no entry", std::nullopt, LoginItemStatus::notRegistered},
        {"this program, quoted", "[Desktop Entry]\nExec=\"/opt/Orvessa/Orvessa\"\n", LoginItemStatus::enabled},
        {"this program, unquoted, with an argument", "[Desktop Entry]\nExec=/opt/Orvessa/Orvessa --hidden\n",
         LoginItemStatus::enabled},
        {"another program", "[Desktop Entry]\nExec=/usr/bin/other\n", LoginItemStatus::notRegistered},
        {"hidden", "[Desktop Entry]\nExec=/opt/Orvessa/Orvessa\nHidden=true\n", LoginItemStatus::notRegistered},
        {"switched off", "[Desktop Entry]\nExec=/opt/Orvessa/Orvessa\nX-GNOME-Autostart-enabled=false\n",
         LoginItemStatus::notRegistered},
        {"Exec only in another group", "[Desktop Entry]\nName=x\n[Desktop Action a]\nExec=/opt/Orvessa/Orvessa\n",
         LoginItemStatus::notRegistered},
        {"unclosed quote", "[Desktop Entry]\nExec=\"/opt/Orvessa/Orvessa\n", LoginItemStatus::notRegistered},
        {"no Exec", "[Desktop Entry]\nName=Orvessa\n", LoginItemStatus::notRegistered},
    };
    XdgAutostartLoginItem item(program);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts with no entry; a case without a file tests that absence.
        fs::remove(entry());
        if (c.file)
            writeFile(entry(), *c.file);
        EXPECT_EQ(item.status(), c.expected);
    }
}

// Registering overwrites a hidden entry instead of keeping it. Removing an entry that is already
// gone does not throw.
TEST_F(LoginItemTest, RegisteringReplacesAHiddenEntryAndUnregisteringTwiceIsFine)
{
    writeFile(entry(), "[Desktop Entry]\nExec=/opt/Orvessa/Orvessa\nHidden=true\n");
    XdgAutostartLoginItem item(fs::path("/opt/Orvessa/Orvessa"));
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    item.registerItem();
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    item.unregisterItem();
    EXPECT_NO_THROW(item.unregisterItem());
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
}

// Without XDG_CONFIG_HOME, the entry goes to $HOME/.config/autostart. SetUp sets XDG_CONFIG_HOME
// again for every test.
TEST_F(LoginItemTest, FallsBackToTheHomeConfigFolder)
{
    ::unsetenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    XdgAutostartLoginItem item(fs::path("/opt/Orvessa/Orvessa"));
    item.registerItem();
    EXPECT_TRUE(fs::exists(root_ / "home" / ".config" / "autostart" / "orvessa.desktop"));
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(LoginItemTest, AFolderInTheWayGivesAReadableError)
{
    // A plain file where the autostart folder should be makes the folder's creation fail, and the
    // error must carry a message.
    writeFile(configHome_ / "autostart", "not a folder");
    XdgAutostartLoginItem item(fs::path("/opt/Orvessa/Orvessa"));
    try {
        item.registerItem();
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        EXPECT_FALSE(std::string(error.what()).empty());
    }
}

TEST(DesktopEntryExec, ParsesTheQuotingRules)
{
    using Args = std::vector<std::string>;
    struct Case {
        const char* value;
        std::optional<Args> expected;
    };
    const std::vector<Case> cases = {
        {R"(plain arg)", Args{"plain", "arg"}},
        {R"("a b" c)", Args{"a b", "c"}},
        {R"("100%%")", Args{"100%"}},
        {R"(100%%)", Args{"100%"}},
        {R"("a\\\\b")", Args{"a\\b"}},
        {R"("a\\"b")", Args{"a\"b"}},
        {R"("a\\$b")", Args{"a$b"}},
        {R"(a\sb)", Args{"a", "b"}},
        {R"("unclosed)", std::nullopt},
        {R"(prog %u)", std::nullopt},
        {R"("a%ub")", std::nullopt},
        {R"("a$b")", std::nullopt},
        {R"("a`b")", std::nullopt},
        {R"(a$b)", std::nullopt},
        {R"(a"b")", std::nullopt},
        {R"("a"b)", std::nullopt},
        {R"("a\q")", std::nullopt},
        {R"("a\\q")", std::nullopt},
        {R"(trailing\)", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Exec::parse(c.value), c.expected);
    }
}

// quote followed by parse must give back every argument unchanged, including $, %, a lone
// backslash, a quote and a backquote.
TEST(DesktopEntryExec, QuoteAndParseAgreeOnSeveralArguments)
{
    const std::vector<std::string> arguments = {"/opt/x y/prog", "--flag=$1", "50%", "\\", "\"", "`"};
    EXPECT_EQ(Exec::parse(Exec::quote(arguments)), arguments);
}
