#include "Parvel/ViewModel/CloneIconCache.h"

#include "Parvel/ViewModel/CloneStudioEngine.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The size previews are composed at, and the largest any view draws one or an application's
// icon: a sheet's 48 points (a card draws 46, the catalog 38).
constexpr int previewPixelSize = 128;
constexpr qreal largestShownPoints = 48;

// The largest side a view draws at on this screen, in pixels: what is kept of a picture beyond
// it is memory no view shows (a shortcut's 256-pixel icon holds 28 times a card's 48 pixels).
int keptPixelSize()
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1;
    return std::min(previewPixelSize, int(std::ceil(largestShownPoints * ratio)));
}

QImage shrunkTo(QImage image, int side)
{
    if (image.width() <= side && image.height() <= side)
        return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString flag(bool value) { return value ? u"true"_s : u"false"_s; }

// A real number as the key has always written it: "16.0", "0.8".
QString decimal(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u"inf"_s) && !text.contains(u"nan"_s))
        text += u".0"_s;
    return text;
}

// How every preview key of a clone begins.
QString previewKeyPrefix(const QUuid &cloneID) { return cloneID.toString(QUuid::WithoutBraces).toUpper() + u'_'; }

// Everything that changes how a row's preview looks, except the hue and the label's font.
QString previewKey(const CloneInstance &clone)
{
    const IconStyleConfig &style = clone.iconStyle;
    return previewKeyPrefix(clone.id) + QStringList{style.badgeText,
                                                    style.badgeColorHex,
                                                    iconBadgeStyleNames.name(style.badgeStyle),
                                                    iconColorFilterNames.name(style.colorFilter),
                                                    flag(style.showRing),
                                                    decimal(style.labelFontSize),
                                                    style.labelTextColorHex,
                                                    decimal(style.labelOutlineWidthPx),
                                                    style.labelOutlineColorHex,
                                                    decimal(style.labelPositionY),
                                                    style.customIconImagePath.value_or(QString()),
                                                    flag(clone.dockEffects.isEnabled)}
                                            .join(u'_');
}

QImage themeApplicationIcon()
{
    const int side = keptPixelSize();
    return QIcon::fromTheme(u"application-x-executable"_s).pixmap(QSize(side, side)).toImage();
}

} // namespace

QImage CloneIconCache::previewIcon(const CloneInstance &clone)
{
    const QString key = previewKey(clone);
    if (const QImage *cached = m_previews.object(key))
        return *cached;
    // Read or composed on a worker: a stored preview decoded here would hold up the paint that
    // asked for it (a new clone's card, a row coming into view).
    if (!m_previewsInProgress.contains(key))
        composePreview(clone, key);
    return {};
}

StudioTask CloneIconCache::composePreview(CloneInstance clone, QString key)
{
    m_previewsInProgress.insert(key);
    const auto engine = m_services.engine;
    const auto work = runOnWorker(
        [engine, clone, side = keptPixelSize()] {
            // A preview file is used as it is, no larger than a view draws it.
            if (QFileInfo(clone.previewIconPath).isFile()) {
                QImageReader reader(clone.previewIconPath);
                if (const QSize size = reader.size(); size.width() > side || size.height() > side)
                    reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
                if (QImage stored = reader.read(); !stored.isNull())
                    return stored;
            }
            return shrunkTo(engine->composePreviewImage(clone), side);
        },
        m_language);
    const EngineResult<QImage> result = co_await work;
    m_previewsInProgress.remove(key);
    if (!result.succeeded())
        co_return;
    m_previews.insert(key, new QImage(*result.value));
    emit previewIconReady(clone.id);
}

QImage CloneIconCache::appIcon(const InstalledApp &app)
{
    if (const QImage *cached = m_appIcons.object(app.path))
        return *cached;
    if (!m_appIconsInProgress.contains(app.path))
        loadAppIcon(app.path);
    return themeApplicationIcon();
}

StudioTask CloneIconCache::loadAppIcon(QString appPath)
{
    m_appIconsInProgress.insert(appPath);
    const auto engine = m_services.engine;
    const auto work = runOnWorker(
        [engine, appPath, side = keptPixelSize()] {
            std::optional<QImage> icon = engine->applicationIcon(appPath);
            if (icon)
                icon = shrunkTo(std::move(*icon), side);
            return icon;
        },
        m_language);
    const EngineResult<std::optional<QImage>> result = co_await work;
    m_appIconsInProgress.remove(appPath);
    const bool own = result.succeeded() && *result.value && !(*result.value)->isNull();
    m_appIcons.insert(appPath, new QImage(own ? **result.value : themeApplicationIcon()));
    emit appIconReady(appPath);
}

void CloneIconCache::clearPreviewIcons(const QList<CloneInstance> &clones)
{
    // Only theirs: every row shown reading its picture back from disk would stall the window.
    QSet<QString> prefixes;
    for (const CloneInstance &clone : clones)
        prefixes.insert(previewKeyPrefix(clone.id));
    removePreviews(prefixes);
    // Each clone's own: the cards of every other clone stay as they are painted.
    for (const CloneInstance &clone : clones)
        emit previewIconReady(clone.id);
}

void CloneIconCache::forgetPreviewIcons(const QUuid &cloneID) { removePreviews({previewKeyPrefix(cloneID)}); }

void CloneIconCache::removePreviews(const QSet<QString> &keyPrefixes)
{
    const qsizetype prefixLength = previewKeyPrefix(QUuid()).size();
    const QStringList keys = m_previews.keys();
    for (const QString &key : keys)
        if (keyPrefixes.contains(key.left(prefixLength)))
            m_previews.remove(key);
}
