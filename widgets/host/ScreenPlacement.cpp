#include "widgets/host/ScreenPlacement.hpp"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <qpa/qplatformscreen.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace WidgetHost {

namespace {

// The screen whose area (`areaOf`) holds `point`, else the window's own screen `screens[own]`. `screens` is
// not empty.
template <typename AreaOf>
const ScreenArea& holding(QPoint point, const std::vector<ScreenArea>& screens, std::size_t own, AreaOf areaOf)
{
    const auto holder = std::find_if(screens.begin(), screens.end(),
                                     [&](const ScreenArea& screen) { return areaOf(screen).contains(point); });
    return holder != screens.end() ? *holder : screens[std::min(own, screens.size() - 1)];
}

// How far apart two rectangles are, squared; 0 when they touch or overlap.
long long distanceSquared(const QRect& a, const QRect& b)
{
    const long long dx = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
    const long long dy = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
    return dx * dx + dy * dy;
}

long long area(const QRect& rect)
{
    return rect.isEmpty() ? 0 : static_cast<long long>(rect.width()) * rect.height();
}

// The device pixels of a window at `window` on the screen of `area`, as Qt maps them: its corner as a point,
// its size on its own, each multiplied by the ratio and rounded.
QRect devicePixelsOf(const QRect& window, const WholeArea& area)
{
    return {(window.topLeft() - area.origin) * area.devicePixelRatio + area.origin,
            window.size() * area.devicePixelRatio};
}

// A window's start and length in one direction (across or down), and where an area of a screen is in that
// direction, in both units.
struct Direction {
    int windowLength = 0; // in units
    int origin = 0;       // the screen's corner
    double ratio = 1.0;
    int unitStart = 0;
    int unitEnd = 0; // past the area's last unit
    int deviceStart = 0;
    int deviceEnd = 0; // past the area's last device pixel

    // As Qt rounds a window's corner and its size: each on its own.
    int deviceStartAt(int start) const { return origin + qRound((start - origin) * ratio); }
    int deviceLength() const { return qRound(windowLength * ratio); }

    bool onDevicePixels(int start) const
    {
        const int first = deviceStartAt(start);
        return first >= deviceStart && first + deviceLength() <= deviceEnd;
    }
    // Flush with an edge of the area, where the user may have put it: no unit on that side is nearer.
    bool flush(int start) const
    {
        return start >= unitStart && start + windowLength <= unitEnd
               && (start == unitStart || start + windowLength == unitEnd);
    }
    bool whole(int start) const { return onDevicePixels(start) || flush(start); }

    // The first start whose device pixels begin on the area. A whole number of units need not land on a
    // whole device pixel: the estimate is a unit off at most either way.
    int firstOnDevicePixels() const
    {
        int start = origin + static_cast<int>(std::floor((deviceStart - origin) / ratio));
        while (deviceStartAt(start) < deviceStart) {
            ++start;
        }
        while (deviceStartAt(start - 1) >= deviceStart) {
            --start;
        }
        return start;
    }
    // The last start whose device pixels end on the area.
    int lastOnDevicePixels() const
    {
        const int latest = deviceEnd - deviceLength();
        int start = origin + static_cast<int>(std::ceil((latest - origin) / ratio));
        while (deviceStartAt(start) > latest) {
            --start;
        }
        while (deviceStartAt(start + 1) <= latest) {
            ++start;
        }
        return start;
    }

    // `start` when the window shows whole there, else the nearest start where its device pixels are on the
    // area. One longer than the area keeps its start on it, where its title and handle are.
    int nearestWhole(int start) const
    {
        if (whole(start)) {
            return start;
        }
        if (deviceLength() > deviceEnd - deviceStart || deviceStartAt(start) < deviceStart) {
            return firstOnDevicePixels();
        }
        return lastOnDevicePixels();
    }
};

Direction across(const QRect& window, const WholeArea& area)
{
    return {window.width(),
            area.origin.x(),
            area.devicePixelRatio,
            area.units.left(),
            area.units.left() + area.units.width(),
            area.devicePixels.left(),
            area.devicePixels.left() + area.devicePixels.width()};
}

Direction down(const QRect& window, const WholeArea& area)
{
    return {window.height(),
            area.origin.y(),
            area.devicePixelRatio,
            area.units.top(),
            area.units.top() + area.units.height(),
            area.devicePixels.top(),
            area.devicePixels.top() + area.devicePixels.height()};
}

bool showsWhole(const QRect& window, const std::vector<WholeArea>& areas)
{
    const bool onOne = std::any_of(areas.begin(), areas.end(), [&](const WholeArea& area) {
        return across(window, area).whole(window.left()) && down(window, area).whole(window.top());
    });
    if (onOne) {
        return true;
    }
    // A window across screens: Qt maps it by the screen of its corner, and the screens' device pixels
    // together must hold it.
    const auto corner = std::find_if(areas.begin(), areas.end(),
                                     [&](const WholeArea& area) { return area.units.contains(window.topLeft()); });
    if (corner == areas.end()) {
        return false;
    }
    QRegion uncovered(devicePixelsOf(window, *corner));
    for (const WholeArea& area : areas) {
        uncovered -= area.devicePixels;
    }
    return uncovered.isEmpty();
}

} // namespace

std::vector<ScreenArea> screenAreas()
{
    std::vector<ScreenArea> areas;
    if (qGuiApp == nullptr) {
        return areas;
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QPlatformScreen* platform = screen->handle();
        areas.push_back({screen->geometry(), screen->availableGeometry(), screen->devicePixelRatio(),
                         platform->geometry(), platform->availableGeometry()});
    }
    return areas;
}

std::size_t screenIndex(const QScreen* screen)
{
    if (qGuiApp == nullptr) {
        return 0;
    }
    const auto index = QGuiApplication::screens().indexOf(const_cast<QScreen*>(screen));
    return index < 0 ? 0 : static_cast<std::size_t>(index);
}

QPoint fromDevicePixels(QPoint devicePixels, const std::vector<ScreenArea>& screens, std::size_t own)
{
    if (screens.empty()) {
        return devicePixels;
    }
    const ScreenArea& screen =
        holding(devicePixels, screens, own, [](const ScreenArea& area) -> const QRect& { return area.deviceGeometry; });
    const QPoint origin = screen.geometry.topLeft();
    // As Qt scales a point: by the inverse ratio, rounded to the nearest whole unit.
    return (devicePixels - origin) * (1.0 / screen.devicePixelRatio) + origin;
}

QPoint toDevicePixels(QPoint position, const std::vector<ScreenArea>& screens, std::size_t own)
{
    if (screens.empty()) {
        return position;
    }
    const ScreenArea& screen =
        holding(position, screens, own, [](const ScreenArea& area) -> const QRect& { return area.geometry; });
    const QPoint origin = screen.geometry.topLeft();
    return (position - origin) * screen.devicePixelRatio + origin;
}

std::vector<WholeArea> wholeAreas(const std::vector<ScreenArea>& screens)
{
    std::vector<WholeArea> areas;
    for (const ScreenArea& screen : screens) {
        areas.push_back({screen.availableGeometry, screen.deviceAvailableGeometry, screen.geometry.topLeft(),
                         screen.devicePixelRatio});
    }
    return areas;
}

QPoint onScreenPosition(const QRect& window, const std::vector<WholeArea>& areas)
{
    if (areas.empty() || showsWhole(window, areas)) {
        return window.topLeft();
    }
    const WholeArea* nearest = nullptr;
    long long bestOverlap = 0;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (const WholeArea& area : areas) {
        if (area.units.isEmpty() || area.devicePixels.isEmpty()) {
            continue;
        }
        const long long overlap = WidgetHost::area(area.units & window);
        const long long distance = distanceSquared(area.units, window);
        if (overlap > bestOverlap || (bestOverlap == 0 && overlap == 0 && distance < bestDistance)) {
            nearest = &area;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    if (nearest == nullptr) {
        return window.topLeft();
    }
    return {across(window, *nearest).nearestWhole(window.left()), down(window, *nearest).nearestWhole(window.top())};
}

} // namespace WidgetHost
