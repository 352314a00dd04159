/*
 * Drives the icon editor through its child widgets, found by object name, and checks what they
 * show and which style comes out. BoundIconEditor plays the owner: it hands the editor a style,
 * copies each style sent by styleEdited into `value` and counts the signals in `edits`. Changes
 * flow from the editor to `value`; the other way needs a call to setStyle. Scripted choosers
 * answer at once where a dialog would open. The preview is composed on a worker, so the test of it
 * holds the worker at a semaphore and calls settle() before reading pictures.
 */
#include "Parvel/Editors/IconAppearanceEditorView.h"
#include "ParvelUI/ViewTesting.h"
#include "VantoKit/Chrome/VantoRoundedImage.h"
#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/Foundation/Design/VantoHexColor.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Answers at once with whatever the test last put in `answer`, and keeps the title of each call so
// that its wording can be checked.
class ScriptedArtChooser : public IconArtChooser {
public:
    std::optional<QString> chooseImage(const QString &title, QWidget *) override
    {
        titles.append(title);
        return answer;
    }
    // Empty until a test sets it, which the editor takes as a cancelled dialog.
    std::optional<QString> answer;
    QStringList titles;
};

// Works like the art chooser, but records the colour it was opened with. That shows which colour
// the editor falls back to when the stored text cannot be read.
class ScriptedColorChooser : public ColorChooser {
public:
    std::optional<QColor> chooseColor(const QColor &initial, QWidget *) override
    {
        initials.append(initial);
        return answer;
    }
    std::optional<QColor> answer;
    QList<QColor> initials;
};

// Both a source path and a web address are filled in whatever the kind, so the preview test can
// tell that a web app's path is dropped by the editor and was not simply absent.
ClonePreviewInputs preview(CloneKind kind = CloneKind::appInstance)
{
    ClonePreviewInputs inputs;
    inputs.kind = kind;
    inputs.displayName = u"Slack Work"_s;
    inputs.sourceAppPath = u"/nowhere/Slack.app"_s;
    inputs.webURL = u"https://slack.com"_s;
    return inputs;
}

// Holds an editor together with the style its owner would keep. The connection below captures
// `this`, so the object has to stay where it was built.
struct BoundIconEditor {
    explicit BoundIconEditor(const IconStyleConfig &style, VantoLanguage language = VantoLanguage::en,
                             ClonePreviewInputs inputs = preview(), bool header = true)
        : value(style)
        , editor(style, inputs, language, header, VantoProductPalette(VantoProductPalette::deepCobalt).accentColor())
        , edits(&editor, &IconAppearanceEditorView::styleEdited)
    {
        // The choosers are shared, so a test can change `answer` or read the recorded calls after
        // the editor has been given them.
        editor.setIconArtChooser(art);
        editor.setColorChooser(colors);
        // Does what an owner does with an edit: takes the whole style. Nothing is handed back
        // through setStyle, so the editor must keep its own controls up to date.
        QObject::connect(&editor, &IconAppearanceEditorView::styleEdited, &editor, [this](const IconStyleConfig &s) { value = s; });
    }
    // Gives null for a name with no widget, which the headless checks below rely on.
    template <class T = QWidget>
    T *find(const QString &name) const
    {
        return child<T>(&editor, name);
    }

    // Starts as the style given to the editor and then follows its signals. Writing to it directly
    // changes nothing in the editor until setStyle is called.
    IconStyleConfig value;
    std::shared_ptr<ScriptedArtChooser> art = std::make_shared<ScriptedArtChooser>();
    std::shared_ptr<ScriptedColorChooser> colors = std::make_shared<ScriptedColorChooser>();
    IconAppearanceEditorView editor;
    // Declared after `editor` because members are built in this order and the spy connects to the
    // finished editor.
    QSignalSpy edits;
};

// Builds an editor for each pairing of six label styles and four filters, 24 in all, and compares
// the visible rows with the table.
TEST(IconAppearanceEditor, RowsFollowTheLabelStyleAndTheFilter)
{
    // `outlinedRows` covers the font, colours and position rows together. The outlined label has
    // those, the badge styles and the ring have the badge colour, and `none` has neither.
    const struct {
        IconBadgeStyle badge;
        bool outlinedRows;
        bool badgeColor;
    } badges[] = {
        {IconBadgeStyle::outlinedLabel, true, false}, {IconBadgeStyle::cornerPill, false, true},
        {IconBadgeStyle::bottomBanner, false, true},  {IconBadgeStyle::topRightTag, false, true},
        {IconBadgeStyle::ringOnly, false, true},      {IconBadgeStyle::none, false, false},
    };
    const IconColorFilter filters[] = {IconColorFilter::original, IconColorFilter::hueShift, IconColorFilter::subtleTint,
                                       IconColorFilter::grayscale};
    for (const auto &b : badges) {
        for (IconColorFilter filter : filters) {
            IconStyleConfig style;
            style.badgeStyle = b.badge;
            style.colorFilter = filter;
            // The hue is non-zero under each filter, so the hue row's visibility is shown to
            // depend on the filter and not on the stored angle.
            style.hueDegrees = 45;
            BoundIconEditor bound(style);
            for (const QString &row : {u"fontRow"_s, u"colorsRow"_s, u"positionRow"_s})
                EXPECT_EQ(isShown(bound.find(row)), b.outlinedRows) << row.toStdString() << int(b.badge);
            EXPECT_EQ(isShown(bound.find(u"badgeColorRow"_s)), b.badgeColor) << int(b.badge);
            EXPECT_TRUE(isShown(bound.find(u"labelRow"_s)));
            EXPECT_EQ(isShown(bound.find(u"hueRow"_s)), filter == IconColorFilter::hueShift);
        }
    }
    // Choosing another filter hides the hue and keeps it.
    IconStyleConfig style;
    style.colorFilter = IconColorFilter::hueShift;
    style.hueDegrees = -45;
    BoundIconEditor bound(style);
    // Emitting `activated` is what a user's pick does; setCurrentIndex would not send that signal.
    // Row 3 is grayscale, the same place it has in `filters` above.
    bound.find<QComboBox>(u"filterPicker"_s)->activated(3);
    EXPECT_EQ(bound.value.colorFilter, IconColorFilter::grayscale);
    EXPECT_EQ(bound.value.hueDegrees, -45);
    EXPECT_FALSE(isShown(bound.find(u"hueRow"_s)));
    // Without the header there is no preview and no way to choose art.
    BoundIconEditor headless(IconStyleConfig(), VantoLanguage::en, preview(), false);
    // These are null, not merely hidden: without the header the widgets are not there at all.
    EXPECT_EQ(headless.find(u"iconPreview"_s), nullptr);
    EXPECT_EQ(headless.find(u"browseIconButton"_s), nullptr);
    EXPECT_TRUE(headless.editor.previewImage().isNull());
}

// The button is enabled by a stored path or by a filter other than the original. A press puts
// path, filter and hue back to their defaults.
TEST(IconAppearanceEditor, ResetArtIsEnabledByAPathOrAFilter)
{
    // The path is optional because "no path" and "an empty path" differ here: the first leaves the
    // button disabled, the second enables it.
    const struct {
        std::optional<QString> path;
        IconColorFilter filter;
        double hue;
        bool enabled;
    } cases[] = {
        {std::nullopt, IconColorFilter::original, 0, false},
        {std::nullopt, IconColorFilter::original, 90, false}, // a hue alone does not
        {u""_s, IconColorFilter::original, 0, true},          // a stored empty path does
        {u"/pictures/a.png"_s, IconColorFilter::original, 0, true},
        {std::nullopt, IconColorFilter::hueShift, 30, true},
        {std::nullopt, IconColorFilter::grayscale, 0, true},
    };
    for (const auto &c : cases) {
        IconStyleConfig style;
        style.customIconImagePath = c.path;
        style.colorFilter = c.filter;
        style.hueDegrees = c.hue;
        BoundIconEditor bound(style);
        auto *reset = bound.find<QAbstractButton>(u"resetIconArtButton"_s);
        EXPECT_EQ(reset->isEnabled(), c.enabled) << c.path.value_or(u"none"_s).toStdString() << int(c.filter);
        // A disabled button ignores click(), so these cases have nothing further to check.
        if (!c.enabled)
            continue;
        reset->click();
        EXPECT_EQ(bound.value.customIconImagePath, std::nullopt);
        EXPECT_EQ(bound.value.colorFilter, IconColorFilter::original);
        EXPECT_EQ(bound.value.hueDegrees, 0);
        // One signal per field, changed or not. With the stored empty path, the original filter
        // and hue 0, only the path differs from its default, yet three edits are sent.
        EXPECT_EQ(bound.edits.count(), 3);
        EXPECT_FALSE(reset->isEnabled());
    }
}

// A stored colour selects the swatch whose text is equal apart from case. The "#" counts, so
// "3B82F6" selects nothing although it names the first swatch's colour.
TEST(IconAppearanceEditor, SwatchesSelectIgnoringCaseAndWriteTheListedText)
{
    // `selected` is the swatch's index, and -1 means none: no i equals it, so all eight swatches
    // must then be unchecked.
    const struct {
        const char16_t *stored;
        int selected;
    } cases[] = {{u"#3b82f6", 0}, {u"#3B82F6", 0}, {u"#ec4899", 3}, {u"#6366F1", 7}, {u"#123456", -1}, {u"3B82F6", -1}};
    for (const auto &c : cases) {
        IconStyleConfig style;
        style.badgeStyle = IconBadgeStyle::cornerPill;
        style.badgeColorHex = QString::fromUtf16(c.stored);
        BoundIconEditor bound(style);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(bound.find<QAbstractButton>(u"badgeSwatch"_s + QString::number(i))->isChecked(), i == c.selected)
                << QString::fromUtf16(c.stored).toStdString() << " swatch " << i;
        // In the first two cases swatch 0 is already selected. The press must leave it checked
        // instead of toggling it off, and it turns a stored "#3b82f6" into the listed upper-case
        // text.
        bound.find<QAbstractButton>(u"badgeSwatch0"_s)->click();
        EXPECT_EQ(bound.value.badgeColorHex, u"#3B82F6"_s);
        EXPECT_TRUE(bound.find<QAbstractButton>(u"badgeSwatch0"_s)->isChecked());
    }
}

// Reading is lenient and writing is strict: odd stored texts are shown as some colour without
// being changed, and a picked colour is written as "#" and six upper-case digits.
TEST(IconAppearanceEditor, ColourWellsShowWhatTheTextReadsAndWriteWhatIsPicked)
{
    // The text is read as a hexadecimal number, not as CSS: "#fff" is 0x000FFF, a dark blue, not
    // white. Reading stops at the first bad character, so "#12G456" gives 0x12. With no digit at
    // all, as in "zzz" or "", the well falls back to 0x3B82F6.
    const struct {
        const char16_t *stored;
        QRgb shown;
    } cases[] = {
        {u"#FF0000", 0xFF0000}, {u"#fff", 0x000FFF}, {u"0x00FF00", 0x00FF00}, {u"  #abcdef!", 0xABCDEF},
        {u"zzz", 0x3B82F6},     {u"", 0x3B82F6},     {u"#12G456", 0x000012},
    };
    for (const auto &c : cases) {
        IconStyleConfig style;
        style.badgeStyle = IconBadgeStyle::outlinedLabel;
        style.labelTextColorHex = QString::fromUtf16(c.stored);
        style.labelOutlineColorHex = QString::fromUtf16(c.stored);
        BoundIconEditor bound(style);
        for (const QString &well : {u"fillColorWell"_s, u"outlineColorWell"_s})
            EXPECT_EQ(bound.find<StudioWidgets::ColorWell>(well)->color().rgb() & 0xFFFFFF, c.shown) << QString::fromUtf16(c.stored).toStdString();
        EXPECT_EQ(bound.edits.count(), 0); // reading never rewrites
    }
    IconStyleConfig style;
    style.badgeStyle = IconBadgeStyle::outlinedLabel;
    // Unreadable on purpose, so that the chooser has to be opened with the fallback colour.
    style.labelTextColorHex = u"nonsense"_s;
    BoundIconEditor bound(style);
    // An empty answer is a cancel and must not send an edit, although the well shows a colour that
    // differs from the stored text.
    bound.colors->answer = std::nullopt;
    bound.find<QAbstractButton>(u"fillColorWell"_s)->click();
    EXPECT_EQ(bound.edits.count(), 0);
    EXPECT_EQ(bound.colors->initials.last().rgb() & 0xFFFFFF, 0x3B82F6u);
    // Green lies above 1 and blue below 0. The expected text comes from VantoHexColor itself, so
    // this checks that the editor uses that conversion, not what it gives for such values.
    bound.colors->answer = QColor::fromRgbF(0.5, 1.2, -0.3);
    bound.find<QAbstractButton>(u"outlineColorWell"_s)->click();
    EXPECT_EQ(bound.value.labelOutlineColorHex, VantoHexColor::hexString(*bound.colors->answer));
    bound.colors->answer = QColor(0x12, 0xab, 0xef);
    bound.find<QAbstractButton>(u"fillColorWell"_s)->click();
    EXPECT_EQ(bound.value.labelTextColorHex, u"#12ABEF"_s);
}

// Covers the numbers shown beside the controls and the limits of the controls that change them.
TEST(IconAppearanceEditor, ReadOutsCutTowardsZeroAndSteppersStopAtTheirEnds)
{
    // Fractions are dropped, not rounded: 16.9 shows 16, and -45.9 shows -45 where rounding down
    // would give -46. Values that no integer type can hold must still be printed; 1e30 shows all
    // the digits of the nearest double.
    const struct {
        double size;
        double width;
        double hue;
        const char16_t *sizeShown;
        const char16_t *widthShown;
        const char16_t *hueShown;
    } cases[] = {
        {16.0, 3.0, -45.0, u"16", u"3px", u"-45°"},
        {16.9, 2.5, -45.9, u"16", u"2px", u"-45°"},
        {std::nan(""), INFINITY, 1e30, u"NaN", u"∞px", u"1000000000000000019884624838656°"},
    };
    for (const auto &c : cases) {
        IconStyleConfig style;
        style.badgeStyle = IconBadgeStyle::outlinedLabel;
        style.colorFilter = IconColorFilter::hueShift;
        style.labelFontSize = c.size;
        style.labelOutlineWidthPx = c.width;
        style.hueDegrees = c.hue;
        BoundIconEditor bound(style);
        EXPECT_EQ(labelText(&bound.editor, u"fontSizeReadout"_s), QString::fromUtf16(c.sizeShown));
        EXPECT_EQ(labelText(&bound.editor, u"outlineWidthReadout"_s), QString::fromUtf16(c.widthShown));
        EXPECT_EQ(labelText(&bound.editor, u"hueReadout"_s), QString::fromUtf16(c.hueShown));
        // Showing a cut value must not write it back, or opening the editor would turn 16.9 into
        // 16.
        EXPECT_EQ(bound.edits.count(), 0);
    }
    IconStyleConfig style;
    style.badgeStyle = IconBadgeStyle::outlinedLabel;
    style.labelFontSize = 39;
    style.labelOutlineWidthPx = 1;
    BoundIconEditor bound(style);
    // Three presses are more than the range has room for: the size goes from 39 to 40 and stays,
    // the width from 1 to 0 and stays.
    for (int i = 0; i < 3; ++i) {
        bound.find<QAbstractButton>(u"fontSizeStepperUp"_s)->click();
        bound.find<QAbstractButton>(u"outlineWidthStepperDown"_s)->click();
    }
    EXPECT_EQ(bound.value.labelFontSize, 40);
    EXPECT_EQ(bound.value.labelOutlineWidthPx, 0);
    bound.value.labelFontSize = 9;
    // The size was changed in `value` alone. Without this call the editor would go on stepping
    // down from 40.
    bound.editor.setStyle(bound.value);
    for (int i = 0; i < 3; ++i)
        bound.find<QAbstractButton>(u"fontSizeStepperDown"_s)->click();
    EXPECT_EQ(bound.value.labelFontSize, 8);
    // Sliders stop at their ends; the position's reset gives 0.8 whatever was stored.
    auto *position = bound.find<StudioWidgets::SteppedSlider>(u"positionSlider"_s);
    // Setting the slider also sends the edit, so the stored position can be read straight
    // afterwards. The two ends are 0.92 and 0.08.
    position->setValue(position->maximum());
    EXPECT_DOUBLE_EQ(bound.value.labelPositionY, 0.92);
    position->setValue(position->minimum());
    EXPECT_DOUBLE_EQ(bound.value.labelPositionY, 0.08);
    bound.find<QAbstractButton>(u"positionReset"_s)->click();
    EXPECT_DOUBLE_EQ(bound.value.labelPositionY, 0.8);
}

// One editor is taken through the text field, the clear button, both pickers and the ring switch.
// Each must change its own field and leave the others as stored.
TEST(IconAppearanceEditor, LabelFieldFontAndRingWriteTheirFields)
{
    IconStyleConfig style;
    style.badgeStyle = IconBadgeStyle::outlinedLabel;
    style.badgeText = QString();
    style.labelFontName = u"Comic Sans"_s;
    BoundIconEditor bound(style);
    auto *field = bound.find<QLineEdit>(u"labelTextField"_s);
    EXPECT_FALSE(isShown(bound.find(u"clearLabelButton"_s)));
    // An unknown stored font selects nothing and stays stored.
    EXPECT_EQ(bound.find<QComboBox>(u"fontPicker"_s)->currentIndex(), -1);
    // Each key sends an edit. The markup has to arrive as typed characters, and the unknown font
    // name must survive edits that have nothing to do with it.
    QTest::keyClicks(field, u"<b>Work</b>"_s);
    EXPECT_EQ(bound.value.badgeText, u"<b>Work</b>"_s);
    EXPECT_EQ(bound.value.labelFontName, u"Comic Sans"_s);
    EXPECT_TRUE(isShown(bound.find(u"clearLabelButton"_s)));
    bound.find<QAbstractButton>(u"clearLabelButton"_s)->click();
    EXPECT_EQ(bound.value.badgeText, QString());
    EXPECT_EQ(field->text(), QString());
    bound.find<QComboBox>(u"fontPicker"_s)->activated(1);
    EXPECT_EQ(bound.value.labelFontName, u"System Heavy"_s);
    // Row 4 is the ring, following the order of the label styles in the first test's table.
    bound.find<QComboBox>(u"labelStylePicker"_s)->activated(4);
    EXPECT_EQ(bound.value.badgeStyle, IconBadgeStyle::ringOnly);
    // Read first because the earlier steps do not set it; the switch is expected to turn over
    // whatever is there.
    const bool ring = bound.value.showRing;
    bound.find<QCheckBox>(u"ringToggle"_s)->click();
    EXPECT_EQ(bound.value.showRing, !ring);
}

// The picker may list only built-in choices and installed families. A stored name that is neither
// must not be listed, and must not be overwritten by the family shown for it. The test expects
// DejaVu Sans to be installed.
TEST(IconAppearanceEditor, FontPickerOffersInstalledFamiliesAndShowsAStoredMacNameAsDrawn)
{
    IconStyleConfig style;
    style.badgeStyle = IconBadgeStyle::outlinedLabel;
    style.labelFontName = u"Helvetica Neue Bold"_s;
    BoundIconEditor bound(style);
    auto *picker = bound.find<QComboBox>(u"fontPicker"_s);
    const QStringList installed = QFontDatabase::families();
    QStringList offered;
    for (int i = 0; i < picker->count(); ++i)
        offered.append(picker->itemText(i));
    EXPECT_TRUE(offered.contains(u"DejaVu Sans"_s)) << offered.join(u", "_s).toStdString();
    for (const QString &name : offered)
        EXPECT_TRUE(IconStyleConfig::fontChoices().contains(name) || installed.contains(name)) << name.toStdString();
    EXPECT_FALSE(offered.contains(u"Helvetica Neue Bold"_s));
    EXPECT_FALSE(offered.contains(u"Avenir Next Heavy"_s));
    // removeDuplicates() returns how many entries it removed. Zero also means that the list is
    // unchanged, so its indexes still match the picker's rows further down.
    EXPECT_EQ(offered.removeDuplicates(), 0);

    // The macOS name shows as the family drawn in its place and stays stored until another is picked.
    ASSERT_GE(picker->currentIndex(), 0);
    EXPECT_TRUE(installed.contains(picker->currentText())) << picker->currentText().toStdString();
    saveView(&bound.editor, u"icon-editor-font-picker"_s, 316);
    // Picking the row already shown must send nothing; otherwise the family drawn in its place
    // would replace the stored name.
    picker->activated(picker->currentIndex());
    EXPECT_EQ(bound.edits.count(), 0);
    // An edit to another field sends the whole style, so this is where a substituted font name
    // could slip into it.
    QTest::keyClicks(bound.find<QLineEdit>(u"labelTextField"_s), u"!"_s);
    ASSERT_GT(bound.edits.count(), 0);
    EXPECT_EQ(bound.value.labelFontName, u"Helvetica Neue Bold"_s);
    picker->activated(int(offered.indexOf(u"DejaVu Sans"_s)));
    EXPECT_EQ(bound.value.labelFontName, u"DejaVu Sans"_s);
    EXPECT_EQ(picker->currentText(), u"DejaVu Sans"_s);
}

// The system choices read in the language; what is stored stays their English name.
TEST(IconAppearanceEditor, SystemFontChoicesReadTranslatedAndStoreTheirEnglishNames)
{
    // The stored name is English while the editor is German, so the right row must be found by the
    // stored name and not by the text shown.
    IconStyleConfig style;
    style.badgeStyle = IconBadgeStyle::outlinedLabel;
    style.labelFontName = u"System Heavy"_s;
    BoundIconEditor bound(style, VantoLanguage::de);
    auto *picker = bound.find<QComboBox>(u"fontPicker"_s);
    EXPECT_EQ(picker->currentText(), u"Systemschrift extrafett"_s);
    EXPECT_EQ(picker->itemText(3), u"Systemschrift Monospace"_s);
    saveView(&bound.editor, u"icon-editor-font-picker-de"_s, 316);
    // The closed picker holds the translated name whole: it is clipped, not elided.
    EXPECT_LE(picker->fontMetrics().horizontalAdvance(picker->currentText()) + 2 * 8 + 16, picker->width());
    // The row shown is the stored one under its German text, so picking it again changes nothing.
    picker->activated(picker->currentIndex());
    EXPECT_EQ(bound.edits.count(), 0);
    picker->activated(3);
    EXPECT_EQ(bound.value.labelFontName, u"System Monospace"_s);
    bound.editor.setStyle(bound.value);
    // Relabels the rows of the same picker in place. Row 0 then reads "Sistem Kalın", while its
    // item data stays "System Bold", the name that is stored.
    bound.editor.setLanguage(VantoLanguage::tr);
    EXPECT_EQ(picker->currentText(), u"Sistem Eş Aralıklı"_s);
    EXPECT_EQ(picker->itemText(0), u"Sistem Kalın"_s);
    EXPECT_EQ(picker->itemData(0).toString(), u"System Bold"_s);
}

TEST(IconAppearanceEditor, BrowsingStoresThePathAndACancelChangesNothing)
{
    // The chooser has no answer yet, so the first press is a cancel: the title is recorded and no
    // edit is sent.
    BoundIconEditor bound(IconStyleConfig(), VantoLanguage::tr);
    bound.find<QAbstractButton>(u"browseIconButton"_s)->click();
    EXPECT_EQ(bound.edits.count(), 0);
    EXPECT_EQ(bound.art->titles, QStringList{u"Özel Simge Seç (.png, .jpg, .icns)"_s});
    bound.art->answer = u"/pictures/my icon.png"_s;
    bound.find<QAbstractButton>(u"browseIconButton"_s)->click();
    EXPECT_EQ(bound.value.customIconImagePath, u"/pictures/my icon.png"_s);
}

// The preview is composed on a worker: the editor answers each change at once, showing the last
// picture; changes made while one is composed draw only the last of them.
TEST(IconAppearanceEditor, ChangesRenderA192PixelPreviewOnAWorkerAndAWebAppHasNoSourcePath)
{
    // Starts from an empty text so that the typed letters alone decide what the composer below
    // sees and paints.
    IconStyleConfig unlabelled;
    unlabelled.badgeText.clear();
    for (CloneKind kind : {CloneKind::appInstance, CloneKind::webApp}) {
        BoundIconEditor bound(unlabelled, VantoLanguage::en, preview(kind));
        // Lets the editor's first picture finish before the composer is replaced, so that `before`
        // holds a settled picture.
        settle();
        // The composer captures these by reference and runs on a worker, so its runs must have
        // ended before this round of the loop does; settle() below sees to that.
        QSemaphore gate;
        QStringList texts;
        // Setting a composer starts a drawing by itself, and that first one stops at the gate with
        // the empty text.
        bound.editor.setComposer([&](CloneKind, const std::optional<QString> &path, const QString &, const std::optional<QString> &,
                                     const IconStyleConfig &style, const DockEffectSettings &effect, double phase, int pixels) {
            EXPECT_NE(QThread::currentThread(), qApp->thread());
            EXPECT_TRUE(gate.tryAcquire(1, 30000)); // composed on the main thread, it would wait here in vain
            EXPECT_EQ(effect, DockEffectSettings::defaultSettings());
            EXPECT_EQ(phase, 0);
            EXPECT_EQ(pixels, 192);
            EXPECT_EQ(path, kind == CloneKind::appInstance ? preview().sourceAppPath : std::nullopt);
            // Written on the worker and read by the test only after settle(), so no lock is used.
            texts.append(style.badgeText);
            QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
            // The red value tells which text was drawn: "" gives 0 and "abc" gives 50 * 3 = 150.
            image.fill(QColor(50 * int(style.badgeText.size()), 0, 0));
            return image;
        });
        const QImage before = bound.editor.previewImage();
        QTest::keyClicks(bound.find<QLineEdit>(u"labelTextField"_s), u"abc"_s);
        EXPECT_EQ(bound.value.badgeText, u"abc"_s);
        EXPECT_TRUE(bound.editor.isComposingPreview());
        EXPECT_EQ(bound.editor.previewImage(), before);
        // One permit for the drawing started by setComposer and one for the last text. A drawing
        // for "a" or "ab" would use up the second and appear in `texts`.
        gate.release(2);
        settle();
        EXPECT_EQ(texts, (QStringList{QString(), u"abc"_s})); // the new composer's, then the last keystroke's
        EXPECT_FALSE(bound.editor.isComposingPreview());
        EXPECT_EQ(bound.editor.previewImage().pixelColor(0, 0), QColor(150, 0, 0));
        EXPECT_EQ(bound.find<VantoRoundedImageView>(u"iconPreview"_s)->image(), bound.editor.previewImage());
    }
}

// Saves pictures of both row layouts in two languages, then checks that a change of language
// reaches an editor already built.
TEST(IconAppearanceEditor, BothLanguagesAndEveryRowOnScreen)
{
    for (VantoLanguage language : {VantoLanguage::en, VantoLanguage::tr}) {
        const QString suffix = language == VantoLanguage::en ? u"en"_s : u"tr"_s;
        IconStyleConfig outlined;
        outlined.badgeStyle = IconBadgeStyle::outlinedLabel;
        // Holds an ampersand and markup, both of which a label or text field could swallow if it
        // did not treat the text as plain.
        outlined.badgeText = u"Work & <i>Play</i>"_s;
        outlined.colorFilter = IconColorFilter::hueShift;
        outlined.hueDegrees = 60;
        BoundIconEditor withLabel(outlined, language);
        saveView(&withLabel.editor, u"icon-editor-outlined-"_s + suffix, 316);
        EXPECT_EQ(withLabel.find<QLineEdit>(u"labelTextField"_s)->text(), u"Work & <i>Play</i>"_s);

        IconStyleConfig badge;
        badge.badgeStyle = IconBadgeStyle::cornerPill;
        badge.badgeColorHex = u"#ec4899"_s;
        BoundIconEditor withBadge(badge, language, preview(CloneKind::webApp));
        saveView(&withBadge.editor, u"icon-editor-badge-"_s + suffix, 316);
    }
    BoundIconEditor turkish(IconStyleConfig(), VantoLanguage::tr);
    EXPECT_EQ(labelText(&turkish.editor, u"labelStyleLabel"_s), u"Etiket Stili"_s);
    EXPECT_EQ(turkish.find<QComboBox>(u"labelStylePicker"_s)->itemText(5), u"Orijinal İkon"_s);
    // Changes the language of the existing editor; the texts are read straight away, without
    // running the event loop.
    turkish.editor.setLanguage(VantoLanguage::en);
    EXPECT_EQ(labelText(&turkish.editor, u"labelStyleLabel"_s), u"Label Style"_s);
    EXPECT_EQ(turkish.find<VantoStyledButton>(u"browseIconButton"_s)->title(), u"Browse…"_s);
}

} // namespace
