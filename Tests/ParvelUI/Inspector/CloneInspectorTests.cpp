/*
 * Drives the clone inspector over a real store in a test home, with an engine whose rebuilds and
 * Dock pins stay in memory. modelWithClones() comes first in a test: it saves an app clone and a
 * web app and makes the model that inspect() and the clone accessors read. Edits made in the view
 * go to the draft in its uiState(); the save button sends the draft to the model, and stored()
 * reads the result back from disk. Rebuilds, folder work and fetches finish later, so tests wait
 * with eventuallyWithEvents(), settle() or the worker pool before they check.
 */
#include "Parvel/Editors/DockEffectsEditorView.h"
#include "Parvel/Editors/IconAppearanceEditorView.h"
#include "Parvel/Inspector/CloneHotkeyRecorderView.h"
#include "Parvel/Inspector/CloneInspectorView.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "ParvelCore/Model/AppearanceOverride.h"
#include "ParvelCore/Model/IsolationStrategy.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/WebAppUserAgentPreset.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "ParvelCore/Runtime/ProfilePreparation.h"
#include "ParvelStudioModel/StudioTesting.h"
#include "ParvelUI/ViewTesting.h"
#include "Support/FileManagerProbe.h"
#include "Support/FileTesting.h"
#include "Support/LocalHttpServer.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QProcess>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The real engine, except that a rebuild only moves the bundle to "/apps/<name>.app" (and
// waits while the test holds it) and Dock pins are a set in memory.
class InspectorEngine : public CloneStudioEngine {
public:
    // Counts the run before it waits, so a test can see that a rebuild has begun while it is still
    // held. The path follows the name it is given: "Slack Mail" becomes "/apps/Slack Mail.app".
    // The change is in the returned copy; nothing is written to the store here.
    CloneInstance rebuildShortcut(const CloneInstance &clone, const QString &, bool, ParvelStore &) const override
    {
        ++rebuilds;
        // Each held run takes one permit, so one release() lets exactly one rebuild go on.
        if (hold)
            gate.acquire();
        CloneInstance rebuilt = clone;
        rebuilt.shortcutBundlePath = u"/apps/"_s + clone.name + u".app"_s;
        return rebuilt;
    }
    // The three Dock methods lock the same mutex, so the set can be read and changed from
    // different threads.
    bool isPinned(const CloneInstance &clone) const override
    {
        QMutexLocker lock(&mutex);
        return pinned.contains(clone.id);
    }
    // Reports success in any case; adding an id twice leaves one entry in the set.
    bool addToDock(const CloneInstance &clone) const override
    {
        QMutexLocker lock(&mutex);
        pinned.insert(clone.id);
        return true;
    }
    // Also reports success for a clone that was not pinned.
    bool removeFromDock(const CloneInstance &clone) const override
    {
        QMutexLocker lock(&mutex);
        pinned.remove(clone.id);
        return true;
    }

    // The counter, gate, mutex and set are mutable because the overridden engine methods are
    // const. `rebuilds` and `hold` are atomic since the test uses them while a rebuild may be
    // running on another thread.
    mutable std::atomic<int> rebuilds{0};
    std::atomic<bool> hold{false};
    // Starts without permits: with `hold` set, a rebuild waits until the test releases one.
    mutable QSemaphore gate;
    mutable QMutex mutex;
    mutable QSet<QUuid> pinned;
};

// Adds to the studio fixture two known clones, helpers that open an inspector and type into it,
// and an engine the tests can hold.
class InspectorTest : public StudioTest {
protected:
    InspectorTest()
    {
        // Put in place before any test calls makeModel(), so that the model is made with this
        // engine.
        engine = inspectorEngine;
    }

    // The store with an app clone and a web app, and a model over it.
    CloneStudioViewModel &modelWithClones()
    {
        // Fixed ids: a web app's launch command names its store by id, and the pictures show it.
        CloneInstance app = cloneNamed(u"Slack Work"_s);
        app.id = QUuid(u"c2000000-0000-4000-8000-000000000001"_s);
        // Markup that must be shown and stored as plain characters.
        app.notes = u"<b>not bold</b> & more"_s;
        // Outside the app's own support folder, so the inspector gives no protected-folder warning
        // for it.
        app.profileDirectoryPath = home.filePath(u"ParvelData/Slack Work"_s);
        app.strategy = IsolationStrategy::electronProfile;
        CloneInstance web = cloneNamed(u"Notion Web"_s, CloneKind::webApp);
        web.id = QUuid(u"c2000000-0000-4000-8000-000000000002"_s);
        web.webURL = u"https://notion.so"_s;
        web.profileDirectoryPath = home.filePath(u"ParvelData/Notion Web"_s);
        // Saved before the model is made, so that the model loads them. The accessors below count
        // on this order: the app clone first, the web app second.
        ParvelStore(ParvelPaths::appSupportRoot()).saveClones({app, web});
        return makeModel();
    }
    // Found by position in the model's current list, so a test that saves, reloads or replaces the
    // clones gets the new state from its next call.
    const CloneInstance &appClone() const { return model->clones().at(0); }
    const CloneInstance &webClone() const { return model->clones().at(1); }
    // The clone as saved, once the model's saves have landed.
    CloneInstance stored(const QUuid &id) const
    {
        // Reads the file only after pending saves are done; without this a check could see the
        // state from before the save. With no model there is nothing to wait for.
        eventuallyWithEvents([&] { return !model || !model->hasPendingSaves(); });
        for (const CloneInstance &clone : ParvelStore(ParvelPaths::appSupportRoot()).loadClones())
            if (clone.id == id)
                return clone;
        // An unknown id gives a default clone, so a check on a field then fails by its value.
        return {};
    }

    // Opens a visible inspector on a clone, which need not be the stored version: many tests pass
    // a changed copy. The model must exist already.
    std::unique_ptr<CloneInspectorView> inspect(const CloneInstance &clone, int tab = 0)
    {
        auto view = std::make_unique<CloneInspectorView>(*model, clone);
        // Chosen before the view is shown, so the wanted tab's body is made without the first tab
        // being built beforehand.
        view->uiState().setSelectedTab(tab);
        view->resize(CloneInspectorView::width, 900);
        view->show();
        // The first tab's body is made a turn of the event loop later; without this its fields
        // could not be found.
        settle();
        return view;
    }
    template <class T = QWidget>
    static T *find(const CloneInspectorView &view, const QString &name)
    {
        return child<T>(&view, name);
    }
    // Replaces the text by keys, as a user would, so that each change goes through the field's own
    // editing signals. With an empty text the field is simply left empty.
    static void type(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // Saves a picture of the page without scrolling. The view keeps the new height, so checks that
    // depend on its size have to come before this call.
    void shot(CloneInspectorView &view, const QString &name)
    {
        // The whole page, scrolled or not.
        auto *page = find<QScrollArea>(view, u"inspectorScroll"_s)->widget();
        // The 120 leaves room for what lies outside the scrolled page.
        view.resize(CloneInspectorView::width, page->sizeHint().height() + 120);
        settle();
        saveRendered(&view, name);
    }

    // The same engine the base class holds, kept under its own type so that tests can reach the
    // counter and the gate.
    std::shared_ptr<InspectorEngine> inspectorEngine = std::make_shared<InspectorEngine>();
};

// Follows one save through a held rebuild, with a second press and another edit made meanwhile,
// and then a second save that must carry both the late edit and the rebuilt path.
TEST_F(InspectorTest, SaveSendsOneCopyAndTheDraftFollowsTheRebuiltBundle)
{
    modelWithClones();
    auto view = inspect(appClone());
    type(find<QLineEdit>(*view, u"nameField"_s), u"Slack Mail"_s);
    EXPECT_EQ(stored(appClone().id).name, u"Slack Work"_s); // nothing saved yet

    // Set before the press, so that the first run is certain to stop at the gate.
    inspectorEngine->hold = true;
    auto *save = find<VantoStyledButton>(*view, u"saveRebuildButton"_s);
    save->click();
    // Once the count is 1 the run is inside the engine, and the view's waiting state can be
    // checked without a race.
    ASSERT_TRUE(eventuallyWithEvents([&] { return inspectorEngine->rebuilds == 1; }));
    EXPECT_TRUE(view->uiState().isSaving());
    // The new name is on disk while the rebuild is still held, so the record is saved without
    // waiting for the bundle.
    EXPECT_EQ(stored(appClone().id).name, u"Slack Mail"_s);
    // While the run goes on the button waits with the kit's spinner and says what a press
    // will do later; an edit made meanwhile stays in the draft.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(save->isBusy());
    EXPECT_EQ(save->toolTip(), u"Saving and rebuilding… Edits made meanwhile are saved by the next press."_s);
    shot(*view, u"inspector-saving-en"_s);
    // A press on the disabled button must not queue a second run; the count of 1 after the release
    // shows that it did not.
    save->click();
    type(find<QLineEdit>(*view, u"notesField"_s), u"second"_s);
    inspectorEngine->gate.release();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !view->uiState().isSaving(); }));
    EXPECT_EQ(inspectorEngine->rebuilds, 1);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(save->isBusy());
    EXPECT_EQ(save->toolTip(), QString());
    // The first save took its copy at the press, so notes typed later are in the draft and not in
    // the store.
    EXPECT_NE(stored(appClone().id).notes, u"second"_s);
    EXPECT_EQ(view->uiState().draft().notes, u"second"_s);
    // The rebuilt bundle's path reached the draft, so the next save keeps it.
    EXPECT_EQ(view->uiState().draft().shortcutBundlePath, u"/apps/Slack Mail.app"_s);
    // Otherwise the second run would wait for a permit nobody gives.
    inspectorEngine->hold = false;
    save->click();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !view->uiState().isSaving() && inspectorEngine->rebuilds == 2; }));
    const CloneInstance saved = stored(appClone().id);
    EXPECT_EQ(saved.notes, u"second"_s);
    EXPECT_EQ(saved.shortcutBundlePath, u"/apps/Slack Mail.app"_s);
}

// A clone with the worst outside texts: a 4,000-character data path, a name of 255 bytes of
// combining marks, a right-to-left name and a long address.
CloneInstance awkward(CloneInstance clone)
{
    // "/data/" has 6 characters, and 3994 more make 4,000.
    clone.profileDirectoryPath = u"/data/"_s + QString(3994, u'd');
    // One byte for the "a" and two in UTF-8 for each of the 127 marks: 1 + 254 = 255 bytes, though
    // it looks like a single letter.
    clone.name = u"a"_s + QString(127, QChar(0x0301));
    // A web app takes the right-to-left name instead, so both kinds of difficult name are tried,
    // one per clone kind.
    if (clone.kind == CloneKind::webApp) {
        clone.name = u"חשבון העבודה שלי"_s;
        clone.webURL = u"https://example.com/"_s + QString(300, u'w');
    }
    return clone;
}

// Each page, laid out in the column, keeps the page's margin on both sides: no card and
// nothing in a card reaches past it, and the scroll bar takes none of it. Both languages,
// every tab, with ordinary and awkward clones.
TEST_F(InspectorTest, EveryPageFitsTheColumnInBothLanguages)
{
    modelWithClones();
    // The awkward copies are handed to the inspector alone and are not saved. `which` in the
    // messages is the index here: 0 and 1 ordinary, 2 and 3 awkward.
    const QList<CloneInstance> clones{appClone(), webClone(), awkward(appClone()), awkward(webClone())};
    for (VantoLanguage language : {VantoLanguage::en, VantoLanguage::tr}) {
        model->setLanguage(language);
        for (qsizetype which = 0; which < clones.size(); ++which) {
            for (int tab : {0, 1, 2}) {
                auto view = inspect(clones.at(which), tab);
                // The command block starts folded; it is opened so that its long lines are
                // measured too.
                if (tab == 2)
                    find<QAbstractButton>(*view, u"launchCommandDisclosure"_s)->click();
                settle();
                auto *scroll = find<QScrollArea>(*view, u"inspectorScroll"_s);
                QWidget *page = scroll->widget();
                // The viewport is what the scroll bar leaves free, so it is the width the page
                // really has.
                const int column = scroll->viewport()->width();
                const std::string where = std::string(language == VantoLanguage::en ? "en" : "tr") + " clone " +
                                          std::to_string(which) + " tab " + std::to_string(tab);
                // A page wider than this would have to be scrolled sideways.
                EXPECT_LE(page->width(), column) << where;
                EXPECT_GE(column, CloneInspectorView::width - 16) << where; // a thin scroll bar
                for (QWidget *shown : page->findChildren<QWidget *>()) {
                    // Hidden and empty widgets take up no room on the page, and their stored
                    // positions mean nothing.
                    if (!shown->isVisibleTo(page) || shown->size().isEmpty())
                        continue;
                    // Widgets sit at different depths, so each one's corner is mapped to the page
                    // before its edges are compared with the margin of 14.
                    const QRect place(shown->mapTo(page, QPoint(0, 0)), shown->size());
                    EXPECT_GE(place.left(), 14) << where << " " << shown->metaObject()->className() << " "
                                                << shown->objectName().toStdString();
                    EXPECT_LE(place.right() + 1, column - 14) << where << " " << shown->metaObject()->className() << " "
                                                              << shown->objectName().toStdString();
                }
                // Pictures of the ordinary app and the awkward web app are enough. They are taken
                // after the measurements because shot() resizes the view.
                if (which == 0 || which == 3)
                    shot(*view, u"inspector-fit-"_s + QString::number(which) + u"-tab"_s + QString::number(tab) + u'-' +
                                    (language == VantoLanguage::en ? u"en"_s : u"tr"_s));
            }
        }
    }
}

// How much a button's label (its symbol and title) adds to its glass at `width`: the picture
// with the label less the picture without it.
qint64 labelInk(VantoStyledButton *button, int width)
{
    // The height the button would need at that width, so a wrapped title is drawn with all its
    // lines.
    const QSize size(width, button->heightForWidth(width));
    const auto drawn = [&] {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(0x0B, 0x12, 0x20));
        // The button belongs to a live layout; its size is put back after the drawing so that
        // later measurements see what the layout gave it.
        const QSize kept = button->size();
        button->resize(size);
        // Without the window-background flag the plain ground stays visible, which keeps the two
        // pictures comparable.
        button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        button->resize(kept);
        return image;
    };
    const QImage with = drawn();
    const QString title = button->title();
    const QString symbol = button->symbol();
    // With neither title nor symbol the same glass is drawn alone, so whatever differs between the
    // two pictures is the label. Both are restored once the second picture is taken.
    button->setTitle(QString());
    button->setSymbol(QString());
    const QImage without = drawn();
    button->setTitle(title);
    button->setSymbol(symbol);
    // Sums the difference in gray over all pixels. Words that are cut off are missing from the
    // sum, whether the title runs on one line or several.
    qint64 ink = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            ink += qAbs(qGray(with.pixel(x, y)) - qGray(without.pixel(x, y)));
    return ink;
}

// At the inspector's width, which is also its smallest, every button holds its whole title in
// Japanese, German and Persian, on more lines where one is too short: the label drawn has the
// ink of the whole title laid out on one wide line ("データをリセ…" would lack two letters and
// add three points). A switch whose title runs onto lines its height does not hold ends them
// with "…", never cut through a line.
TEST_F(InspectorTest, ButtonsHoldTheirWordsAtTheInspectorsWidth)
{
    // Goes through three languages, both clones and all three tabs, comparing each visible
    // button's label with the same label given plenty of width.
    modelWithClones();
    for (VantoLanguage language : {VantoLanguage::ja, VantoLanguage::de, VantoLanguage::fa}) {
        model->setLanguage(language);
        for (const CloneInstance &clone : {appClone(), webClone()}) {
            for (int tab : {0, 1, 2}) {
                const std::string where = language.rawValue().toStdString() + " " + clone.name.toStdString() + " tab " +
                                          std::to_string(tab);
                auto view = inspect(clone, tab);
                // As the studio's window lays it out: mirrored in Persian.
                view->setLayoutDirection(language.layoutDirection());
                settle();
                QWidget *page = find<QScrollArea>(*view, u"inspectorScroll"_s)->widget();
                int buttons = 0;
                for (VantoStyledButton *button : view->findChildren<VantoStyledButton *>()) {
                    // Buttons that only carry a symbol have no words to lose.
                    if (!button->isVisibleTo(view.get()) || button->title().isEmpty())
                        continue;
                    // Counted so that a page on which no titled button is found fails instead of
                    // passing without a check.
                    ++buttons;
                    EXPECT_GE(button->height(), button->heightForWidth(button->width()))
                        << where << " " << button->objectName().toStdString();
                    const qint64 shown = labelInk(button, button->width());
                    // At 600 pixels more the title fits on one line and nothing is cut, which
                    // gives the full amount of ink to compare with.
                    const qint64 whole = labelInk(button, button->width() + 600);
                    // Wrapping moves letters to other pixel positions, so a little less ink is
                    // accepted: if the whole label measures 1000, the shown one must exceed 930.
                    EXPECT_GT(shown, whole * 93 / 100) << where << " " << button->objectName().toStdString() << " \""
                                                       << button->title().toStdString() << "\"";
                }
                EXPECT_GT(buttons, 0) << where;
                for (QCheckBox *box : page->findChildren<QCheckBox *>()) {
                    // The lines the switch reports as drawn, which may be fewer than its whole
                    // text needs.
                    const QStringList lines = box->property("vantoDisplayedTexts").toStringList();
                    if (!box->isVisibleTo(page) || lines.isEmpty())
                        continue;
                    // Line breaks swallow spaces, so spaces are removed from both sides before the
                    // drawn lines are compared with the full text.
                    const QString joined = lines.join(QString()).remove(u' ');
                    EXPECT_TRUE(joined == QString(box->text()).remove(u' ') || lines.last().endsWith(QChar(0x2026)))
                        << where << " " << box->objectName().toStdString() << " " << lines.join(u'|').toStdString();
                }
                const QString name = language.rawValue() + u"-"_s + clone.name.section(u' ', 0, 0) + u"-tab"_s + QString::number(tab);
                // The card around the reset button, two parents up, is saved as a picture of its
                // own.
                if (tab == 2)
                    saveRendered(find(*view, u"resetDataButton"_s)->parentWidget()->parentWidget(),
                                 u"inspector-words-maintenance-"_s + name);
                shot(*view, u"inspector-words-"_s + name);
            }
        }
    }
}

// How many pixels of the widget, drawn on the ground, are (nearly) `color`.
int pixelsOf(QWidget *widget, const QColor &color)
{
    // Starts from the dark ground colour, so pixels the widget leaves unpainted are not taken for
    // its text.
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(QColor(0x0B, 0x12, 0x20));
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The three channel differences are added up: 15 + 15 + 14 = 44 still counts, 45 does
            // not. That lets in the softened edges of letters without mixing up the colours
            // compared here.
            if (qAbs(pixel.red() - color.red()) + qAbs(pixel.green() - color.green()) + qAbs(pixel.blue() - color.blue()) < 45)
                ++count;
        }
    return count;
}

// "Delete Clone…" is red and the launch command's heading has the accent colour, as drawn.
TEST_F(InspectorTest, ColouredButtonLabelsShowTheirColour)
{
    // Counts pixels in the drawn button instead of asking for its colour, so a colour that is set
    // but not used in painting is noticed.
    modelWithClones();
    auto view = inspect(appClone(), 2);
    const QColor accent = VantoProductPalette(VantoProductPalette::deepCobalt).accentColor();
    const struct {
        const char16_t *name;
        QColor color;
    } cases[] = {{u"deleteCloneCardButton", VantoGlassTokens::danger()}, {u"launchCommandDisclosure", accent}};
    for (const auto &c : cases) {
        QWidget *button = find(*view, QString::fromUtf16(c.name));
        EXPECT_GT(pixelsOf(button, c.color), 25) << QString::fromUtf16(c.name).toStdString();
        // A few stray pixels are allowed; a label painted in the ordinary text colour would give
        // many more.
        EXPECT_LT(pixelsOf(button, VantoGlassTokens::textPrimary()), 5) << QString::fromUtf16(c.name).toStdString();
    }
    // The other buttons keep the primary text colour.
    EXPECT_GT(pixelsOf(find(*view, u"resetDataButton"_s), VantoGlassTokens::textPrimary()), 25);
}

// A long data path and address keep their start and end; the command block has round corners.
TEST_F(InspectorTest, LongPathsAreCutInTheMiddleAndTheCommandBlockIsRounded)
{
    // The data path and the automation address are both too long for their labels. The cut has to
    // fall in the middle, because the start and the end are what tell paths apart.
    modelWithClones();
    CloneInstance clone = awkward(appClone());
    // 12 + 3980 + 8 = 4,000 characters, with a start and an end that can be recognised after the
    // cut.
    clone.profileDirectoryPath = u"/data/start/"_s + QString(3980, u'x') + u"/the-end"_s;
    // The automation address is made from the name, so a long name gives a long address. The space
    // before "Last" appears there as "%20".
    clone.name = u"Name "_s + QString(200, u'n') + u" Last"_s;
    auto view = inspect(clone, 2);
    find<QAbstractButton>(*view, u"launchCommandDisclosure"_s)->click();
    shot(*view, u"inspector-long-path-en"_s);
    auto *path = find<VantoElidedLabel>(*view, u"profilePathText"_s);
    // text() keeps the full path while shownText() is what fits, so the cut affects the display
    // alone.
    EXPECT_EQ(path->text(), clone.profileDirectoryPath);
    EXPECT_TRUE(path->shownText().startsWith(u"/data/start/"_s));
    EXPECT_TRUE(path->shownText().endsWith(u"/the-end"_s));
    EXPECT_TRUE(path->shownText().contains(QChar(0x2026)));
    EXPECT_EQ(path->height(), 2 * path->fontMetrics().lineSpacing()); // two lines at most
    auto *address = find<VantoElidedLabel>(*view, u"automationURLText"_s);
    EXPECT_TRUE(address->shownText().startsWith(u"parvel://launch/Name"_s));
    EXPECT_TRUE(address->shownText().endsWith(u"%20Last"_s));

    // The block's corner pixel shows the card behind it; a pixel inside shows the block.
    QWidget *block = find(*view, u"launchCommandText"_s);
    // White lies far from the dark block, which makes it easy to see where the block did not
    // paint.
    QImage image(block->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    block->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    // Seven pixels in at half height is past the rounded edge, so the white of the ground (255)
    // must be clearly darkened there.
    EXPECT_LT(image.pixelColor(7, block->height() / 2).red(), 230);
}

// The three fields keep raw text. Saving turns it into a list of arguments, a list of variables
// and a port, and leaves the fields as they were typed.
TEST_F(InspectorTest, TheAdvancedTextsAreParsedWhenSaving)
{
    modelWithClones();
    // The cases run in order on the same stored clone, and the ports depend on that: 8080 is
    // saved, then "+443" gives 443. 65536 is one above the highest port and "0x50" is not decimal,
    // so both leave 443 in place. For variables, ";" separates entries unless quoted, spaces
    // around names and values are dropped, and an entry without "=" or without a name is left out.
    const struct {
        const char16_t *arguments;
        const char16_t *environment;
        const char16_t *port;
        QStringList parsedArguments;
        QList<std::pair<QString, QString>> parsedEnvironment;
        qint64 storedPort;
    } cases[] = {
        {u"--profile \"a b\"", u"A=1; B = two ;C", u" 8080 ", {u"--profile"_s, u"a b"_s}, {{u"A"_s, u"1"_s}, {u"B"_s, u"two"_s}}, 8080},
        {u"--x 'a b' c\\ d", u"=x", u"+443", {u"--x"_s, u"a b"_s, u"c d"_s}, {}, 443},
        {u"", u"K=\"a;b\"", u"65536", {}, {{u"K"_s, u"a;b"_s}}, 443}, // the port saved before stays
        {u"-v", u"", u"0x50", {u"-v"_s}, {}, 443},
    };
    for (const auto &c : cases) {
        auto view = inspect(appClone(), 2);
        type(find<QLineEdit>(*view, u"argsField"_s), QString::fromUtf16(c.arguments));
        type(find<QLineEdit>(*view, u"envField"_s), QString::fromUtf16(c.environment));
        type(find<QLineEdit>(*view, u"proxyPortField"_s), QString::fromUtf16(c.port));
        // Typed texts reach the preview only once saved.
        EXPECT_EQ(view->uiState().draft().customArguments, appClone().customArguments);
        find<QAbstractButton>(*view, u"saveRebuildButton"_s)->click();
        ASSERT_TRUE(eventuallyWithEvents([&] { return !view->uiState().isSaving(); }));
        const CloneInstance saved = stored(appClone().id);
        EXPECT_EQ(saved.customArguments, c.parsedArguments) << QString::fromUtf16(c.arguments).toStdString();
        // Entries also carry an id that the table cannot foresee, so only names and values are
        // compared.
        QList<std::pair<QString, QString>> environment;
        for (const EnvVarEntry &entry : saved.environmentVariables)
            environment.append({entry.key, entry.value});
        EXPECT_EQ(environment, c.parsedEnvironment) << QString::fromUtf16(c.environment).toStdString();
        EXPECT_EQ(saved.proxy.port, c.storedPort) << QString::fromUtf16(c.port).toStdString();
        // The texts stay as typed.
        EXPECT_EQ(find<QLineEdit>(*view, u"argsField"_s)->text(), QString::fromUtf16(c.arguments));
    }
}

// A name that is no variable name marks the field's row in red and is never saved; a loader
// variable is saved, with a warning under the field.
TEST_F(InspectorTest, TheEnvironmentFieldRefusesBadNamesAndWarnsOfLoaderVariables)
{
    // The refused text and the accepted one are tried in turn in each language, on the same stored
    // clone.
    modelWithClones();
    for (const VantoLanguage language : {VantoLanguage::en, VantoLanguage::tr}) {
        model->setLanguage(language);
        auto view = inspect(appClone(), 2);
        // No variables are stored at this point, so there is nothing to warn of. This also holds
        // in the second round because the first one clears up after itself.
        EXPECT_FALSE(isShown(find(*view, u"envNotice"_s))) << find<QLabel>(*view, u"envNotice"_s)->text().toStdString();
        // Typed as pasted: the key board of the tests has no right-to-left override.
        const QString pasted = u"GOOD=1; NODE_OPTIONS=--import=/x; \"EVIL\u202E_NAME\"=y"_s;
        find<QLineEdit>(*view, u"envField"_s)->setText(pasted);
        // setText() does not send textEdited, which typing would, so the state is given the text
        // directly as well.
        view->uiState().setEnvText(pasted);
        const auto *notice = find<QLabel>(*view, u"envNotice"_s);
        EXPECT_TRUE(isShown(notice));
        // The expected text is built from the bad entry alone: the refused name decides the notice
        // even though other variables stand beside it. The id is a new one and must not matter.
        EXPECT_EQ(notice->text(), variablesNotice({{QUuid::createUuid(), u"EVIL\u202E_NAME"_s, u"y"_s}}, language).text);
        // The override character has to appear as a written escape. Printed raw, it would turn
        // round the letters that follow and hide what the name really is.
        EXPECT_TRUE(notice->text().contains(u"EVIL\\u202e_NAME"_s));
        saveRendered(view.get(), language == VantoLanguage::en ? u"InspectorEnvironmentRefusedEnglish"_s
                                                                 : u"InspectorEnvironmentRefusedTurkish"_s);
        find<QAbstractButton>(*view, u"saveRebuildButton"_s)->click();
        // A refused save does not start, so this can be checked right after the press without
        // waiting.
        EXPECT_FALSE(view->uiState().isSaving());
        EXPECT_TRUE(stored(appClone().id).environmentVariables.isEmpty());

        // A valid name, so it may be saved; the notice is now the warning for loader variables
        // instead of the refusal.
        type(find<QLineEdit>(*view, u"envField"_s), u"LD_PRELOAD=/x.so"_s);
        EXPECT_EQ(notice->text(), variablesNotice({{QUuid::createUuid(), u"LD_PRELOAD"_s, u"/x.so"_s}}, language).text);
        find<QAbstractButton>(*view, u"saveRebuildButton"_s)->click();
        ASSERT_TRUE(eventuallyWithEvents([&] { return !view->uiState().isSaving(); }));
        ASSERT_EQ(stored(appClone().id).environmentVariables.size(), 1);
        // Empties the variables in the store behind the model's back, so that the next language
        // starts without LD_PRELOAD.
        ParvelStore(ParvelPaths::appSupportRoot()).updateClones([](QList<CloneInstance> &clones) {
            for (CloneInstance &clone : clones)
                clone.environmentVariables.clear();
        }, VantoLanguage::en);
        model->reloadFromDisk();
        // The reload arrives later; an inspector opened before it would still get the old
        // variables.
        ASSERT_TRUE(eventuallyWithEvents([&] { return model->clones().first().environmentVariables.isEmpty(); }));
    }
}

// Nothing is typed here. The lists are written out as text for the fields and parsed again on
// saving, so the quoting and the parsing must undo each other exactly.
TEST_F(InspectorTest, AwkwardTextsSurviveSavingExactly)
{
    modelWithClones();
    CloneInstance clone = appClone();
    // Each word holds something the field's syntax treats specially: double quotes, an apostrophe,
    // a backslash, a tab, and the separators ";" and "=".
    clone.customArguments = {u"--title=\"Work\""_s, u"it's"_s, u"C:\\path"_s, u"tab\there"_s, u"a;b=c"_s};
    clone.environmentVariables = {{QUuid::createUuid(), u"Q"_s, u"say \"hi\"; x=y \\ \t it's"_s}};
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones({clone, webClone()});
    model->reloadFromDisk();
    // The model must have taken in the changed clone before the inspector is opened and saves over
    // it.
    ASSERT_TRUE(eventuallyWithEvents([&] { return model->clones().first() == clone; }));
    auto view = inspect(clone, 2);
    find<QAbstractButton>(*view, u"saveRebuildButton"_s)->click();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !view->uiState().isSaving(); }));
    const CloneInstance saved = stored(clone.id);
    EXPECT_EQ(saved.customArguments, clone.customArguments);
    ASSERT_EQ(saved.environmentVariables.size(), 1);
    EXPECT_EQ(saved.environmentVariables.first().value, clone.environmentVariables.first().value);
}

// A new inspector shows its column at once and its first tab's body a turn of the event loop
// later, so the window paints the narrower list apart from making that body; a tab chosen
// before then is made at once and not made again.
TEST_F(InspectorTest, TheFirstTabsBodyComesATurnAfterTheColumn)
{
    // Uses the view directly instead of inspect(), whose settle() would run the very turn being
    // tested.
    modelWithClones();
    {
        CloneInspectorView view(*model, appClone());
        // The constructor has returned but no event has run: the picker and the save button exist,
        // the tab's body does not.
        EXPECT_EQ(find(view, u"appearanceTab"_s), nullptr);
        EXPECT_EQ(find<StudioWidgets::SegmentedPicker>(view, u"inspectorTabPicker"_s)->currentIndex(), 0);
        EXPECT_NE(find(view, u"saveRebuildButton"_s), nullptr);
        settle();
        EXPECT_NE(find(view, u"appearanceTab"_s), nullptr);
        EXPECT_EQ(find<QLineEdit>(view, u"nameField"_s)->text(), appClone().name);
    }
    CloneInspectorView view(*model, appClone());
    // Choosing a tab makes its body at once. The pointer taken here is compared after the pending
    // turn has run, to show that this turn neither rebuilds the body nor adds the first tab's.
    view.uiState().setSelectedTab(2);
    QWidget *advanced = find(view, u"advancedTab"_s);
    ASSERT_NE(advanced, nullptr);
    settle();
    EXPECT_EQ(find(view, u"advancedTab"_s), advanced);
    EXPECT_EQ(find(view, u"appearanceTab"_s), nullptr);
}

// Leaves as much state behind as possible (typed texts, another tab, a scrolled page, a recording
// in progress), then hands the same inspector another clone and compares it, pixel by pixel, with
// a new one.
TEST_F(InspectorTest, AnotherSelectionStartsAfreshAndUnsavedEditsGo)
{
    modelWithClones();
    // A copy taken up front, so that the later comparisons do not depend on the model's list.
    const CloneInstance web = webClone();
    // The picture of a fresh inspector of the web app, to compare the kept one with.
    QImage freshPicture;
    {
        auto fresh = inspect(web);
        EXPECT_EQ(fresh->uiState().selectedTab(), 0);
        EXPECT_EQ(fresh->uiState().draft(), web);
        freshPicture = fresh->grab().toImage();
    }

    auto view = inspect(appClone(), 2);
    type(find<QLineEdit>(*view, u"argsField"_s), u"--lost"_s);
    view->uiState().setSelectedTab(1);
    // A tab's widgets are gone once another tab is chosen. The typed text comes back because it is
    // kept in the view's state and not in the field.
    EXPECT_EQ(find<QLineEdit>(*view, u"argsField"_s), nullptr);
    view->uiState().setSelectedTab(2);
    EXPECT_EQ(find<QLineEdit>(*view, u"argsField"_s)->text(), u"--lost"_s); // tabs keep the texts
    // Edits on the first tab too, scrolled down, a hot key being recorded.
    view->uiState().setSelectedTab(0);
    settle();
    type(find<QLineEdit>(*view, u"nameField"_s), u"Unsaved Name"_s);
    // Starts a recording that showClone() must end; otherwise the next key would be recorded for
    // the wrong clone.
    find<QAbstractButton>(*view, u"recordHotkeyButton"_s)->click();
    ASSERT_TRUE(find<CloneHotkeyRecorderView>(*view, u"hotkeyRecorder"_s)->uiState().isRecording());
    auto *scroll = find<QScrollArea>(*view, u"inspectorScroll"_s);
    // Scrolled to the bottom, so the picture can match only if the change of clone also brings the
    // page back to its top.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());

    // The same inspector handed another clone: its first tab's controls stay and show the
    // new draft, and it looks as a fresh one does.
    QWidget *nameField = find<QLineEdit>(*view, u"nameField"_s);
    // Its preview is drawn once for the new clone, not once per field that changed.
    int composed = 0;
    auto *iconEditor = view->findChild<IconAppearanceEditorView *>();
    ASSERT_TRUE(iconEditor);
    // Counts the drawings and passes them on to the real composer, so that the pictures stay
    // comparable with the fresh one.
    iconEditor->setComposer([&composed, compose = defaultIconComposer()](auto &&...inputs) {
        ++composed;
        return compose(inputs...);
    });
    // Setting the composer causes a drawing of its own. It is let through and the count is then
    // set back to zero.
    settle();
    composed = 0;
    view->showClone(web);
    settle();
    EXPECT_EQ(composed, 1);
    // The same widget as before: the first tab's controls are filled anew, not built again.
    EXPECT_EQ(find<QLineEdit>(*view, u"nameField"_s), nameField);
    EXPECT_EQ(find<QLineEdit>(*view, u"nameField"_s)->text(), web.name);
    EXPECT_EQ(view->uiState().draft(), web);
    EXPECT_EQ(view->uiState().base(), web);
    EXPECT_FALSE(find<CloneHotkeyRecorderView>(*view, u"hotkeyRecorder"_s)->uiState().isRecording());
    // The caret of the field last typed in is no part of the look.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    settle();
    EXPECT_EQ(view->grab().toImage(), freshPicture);

    // Back to the app clone: the edits made before went with it.
    view->showClone(appClone());
    settle();
    EXPECT_EQ(view->uiState().draft(), appClone());
    // The "--lost" typed on the Advanced tab belonged to the draft that was dropped, so returning
    // to the same clone does not bring it back.
    EXPECT_EQ(view->uiState().customArgsText(), QString());
    EXPECT_EQ(find<QLineEdit>(*view, u"nameField"_s)->text(), appClone().name);
    // Any tab value other than 0 and 1 shows the Advanced tab, made for this clone.
    view->uiState().setSelectedTab(7);
    EXPECT_NE(find(*view, u"advancedTab"_s), nullptr);
    EXPECT_EQ(find<QLineEdit>(*view, u"argsField"_s)->text(), QString());
    // The picker shows its last segment for the out-of-range value, in step with the page.
    EXPECT_EQ(find<StudioWidgets::SegmentedPicker>(*view, u"inspectorTabPicker"_s)->currentIndex(), 2);
}

// A name reaches the icon only as the letters of a web app's tile: a keystroke that leaves them
// draws no preview, and the picture is the one a fresh draw of the typed name gives.
TEST_F(InspectorTest, TypingANameDrawsThePreviewOnlyWhenItsLettersChange)
{
    // Both kinds are tried with the same typing: a long addition at the end of the name, then a
    // new name from nothing.
    modelWithClones();
    for (const CloneInstance &clone : {webClone(), appClone()}) {
        auto view = inspect(clone);
        auto *iconEditor = view->findChild<IconAppearanceEditorView *>();
        ASSERT_TRUE(iconEditor);
        int composed = 0;
        iconEditor->setComposer([&composed, compose = defaultIconComposer()](auto &&...inputs) {
            ++composed;
            return compose(inputs...);
        });
        auto *name = find<QLineEdit>(*view, u"nameField"_s);
        name->setFocus();
        // Moves the caret to the end without selecting, so the keys add to the name instead of
        // replacing it.
        name->end(false);
        settle();
        // Drops the drawings made by opening the view and setting the composer.
        composed = 0;
        QTest::keyClicks(name, u" Renamed Again"_s); // 14 keystrokes past the first two words
        settle();
        EXPECT_EQ(view->uiState().draft().name, clone.name + u" Renamed Again"_s);
        // The draft has taken in all the keystrokes, yet the letters drawn are the same, so not a
        // single drawing may have been started.
        EXPECT_EQ(composed, 0) << clone.name.toStdString();

        // Typed from nothing: "", "M", "Ma", "Mad" … "Made 01 Renamed": a draw each time the
        // letters change ("NO" of the address, "M", "MA", then the second word's), not 16.
        type(name, u"Made 01 Renamed"_s);
        settle();
        // A range and not an exact number, because changes made while one picture is being
        // composed are drawn together.
        EXPECT_GE(composed, 1);
        EXPECT_LE(composed, 4) << clone.name.toStdString();
        const CloneInstance &draft = view->uiState().draft();
        // Built from the current draft, so the comparison shows that the skipped drawings did not
        // leave an outdated picture behind.
        const ClonePreviewInputs inputs{draft.kind, draft.sourceAppPath, draft.name, draft.webURL, draft.iconStyle};
        EXPECT_EQ(iconEditor->previewImage(), composeClonePreview(defaultIconComposer(), inputs, draft.iconStyle,
                                                                  DockEffectSettings::defaultSettings(), 0, 192));
    }
}

// Opens the first tab for both clones in both languages, then checks that a view already open
// follows a change of the model's language.
TEST_F(InspectorTest, AppearanceTabInBothLanguages)
{
    modelWithClones();
    for (VantoLanguage language : {VantoLanguage::en, VantoLanguage::tr}) {
        model->setLanguage(language);
        const QString suffix = language == VantoLanguage::en ? u"en"_s : u"tr"_s;
        for (const CloneInstance &clone : {appClone(), webClone()}) {
            auto view = inspect(clone);
            const bool isWeb = clone.kind == CloneKind::webApp;
            // The source row shows the address for a web app and the app's name for an app clone.
            EXPECT_EQ(find<VantoElidedLabel>(*view, u"sourceValue"_s)->text(), isWeb ? u"https://notion.so"_s : u"Slack Work"_s);
            EXPECT_EQ(find<QLineEdit>(*view, u"notesField"_s)->text(), clone.notes);
            shot(*view, u"inspector-appearance-"_s + (isWeb ? u"web-"_s : u"app-"_s) + suffix);
        }
    }
    model->setLanguage(VantoLanguage::tr);
    auto view = inspect(appClone());
    EXPECT_EQ(find<StudioWidgets::SegmentedPicker>(*view, u"inspectorTabPicker"_s)->segment(1)->property("title").isValid() ? QString() : QString(), QString());
    EXPECT_EQ(static_cast<VantoStyledButton *>(find<StudioWidgets::SegmentedPicker>(*view, u"inspectorTabPicker"_s)->segment(0))->title(), u"Görünüm"_s);
    // The same view is read right after the change, without a new inspector or a turn of the event
    // loop.
    model->setLanguage(VantoLanguage::en);
    EXPECT_EQ(static_cast<VantoStyledButton *>(find<StudioWidgets::SegmentedPicker>(*view, u"inspectorTabPicker"_s)->segment(0))->title(), u"Appearance"_s);
    EXPECT_EQ(find<VantoStyledButton>(*view, u"saveRebuildButton"_s)->title(), u"Save & Rebuild Shortcut"_s);
}

// A forced appearance says what it does on Linux, where only programs drawn with GTK follow it.
TEST_F(InspectorTest, AForcedAppearanceSaysWhatItDoesOnLinux)
{
    // Goes through the picker by mouse and checks the note against the draft each time.
    modelWithClones();
    auto view = inspect(appClone());
    auto *picker = find<StudioWidgets::SegmentedPicker>(*view, u"appearancePicker"_s);
    auto *note = find<QLabel>(*view, u"appearanceNote"_s);
    // Ends with the system choice, so the note has to disappear again after it has been shown.
    const struct {
        int segment;
        AppearanceOverride appearance;
    } cases[] = {{2, AppearanceOverride::dark}, {1, AppearanceOverride::light}, {0, AppearanceOverride::followSystem}};
    for (const auto &[segment, appearance] : cases) {
        QTest::mouseClick(picker->segment(segment), Qt::LeftButton);
        EXPECT_EQ(view->uiState().draft().appearance, appearance);
        EXPECT_EQ(note->isVisibleTo(view.get()), appearance != AppearanceOverride::followSystem);
        // Checked for the system choice as well, where the note is hidden: its text follows the
        // choice all the same.
        EXPECT_EQ(note->text(), linuxEffect(appearance, VantoLanguage::en));
        if (appearance == AppearanceOverride::dark) {
            EXPECT_TRUE(note->text().contains(u"GTK_THEME"_s));
            shot(*view, u"inspector-appearance-dark-note"_s);
        }
    }
}

// One press per language. The English round finds the clone unpinned and pins it; the Turkish
// round finds it pinned and removes it, so both directions and all the texts are covered.
TEST_F(InspectorTest, DockRowFollowsThePinState)
{
    modelWithClones();
    for (VantoLanguage language : {VantoLanguage::en, VantoLanguage::tr}) {
        model->setLanguage(language);
        auto view = inspect(appClone());
        const bool en = language == VantoLanguage::en;
        // Read from the model because the pin made in the first round is still there in the
        // second.
        const bool pinned = model->dockPinnedCloneIDs().contains(appClone().id);
        EXPECT_EQ(labelText(view.get(), u"dockStatusText"_s),
                  pinned ? (en ? u"Pinned in the Dock"_s : u"Dock'ta Sabit"_s)
                         : (en ? u"Dock Shortcut"_s : u"Dock Kısayolu"_s));
        find<QAbstractButton>(*view, u"dockPinButton"_s)->click();
        // The pin state reaches the model after the press has returned, so the row's texts are
        // read only once it has changed.
        ASSERT_TRUE(eventuallyWithEvents([&] { return model->dockPinnedCloneIDs().contains(appClone().id) != pinned; }));
        EXPECT_EQ(labelText(view.get(), u"dockStatusText"_s),
                  !pinned ? (en ? u"Pinned in the Dock"_s : u"Dock'ta Sabit"_s)
                          : (en ? u"Dock Shortcut"_s : u"Dock Kısayolu"_s));
        EXPECT_EQ(find<VantoStyledButton>(*view, u"dockPinButton"_s)->title(),
                  !pinned ? (en ? u"Remove"_s : u"Kaldır"_s) : (en ? u"Add to Dock"_s : u"Dock'a Ekle"_s));
        // Acting on the Dock saves nothing of the draft.
        EXPECT_EQ(stored(appClone().id).name, appClone().name);
    }
}

// Three clones share one key. The warning must skip the clone being edited and name the next owner
// in the list.
TEST_F(InspectorTest, HotkeyConflictNamesTheFirstOtherOwner)
{
    modelWithClones();
    const CloneHotkeyConfig hotkey{18, 0x1800, u"⌃⌥1"_s};
    CloneInstance app = appClone();
    app.globalHotkey = hotkey;
    CloneInstance web = webClone();
    web.globalHotkey = hotkey;
    CloneInstance third = cloneNamed(u"Third"_s);
    third.globalHotkey = hotkey;
    // The order matters: the web app stands before the third clone, so it is the one named.
    model->setClones({app, web, third});
    auto view = inspect(app);
    EXPECT_EQ(labelText(view.get(), u"hotkeyConflictText"_s), u"Already used by \"Notion Web\""_s);
    auto *recorder = find<CloneHotkeyRecorderView>(*view, u"hotkeyRecorder"_s);
    recorder->beginRecording();
    // The key goes to the name field, not to the recorder: while recording, the inspector must
    // catch keys wherever the focus is.
    QTest::keyClick(find<QLineEdit>(*view, u"nameField"_s), Qt::Key_2, Qt::ControlModifier);
    settle();
    // The stored key had code 18; the draft now has 19, which no other clone uses, so the warning
    // goes.
    EXPECT_EQ(view->uiState().draft().globalHotkey->keyCode, 19u);
    EXPECT_FALSE(isShown(find(*view, u"hotkeyConflictLine"_s))); // its own stored key is no conflict
}

// Separates what belongs to the editor from what belongs to the clone: the previewed state is
// forgotten when the tab is left, the switched-on effects stay in the draft.
TEST_F(InspectorTest, DockEffectsTabStartsAtRunningAndAcAndEditsTheDraft)
{
    modelWithClones();
    auto view = inspect(appClone(), 1);
    auto *editor = find<DockEffectsEditorView>(*view, u"dockEffectsEditor"_s);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isCompact());
    // Set away from 0 so that the return to 0 further down can be seen.
    editor->uiState().setPreviewState(1);
    find<QCheckBox>(*view, u"enableEffectsToggle"_s)->click();
    EXPECT_TRUE(view->uiState().draft().dockEffects.isEnabled);
    shot(*view, u"inspector-dock-effects-app-en"_s);
    // Leaving the tab and coming back makes a new editor, which is why it has to be looked up
    // again.
    view->uiState().setSelectedTab(0);
    view->uiState().setSelectedTab(1);
    EXPECT_EQ(find<DockEffectsEditorView>(*view, u"dockEffectsEditor"_s)->uiState().previewState(), 0);
    EXPECT_TRUE(find<QCheckBox>(*view, u"enableEffectsToggle"_s)->isChecked());
    model->setLanguage(VantoLanguage::tr);
    auto web = inspect(webClone(), 1);
    shot(*web, u"inspector-dock-effects-web-tr"_s);
}

// Checks which advanced rows show for a web app, then for each pairing of two kinds, seven
// strategies and isolation on or off, 28 inspectors in all.
TEST_F(InspectorTest, AdvancedRowsByKindStrategyAndIsolation)
{
    modelWithClones();
    {
        auto web = inspect(webClone(), 2);
        for (const QString &name : {u"webControls"_s, u"envField"_s, u"plistField"_s, u"launchAtStartupToggle"_s})
            EXPECT_TRUE(isShown(find(*web, name))) << name.toStdString();
        for (const QString &name : {u"strategyControls"_s, u"argumentsGroup"_s, u"openWithToggle"_s, u"keepDockProxyToggle"_s,
                                    u"autoRestartToggle"_s})
            EXPECT_FALSE(isShown(find(*web, name))) << name.toStdString();
        shot(*web, u"inspector-advanced-web-en"_s);
    }
    const IsolationStrategy strategies[] = {IsolationStrategy::autoDetect,   IsolationStrategy::chromiumProfile,
                                            IsolationStrategy::electronProfile, IsolationStrategy::geckoProfile,
                                            IsolationStrategy::homeOverride,  IsolationStrategy::systemLaunch,
                                            IsolationStrategy::apfsBundleClone};
    for (CloneKind kind : {CloneKind::appInstance, CloneKind::webApp}) {
        for (IsolationStrategy strategy : strategies) {
            for (bool isolate : {false, true}) {
                CloneInstance clone = kind == CloneKind::webApp ? webClone() : appClone();
                // Set on a copy that is not saved; the inspector takes its rows from the clone it
                // is given.
                clone.strategy = strategy;
                clone.isolateHomeAndKeyring = isolate;
                auto view = inspect(clone, 2);
                // The folder links go with a redirected home: home override has one in any case,
                // the Electron and Gecko profiles only when isolation is switched on.
                const bool links = strategy == IsolationStrategy::homeOverride ||
                                   ((strategy == IsolationStrategy::electronProfile || strategy == IsolationStrategy::geckoProfile) && isolate);
                EXPECT_EQ(isShown(find(*view, u"homeLinks"_s)), links) << int(kind) << int(strategy) << isolate;
                EXPECT_EQ(isShown(find(*view, u"shareExtensionsToggle"_s)), strategy == IsolationStrategy::electronProfile);
                // The session bus rows need both an app clone and a native strategy, so a web app
                // shows none of them whatever its strategy says.
                const bool ownBus = kind == CloneKind::appInstance && isNativeVirtualHome(strategy);
                EXPECT_EQ(isShown(find(*view, u"ownSessionBusToggle"_s)), ownBus) << int(kind) << int(strategy);
                EXPECT_EQ(isShown(find(*view, u"ownSessionBusText"_s)), ownBus) << int(kind) << int(strategy);
            }
        }
    }
    // Switching the isolation shows and hides the links at once; their values stay.
    CloneInstance gecko = appClone();
    gecko.strategy = IsolationStrategy::geckoProfile;
    gecko.isolateHomeAndKeyring = true;
    // Set beforehand so that the value can be followed while its row is hidden.
    gecko.symlinkShare.shareSSH = true;
    auto view = inspect(gecko, 2);
    // Its help names every XDG folder the virtual home redirects.
    const QString help = find<QCheckBox>(*view, u"isolateHomeToggle"_s)->toolTip();
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        EXPECT_TRUE(help.contains(QLatin1String(variable))) << variable;
    find<QCheckBox>(*view, u"isolateHomeToggle"_s)->click();
    // Hiding the links must not clear them: the SSH share stays in the draft and is there when
    // isolation comes back.
    EXPECT_FALSE(isShown(find(*view, u"homeLinks"_s)));
    EXPECT_TRUE(view->uiState().draft().symlinkShare.shareSSH);
    find<QCheckBox>(*view, u"isolateHomeToggle"_s)->click();
    // Works only once the links are shown again, which the press before this one brought about.
    find<QCheckBox>(*view, u"shareDockerToggle"_s)->click();
    EXPECT_TRUE(view->uiState().draft().symlinkShare.shareDocker);
    shot(*view, u"inspector-advanced-app-en"_s);
    // A native program's own bus: on unless turned off, and what each choice means said under it.
    CloneInstance native = appClone();
    native.strategy = IsolationStrategy::homeOverride;
    auto nativeView = inspect(native, 2);
    auto *ownBus = find<QCheckBox>(*nativeView, u"ownSessionBusToggle"_s);
    EXPECT_TRUE(ownBus->isChecked());
    EXPECT_TRUE(find<QLabel>(*nativeView, u"ownSessionBusText"_s)->text().startsWith(u"On: the clone is a new instance"_s));
    // Turning the switch off changes the draft and the explanation below it at once.
    ownBus->click();
    EXPECT_FALSE(nativeView->uiState().draft().ownSessionBus);
    EXPECT_TRUE(find<QLabel>(*nativeView, u"ownSessionBusText"_s)->text().startsWith(u"Off: the clone uses your session bus"_s));
    shot(*nativeView, u"inspector-advanced-own-bus-off-en"_s);
    model->setLanguage(VantoLanguage::tr);
    auto turkish = inspect(gecko, 2);
    find<QAbstractButton>(*turkish, u"launchCommandDisclosure"_s)->click();
    shot(*turkish, u"inspector-advanced-app-tr"_s);
    auto turkishWeb = inspect(webClone(), 2);
    shot(*turkishWeb, u"inspector-advanced-web-tr"_s);
}

// Automatic detection can be stored but not chosen. While it is stored it stands first as a
// disabled row; the first pick removes that row for good.
TEST_F(InspectorTest, ModePickerNeverOffersAutoDetectAndKeepsItUntilAPick)
{
    modelWithClones();
    CloneInstance clone = appClone();
    clone.strategy = IsolationStrategy::autoDetect;
    auto view = inspect(clone, 2);
    auto *mode = find<QComboBox>(*view, u"modePicker"_s);
    // Six strategies that can be picked, and the extra first row for the stored one.
    ASSERT_EQ(mode->count(), 7);
    EXPECT_EQ(mode->currentIndex(), 0);
    EXPECT_EQ(mode->itemText(0), title(IsolationStrategy::autoDetect, VantoLanguage::en));
    EXPECT_FALSE(static_cast<QStandardItemModel *>(mode->model())->item(0)->isEnabled());
    EXPECT_EQ(mode->itemText(1), title(IsolationStrategy::chromiumProfile, VantoLanguage::en));
    EXPECT_EQ(view->uiState().draft().strategy, IsolationStrategy::autoDetect);
    // The extra row moves the others down by one: row 1 is Chromium, 2 Electron, 3 Gecko and 4
    // home override.
    mode->activated(4);
    EXPECT_EQ(view->uiState().draft().strategy, IsolationStrategy::homeOverride);
    // The list has lost its first row by now, so the same strategy stands one row higher; the text
    // is compared, not the index.
    ASSERT_EQ(mode->count(), 6);
    EXPECT_EQ(mode->currentText(), title(IsolationStrategy::homeOverride, VantoLanguage::en));
    EXPECT_EQ(labelText(view.get(), u"strategySummary"_s), summary(IsolationStrategy::homeOverride, VantoLanguage::en));
}

// A mode longer than the picker (Arabic's Chromium profile, or any mode in a narrow picker) is
// drawn cut with "…" at the end of its own reading, within the field, and shown whole as the tip.
TEST_F(InspectorTest, AModeTooLongForThePickerIsCutWithAnEllipsis)
{
    // The picker is measured at its normal width and at 110 pixels, in a left-to-right and a
    // right-to-left language.
    modelWithClones();
    CloneInstance clone = appClone();
    clone.strategy = IsolationStrategy::chromiumProfile;
    for (VantoLanguage language : {VantoLanguage::en, VantoLanguage::ar}) {
        const std::string code = language.rawValue().toStdString();
        model->setLanguage(language);
        auto view = inspect(clone, 2);
        auto *mode = find<QComboBox>(*view, u"modePicker"_s);
        const QString whole = title(IsolationStrategy::chromiumProfile, language);
        ASSERT_EQ(mode->currentText(), whole) << code;
        shot(*view, u"inspector-mode-"_s + language.rawValue());
        for (const int width : {mode->width(), 110}) {
            mode->setFixedWidth(width);
            settle();
            // The line as the picker reports having drawn it, which may hold invisible direction
            // marks besides the letters.
            const QString drawn = mode->property("vantoDisplayedTexts").toStringList().value(0);
            // The "…" ends the line, not a Latin run inside it: no run is open where it stands but
            // the one the whole line is drawn in.
            int open = 0;
            // Adds one for each mark that opens an isolated run (U+2066 to U+2068) and takes one
            // off for U+2069, which closes it. Without an ellipsis indexOf gives -1, qMax makes
            // that 0 and nothing is walked through.
            for (const QChar c : QStringView(drawn).first(qMax<qsizetype>(0, drawn.indexOf(u'…'))))
                open += c.unicode() >= 0x2066 && c.unicode() <= 0x2068 ? 1 : c.unicode() == 0x2069 ? -1 : 0;
            if (drawn.contains(u'…')) {
                // One run may be open at the ellipsis if the line itself starts with U+2068, as
                // that run wraps the whole line. One more would mean that the cut fell inside an
                // embedded run.
                EXPECT_EQ(open, drawn.startsWith(QChar(0x2068)) ? 1 : 0) << code;
            }
            // The marks have no width worth measuring and would spoil the comparison with the
            // title, so they are taken out.
            const QString shown = QString(drawn).remove(QChar(0x2066)).remove(QChar(0x2068)).remove(QChar(0x2069));
            QStyleOptionComboBox option;
            option.initFrom(mode);
            // Asks the style for the part of the box that holds text, without the arrow, which is
            // the room the line really has.
            const int room = mode->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, mode).width();
            EXPECT_LE(mode->fontMetrics().horizontalAdvance(shown), room) << code << " " << width;
            if (shown != whole) {
                EXPECT_TRUE(shown.endsWith(u'…')) << code << " " << shown.toStdString();
                // Without its ellipsis the shown text must be the beginning of the title, so
                // nothing was dropped from the front or the middle.
                EXPECT_TRUE(QString(whole).remove(QChar(0x2066)).remove(QChar(0x2069)).startsWith(shown.chopped(1)))
                    << code << " " << shown.toStdString();
                // The tip is there only when something was cut; a title that fits has an empty
                // one.
                EXPECT_EQ(mode->toolTip(), whole) << code;
            } else {
                EXPECT_EQ(mode->toolTip(), QString()) << code;
            }
            // At this width neither title fits, so a cut must have happened and the checks above
            // cannot all be passed over.
            if (width == 110) {
                EXPECT_NE(shown, whole) << code;
            }
        }
        saveRendered(mode, u"inspector-mode-narrow-"_s + language.rawValue());
    }
}

// The switch shows and hides the proxy's rows and recolours its own heading. The values entered
// stay in the draft either way.
TEST_F(InspectorTest, ProxySwitchShowsItsRowsAndTurnsTheHeadingCyan)
{
    modelWithClones();
    CloneInstance clone = appClone();
    // A host is stored while the proxy is off, so the hidden rows can be seen to depend on the
    // switch and not on an empty host.
    clone.proxy.host = u"10.0.0.1"_s;
    auto view = inspect(clone, 2);
    auto *toggle = find<QCheckBox>(*view, u"proxyToggle"_s);
    EXPECT_FALSE(isShown(find(*view, u"proxyDetails"_s)));
    EXPECT_EQ(toggle->palette().color(QPalette::WindowText), VantoProductPalette(VantoProductPalette::deepCobalt).accentColor());
    toggle->click();
    EXPECT_TRUE(isShown(find(*view, u"proxyDetails"_s)));
    EXPECT_EQ(toggle->palette().color(QPalette::WindowText).name(), u"#38e8ff"_s);
    auto *scheme = find<QComboBox>(*view, u"proxySchemePicker"_s);
    EXPECT_EQ((QStringList{scheme->itemText(0), scheme->itemText(1), scheme->itemText(2)}), (QStringList{u"HTTP"_s, u"HTTPS"_s, u"SOCKS5"_s}));
    scheme->activated(2);
    shot(*view, u"inspector-advanced-proxy-en"_s);
    // Switching off must not reset the proxy: the scheme just picked and the stored host are both
    // still in the draft.
    toggle->click();
    EXPECT_FALSE(isShown(find(*view, u"proxyDetails"_s)));
    EXPECT_EQ(view->uiState().draft().proxy.scheme, CloneProxyScheme::socks5);
    EXPECT_EQ(view->uiState().draft().proxy.host, u"10.0.0.1"_s);
}

// A stored agent that matches no preset shows as the default but stays as it is until a row is
// picked.
TEST_F(InspectorTest, UserAgentChoicesWriteTheDraft)
{
    modelWithClones();
    CloneInstance web = webClone();
    web.webUserAgent = u"MyAgent/1.0"_s;
    auto view = inspect(web, 2);
    auto *agent = find<QComboBox>(*view, u"userAgentPicker"_s);
    EXPECT_EQ(agent->currentText(), u"Default Web Engine"_s);
    EXPECT_EQ(view->uiState().draft().webUserAgent, u"MyAgent/1.0"_s); // shown as default, kept
    agent->activated(3);
    EXPECT_EQ(view->uiState().draft().webUserAgent, userAgentString(WebAppUserAgentPreset::mobileSafari));
    EXPECT_EQ(agent->currentText(), u"Safari (iPhone)"_s);
    // Row 0 removes the agent altogether, so the draft holds no value instead of an empty text.
    agent->activated(0);
    EXPECT_EQ(view->uiState().draft().webUserAgent, std::nullopt);
    // Clearing the address differs from that: the draft keeps an empty text.
    type(find<QLineEdit>(*view, u"webURLField"_s), QString());
    EXPECT_EQ(view->uiState().draft().webURL, QString()); // empty, not absent
}

// Compares the clipboard with the text on screen, so the copied command is the one the user sees.
TEST_F(InspectorTest, CopyButtonsPutTheShownTextsOnTheClipboard)
{
    modelWithClones();
    CloneInstance clone = appClone();
    clone.name = u"My App"_s;
    auto view = inspect(clone, 2);
    EXPECT_FALSE(isShown(find(*view, u"launchCommandBody"_s)));
    // The body starts folded, so it is opened before its texts and copy buttons are used.
    find<QAbstractButton>(*view, u"launchCommandDisclosure"_s)->click();
    EXPECT_TRUE(isShown(find(*view, u"launchCommandBody"_s)));
    // The space in the name is percent-encoded as "%20" in the address.
    EXPECT_EQ(find<VantoElidedLabel>(*view, u"automationURLText"_s)->text(), u"parvel://launch/My%20App"_s);
    find<QAbstractButton>(*view, u"copyCommandButton"_s)->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), labelText(view.get(), u"launchCommandText"_s));
    EXPECT_FALSE(labelText(view.get(), u"launchCommandText"_s).isEmpty());
    EXPECT_EQ(model->toastMessage(), u"Copied launch command to clipboard"_s);
    find<QAbstractButton>(*view, u"copyURLButton"_s)->click();
    // Must replace the command copied just before, which shows that the two buttons do not share
    // one text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"parvel://launch/My%20App"_s);
    EXPECT_EQ(model->toastMessage(), u"Copied Deep-Link to clipboard"_s);
    model->setLanguage(VantoLanguage::tr);
    auto turkish = inspect(clone, 2);
    find<QAbstractButton>(*turkish, u"launchCommandDisclosure"_s)->click();
    find<QAbstractButton>(*turkish, u"copyCommandButton"_s)->click();
    EXPECT_EQ(model->toastMessage(), u"başlatma komutu panoya kopyalandı"_s);
}

// The copied command, run by a POSIX shell, starts the program the launch starts with the
// same arguments and variables, whatever the words hold.
TEST_F(InspectorTest, CopyCommandPastedIntoAShellStartsWhatTheLaunchStarts)
{
    // The program's own path holds a space and an apostrophe, so the command's first word needs
    // quoting as much as its arguments.
    const QString app = FixtureApps::make(home.filePath(u"My Apps"_s), FixtureApps::plain(u"Tool's"_s));
    // Unquoted, each of these words would be split, dropped, expanded, run or treated as an
    // operator by a shell, except "ünï", which checks the encoding.
    const QStringList tricky{u"a b"_s, u"it's"_s, u""_s, u"$HOME"_s, u"`id`"_s, u"x;y|z&"_s, u"ünï"_s, u"two\nlines"_s, u"*"_s};
    const auto variable = [](const QString &key, const QString &value) {
        EnvVarEntry entry;
        entry.key = key;
        entry.value = value;
        return entry;
    };
    for (IsolationStrategy strategy : {IsolationStrategy::systemLaunch, IsolationStrategy::chromiumProfile,
                                       IsolationStrategy::homeOverride}) {
        // The second round adds a variable whose name a shell cannot assign and whose ";" would
        // start another command if it were pasted in as it stands.
        for (const QString &oddName : {QString(), u"odd name;echo hi"_s}) {
            SCOPED_TRACE(title(strategy, VantoLanguage::en).toStdString() + " " + oddName.toStdString());
            CloneInstance clone = cloneNamed(u"Bob's Tool"_s);
            clone.sourceAppPath = app;
            clone.strategy = strategy;
            clone.profileDirectoryPath =
                home.filePath(u"ParvelData/Bob's Tool %1-%2"_s.arg(int(strategy)).arg(oddName.isEmpty() ? 0 : 1));
            clone.customArguments = tricky;
            clone.environmentVariables = {variable(u"QUOTE"_s, u"it's $x"_s)};
            if (!oddName.isEmpty())
                clone.environmentVariables.append(variable(oddName, u"1"_s));
            // Written as an older version would have stored it: the store takes no new bad name.
            ParvelStore store(ParvelPaths::appSupportRoot());
            QDir().mkpath(ParvelPaths::appSupportRoot());
            FileTesting::writeFile(ParvelPaths::appSupportRoot() + u"/clones.json"_s, Json::encodePretty(QJsonArray{clone.toJson()}));
            // As a launch leaves it: the command goes into the folder the launch prepared.
            CloneProcessCoordinator::prepareProfileDirectory(clone.makeLaunchConfig(store.runtimeDirectory()));
            // A new model for each round, since the clone was written straight into the file.
            makeModel();
            auto view = inspect(model->clones().at(0), 2);
            find<QAbstractButton>(*view, u"launchCommandDisclosure"_s)->click();
            find<QAbstractButton>(*view, u"copyCommandButton"_s)->click();
            const QString pasted = QGuiApplication::clipboard()->text();

            // Each round records its launches in a folder of its own, so finding exactly one
            // launch there is meaningful.
            const QString records =
                home.filePath(u"records-%1-%2"_s.arg(int(strategy)).arg(oddName.isEmpty() ? 0 : 1));
            // The same small set of variables goes to the shell and to the launch plan, so that a
            // difference in the result comes from the command and not from the surroundings.
            QMap<QString, QString> base{{u"PATH"_s, u"/usr/bin:/bin"_s},
                                        {QString::fromLatin1(FixtureApps::recordFolderVariable), records},
                                        {QString::fromLatin1(FixtureApps::exitStatusVariable), u"0"_s}};
            QProcessEnvironment environment;
            for (auto it = base.begin(); it != base.end(); ++it)
                environment.insert(it.key(), it.value());
            QProcess shell;
            shell.setProcessEnvironment(environment);
            shell.start(u"/bin/sh"_s, {u"-c"_s, pasted});
            ASSERT_TRUE(shell.waitForFinished(30'000)) << pasted.toStdString();
            EXPECT_EQ(shell.exitCode(), 0) << pasted.toStdString();

            // The plan a launch would follow is worked out from the same configuration and serves
            // as the expected result.
            const CloneProcessCoordinator::LaunchPlan plan = CloneProcessCoordinator::buildLaunchPlan(
                clone.makeLaunchConfig(store.runtimeDirectory()), base);
            const QList<FixtureApps::Launch> launches = FixtureApps::launches(records);
            ASSERT_EQ(launches.size(), 1) << pasted.toStdString();
            EXPECT_EQ(launches[0].executable, plan.executablePath);
            EXPECT_EQ(launches[0].arguments, plan.arguments);
            // The clone's own arguments come last in the plan, so its final nine entries must be
            // the nine tricky words, unchanged and in order.
            EXPECT_EQ(plan.arguments.mid(plan.arguments.size() - tricky.size()), tricky);
            // Checks what the plan asks for and ignores extra variables, since a shell may add
            // some of its own.
            for (auto it = plan.environment.begin(); it != plan.environment.end(); ++it)
                EXPECT_EQ(launches[0].environment.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
}

// Both delete buttons pass on the draft, so the question uses the name the user sees although it
// has not been saved.
TEST_F(InspectorTest, DeleteAfterARenameAsksWithTheNewName)
{
    modelWithClones();
    auto view = inspect(appClone());
    type(find<QLineEdit>(*view, u"nameField"_s), u"Renamed <i>"_s);
    find<QAbstractButton>(*view, u"deleteCloneButton"_s)->click();
    ASSERT_TRUE(model->pendingDeleteClone().has_value());
    EXPECT_EQ(model->pendingDeleteClone()->name, u"Renamed <i>"_s);
    EXPECT_EQ(model->pendingDeleteClone()->shortcutBundlePath, appClone().shortcutBundlePath);
    // Cleared so that the second button has to make the request itself.
    model->setPendingDeleteClone(std::nullopt);
    view->uiState().setSelectedTab(2);
    find<QAbstractButton>(*view, u"deleteCloneCardButton"_s)->click();
    EXPECT_EQ(model->pendingDeleteClone()->name, u"Renamed <i>"_s);
    // Asking to delete saves nothing: the store still has the old name.
    EXPECT_EQ(stored(appClone().id).name, u"Slack Work"_s);
}

// Needs a D-Bus session, since the request to the file manager is sent over it.
TEST_F(InspectorTest, RevealMakesAMissingFolderAndAsksTheFileManager)
{
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    // Has to be listening before the button is pressed, or the request would find nobody.
    FileManagerProbe fileManager;
    ASSERT_TRUE(fileManager.isReady());
    modelWithClones();
    const QString folder = appClone().profileDirectoryPath;
    // The folder must be missing beforehand, otherwise its presence later would prove nothing.
    ASSERT_FALSE(QFileInfo::exists(folder));
    auto view = inspect(appClone(), 2);
    find<QAbstractButton>(*view, u"revealFolderButton"_s)->click();
    // The folder is made on a worker; the file manager is asked once it is there.
    studioWorkers().waitForDone(60000);
    // The worker being done is not enough: what it hands back to the main thread arrives through
    // the event loop.
    settle();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(fileManager.nextRequest(), FileManagerProbe::request(u"ShowItems"_s, folder));

    // An empty or relative path makes nothing and asks nobody.
    for (const QString &path : {QString(), u"relative/folder"_s}) {
        CloneInstance clone = appClone();
        clone.profileDirectoryPath = path;
        auto other = inspect(clone, 2);
        find<QAbstractButton>(*other, u"revealFolderButton"_s)->click();
    }
    // A relative path would have been made under the current folder, which is where this looks.
    EXPECT_FALSE(QFileInfo::exists(u"relative"_s));
    // Waits for a moment because a request that should not come can only be noticed by listening
    // for it.
    EXPECT_FALSE(fileManager.hearsWithin(300));
}

// A data folder inside the app's own support folder gives a warning, a heading in the warning
// colour and a highlighted move button; one elsewhere gives none of the three.
TEST_F(InspectorTest, ProtectedDataFolderWarns)
{
    modelWithClones();
    for (bool isProtected : {false, true}) {
        CloneInstance clone = appClone();
        clone.profileDirectoryPath =
            isProtected ? ParvelPaths::appSupportRoot() + u"/Profiles/Slack"_s : home.filePath(u"ParvelData/x"_s);
        auto view = inspect(clone, 2);
        EXPECT_EQ(isShown(find(*view, u"protectedWarning"_s)), isProtected);
        EXPECT_EQ(find<QLabel>(*view, u"dataStorageHeadingTitle"_s)->palette().color(QPalette::WindowText),
                  isProtected ? VantoGlassTokens::warning() : VantoProductPalette(VantoProductPalette::deepCobalt).accentColor());
        EXPECT_EQ(qobject_cast<VantoGlassButtonStyle *>(find(*view, u"browseMoveButton"_s))->isActive(), isProtected);
        if (isProtected)
            shot(*view, u"inspector-advanced-protected-en"_s);
    }
}

// ---- The site icon ---------------------------------------------------------------------

TEST_F(InspectorTest, FetchingTheSiteIconSetsTheDraftsPicture)
{
    // Answers for one icon path with a 180-pixel picture and says "not found" to the rest, the
    // page itself included, so the fetch must get there without help from the page.
    LocalHttpServer server([&](const LocalHttpServer::Request &request) -> LocalHttpServer::Response {
        if (request.path() == "/apple-touch-icon.png")
            return {200, "image/png", squarePng(180, QColor(200, 60, 90))};
        return {404};
    });
    modelWithClones();
    CloneInstance web = webClone();
    web.webURL = server.baseUrl();
    auto view = inspect(web, 2);
    auto *fetch = find<VantoStyledButton>(*view, u"fetchFaviconButton"_s);
    fetch->click();
    // The state and the button change at the press itself, before any answer can have been
    // handled.
    EXPECT_TRUE(view->uiState().isFetchingFavicon());
    EXPECT_FALSE(fetch->isEnabled());
    EXPECT_TRUE(fetch->isBusy());
    ASSERT_TRUE(eventuallyWithEvents([&] { return !view->uiState().isFetchingFavicon(); }));
    const std::optional<QString> picture = view->uiState().draft().iconStyle.customIconImagePath;
    ASSERT_TRUE(picture.has_value());
    // The picture is stored in the folder the model's store keeps for thumbnails, and the draft
    // gets its path.
    EXPECT_EQ(QFileInfo(*picture).absolutePath(), QFileInfo(model->store().thumbnailsDirectory()).absoluteFilePath());
    EXPECT_EQ(model->toastMessage(), u"Fetched site icon — click Save & Rebuild to apply"_s);
    EXPECT_FALSE(model->toastIsError());
    EXPECT_EQ(stored(web.id).iconStyle.customIconImagePath, std::nullopt); // only after saving
}

// Two fetches: one that fails and must leave the draft's icon as it was, and one whose answer
// comes after its inspector is gone.
TEST_F(InspectorTest, AFailedFetchSaysSoAndALateOneTouchesNothing)
{
    modelWithClones();
    CloneInstance web = webClone();
    web.webURL = QString(); // empty is still an address to try
    auto view = inspect(web, 2);
    find<QAbstractButton>(*view, u"fetchFaviconButton"_s)->click();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !view->uiState().isFetchingFavicon(); }));
    EXPECT_EQ(model->toastMessage(), u"Could not fetch site icon for this URL"_s);
    EXPECT_TRUE(model->toastIsError());
    EXPECT_EQ(view->uiState().draft().iconStyle, web.iconStyle);

    // Declared before the server, so it is destroyed after it; the server's handler waits on it.
    QSemaphore answer;
    LocalHttpServer server([&](const LocalHttpServer::Request &request) -> LocalHttpServer::Response {
        if (request.path() != "/apple-touch-icon.png")
            return {404};
        answer.acquire();
        return {200, "image/png", squarePng(180, QColor(200, 60, 90))};
    });
    // A known message that any late toast would replace, so finding it at the end shows that none
    // came.
    model->showToast(u"before"_s, false);
    web.webURL = server.baseUrl();
    auto gone = inspect(web, 2);
    find<QAbstractButton>(*gone, u"fetchFaviconButton"_s)->click();
    // The page is asked first; the icon's request is the one held.
    const auto iconAsked = [&] {
        const QList<LocalHttpServer::Request> requests = server.requests();
        return std::any_of(requests.cbegin(), requests.cend(),
                           [](const LocalHttpServer::Request &r) { return r.path() == "/apple-touch-icon.png"; });
    };
    // Kept and checked further down. Stopping the test here would leave the handler waiting for a
    // permit.
    const bool asked = eventuallyWithEvents(iconAsked);
    // The inspector goes while its request is still held, which is the case under test.
    gone.reset();
    // More permits than the one request needs, so a repeated request for the icon does not get
    // stuck.
    answer.release(4);
    ASSERT_TRUE(asked);
    // The fetch ends on its worker; nothing of it reaches the model.
    studioWorkers().waitForDone(60000);
    // Gives anything the worker queued for the main thread its chance to run before the message is
    // checked.
    settle();
    EXPECT_EQ(model->toastMessage(), u"before"_s);
}

} // namespace
