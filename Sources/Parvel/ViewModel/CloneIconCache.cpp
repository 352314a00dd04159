#include "Parvel/ViewModel/CloneIconCache.h"

#include "Parvel/ViewModel/CloneStudioEngine.h"

#include <QFileInfo>
#include <QIcon>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace {

constexpr int previewPixelSize = 128;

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
    return QIcon::fromTheme(u"application-x-executable"_s).pixmap(QSize(previewPixelSize, previewPixelSize)).toImage();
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
        [engine, clone] {
            // A preview file is used as it is, no larger than the studio composes one: that is
            // more than twice what a card (46 points) or a sheet (48) draws, and a file's own
            // size (the shortcut's is 256 pixels) would hold four times the memory per preview.
            if (QFileInfo(clone.previewIconPath).isFile()) {
                QImageReader reader(clone.previewIconPath);
                if (const QSize size = reader.size(); size.width() > previewPixelSize || size.height() > previewPixelSize)
                    reader.setScaledSize(size.scaled(previewPixelSize, previewPixelSize, Qt::KeepAspectRatio));
                if (QImage stored = reader.read(); !stored.isNull())
                    return stored;
            }
            return engine->composePreviewImage(clone);
        },
        m_language);
    const EngineResult<QImage> result = co_await work;
    m_previewsInProgress.remove(key);
    if (!result.succeeded())
        co_return;
    m_previews.insert(key, new QImage(*result.value), result.value->sizeInBytes() / 1024 + 1);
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
    const auto work = runOnWorker([engine, appPath] { return engine->applicationIcon(appPath); }, m_language);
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
