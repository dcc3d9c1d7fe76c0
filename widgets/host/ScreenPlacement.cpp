#include "widgets/host/ScreenPlacement.hpp"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace WidgetHost {

namespace {

// The screen's device pixels: Qt keeps its top-left corner and divides its size by the ratio (rounding),
// so the size is found back to within a pixel.
QRect deviceRect(const ScreenArea& screen)
{
    const QSize size = screen.geometry.size();
    return {screen.geometry.topLeft(),
            QSize(int(std::lround(size.width() * screen.devicePixelRatio)),
                  int(std::lround(size.height() * screen.devicePixelRatio)))};
}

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

int clamped(int start, int length, int areaStart, int areaLength)
{
    // A window longer than the area keeps its start on it, where its title and handle are.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

} // namespace

std::vector<ScreenArea> screenAreas()
{
    std::vector<ScreenArea> areas;
    if (qGuiApp == nullptr) {
        return areas;
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.push_back({screen->geometry(), screen->availableGeometry(), screen->devicePixelRatio()});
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
    const ScreenArea& screen = holding(devicePixels, screens, own, deviceRect);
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

std::vector<QRect> wholeAreas(const std::vector<ScreenArea>& screens)
{
    std::vector<QRect> areas;
    for (const ScreenArea& screen : screens) {
        QRect area = screen.availableGeometry;
        if (std::floor(screen.devicePixelRatio) != screen.devicePixelRatio) {
            area.adjust(0, 0, -1, -1);
        }
        areas.push_back(area);
    }
    return areas;
}

QPoint onScreenPosition(const QRect& window, const std::vector<QRect>& available)
{
    QRegion uncovered(window);
    for (const QRect& area : available) {
        uncovered -= area;
    }
    if (available.empty() || uncovered.isEmpty()) {
        return window.topLeft();
    }
    const QRect* nearest = nullptr;
    long long bestOverlap = 0;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (const QRect& area : available) {
        if (area.isEmpty()) {
            continue;
        }
        const long long overlap = WidgetHost::area(area & window);
        const long long distance = distanceSquared(area, window);
        if (overlap > bestOverlap || (bestOverlap == 0 && overlap == 0 && distance < bestDistance)) {
            nearest = &area;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    if (nearest == nullptr) {
        return window.topLeft();
    }
    return {clamped(window.left(), window.width(), nearest->left(), nearest->width()),
            clamped(window.top(), window.height(), nearest->top(), nearest->height())};
}

} // namespace WidgetHost
