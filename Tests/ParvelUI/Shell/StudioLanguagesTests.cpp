#include "Parvel/Inspector/CloneInspectorView.h"
#include "Parvel/Settings/CloneSettingsSheetView.h"
#include "Parvel/ViewModel/Editors/CloneInspectorUIState.h"
#include "Parvel/Wizard/CreateCloneWizardSheet.h"
#include "Parvel/Tray/CloneMenuBarPopoverView.h"
#include "Parvel/Sheets/DeleteCloneConfirmSheet.h"
#include "Parvel/Window/MainCloneStudioView.h"
#include "Parvel/Window/SidebarRail.h"
#include "Parvel/ViewModel/Settings/CloneSettingsUIState.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "ShellTesting.h"
#include "Support/ShippedPackLines.h"
#include "Support/TextCatalogue.h"
#include "VantoKit/Foundation/Localization/CompiledTemplate.h"
#include "VantoKit/Foundation/Localization/VantoPlatformTerms.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The studio in one window with a clone selected, and its wizard and settings sheets when asked.
class StudioLanguages : public StudioTest {
protected:
    StudioLanguages()
    {
        ParvelStore store(ParvelPaths::appSupportRoot());
        fixture = writeFixtureStore(store);
        // A source application on disk, so a backup of the first clone imports.
        fixture.clones[0].sourceAppPath = FixtureApps::make(home.filePath(u"Apps"_s), FixtureApps::plain(u"Slack"_s));
        store.saveClones(fixture.clones);
        engine = std::make_shared<ScriptedEngine>();
        clock = std::make_shared<FakeClock>(); // the import report's times in the pictures
        makeModel();
        // The first look at the clones' files, as the studio's start makes it.
        EXPECT_TRUE(finishes(model->refreshProfileSizes()));
        window = std::make_unique<QMainWindow>();
        view = new MainCloneStudioView(*model, VantoProductPalette::deepCobalt);
        window->setCentralWidget(view);
        window->resize(1320, 840);
        window->show();
        model->setSelectedCloneID(fixture.clones[0].id);
        settle();
    }
    ~StudioLanguages() override
    {
        window.reset();
        settle();
    }

    struct Shown {
        QString where;
        QString text;
    };

    // Every text of the main window, the inspector, the wizard, the settings sheet, the groups
    // pane, the tray's popover, an import's report and the delete sheet in the language, each sheet opened and
    // closed again. Pictures of them are saved under `shots`.
    QList<Shown> shownIn(VantoLanguage language, const QString &shots = {})
    {
        model->setLanguage(language);
        settle();
        QList<Shown> texts;
        // Each of the inspector's tabs.
        auto *inspector = view->findChild<CloneInspectorView *>(u"cloneInspectorView"_s);
        EXPECT_TRUE(inspector);
        for (int tab : {CloneInspectorUIState::appearanceTab, CloneInspectorUIState::dockEffectsTab,
                        CloneInspectorUIState::advancedTab}) {
            if (inspector)
                inspector->uiState().setSelectedTab(tab);
            settle();
            texts += textsOf(window.get());
            if (!shots.isEmpty())
                saveShot(window.get(), shots + u"-main-window-tab"_s + QString::number(tab));
        }

        // Each step of the wizard.
        model->openCreateWizard(CloneKind::appInstance, std::nullopt);
        settle();
        auto *wizard = window->findChild<CreateCloneWizardSheet *>(u"createCloneWizardSheet"_s);
        EXPECT_TRUE(wizard);
        if (wizard) {
            for (int step = 0; step < 3; ++step) {
                wizard->uiState().setStep(step);
                settle();
                texts += textsOf(wizard);
                if (!shots.isEmpty())
                    saveShot(wizard, shots + u"-wizard-step"_s + QString::number(step));
            }
            wizard->reject();
            settle();
        }

        model->setShowSettingsSheet(true);
        settle();
        auto *settings = window->findChild<CloneSettingsSheetView *>(u"cloneSettingsSheet"_s);
        EXPECT_TRUE(settings);
        if (settings) {
            texts += textsOf(settings);
            if (!shots.isEmpty())
                saveShot(settings, shots + u"-settings"_s);
        }
        model->setShowSettingsSheet(false);
        settle();

        model->setSelectedSection(CloneSidebarSection::groups);
        settle();
        texts += textsOf(window.get());
        if (!shots.isEmpty())
            saveShot(window.get(), shots + u"-groups"_s);
        model->setSelectedSection(CloneSidebarSection::allClones);

        {
            CloneMenuBarPopoverView tray(*model, [] {}, [] {}, VantoProductPalette::deepCobalt);
            tray.resize(360, 560);
            tray.show();
            settle();
            texts += textsOf(&tray);
            if (!shots.isEmpty())
                saveShot(&tray, shots + u"-tray"_s);
        }

        // An import's report, written in the language the import ran in.
        prompts->answers = {backup()};
        prompts->alertAnswers = {0};
        EXPECT_TRUE(finishes(model->importCloneBackup()));
        settle();
        texts += textsOf(window.get());
        if (!shots.isEmpty())
            saveShot(window.get(), shots + u"-import-report"_s);

        // The delete sheet once its measurement is in.
        model->setPendingDeleteClone(fixture.clones[0]);
        settle();
        auto *sheet = window->findChild<DeleteCloneConfirmSheet *>(u"deleteCloneConfirmSheet"_s);
        EXPECT_TRUE(sheet);
        if (sheet) {
            EXPECT_TRUE(eventuallyWithEvents([&] { return !sheet->uiState().isCalculating(); }));
            texts += textsOf(sheet);
            if (!shots.isEmpty())
                saveShot(sheet, shots + u"-delete"_s);
        }
        model->setPendingDeleteClone(std::nullopt);
        settle();
        return texts;
    }

    // A backup of the first clone, made once in English.
    QString backup()
    {
        const QString archive = home.filePath(u"Backups/slack.parvel.zip"_s);
        if (!QFileInfo::exists(archive)) {
            QDir().mkpath(home.filePath(u"Backups"_s));
            const VantoLanguage language = model->language();
            model->setLanguage(VantoLanguage::en);
            prompts->saveAnswers = {archive};
            EXPECT_TRUE(finishes(model->exportCloneBackup(fixture.clones[0])));
            model->setLanguage(language);
            settle();
        }
        return archive;
    }

    // The texts a user reads or hears on the widgets below `root`, shown or not.
    static QList<Shown> textsOf(QWidget *root)
    {
        QList<Shown> texts;
        const auto add = [&](const QWidget *widget, const QString &text) {
            if (!text.trimmed().isEmpty())
                texts.append({QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName(), plain(text)});
        };
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        widgets.prepend(root);
        for (const QWidget *widget : widgets) {
            add(widget, widget->toolTip());
            add(widget, widget->accessibleName());
            if (const auto *label = qobject_cast<const QLabel *>(widget))
                add(widget, label->text());
            else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                add(widget, button->text());
            else if (const auto *field = qobject_cast<const QLineEdit *>(widget))
                add(widget, field->placeholderText());
            else if (const auto *box = qobject_cast<const QComboBox *>(widget))
                for (int i = 0; i < box->count(); ++i)
                    add(widget, box->itemText(i));
            else if (const auto *tabs = qobject_cast<const QTabBar *>(widget))
                for (int i = 0; i < tabs->count(); ++i)
                    add(widget, tabs->tabText(i));
        }
        return texts;
    }

    static QString plain(const QString &text)
    {
        if (!Qt::mightBeRichText(text))
            return text;
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }

    // The English texts of the catalogue in the shown text: sentences, fixed and composed,
    // anywhere in it, and shorter texts that a pack translates as the whole of it.
    static QStringList englishTextsIn(const QString &text, VantoLanguage language)
    {
        static const QList<TextCatalogue::Text> sentences = [] {
            QList<TextCatalogue::Text> found;
            for (const TextCatalogue::Text &entry : TextCatalogue::texts())
                if (entry.isSentence)
                    found.append(entry);
            return found;
        }();
        static const QList<CompiledTemplate> templates = [] {
            QList<CompiledTemplate> compiled;
            for (const TextCatalogue::Text &entry : sentences)
                if (entry.isTemplate)
                    if (auto one = CompiledTemplate::compile(entry.en, entry.en))
                        compiled.append(*one);
            return compiled;
        }();
        QStringList found;
        for (const TextCatalogue::Text &entry : sentences)
            if (!entry.isTemplate && text.contains(entry.en))
                found.append(entry.en);
        // A shorter text is English when it is the whole text and the pack has another word.
        for (const TextCatalogue::Text &entry : TextCatalogue::texts())
            if (!entry.isSentence && !entry.isTemplate && entry.key.isEmpty() && entry.en == text.trimmed() &&
                vantoText(entry.en, entry.tr, language) != entry.en)
                found.append(entry.en);
        for (const QString &line : text.split(u'\n'))
            for (const CompiledTemplate &compiled : templates)
                if (compiled.apply(line))
                    found.append(compiled.sourceLiterals().join(u"{…}"_s));
        return found;
    }

    FixtureStore fixture;
    std::unique_ptr<QMainWindow> window;
    MainCloneStudioView *view = nullptr;
};

// As scripts/texts counts: three words or more, apart by spaces, with two letters each.
bool isSentence(const QString &text)
{
    static const QRegularExpression word(u"[A-Za-z].*[A-Za-z]"_s);
    return text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts).filter(word).size() >= 3;
}

// The columns of the image whose pixels differ from its left-most column's: the text's ink.
std::pair<int, int> inkColumns(const QImage &image)
{
    int first = -1, last = -1;
    for (int x = 1; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != image.pixel(0, y)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

// The sentences the studio shows in English but not in Turkish are interface texts; none of
// them, nor any English text of the sources that the pack translates, may show in a language
// that has a pack.
TEST_F(StudioLanguages, ShowNoEnglishTextInTheLanguagesWalked)
{
    QSet<QString> english;
    for (const Shown &shown : shownIn(VantoLanguage::en))
        if (isSentence(shown.text))
            english.insert(shown.text);
    for (const Shown &shown : shownIn(VantoLanguage::tr))
        english.remove(shown.text);
    ASSERT_GT(english.size(), 20);

    for (VantoLanguage language : {VantoLanguage::de, VantoLanguage::ja, VantoLanguage::ar, VantoLanguage::zhHant,
                                   VantoLanguage::fa, VantoLanguage::hi}) {
        const std::string code = language.rawValue().toStdString();
        int faults = 0;
        for (const Shown &shown : shownIn(language, u"studio-"_s + language.rawValue())) {
            QStringList left = englishTextsIn(shown.text, language);
            if (english.contains(shown.text))
                left.prepend(shown.text);
            if (!left.isEmpty() && ++faults <= 25)
                ADD_FAILURE() << code << ": " << shown.where.toStdString() << " shows \"" << shown.text.toStdString()
                              << "\" (English: " << left.join(u" | "_s).toStdString() << ")";
        }
        EXPECT_EQ(faults, 0) << code;
    }
}

// Arabic mirrors the window: the sidebar moves to the right edge, the inspector to the left,
// and the text of a label wider than its text hugs its right edge.
TEST_F(StudioLanguages, RightToLeftLanguagesMirrorTheWindowAndAlignLabelsRight)
{
    const auto sidebarX = [&] {
        QWidget *rail = child(view, u"sidebarRail"_s);
        return rail ? rail->mapTo(window.get(), QPoint(rail->width() / 2, 0)).x() : -1;
    };
    const auto inspectorX = [&] {
        QWidget *inspector = child(view, u"cloneInspectorView"_s);
        return inspector ? inspector->mapTo(window.get(), QPoint(inspector->width() / 2, 0)).x() : -1;
    };
    // The in-window menu bar lists its menus from the edge the language reads from.
    QMenuBar *bar = window->menuBar();
    bar->addMenu(u"File"_s);
    bar->addMenu(u"Clones"_s);
    const auto firstMenuX = [&] { return bar->actionGeometry(bar->actions().constFirst()).center().x(); };
    model->setLanguage(VantoLanguage::en);
    settle();
    EXPECT_LT(sidebarX(), window->width() / 2);
    EXPECT_GT(inspectorX(), window->width() / 2);
    EXPECT_LT(firstMenuX(), bar->width() / 2);

    for (VantoLanguage language : {VantoLanguage::ar, VantoLanguage::he, VantoLanguage::fa}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model->setLanguage(language);
        settle();
        EXPECT_EQ(view->layoutDirection(), Qt::RightToLeft);
        EXPECT_GT(sidebarX(), window->width() / 2);
        EXPECT_GT(inspectorX(), 0);
        EXPECT_LT(inspectorX(), window->width() / 2);
        EXPECT_GT(firstMenuX(), bar->width() / 2);

        // Labels of one line with room to spare beside their text, not centred.
        int looked = 0;
        for (QLabel *label : view->findChildren<QLabel *>()) {
            const QString text = label->text();
            if (!label->isVisible() || text.isEmpty() || text.contains(u'\n') || Qt::mightBeRichText(text) ||
                label->wordWrap() || (label->alignment() & Qt::AlignHCenter) || !label->pixmap().isNull())
                continue;
            const int textWidth = label->fontMetrics().horizontalAdvance(text);
            if (label->contentsRect().width() < textWidth + 24 || textWidth < 12)
                continue;
            const auto [first, last] = inkColumns(label->grab().toImage());
            if (first < 0)
                continue;
            ++looked;
            EXPECT_LT(label->width() - 1 - last, first)
                << label->objectName().toStdString() << " \"" << text.toStdString() << "\": ink from " << first << " to "
                << last << " of " << label->width();
        }
        EXPECT_GT(looked, 3);
    }
    saveShot(window.get(), u"studio-rtl-fa"_s);
}

namespace {

// The columns of a picture that hold ink (pixels far from the ground in its top left corner),
// in the middle band of rows where text is: a button's border above and below is no ink.
QList<bool> inkProfile(const QImage &image)
{
    QList<bool> columns(image.width(), false);
    const int ground = qGray(image.pixel(0, 0));
    for (int x = 0; x < image.width(); ++x)
        for (int y = image.height() / 4; y < image.height() * 3 / 4 && !columns[x]; ++y)
            columns[x] = qAbs(qGray(image.pixel(x, y)) - ground) > 60;
    return columns;
}

// How many columns differ between two ink profiles laid over each other at their right-most ink.
int profileDistance(const QList<bool> &a, const QList<bool> &b)
{
    const auto lastInk = [](const QList<bool> &p) { return int(p.lastIndexOf(true)); };
    const int shift = lastInk(a) - lastInk(b);
    int distance = 0;
    for (int x = 0; x < a.size(); ++x) {
        const int other = x - shift;
        distance += a[x] != (other >= 0 && other < b.size() && b[other]);
    }
    return distance;
}

// The text laid out on one line in the widget's font, at the right edge, with the paragraph's
// base direction given: what the widget should show (right to left) and the fault (left to
// right). The letters keep their own direction either way.
QImage baseDirectionRendering(const QWidget *widget, const QString &text, Qt::LayoutDirection direction)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QTextLayout layout(text, widget->font());
    QTextOption option(Qt::AlignRight);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(widget->width());
    layout.endLayout();
    QPainter painter(&image);
    painter.setPen(Qt::white);
    layout.draw(&painter, QPointF(0, (widget->height() - line.height()) / 2));
    return image;
}

} // namespace

// In Hebrew and Arabic a sentence that starts with a Latin word or holds a file name reads
// right to left as a whole, in each kind of label the studio shows text with; the name in
// it keeps its own order. Read from the glyphs' columns against renderings of both orders.
TEST_F(StudioLanguages, RightToLeftSentencesKeepTheirOrderWhateverTheirFirstWord)
{
    for (VantoLanguage language : {VantoLanguage::ar, VantoLanguage::he}) {
        model->setLanguage(language);
        settle();
        const QString term = VantoPlatformTerms::notCodeSigned(language);
        const QString signature =
            vantoText(u"Parvel and its shortcuts: "_s + term, u"Parvel ve kısayolları: "_s + term, language);
        const QString rebuilt = vantoText(u"✓ Rebuilt \"Notes.app\""_s, u"✓ \"Notes.app\" kısayolu yenilendi"_s, language);
        // Marks and isolates aside, the sentence starts with the Latin word.
        ASSERT_TRUE(QString(signature).remove(QChar(0x200F)).remove(QChar(0x2066)).remove(QChar(0x2069)).startsWith(u"Parvel"_s))
            << signature.toStdString();
        ASSERT_TRUE(rebuilt.contains(u"Notes.app"_s) && rebuilt.isRightToLeft()) << rebuilt.toStdString();

        auto *plain = StudioWidgets::label(u"plainLabel"_s, vantoSystemFont(13), Qt::white);
        auto *wrapped = StudioWidgets::label(u"wrappedLabel"_s, vantoSystemFont(13), Qt::white);
        wrapped->setWordWrap(true);
        auto *elided = new VantoElidedLabel;
        StudioWidgets::setTextColor(elided, Qt::white);
        auto *button = StudioWidgets::glassButton(u"button"_s, {}, {});
        const QList<std::pair<QWidget *, std::function<void(const QString &)>>> widgets{
            {plain, [&](const QString &text) { plain->setText(text); }},
            {wrapped, [&](const QString &text) { wrapped->setText(text); }},
            {button, [&](const QString &text) { button->setTitle(text); }},
            {elided, [&](const QString &text) { elided->setText(text); }},
        };
        for (const QString &text : {rebuilt, signature}) {
            for (const auto &[widget, show] : widgets) {
                SCOPED_TRACE(language.rawValue().toStdString() + " " + widget->objectName().toStdString() + " \"" +
                             text.toStdString() + "\"");
                // Inside the studio's window, which gives it the interface's direction.
                widget->setParent(view);
                show(text);
                widget->setStyleSheet(u"background: black"_s);
                // Room for the text on one line, and some to spare.
                const QFontMetrics metrics(widget->font());
                widget->resize(metrics.horizontalAdvance(text) + 60, std::max(widget->sizeHint().height(), metrics.height() + 8));
                widget->show();
                settle();
                ASSERT_EQ(widget->layoutDirection(), Qt::RightToLeft);
                QImage shown(widget->size(), QImage::Format_RGB32);
                shown.fill(Qt::black);
                widget->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
                const QList<bool> ink = inkProfile(shown);
                // The sentence as written, laid out as a right-to-left paragraph and as the
                // left-to-right one its first word would make of it.
                const QString sentence = QString(text).remove(QChar(0x200F));
                const QList<bool> right = inkProfile(baseDirectionRendering(widget, sentence, Qt::RightToLeft));
                const QList<bool> wrong = inkProfile(baseDirectionRendering(widget, sentence, Qt::LeftToRight));
                ASSERT_GT(profileDistance(right, wrong), 6) << "the two orders look alike";
                EXPECT_LT(profileDistance(ink, right), profileDistance(ink, wrong));
                saveShot(widget, u"rtl-order-"_s + language.rawValue() + u'-' + widget->objectName() +
                                     (text == signature ? u"-parvel"_s : u"-notes"_s));
            }
        }
        for (const auto &[widget, show] : widgets)
            delete widget;
    }
}

// In the longest languages, at the window's minimum size and at 1440 × 900, every pane, sheet
// and tab shows its texts whole, wrapped, or cut with "…" and a tooltip, and no child reaches
// past its pane. Pictures of each under the build's screenshots.
TEST_F(StudioLanguages, EveryTextFitsInLongLanguagesAtTheSmallestAndALargeSize)
{
    for (const QSize size : {QSize(1040, 680), QSize(1440, 900)}) {
        window->resize(size);
        for (VantoLanguage language :
             {VantoLanguage::el, VantoLanguage::de, VantoLanguage::ru, VantoLanguage::ja, VantoLanguage::ar}) {
            const QString tag = language.rawValue() + u'-' + QString::number(size.width()) + u'x' + QString::number(size.height());
            SCOPED_TRACE(tag.toStdString());
            model->setLanguage(language);
            model->setSelectedSection(CloneSidebarSection::allClones);
            model->setSelectedCloneID(fixture.clones[0].id);
            settle();
            QStringList faults;
            // The window takes the size: nothing inside asks for more.
            if (window->size() != size)
                faults.append(u"the window is "_s + QString::number(window->width()) + u'x' + QString::number(window->height()));
            const auto look = [&](QWidget *pane, const QString &where) {
                ASSERT_TRUE(pane) << where.toStdString();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                settle();
                for (const QString &fault : fitFaults(pane))
                    faults.append(where + u": "_s + fault);
                saveShot(pane->window(), u"fit-"_s + tag + u'-' + where);
            };

            auto *inspector = view->findChild<CloneInspectorView *>(u"cloneInspectorView"_s);
            ASSERT_TRUE(inspector);
            for (int tab : {CloneInspectorUIState::appearanceTab, CloneInspectorUIState::dockEffectsTab,
                            CloneInspectorUIState::advancedTab}) {
                inspector->uiState().setSelectedTab(tab);
                look(inspector, u"inspector"_s + QString::number(tab));
            }
            look(child(view, u"sidebarRail"_s), u"sidebar"_s);
            look(child(view, u"mainContentPane"_s), u"list"_s);
            for (SidebarButton *button : view->findChildren<SidebarButton *>())
                if (!button->toolTip().isEmpty() && button->toolTip() != button->text())
                    faults.append(u"sidebar row \""_s + button->text() + u"\" has the tooltip \""_s + button->toolTip() + u'"');

            model->setSelectedSection(CloneSidebarSection::groups);
            settle();
            if (auto *newGroup = child<QAbstractButton>(view, u"newGroupButton"_s))
                newGroup->click();
            look(child(view, u"mainContentPane"_s), u"groups"_s);
            model->setSelectedSection(CloneSidebarSection::allClones);

            model->openCreateWizard(CloneKind::appInstance, std::nullopt);
            settle();
            auto *wizard = window->findChild<CreateCloneWizardSheet *>(u"createCloneWizardSheet"_s);
            ASSERT_TRUE(wizard);
            for (int step = 0; step < 3; ++step) {
                wizard->uiState().setStep(step);
                look(wizard, u"wizard"_s + QString::number(step));
            }
            wizard->reject();
            settle();

            model->setShowSettingsSheet(true);
            settle();
            auto *settings = window->findChild<CloneSettingsSheetView *>(u"cloneSettingsSheet"_s);
            ASSERT_TRUE(settings);
            for (int tab : {CloneSettingsUIState::preferencesTab, CloneSettingsUIState::versionAndLogsTab}) {
                settings->uiState().setSelectedTab(tab);
                look(settings, u"settings"_s + QString::number(tab));
            }
            model->setShowSettingsSheet(false);
            settle();

            model->setPendingDeleteClone(fixture.clones[0]);
            settle();
            auto *sheet = window->findChild<DeleteCloneConfirmSheet *>(u"deleteCloneConfirmSheet"_s);
            ASSERT_TRUE(sheet);
            EXPECT_TRUE(eventuallyWithEvents([&] { return !sheet->uiState().isCalculating(); }));
            look(sheet, u"delete"_s);
            model->setPendingDeleteClone(std::nullopt);
            settle();

            EXPECT_EQ(faults, QStringList());
        }
    }
}

// Every text the studio shows in German is the German pack's (a text or a template filled in),
// or a value: a name, a path, an address, a figure. A literal handed to a widget without the
// text function shows the same in every language and is caught here.
TEST_F(StudioLanguages, EveryTextShownInGermanIsThePacksOrAValue)
{
    const VantoLanguage language = VantoLanguage::de;
    const ShippedPackLines pack(language);
    // The values the walk shows: the fixture's names and where its files are.
    QStringList values{u"Parvel"_s, fixture.group.name, home.path(), QFileInfo(ParvelPaths::defaultShortcutsDirectory()).fileName()};
    for (const CloneInstance &clone : fixture.clones)
        values += QStringList{clone.name, clone.webURL.value_or(QString()), QFileInfo(clone.sourceAppPath).completeBaseName()};
    values.append(u"User-Agent"_s);
    // The label font picker's families are names; its system choices are texts.
    values += QFontDatabase::families();
    for (VantoLanguage each : VantoLanguage::allCases())
        values += QStringList{each.nativeName(), each.englishName()};
    values.removeAll(QString());
    // The longest first: "Slack Home" before "Slack".
    std::sort(values.begin(), values.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // What is left of a value once names, paths and addresses are taken out: no word.
    // Paths, addresses, file names, variables and options of a command line.
    static const QRegularExpression path(u"(~|/|[a-z]+://|\\.)\\S*|\\S*[=_]\\S*|\\S+\\.[a-z]{2,4}\\b"_s);
    static const QRegularExpression word(u"\\p{L}{2,}"_s);
    // Units and the variable a strategy is named by.
    static const QRegularExpression unit(u"(?:\\b|(?<=\\d))(localhost|KB|MB|GB|B|ms|s|px|FPS|PID|RAM|CPU|URL|ID|HTTPS?|SOCKS5|HOME)\\b"_s);
    // A tooltip's key sequence: "(Ctrl+Shift+N)".
    static const QRegularExpression keys(u"\\s*\\((Ctrl|Shift|Alt|Meta)\\+[^)]*\\)$"_s);
    const auto withoutValues = [&](QString line) {
        for (const QString &value : values)
            line.remove(value);
        return line.remove(path).remove(unit);
    };
    const auto isValue = [&](const QString &line) { return !withoutValues(line).contains(word); };
    // A name beside a text of the pack: "Parvel · Settings", "System language (English)".
    static const QRegularExpression separators(u"^[\\s·:—-]+|[\\s·:—-]+$|\\s*\\(\\s*\\)"_s);
    const std::function<bool(const QString &)> isThePacks = [&](const QString &line) {
        if (pack.contains(line))
            return true;
        // Two texts of the pack, the second in brackets or drawn muted after a dot: "Free (AC)",
        // the delete sheet's "Isolated Profile … · Empty folder".
        static const QRegularExpression bracketed(u"^(.+) \\((.+)\\)$"_s);
        static const QRegularExpression dotted(u"^(.+?) · (.+)$"_s);
        for (const QRegularExpression &pair : {bracketed, dotted})
            if (const QRegularExpressionMatch parts = pair.match(line);
                parts.hasMatch() && isThePacks(parts.captured(1)) && isThePacks(parts.captured(2)))
                return true;
        return false;
    };
    // Cut with "…": the pieces left, in order, in one text of the pack.
    const auto isCutFromThePack = [&](const QString &line) {
        const QStringList pieces = line.split(u'…', Qt::SkipEmptyParts);
        return line.contains(u'…') && std::any_of(pack.lines().cbegin(), pack.lines().cend(), [&](const QString &whole) {
                   qsizetype at = 0;
                   for (const QString &piece : pieces)
                       if ((at = whole.indexOf(piece, at)) < 0)
                           return false;
                   return true;
               });
    };
    // A toast or report shows its leading sign as its icon, the text after it.
    const auto isThePacksAfterItsSign = [&](const QString &line) {
        return std::any_of(std::begin(u"✓⚠✕"), std::end(u"✓⚠✕") - 1,
                           [&](char16_t sign) { return isThePacks(QChar(sign) + u' ' + line); });
    };
    int faults = 0;
    for (const Shown &shown : shownIn(language)) {
        for (QString line : shown.text.split(u'\n')) {
            // A button's "&&" is its "&".
            line = line.remove(QChar(0x200F)).remove(QChar(0x200E)).remove(keys).replace(u"&&"_s, u"&"_s).trimmed();
            // Browsers' names and web sites' names are names; a shell command is the shell's words.
            static const QRegularExpression namesOnly(u" (userAgentPicker|presetChip_\\w+|commandLineExamples|launchCommandText)$"_s);
            if (line.isEmpty() || isThePacks(line) || isThePacksAfterItsSign(line) || isCutFromThePack(line) || isValue(line) ||
                isThePacks(withoutValues(line).remove(separators)) ||
                namesOnly.match(shown.where).hasMatch())
                continue;
            if (++faults <= 60)
                ADD_FAILURE() << shown.where.toStdString() << " shows \"" << line.toStdString() << "\"";
        }
    }
    EXPECT_EQ(faults, 0);
}
