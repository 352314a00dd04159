#pragma once

#include "Parvel/Editors/AppearanceChoosers.h"
#include "Parvel/ViewModel/Editors/ClonePreview.h"
#include "Parvel/ViewModel/Editors/ClonePreviewWorker.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class VantoRoundedImageView;
class VantoStyledButton;

// The editor of one clone's icon style: custom art, label style and text, the outlined
// label's font, size, colours, outline and position, the badge colour, the colour filter and
// hue, and the ring, over a live 192-pixel preview composed on a worker (the last picture, or
// an empty tile, shows until it lands). Like the Dock effects editor it edits the
// embedding screen's value: each user change is written at once and announced by
// styleEdited(); setStyle() only shows a value, so stored texts and numbers the controls
// cannot show stay as they are until the user changes that control.
class IconAppearanceEditorView : public QWidget {
    Q_OBJECT
public:
    IconAppearanceEditorView(const IconStyleConfig &style, const ClonePreviewInputs &preview, VantoLanguage language,
                             bool showPreviewHeader, const QColor &accent, QWidget *parent = nullptr);

    const IconStyleConfig &style() const { return m_style; }
    void setStyle(const IconStyleConfig &style);
    // The preview's inputs; its icon style is ignored, the edited one is drawn.
    void setPreviewInputs(const ClonePreviewInputs &preview);
    // Both at once, the preview drawn once (another clone's draft changes both).
    void setStyleAndPreviewInputs(const IconStyleConfig &style, const ClonePreviewInputs &preview);
    void setLanguage(VantoLanguage language);

    void setComposer(IconComposer composer);
    void setIconArtChooser(std::shared_ptr<IconArtChooser> chooser) { m_artChooser = std::move(chooser); }
    void setColorChooser(std::shared_ptr<ColorChooser> chooser) { m_colorChooser = std::move(chooser); }

    // Asks for a custom picture and stores its path; a cancel changes nothing.
    void browseCustomIcon();
    // The last 192-pixel preview landed (null without the preview header, or before the first).
    const QImage &previewImage() const { return m_previewImage; }
    // A preview asked for has not landed yet.
    bool isComposingPreview() const { return m_previewWorker && m_previewWorker->isComposing(); }

signals:
    void styleEdited(const IconStyleConfig &style);

private:
    QWidget *buildPreviewHeader();
    QLabel *rowLabel(const QString &objectName, qreal pixelSize = 11.5);
    QWidget *labelledRow(const QString &objectName, QLabel *label, int spacing = 8);
    void buildOutlinedRows();
    void buildBadgeColorRow();
    void applyLanguage();
    void sync();
    void showPreview(const QImage &image);
    void edit(const std::function<void(IconStyleConfig &)> &change);
    void pickColor(QString IconStyleConfig::*field);

    IconStyleConfig m_style;
    ClonePreviewInputs m_preview;
    VantoLanguage m_language;
    bool m_showPreviewHeader;
    QColor m_accent;
    IconComposer m_composer = defaultIconComposer();
    std::shared_ptr<IconArtChooser> m_artChooser = IconArtChooser::desktop();
    std::shared_ptr<ColorChooser> m_colorChooser = ColorChooser::desktop();
    QImage m_previewImage;
    ClonePreviewWorker *m_previewWorker = nullptr;

    VantoRoundedImageView *m_previewView = nullptr;
    QLabel *m_artworkTitle = nullptr;
    VantoStyledButton *m_browseButton = nullptr;
    VantoStyledButton *m_resetArtButton = nullptr;
    QLabel *m_labelStyleLabel = nullptr;
    QComboBox *m_labelStylePicker = nullptr;
    QLabel *m_labelTextLabel = nullptr;
    QLineEdit *m_labelTextField = nullptr;
    VantoStyledButton *m_clearLabelButton = nullptr;
    QWidget *m_fontRow = nullptr;
    QLabel *m_fontLabel = nullptr;
    QComboBox *m_fontPicker = nullptr;
    QStringList m_fontChoices;
    QLabel *m_fontSizeReadout = nullptr;
    QWidget *m_colorsRow = nullptr;
    QLabel *m_colorsLabel = nullptr;
    QLabel *m_fillCaption = nullptr;
    StudioWidgets::ColorWell *m_fillWell = nullptr;
    QLabel *m_outlineCaption = nullptr;
    QLabel *m_outlineWidthReadout = nullptr;
    StudioWidgets::ColorWell *m_outlineWell = nullptr;
    QWidget *m_positionRow = nullptr;
    QLabel *m_positionLabel = nullptr;
    StudioWidgets::SteppedSlider *m_positionSlider = nullptr;
    VantoStyledButton *m_positionReset = nullptr;
    QWidget *m_badgeColorRow = nullptr;
    QLabel *m_badgeColorLabel = nullptr;
    QList<QAbstractButton *> m_swatches;
    QLabel *m_filterLabel = nullptr;
    QComboBox *m_filterPicker = nullptr;
    QWidget *m_hueRow = nullptr;
    QLabel *m_hueLabel = nullptr;
    StudioWidgets::SteppedSlider *m_hueSlider = nullptr;
    QLabel *m_hueReadout = nullptr;
    QCheckBox *m_ringToggle = nullptr;
};
