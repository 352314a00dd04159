#pragma once

#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Feedback/VantoFeedbackKind.h"
#include "VantoKit/Foundation/Versions/VantoAppVersion.h"

#include <optional>

enum class VantoFeedbackButtonStyle {
    compactIcon, // an icon chip that never takes keyboard focus
    labeledPill, // a glass button with icon and title
};

// Opens the maker's feedback page in the browser for an application, its version and a
// preselected kind of feedback, in the button's language; `baseURL` overrides the page's
// base address.
class VantoFeedbackButton : public VantoGlassButtonStyle {
    Q_OBJECT
public:
    VantoFeedbackButton(const QString &appName, const VantoAppVersion &version, VantoFeedbackKind kind,
                        VantoLanguage language, VantoFeedbackButtonStyle style,
                        const std::optional<QString> &baseURL = std::nullopt, QWidget *parent = nullptr);

    VantoFeedbackButtonStyle style() const { return m_style; }
    void openFeedbackPage() const;

    static QString titleText(VantoLanguage language);
    static QString helpText(VantoLanguage language);

protected:
    QColor labelColor() const override;
    void paintBackground(QPainter &painter, const QRectF &bounds) override;
    void preparePainter(QPainter &painter) override;

private:
    QString m_appName;
    VantoAppVersion m_version;
    VantoFeedbackKind m_kind;
    VantoLanguage m_language;
    VantoFeedbackButtonStyle m_style;
    std::optional<QString> m_baseURL;
};
