/*
 * Checks where defaults domains and group containers end up on disk, based on the HOME,
 * XDG_CONFIG_HOME and XDG_DATA_HOME environment variables. It also checks which names are accepted
 * at all. The fixture points all three variables into a fresh temporary folder, so every path can
 * be compared exactly and nothing outside that folder is touched. The tests also check when
 * folders are created: on first use of a container, private to the owner, and never for a rejected
 * name or when a file is in the way.
 */
#include "platform/storage/AppGroupContainer.hpp"
#include "platform/storage/StandardPaths.hpp"
#include "platform/storage/UserDefaults.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;
using storage_test::ScopedEnvironment;
using std::filesystem::path;

namespace {

// Every base folder points into a temporary folder, so that nothing here touches the real home.
class StorageLocationsTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the temporary folder comes first, then the paths
    // derived from it, and the environment overrides last, once those paths exist.
    storage_test::TemporaryFolder temporary;
    // The home, config and data paths are only named here; none is created, and later tests rely
    // on that.
    path home = temporary.path() / "home";
    path config = temporary.path() / "config";
    path data = temporary.path() / "data";
    ScopedEnvironment homeVariable{"HOME", home.string()};
    ScopedEnvironment configVariable{"XDG_CONFIG_HOME", config.string()};
    ScopedEnvironment dataVariable{"XDG_DATA_HOME", data.string()};
};

} // namespace

TEST_F(StorageLocationsTest, DomainsLiveUnderTheConfigHome)
{
    EXPECT_EQ(StandardPaths::configHome(), config);
    // A domain's file is <config home>/orvessa/<name>.plist.
    EXPECT_EQ(UserDefaults::standard("org.orvessa.app")->file(), config / "orvessa" / "org.orvessa.app.plist");
    EXPECT_EQ(UserDefaults::named("com.example.old-release")->file(),
              config / "orvessa" / "com.example.old-release.plist");

    // The standard domain and a domain of the same name are one and the same file.
    UserDefaults::standard("org.orvessa.app")->set("k", PropertyListValue::integer(1));
    // A value written through the standard domain is read back through the named one.
    EXPECT_EQ(UserDefaults::named("org.orvessa.app")->integer("k"), 1);
}

TEST_F(StorageLocationsTest, BaseFoldersFallBackToTheHomeFolder)
{
    // An empty value and a relative path are both ignored in favour of the home-folder default.
    for (const char* value : {"", "relative/config"}) {
        SCOPED_TRACE(value);
        ScopedEnvironment config{"XDG_CONFIG_HOME", std::string(value)};
        ScopedEnvironment data{"XDG_DATA_HOME", std::string(value)};
        EXPECT_EQ(StandardPaths::configHome(), home / ".config");
        EXPECT_EQ(StandardPaths::dataHome(), home / ".local/share");
    }
    // With the variables unset rather than empty, the same fallbacks apply, and the program's own
    // folders hang off them.
    ScopedEnvironment config{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnvironment data{"XDG_DATA_HOME", std::nullopt};
    EXPECT_EQ(StandardPaths::defaultsFolder(), home / ".config" / "orvessa");
    EXPECT_EQ(StandardPaths::groupContainersFolder(), home / ".local/share" / "orvessa" / "groups");
    EXPECT_EQ(AppGroupContainer::folder("group.example"), home / ".local/share/orvessa/groups/group.example");
}

TEST_F(StorageLocationsTest, AGroupContainerIsCreatedPrivateOnFirstUseAndHoldsTheSuite)
{
    const path container = data / "orvessa" / "groups" / "group.example.prayer";
    // The container does not exist before the first call; the next line's call creates it.
    EXPECT_FALSE(std::filesystem::exists(container));
    EXPECT_EQ(AppGroupContainer::folder("group.example.prayer"), container);
    struct stat status {};
    ASSERT_EQ(::stat(container.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // Only the owner's bits remain: mode 0700.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // Second use finds it.
    EXPECT_EQ(AppGroupContainer::folder("group.example.prayer"), container);

    const auto suite = UserDefaults::appGroup("group.example.prayer");
    ASSERT_TRUE(suite);
    // The suite's file sits inside its container and is named after the group.
    EXPECT_EQ(suite->file(), container / "group.example.prayer.plist");
    suite->set("widgetContext.v1", PropertyListValue::data("{}"));
    // A second appGroup lookup sees the value written through the first one, so both use the same
    // file.
    EXPECT_EQ(UserDefaults::appGroup("group.example.prayer")->data("widgetContext.v1"), (PropertyListData{'{', '}'}));
}

// No name may lead outside the groups folder (or the defaults folder), hide itself, or exceed the
// length every derived file name must fit in.
TEST_F(StorageLocationsTest, UnsafeNamesGetNoContainerAndNoDomain)
{
    // Covers empty and dot-only names, parent steps, slashes, an absolute path, a leading dot, an
    // embedded NUL, and a name one character over the limit.
    const std::vector<std::string> names = {
        "",
        ".",
        "..",
        "../escape",
        "../../../../tmp/escape",
        "a/../../escape",
        "a/b",
        "/absolute",
        "a..b",
        ".hidden",
        std::string("a\0b", 3),
        std::string(StandardPaths::maximumNameLength + 1, 'g'),
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(StandardPaths::isSafeName(name));
        EXPECT_EQ(AppGroupContainer::folder(name), std::nullopt);
        EXPECT_FALSE(UserDefaults::appGroup(name).has_value());
        EXPECT_FALSE(UserDefaults::named(name).has_value());
        EXPECT_FALSE(UserDefaults::standard(name).has_value());
    }
    // Nothing was created anywhere, not even the groups folder.
    EXPECT_FALSE(std::filesystem::exists(data));
    // The temporary folder stays empty, so not even home or config was created along the way.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temporary.path()), {}), 0);

    EXPECT_TRUE(StandardPaths::isSafeName("group.com.example.prayer"));
    // Exactly maximumNameLength characters is still accepted, which sets the boundary at the last
    // rejected entry above.
    EXPECT_TRUE(StandardPaths::isSafeName(std::string(StandardPaths::maximumNameLength, 'g')));
}

// When the container cannot be made, there is no group and no suite; nothing is thrown.
TEST_F(StorageLocationsTest, AGroupWhoseContainerCannotBeCreatedHasNone)
{
    // A plain file at the data-home path makes every folder below it impossible to create.
    storage_test::writeBytes(data, "a file where the data folder should be");
    EXPECT_EQ(AppGroupContainer::folder("group.example"), std::nullopt);
    EXPECT_FALSE(UserDefaults::appGroup("group.example").has_value());
    // The failed attempt leaves the blocking file as it was.
    EXPECT_EQ(storage_test::readBytes(data), "a file where the data folder should be");
}
