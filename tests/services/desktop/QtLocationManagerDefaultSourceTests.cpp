#include "services/desktop/QtLocationManager.hpp"

#include "QtTestSupport.hpp"

#include <QTemporaryDir>

using platform::LocationAuthorizationStatus;
using platform::QtLocationManager;

// A desktop without any positioning plug-in: no source, so location services are disabled.
TEST(QtLocationManagerDefaultSource, WithoutPositioningPluginsLocationServicesAreDisabled)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    QCoreApplication::setLibraryPaths({empty.path()});
    QtLocationManager manager;
    EXPECT_FALSE(manager.locationServicesEnabled());
    EXPECT_EQ(manager.authorizationStatus(), int(LocationAuthorizationStatus::notDetermined));
}
