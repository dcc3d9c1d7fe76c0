/*
 * Checks how Bundle reads values from the Info.plist in its folder. A missing file, a missing key
 * and a malformed file each give nullopt. Values come back with their own kind, not only text. The
 * file is read anew on every call. bundleIdentifier yields CFBundleIdentifier only when it is
 * text. Bundle::main() resolves to the folder holding the running test executable.
 */
#include "platform/storage/Bundle.hpp"

#include "platform/storage/PropertyListXML.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

using namespace platform;
using Value = PropertyListValue;

TEST(Bundle, ReadsInfoValuesWithTheirKind)
{
    storage_test::TemporaryFolder bundleFolder;
    Bundle bundle(bundleFolder.path());
    // With no Info.plist at all, the lookup yields nullopt rather than throwing.
    EXPECT_EQ(bundle.infoValue("PrayerAppGroup"), std::nullopt); // no Info.plist at all

    storage_test::writeBytes(bundle.infoPropertyListFile(), PropertyListXML::encode(Value::dictionary({
                                                                {"CFBundleIdentifier", Value::string("org.orvessa.app")},
                                                                {"PrayerAppGroup", Value::string("group.example")},
                                                                {"NumberNotText", Value::integer(7)},
                                                                {"ListNotText", Value::array({Value::string("x")})},
                                                            })));
    EXPECT_EQ(bundle.infoValue("PrayerAppGroup"), Value::string("group.example"));
    EXPECT_EQ(bundle.infoValue("NumberNotText"), Value::integer(7));
    EXPECT_EQ(bundle.infoValue("ListNotText")->kind(), PropertyListKind::array);
    EXPECT_EQ(bundle.infoValue("Missing"), std::nullopt);
    EXPECT_EQ(bundle.bundleIdentifier(), "org.orvessa.app");

    // Read anew at each call.
    storage_test::writeBytes(bundle.infoPropertyListFile(),
                             PropertyListXML::encode(Value::dictionary({{"CFBundleIdentifier", Value::integer(1)}})));
    // The rewritten file has no PrayerAppGroup. This shows that the earlier contents were not kept
    // between calls.
    EXPECT_EQ(bundle.infoValue("PrayerAppGroup"), std::nullopt);
    // CFBundleIdentifier is now an integer, and bundleIdentifier gives nullopt for it instead of
    // converting it.
    EXPECT_EQ(bundle.bundleIdentifier(), std::nullopt);

    // The two cases are an unterminated dictionary and a root that is a string instead of a
    // dictionary. Both must yield nullopt.
    for (const std::string broken : {"<plist><dict><key>PrayerAppGroup</key>", "<plist><string>x</string></plist>"}) {
        storage_test::writeBytes(bundle.infoPropertyListFile(), broken);
        EXPECT_EQ(bundle.infoValue("PrayerAppGroup"), std::nullopt);
        // A failed read leaves the broken file byte-for-byte as written, without repairing it.
        EXPECT_EQ(storage_test::readBytes(bundle.infoPropertyListFile()), broken);
    }
}

TEST(Bundle, TheMainBundleIsTheFolderOfTheRunningExecutable)
{
    const auto main = Bundle::main();
    ASSERT_TRUE(main);
    // Finding the test binary by its file name in folder() shows that main() points at the
    // executable's own directory.
    EXPECT_TRUE(std::filesystem::is_regular_file(main->folder() / "test_platform_storage_BundleTests"));
}
