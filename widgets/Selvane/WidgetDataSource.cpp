/*
 * Supplies the live data source: the system clock and the shared record read from this extension's
 * own bundle.
 */
#include "widgets/Selvane/WidgetDataSource.hpp"

#include "PrayerCore/Localization/Bundle.hpp"
#include "PrayerCore/Sharing/SharedData.hpp"
#include "services/interfaces/Clock.hpp"
#include "platform/storage/Bundle.hpp"

namespace Selvane {

namespace {

// Only its address matters: it lies inside the extension's code, so the folder that holds it is
// the extension's bundle.
void anchor() {}

std::optional<PrayerCore::WidgetContext> readOwnRecord()
{
    std::optional<platform::Bundle> bundle;
    // When no folder is found, bundle stays empty and groupDefaults is given an empty optional.
    if (const auto folder = PrayerCore::Bundle::bundleFolderContaining(reinterpret_cast<const void*>(&anchor))) {
        bundle.emplace(*folder);
    }
    return PrayerCore::SharedData::readWidget(PrayerCore::SharedData::groupDefaults(bundle));
}

} // namespace

WidgetDataSource WidgetDataSource::live()
{
    // Both callables run anew on each call, so nothing is cached between requests.
    return {[] { return platform::SystemClock().now(); }, readOwnRecord};
}

} // namespace Selvane
