/*
 * Keeps window frames as text in the standard defaults and turns them back into positions that fit
 * the screens present now. placement() ties the steps together: it reads the stored frame, drops
 * it when it is too small or out of reach, falls back to a centred default, then fits the result
 * into the chosen screen's free area. The maximized flag has its own entry, which placement() does
 * not consult.
 */
#include "Platform/Desktop/WindowFrames.h"

#include "Platform/System/UserDefaults.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Platform::WindowFrames {

std::optional<QRect> saved(const QString &name)
{
    const QStringList parts = UserDefaults::standard().value(name).toString().split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool valid = false;
        values[i] = parts.at(i).toInt(&valid);
        if (!valid)
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

void save(const QString &name, const QRect &frame)
{
    const QString text = u"%1 %2 %3 %4"_s.arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    UserDefaults defaults = UserDefaults::standard();
    if (defaults.value(name).toString() != text)
        defaults.setValue(name, text);
}

bool isReachable(const QRect &frame)
{
    // A strip as high as a title bar, at least this much of it on one screen.
    constexpr int bandHeight = 28;
    constexpr int grabWidth = 64;
    const QRect band(frame.left(), frame.top(), frame.width(), bandHeight);
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect shown = band.intersected(screen->availableGeometry());
        // The width must show on a single screen; parts on two screens are not added up. An 800
        // wide window needs 64 pixels of its band showing and 14 of the 28 in height, while one 40
        // wide needs all 40.
        if (shown.width() >= std::min(grabWidth, frame.width()) && shown.height() >= std::min(bandHeight, frame.height()) / 2)
            return true;
    }
    return false;
}

QRect availableAreaFor(const QRect &frame)
{
    const QScreen *best = QGuiApplication::primaryScreen();
    qint64 bestArea = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect shared = frame.intersected(screen->availableGeometry());
        const qint64 area = qint64(shared.width()) * shared.height();
        // Being strictly greater than zero keeps the primary screen when the frame touches none,
        // and the earlier screen on a tie.
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best ? best->availableGeometry() : frame;
}

QRect fitted(const QRect &frame, const QRect &area, const QSize &minimum)
{
    // The minimum is itself cut to the area, so the area wins: a 500x400 frame with minimum
    // 800x600 in a 640x480 area becomes 640x480. This also keeps the upper clamp bounds below from
    // falling under the lower ones.
    const QSize size = frame.size().boundedTo(area.size()).expandedTo(minimum.boundedTo(area.size()));
    QRect fitted(frame.topLeft(), size);
    // QRect::right() is left + width - 1, hence the + 1: in an area 1920 wide from 0, an 800 wide
    // window can start at 1120 at most.
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() + 1 - fitted.height()));
    return fitted;
}

QRect placement(const QString &name, const QSize &defaultSize, const QSize &minimum)
{
    const std::optional<QRect> stored = saved(name);
    QRect frame(QPoint(), defaultSize);
    if (stored && stored->width() >= minimum.width() && stored->height() >= minimum.height() && isReachable(*stored))
        frame = *stored;
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        frame.moveCenter(screen->availableGeometry().center());
    return fitted(frame, availableAreaFor(frame), minimum);
}

// The flag shares the defaults with the frames, so no frame may be named like another one plus
// this suffix.
static QString maximizedFrameKey(const QString &name)
{
    return name + u" Maximized"_s;
}

bool savedMaximized(const QString &name)
{
    return UserDefaults::standard().value(maximizedFrameKey(name)).toBool();
}

void saveMaximized(const QString &name, bool maximized)
{
    UserDefaults defaults = UserDefaults::standard();
    if (defaults.value(maximizedFrameKey(name)).toBool() != maximized)
        defaults.setValue(maximizedFrameKey(name), maximized);
}

} // namespace Platform::WindowFrames
