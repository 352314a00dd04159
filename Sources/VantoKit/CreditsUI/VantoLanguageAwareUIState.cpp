#include "VantoKit/CreditsUI/VantoLanguageAwareUIState.h"

#include "VantoKit/Foundation/Notifications/VantoNotificationCenter.h"

VantoLanguageAwareUIState::VantoLanguageAwareUIState(QObject *parent) : QObject(parent)
{
    // Counted after the notification's handlers have run, on the main thread; the connection
    // ends with this object, so a count still queued then is dropped.
    connect(&VantoNotificationCenter::shared(), &VantoNotificationCenter::languageDidChange, this,
            [this] { emit languageRevisionChanged(++m_languageRevision); }, Qt::QueuedConnection);
}
