#pragma once

#include "Parvel/ViewModel/CloneStudioServices.h"
#include "Parvel/ViewModel/StudioTask.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/InstalledApp.h"

#include <QCache>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

// The pictures the cards draw: each clone's preview, keyed by everything that changes how it
// looks, and each installed application's icon. What is not cached yet is read or composed on
// a worker while the view draws nothing (a preview) or the theme's icon (an application), and
// announced once it is in. Each is kept no larger than a view draws it on this screen, and the
// previews are bounded in number: the cards on show and those scrolled past lately. The model
// owns it and routes the views' calls here.
// Reads through the services' engine; its workers answer in the model's published language.
class CloneIconCache : public QObject {
    Q_OBJECT

public:
    // `language`: the model's published one, read when work starts.
    CloneIconCache(const CloneStudioServices &services, const VantoLanguage &language)
        : m_services(services)
        , m_language(language)
    {
    }

    // The cached preview, else the clone's preview file. Failing both it returns a null image
    // and composes the icon on a worker; previewIconReady follows.
    QImage previewIcon(const CloneInstance &clone);
    // The cached icon, else the theme's application icon while the bundle's own is read on a
    // worker; appIconReady follows.
    QImage appIcon(const InstalledApp &app);
    // Forgets the previews of these clones: their pictures were made again.
    void clearPreviewIcons(const QList<CloneInstance> &clones);
    // Lets go of a deleted clone's previews: nothing shows them again.
    void forgetPreviewIcons(const QUuid &cloneID);

signals:
    // A preview that was being made is in the cache now, or one was taken out of it (the
    // clone changed): a view showing it asks again.
    void previewIconReady(const QUuid &cloneID);
    // An application icon that was being read is in the cache now.
    void appIconReady(const QString &appPath);

private:
    // Takes out every preview whose key begins with one of these.
    void removePreviews(const QSet<QString> &keyPrefixes);
    StudioTask composePreview(CloneInstance clone, QString key);
    StudioTask loadAppIcon(QString appPath);

    const CloneStudioServices &m_services;
    const VantoLanguage &m_language;
    // Three times the cards a window shows, each no larger than a view draws it. Each other
    // clone shown adds to what stays resident until it is let go.
    static constexpr qsizetype previewsKept = 32;
    QCache<QString, QImage> m_previews{previewsKept};
    QCache<QString, QImage> m_appIcons{256};
    QSet<QString> m_previewsInProgress;
    QSet<QString> m_appIconsInProgress;
};
