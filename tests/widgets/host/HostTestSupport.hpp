#pragma once

// What the host's tests share: the plug-in as built and fresh XDG folders for every test (and, through the
// widget tests' support, the leaks of fontconfig excused).

#include "platform/storage/UserDefaults.hpp"
#include "tests/widgets/WidgetTestSupport.hpp"
#include "widgets/host/PlacementStore.hpp"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace host_test {

inline const std::filesystem::path extensionFolder =
    std::filesystem::path(ORVESSA_BINARY_DIR) / "Orvessa" / "PlugIns" / "Selvane.widget";

// Every test gets fresh XDG folders, so that the App Group and the placements live in a temporary folder
// and nothing reaches the real home folder.
class FreshFolders : public testing::Test {
protected:
    void SetUp() override
    {
        widget_test::application();
        ASSERT_TRUE(folders_.isValid());
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const QString path = folders_.path() + "/" + variable;
            std::filesystem::create_directories(path.toStdString());
            ::setenv(variable, path.toLocal8Bit().constData(), 1);
        }
    }

    WidgetHost::PlacementStore placements() const
    {
        return WidgetHost::PlacementStore(
            platform::UserDefaults(std::filesystem::path(folders_.path().toStdString()) / "host.plist"));
    }

    QTemporaryDir folders_;
};

} // namespace host_test
