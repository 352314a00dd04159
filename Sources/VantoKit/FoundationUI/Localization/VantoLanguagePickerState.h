#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QObject>

#include <functional>

// Whether a language control shows the system entry as chosen: the stored preference is
// "system". Re-read when the control comes on screen, so a choice made elsewhere shows.
class VantoLanguagePickerState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isFollowingSystem READ isFollowingSystem WRITE setFollowingSystem NOTIFY isFollowingSystemChanged)
public:
    explicit VantoLanguagePickerState(QObject *parent = nullptr);

    bool isFollowingSystem() const { return m_isFollowingSystem; }
    void setFollowingSystem(bool following);
    void syncFromDefaults();

    // "System Language (<native name of the resolved system language>)" in `language`.
    static QString systemEntryText(VantoLanguage language);
    // Stores "system" and hands the resolved system language to `onSelect`, which may call
    // VantoLanguage::setCurrent() without replacing the stored "system".
    void chooseSystem(const std::function<void(VantoLanguage)> &onSelect);
    // Stores and announces `language`, then hands it to `onSelect`.
    void chooseLanguage(VantoLanguage language, const std::function<void(VantoLanguage)> &onSelect);

signals:
    void isFollowingSystemChanged(bool following);

private:
    bool m_isFollowingSystem;
};
