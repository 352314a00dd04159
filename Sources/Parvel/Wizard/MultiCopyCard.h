#pragma once

#include "Parvel/ViewModel/Editors/ClonePreview.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

class CreateWizardUIState;
class QLineEdit;
class VantoGlassButtonStyle;
class VantoRoundedImageView;
class VantoStyledButton;

// The copies card of the wizard's first step: how many copies (1 to 10), and for each its
// label, its preview in its palette colour and its own data folder; and whether the new
// clones go into the Dock. Copies beyond the count keep their labels and folders. A preview
// is composed again only when what it is drawn from changed.
class MultiCopyCard : public QWidget {
    Q_OBJECT
public:
    // Asked with the copy's index and the name the folder panel suggests.
    using ChooseFolder = std::function<void(int index, const QString &suggestedName)>;

    MultiCopyCard(CreateWizardUIState &state, VantoLanguage language, const QColor &accent, ChooseFolder chooseFolder,
                  QWidget *parent = nullptr);

    void setComposer(IconComposer composer);
    // The preview of copy `index` as last composed.
    const QImage &preview(int index) const { return m_tiles[index].image; }

private:
    struct Tile {
        QWidget *box = nullptr;
        VantoRoundedImageView *preview = nullptr;
        QLineEdit *label = nullptr;
        VantoGlassButtonStyle *folder = nullptr;
        std::optional<ClonePreviewInputs> composedFrom;
        QImage image;
    };

    QWidget *buildTile(int index);
    void sync();
    void syncTile(int index);
    // The text copy `index` shows: the badge text with one copy, else its own label.
    QString shownLabel(int index) const;
    void editLabel(int index, const QString &text);

    CreateWizardUIState &m_state;
    VantoLanguage m_language;
    QColor m_accent;
    ChooseFolder m_chooseFolder;
    IconComposer m_composer = defaultIconComposer();
    QList<VantoGlassButtonStyle *> m_countButtons;
    QList<Tile> m_tiles;
};
