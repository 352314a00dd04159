#include "Parvel/Inspector/CloneInspectorView.h"
#include "Parvel/Settings/CloneSettingsSheetView.h"
#include "Parvel/ViewModel/Editors/CloneInspectorUIState.h"
#include "Parvel/Wizard/CreateCloneWizardSheet.h"
#include "Parvel/Tray/CloneMenuBarPopoverView.h"
#include "Parvel/Window/MainCloneStudioView.h"
#include "Parvel/Window/ToastOverlay.h"
#include "Parvel/ViewModel/StudioText.h"
#include "ParvelCore/Model/IsolationStrategy.h"
#include "ShellTesting.h"
#include "VantoKit/Chrome/VantoRoundedImage.h"
#include "VantoKit/Chrome/VantoUnifiedTitlebar.h"
#include "VantoKit/Chrome/VantoUnifiedTitlebarLayout.h"
#include "VantoKit/Chrome/VantoWindowButtons.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Localization/VantoTextDirection.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QMainWindow>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The studio at its smallest size with the fixture store: two clones in a group and a web app.
class RightToLeft : public StudioTest {
protected:
    RightToLeft()
    {
        ParvelStore store(ParvelPaths::appSupportRoot());
        fixture = writeFixtureStore(store);
        engine = std::make_shared<ScriptedEngine>();
        clock = std::make_shared<FakeClock>(); // the reports' durations in the pictures
        makeModel();
        window = std::make_unique<QMainWindow>();
        view = new MainCloneStudioView(*model, VantoProductPalette::deepCobalt);
        window->setCentralWidget(view);
        window->resize(1040, 680);
        window->show();
        settle();
        // The clones' icons in every picture: the cards draw each once it is in.
        EXPECT_TRUE(previewsLoaded());
        settle();
    }
    ~RightToLeft() override
    {
        window.reset();
        settle();
    }

    FixtureStore fixture;
    std::unique_ptr<QMainWindow> window;
    MainCloneStudioView *view = nullptr;
};

const QList<VantoLanguage> directions{VantoLanguage::en, VantoLanguage::ar, VantoLanguage::he};

// The first and last column of a picture that hold the fixture's preview colour (the clones'
// icons), or (-1, -1).
std::pair<int, int> previewColumns(const QImage &image)
{
    const QColor preview(90, 140, 255);
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - preview.red()) < 12 && qAbs(c.green() - preview.green()) < 12 &&
                qAbs(c.blue() - preview.blue()) < 12) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    return {first, last};
}

// Where a child lies across its ancestor, left and right edge.
std::pair<int, int> spanIn(const QWidget *ancestor, const QWidget *widget)
{
    const int left = widget->mapTo(ancestor, QPoint()).x();
    return {left, left + widget->width() - 1};
}

// Whether an icon drawn between columns `icon` stands on the reading side of the text at `text`,
// clear of it: on its left in left-to-right, on its right in right-to-left.
bool iconLeadsText(VantoLanguage language, std::pair<int, int> icon, std::pair<int, int> text)
{
    return language.isRTL() ? icon.first > text.second : icon.second < text.first;
}

// How much ink each column of a one-line label holds, from its first inked column to its last,
// spread over three columns so that a line drawn a fraction of a pixel aside reads the same:
// the same for the same letters in the same order wherever the line puts them.
QList<int> inkColumns(QWidget *widget, bool spreadOut = true)
{
    QImage shown(widget->size(), QImage::Format_RGB32);
    shown.fill(Qt::black);
    widget->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    QList<int> columns(shown.width(), 0);
    for (int x = 0; x < shown.width(); ++x)
        for (int y = 0; y < shown.height(); ++y)
            columns[x] += qGray(shown.pixel(x, y));
    const auto faint = [](int ink) { return ink < 128; };
    while (!columns.isEmpty() && faint(columns.back()))
        columns.removeLast();
    while (!columns.isEmpty() && faint(columns.front()))
        columns.removeFirst();
    if (!spreadOut)
        return columns;
    QList<int> spread(columns.size(), 0);
    for (qsizetype x = 0; x < columns.size(); ++x)
        for (qsizetype at = std::max<qsizetype>(0, x - 1); at <= std::min(columns.size() - 1, x + 1); ++at)
            spread[x] += columns[at];
    return spread;
}

// A profile without the block of ink at its start (a check box's box) and the gap after it.
QList<int> withoutLeadingBlock(QList<int> columns)
{
    qsizetype at = 0;
    while (at < columns.size() && columns[at] >= 128)
        ++at;
    while (at < columns.size() && columns[at] < 128)
        ++at;
    return columns.mid(at);
}

QList<int> reversedColumns(QList<int> columns)
{
    std::reverse(columns.begin(), columns.end());
    return columns;
}

// Whether two ink profiles show the same text: lengths two columns apart at most, and, laid one
// on the other with a column's play either way, the ink of their columns differing by a quarter
// of the whole at most (a Latin run turned round moves its points and hyphens whole glyphs away).
bool sameInk(const QList<int> &a, const QList<int> &b, int part = 4)
{
    if (qAbs(a.size() - b.size()) > 2)
        return false;
    for (qsizetype shift : {0, -1, 1}) {
        qint64 difference = 0, total = 0;
        for (qsizetype x = 0; x < a.size(); ++x) {
            const qsizetype other = x + shift;
            difference += other >= 0 && other < b.size() ? qAbs(a[x] - b[other]) : a[x];
            total += a[x];
        }
        if (difference <= total / part)
            return true;
    }
    return false;
}

// The widths of the first and of the last stroke of ink, the columns on each side of the first
// and last gap: a point moved from one end of ".ssh" to the other is little ink in the whole,
// but a stroke two columns wide at one end instead of a letter's.
std::pair<int, int> endStrokes(const QList<int> &columns)
{
    const auto stroke = [&](auto begin, auto end) {
        const auto gap = std::find_if(begin, end, [](int ink) { return ink < 128; });
        return int(std::distance(begin, gap));
    };
    return {stroke(columns.cbegin(), columns.cend()), stroke(columns.crbegin(), columns.crend())};
}

bool sameInkToTheEnds(const QList<int> &a, const QList<int> &b, const QList<int> &strokesA, const QList<int> &strokesB)
{
    const auto [firstA, lastA] = endStrokes(strokesA);
    const auto [firstB, lastB] = endStrokes(strokesB);
    return sameInk(a, b) && qAbs(firstA - firstB) <= 2 && qAbs(lastA - lastB) <= 2;
}

} // namespace

// The application icon of a group member stands before its name in the reading direction, never
// over the name's first letters; read from the rendered chip.
TEST_F(RightToLeft, GroupChipsDrawTheIconBesideTheName)
{
    model->setSelectedSection(CloneSidebarSection::groups);
    for (VantoLanguage language : directions) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model->setLanguage(language);
        settle();
        const QList<QWidget *> chips = view->findChildren<QWidget *>(u"memberChip"_s);
        ASSERT_EQ(chips.size(), 2);
        for (QWidget *chip : chips) {
            const auto icon = previewColumns(chip->grab().toImage());
            ASSERT_GE(icon.first, 0);
            EXPECT_TRUE(iconLeadsText(language, icon, spanIn(chip, child(chip, u"memberName"_s))))
                << "icon " << icon.first << "-" << icon.second;
        }
        saveShot(window.get(), u"rtl-group-chips-"_s + language.rawValue());
    }
}

// The tray's popover is a window of its own and mirrors too: each row's icon on the reading
// side of the clone's name, the buttons at the far end.
TEST_F(RightToLeft, TheTrayPopoverMirrorsItsRows)
{
    for (VantoLanguage language : directions) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model->setLanguage(language);
        CloneMenuBarPopoverView tray(*model, [] {}, [] {}, VantoProductPalette::deepCobalt);
        tray.resize(360, 560);
        tray.show();
        settle();
        EXPECT_EQ(tray.layoutDirection(), language.layoutDirection());
        const QList<QWidget *> rows = tray.findChildren<QWidget *>(u"cloneRow"_s);
        ASSERT_EQ(rows.size(), 3);
        for (QWidget *row : rows) {
            const auto icon = previewColumns(row->grab().toImage());
            ASSERT_GE(icon.first, 0);
            EXPECT_TRUE(iconLeadsText(language, icon, spanIn(row, child(row, u"cloneName"_s))));
            const auto play = spanIn(row, child(row, u"playButton"_s));
            EXPECT_TRUE(language.isRTL() ? play.second < row->width() / 2 : play.first > row->width() / 2);
        }
        saveShot(&tray, u"rtl-tray-popover-"_s + language.rawValue());
    }
}

// A switch's label starts right beside its switch, on the reading side, and the language list
// keeps each name in its own order.
TEST_F(RightToLeft, SettingsSwitchLabelsStayBesideTheirSwitch)
{
    for (VantoLanguage language : directions) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model->setLanguage(language);
        model->setShowSettingsSheet(true);
        settle();
        auto *settings = window->findChild<CloneSettingsSheetView *>(u"cloneSettingsSheet"_s);
        ASSERT_TRUE(settings);
        auto *toggle = child<QCheckBox>(settings, u"confirmResetToggle"_s);
        ASSERT_TRUE(toggle);
        QImage shown(toggle->size(), QImage::Format_RGB32);
        shown.fill(Qt::black);
        toggle->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        // Columns with ink on the first line: the switch at one end, then the label.
        QList<bool> ink(shown.width(), false);
        for (int x = 0; x < shown.width(); ++x)
            for (int y = 0; y < toggle->fontMetrics().height() && !ink[x]; ++y)
                ink[x] = qGray(shown.pixel(x, y)) > 60;
        const auto reading = [&](int i) { return language.isRTL() ? shown.width() - 1 - i : i; };
        int at = 0;
        while (at < shown.width() && !ink[reading(at)])
            ++at;
        EXPECT_LT(at, 4) << "the switch stands at the reading edge";
        while (at < shown.width() && ink[reading(at)])
            ++at;
        int gap = 0;
        while (at + gap < shown.width() && !ink[reading(at + gap)])
            ++gap;
        EXPECT_LT(gap, 16) << "the label begins beside its switch";
        EXPECT_LT(at + gap, shown.width()) << "the label has ink";

        auto *languages = settings->findChild<QComboBox *>();
        ASSERT_TRUE(languages);
        const int german = languages->findData(u"de"_s);
        ASSERT_GE(german, 0);
        EXPECT_EQ(QString(languages->itemText(german)).remove(QChar(0x2068)).remove(QChar(0x2069)).remove(QChar(0x200E)), u"Deutsch (German)"_s);
        EXPECT_EQ(languages->itemText(german).startsWith(QChar(0x2068)), language.isRTL());
        saveShot(settings, u"rtl-settings-"_s + language.rawValue());
        model->setShowSettingsSheet(false);
        settle();
    }
}

// A clone named with 200 characters, stopped: in right-to-left the toast shows the whole
// sentence with the name cut with "…" at the end of its own text; one check mark (the
// banner's), the icon on the reading side.
TEST_F(RightToLeft, AToastWithALongNameKeepsItsSentenceAndOneCheckMark)
{
    CloneInstance clone = fixture.clones[0];
    clone.name = QString(u"Customer Success Europe "_s).repeated(9).left(200);
    auto *overlay = child<ToastOverlay>(view, u"toastOverlay"_s);
    ASSERT_TRUE(overlay);
    for (VantoLanguage language : directions) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model->setLanguage(language);
        model->setToastMessage(std::nullopt);
        ASSERT_TRUE(eventuallyWithEvents([&] { return overlay->presence() == 0; }));
        ASSERT_TRUE(finishes(model->stopClone(clone, false)));
        ASSERT_TRUE(eventuallyWithEvents([&] { return overlay->presence() == 1; }));
        settle();
        const QString sent = *model->toastMessage();
        ASSERT_EQ(sent.count(QChar(0x2713)), 1) << sent.toStdString();
        auto *message = child<QLabel>(overlay->banner(), u"toastMessage"_s);
        ASSERT_TRUE(message);
        const QString shown = QString(message->text()).remove(QChar(0x200B));
        EXPECT_FALSE(shown.contains(QChar(0x2713))) << "the banner's icon is the one check mark";
        // A left-to-right toast wraps the name whole; a right-to-left one shortens it.
        EXPECT_EQ(shown.contains(clone.name), !language.isRTL());
        EXPECT_TRUE(shown.contains(clone.name.left(40))) << shown.toStdString();
        if (language.isRTL()) {
            // The name is shortened inside its own run: "…" ends the Latin text, the sentence's
            // own words stand whole around it.
            const qsizetype open = shown.indexOf(QChar(0x2068));
            const qsizetype close = shown.indexOf(QChar(0x2069));
            ASSERT_TRUE(open >= 0 && close > open) << shown.toStdString();
            EXPECT_EQ(shown.at(close - 1), QChar(0x2026));
            EXPECT_TRUE(shown.mid(open + 1).startsWith(clone.name.left(40)));
            const auto words = [](QString text) { return text.remove(QChar(0x200F)).remove(QChar(0x2713)).simplified(); };
            EXPECT_EQ(words(QString(shown).remove(open + 1, close - open - 1)), words(QString(sent).remove(clone.name)))
                << shown.toStdString();
        } else {
            EXPECT_TRUE(shown.startsWith(u"Stopped "_s)) << shown.toStdString();
        }
        const auto icon = spanIn(overlay->banner(), child(overlay->banner(), u"toastIcon"_s));
        EXPECT_TRUE(iconLeadsText(language, icon, spanIn(overlay->banner(), message)));
        // The report's title keeps its own words and shortens the name inside its run.
        auto *title = child<VantoElidedLabel>(view, u"reportTitle"_s);
        ASSERT_TRUE(title);
        const QString titleShown = title->shownText();
        EXPECT_NE(titleShown, title->text());
        if (language.isRTL()) {
            const qsizetype close = titleShown.indexOf(QChar(0x2069));
            ASSERT_GT(close, 0) << titleShown.toStdString();
            EXPECT_EQ(titleShown.at(close - 1), QChar(0x2026)) << titleShown.toStdString();
            const QString words = QString(title->text()).left(title->text().indexOf(QChar(0x2068)));
            EXPECT_TRUE(titleShown.startsWith(words)) << titleShown.toStdString();
        }
        // The banner stays a few lines high.
        EXPECT_LE(message->height(), 5 * message->fontMetrics().lineSpacing());
        saveShot(window.get(), u"rtl-toast-long-name-"_s + language.rawValue());
    }
}

// The window's own close, minimise and zoom buttons stand in its leading corner, close
// outermost: top left in left-to-right, top right in right-to-left, with the header's title clear
// of them; they follow the right edge as the window grows and go back when the language does.
TEST_F(RightToLeft, TheWindowButtonsStandInTheLeadingCorner)
{
    // Set up before the window shows, as the studio's window is.
    window->hide();
    vantoConfigureUnifiedTitlebar(window.get(), VantoUnifiedTitlebarMode::unifiedHeader);
    vantoUnifiedTitlebarWindow(window.get(), VantoUnifiedTitlebarMode::unifiedHeader, 16, 14);
    window->show();
    settle();
    const auto span = [&](VantoStandardWindowButton kind) {
        QAbstractButton *button = vantoStandardWindowButton(window.get(), kind);
        EXPECT_TRUE(button && button->isVisible());
        return button ? spanIn(window.get(), button) : std::pair(-1, -1);
    };
    for (const QSize size : {QSize(1040, 680), QSize(1200, 700)}) {
        window->resize(size);
        for (VantoLanguage language : directions) {
            SCOPED_TRACE(language.rawValue().toStdString() + " " + std::to_string(size.width()));
            model->setLanguage(language);
            settle();
            const auto close = span(VantoStandardWindowButton::close);
            const auto minimise = span(VantoStandardWindowButton::miniaturize);
            const auto zoom = span(VantoStandardWindowButton::zoom);
            // Measured from the reading edge: close first, then minimise, then zoom.
            const auto fromLeading = [&](std::pair<int, int> s) {
                return language.isRTL() ? window->width() - 1 - s.second : s.first;
            };
            EXPECT_LT(fromLeading(close), 20);
            EXPECT_LT(fromLeading(close), fromLeading(minimise));
            EXPECT_LT(fromLeading(minimise), fromLeading(zoom));
            const auto title = spanIn(window.get(), child(view, u"headerTitleGroup"_s));
            EXPECT_GT(fromLeading(title),
                      fromLeading(zoom) + zoom.second - zoom.first)
                << "the title keeps clear of the buttons";
            saveShot(window.get(), u"rtl-window-buttons-"_s + language.rawValue() + u"-"_s + QString::number(size.width()));
        }
    }
}

// What a picker draws as its chosen entry, on a label of its font in its direction: compared with
// the plain entry laid out left to right.
QList<int> pickerInk(QComboBox *picker, const QString &shown, Qt::LayoutDirection direction, bool spreadOut = true)
{
    QLabel label;
    label.setFont(picker->font());
    label.setLayoutDirection(direction);
    label.setText(shown);
    label.adjustSize();
    label.resize(label.width() + 24, label.height());
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label.setPalette(palette);
    return inkColumns(&label, spreadOut);
}

// Values a view shows in Latin letters (paths, program names, flags, ids, folder names such as
// ".ssh") read as they would in a left-to-right line on the one-line labels, check boxes and
// pickers of every right-to-left view, the inspector's tabs and the wizard's steps among them, in
// Arabic and Persian: each one's picture is the same as when it is laid out left to right, only
// placed elsewhere. The wizard's strategy picker is read with each of its entries chosen.
TEST_F(RightToLeft, LatinValuesOnLabelsReadLeftToRight)
{
    for (VantoLanguage language : {VantoLanguage::ar, VantoLanguage::fa}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model->setLanguage(language);
        model->setSelectedCloneID(fixture.clones[0].id);
        settle();
        const QRegularExpression latinValue(u"[A-Za-z].*[^A-Za-z0-9\\s]|[^A-Za-z0-9\\s].*[A-Za-z]"_s);
        QStringList reversed;
        int checked = 0;
        const auto checkPicker = [&](QComboBox *picker, const QString &where) {
            const QString text = picker->currentText();
            if (!picker->isVisible() || !latinValue.match(text).hasMatch() || vantoHoldsRightToLeftLetters(text))
                return;
            const QString shown = picker->property("vantoDisplayedTexts").toStringList().value(0);
            if (QString(shown).remove(QChar(0x2068)).remove(QChar(0x2069)).remove(QChar(0x200E)) != text)
                return; // cut with "…": the whole entry is its tooltip
            ++checked;
            if (!sameInkToTheEnds(pickerInk(picker, shown, Qt::RightToLeft), pickerInk(picker, text, Qt::LeftToRight),
                                  pickerInk(picker, shown, Qt::RightToLeft, false),
                                  pickerInk(picker, text, Qt::LeftToRight, false)))
                reversed << where + u": "_s + picker->objectName() + u" \""_s + text + u'"';
        };
        const auto check = [&](QWidget *root, const QString &where) {
            saveShot(root, u"rtl-latin-values-"_s + language.rawValue() + u"-"_s + where);
            for (QComboBox *picker : root->findChildren<QComboBox *>())
                checkPicker(picker, where);
            for (QWidget *widget : root->findChildren<QWidget *>()) {
                const auto *label = qobject_cast<QLabel *>(widget);
                const auto *elided = qobject_cast<VantoElidedLabel *>(widget);
                const auto *toggle = qobject_cast<QCheckBox *>(widget);
                const QString text = label ? label->text() : elided ? elided->shownText() : toggle ? toggle->text() : QString();
                if (!widget->isVisible() || text.contains(u'\n') || !latinValue.match(text).hasMatch() ||
                    vantoHoldsRightToLeftLetters(text) || widget->height() >= 2 * widget->fontMetrics().lineSpacing())
                    continue;
                // A check box's box stands at the reading edge: only its title is compared.
                const auto title = [&](bool rightToLeft, bool spreadOut) {
                    const QList<int> columns = inkColumns(widget, spreadOut);
                    return !toggle ? columns
                                   : rightToLeft ? reversedColumns(withoutLeadingBlock(reversedColumns(columns)))
                                                 : withoutLeadingBlock(columns);
                };
                const QList<int> shown = title(true, true), shownStrokes = title(true, false);
                widget->setLayoutDirection(Qt::LeftToRight);
                const QList<int> leftToRight = title(false, true), leftToRightStrokes = title(false, false);
                widget->setAttribute(Qt::WA_SetLayoutDirection, false);
                widget->setLayoutDirection(Qt::RightToLeft);
                ++checked;
                if (!sameInkToTheEnds(shown, leftToRight, shownStrokes, leftToRightStrokes))
                    reversed << where + u": "_s + widget->objectName() + u" \""_s + text + u'"';
            }
        };
        auto *inspector = view->findChild<CloneInspectorView *>(u"cloneInspectorView"_s);
        ASSERT_TRUE(inspector);
        for (int tab : {CloneInspectorUIState::appearanceTab, CloneInspectorUIState::dockEffectsTab,
                        CloneInspectorUIState::advancedTab}) {
            inspector->uiState().setSelectedTab(tab);
            settle();
            check(window.get(), u"inspector-tab"_s + QString::number(tab));
        }
        for (CloneSidebarSection section : {CloneSidebarSection::installedApps, CloneSidebarSection::groups}) {
            model->setSelectedSection(section);
            settle();
            check(window.get(), rawValue(section));
        }
        model->setSelectedSection(CloneSidebarSection::allClones);
        model->openCreateWizard(CloneKind::appInstance, std::nullopt);
        settle();
        auto *wizard = window->findChild<CreateCloneWizardSheet *>(u"createCloneWizardSheet"_s);
        ASSERT_TRUE(wizard);
        for (int step = 0; step < 3; ++step) {
            wizard->uiState().setStep(step);
            settle();
            check(wizard, u"wizard-step"_s + QString::number(step));
            if (auto *strategies = wizard->findChild<QComboBox *>(u"strategyPicker"_s); strategies && strategies->isVisible())
                for (int entry = 0; entry < strategies->count(); ++entry) {
                    strategies->setCurrentIndex(entry);
                    settle();
                    checkPicker(strategies, u"wizard-strategy"_s + QString::number(entry));
                }
        }
        wizard->reject();
        model->setShowSettingsSheet(true);
        settle();
        auto *settings = window->findChild<CloneSettingsSheetView *>(u"cloneSettingsSheet"_s);
        ASSERT_TRUE(settings);
        check(settings, u"settings"_s);
        model->setShowSettingsSheet(false);
        model->setPendingDeleteClone(fixture.clones[0]);
        settle();
        auto *deleteSheet = window->findChild<QWidget *>(u"deleteCloneConfirmSheet"_s);
        ASSERT_TRUE(deleteSheet);
        check(deleteSheet, u"delete-sheet"_s);
        EXPECT_GT(checked, 5) << "the walk found the views' Latin values";
        EXPECT_TRUE(reversed.isEmpty()) << reversed.join(u'\n').toStdString();
        model->setPendingDeleteClone(std::nullopt);
        settle();
    }
}

// How much ink each column of one entry of a picker's open list holds above the list's ground,
// from its first inked column to its last, with the columns left of and right of the ink.
struct EntryInk {
    QList<int> columns;
    int before = 0;
    int after = 0;
};

EntryInk entryInk(QAbstractItemView *list, int row, bool spreadOut = true)
{
    const QImage shown = list->viewport()->grab().toImage().copy(list->visualRect(list->model()->index(row, 0)));
    QList<int> grays;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            grays.append(qGray(shown.pixel(x, y)));
    std::nth_element(grays.begin(), grays.begin() + grays.size() / 2, grays.end());
    const int ground = grays.at(grays.size() / 2);
    QList<int> columns(shown.width(), 0);
    for (int x = 0; x < shown.width(); ++x)
        for (int y = 0; y < shown.height(); ++y)
            columns[x] += std::max(0, qGray(shown.pixel(x, y)) - ground);
    EntryInk ink;
    const auto faint = [](int value) { return value < 128; };
    while (!columns.isEmpty() && faint(columns.back())) {
        columns.removeLast();
        ++ink.after;
    }
    while (!columns.isEmpty() && faint(columns.front())) {
        columns.removeFirst();
        ++ink.before;
    }
    ink.columns = columns;
    if (spreadOut)
        for (qsizetype x = 0; x < columns.size(); ++x)
            for (qsizetype at = std::max<qsizetype>(0, x - 1); at <= std::min(columns.size() - 1, x + 1); ++at)
                ink.columns[x] += at == x ? 0 : columns[at];
    return ink;
}

// A picker's open list draws its entries as the picker draws its chosen one: in Persian the
// wizard's strategy list shows "Firefox / Gecko (-no-remote -profile)" with the same picture as
// the same list laid out left to right, at the list's right edge instead of its left; read from
// the rendered list while it is open.
TEST_F(RightToLeft, APickersOpenListKeepsLatinEntriesInTheirOrder)
{
    model->setLanguage(VantoLanguage::fa);
    model->openCreateWizard(CloneKind::appInstance, std::nullopt);
    settle();
    auto *wizard = window->findChild<CreateCloneWizardSheet *>(u"createCloneWizardSheet"_s);
    ASSERT_TRUE(wizard);
    QComboBox *strategies = nullptr;
    for (int step = 0; step < 3 && !(strategies && strategies->isVisible()); ++step) {
        wizard->uiState().setStep(step);
        settle();
        strategies = wizard->findChild<QComboBox *>(u"strategyPicker"_s);
    }
    ASSERT_TRUE(strategies && strategies->isVisible());
    ASSERT_EQ(strategies->layoutDirection(), Qt::RightToLeft);
    const QString latinEntry = ::title(IsolationStrategy::geckoProfile, VantoLanguage::fa);
    ASSERT_FALSE(vantoHoldsRightToLeftLetters(latinEntry));
    const int row = strategies->findText(latinEntry);
    ASSERT_GE(row, 0);
    ASSERT_NE(row, strategies->currentIndex()) << "an entry drawn without the chosen entry's mark";

    const auto openList = [&](Qt::LayoutDirection direction, const QString &shot) {
        strategies->setLayoutDirection(direction);
        strategies->showPopup();
        settle();
        QAbstractItemView *list = strategies->view();
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->layoutDirection(), direction);
        saveShot(list->window(), shot);
        std::pair<EntryInk, EntryInk> ink{entryInk(list, row), entryInk(list, row, false)};
        strategies->hidePopup();
        settle();
        return ink;
    };
    const auto [rightToLeft, rightToLeftStrokes] = openList(Qt::RightToLeft, u"rtl-picker-list-fa"_s);
    const auto [leftToRight, leftToRightStrokes] = openList(Qt::LeftToRight, u"rtl-picker-list-fa-ltr"_s);
    strategies->setAttribute(Qt::WA_SetLayoutDirection, false);
    strategies->setLayoutDirection(Qt::RightToLeft);

    ASSERT_FALSE(rightToLeft.columns.isEmpty());
    EXPECT_TRUE(sameInkToTheEnds(rightToLeft.columns, leftToRight.columns, rightToLeftStrokes.columns,
                                 leftToRightStrokes.columns))
        << "the entry reads as it does left to right: " << rightToLeft.columns.size() << " and "
        << leftToRight.columns.size() << " columns of ink";
    EXPECT_LT(rightToLeft.after, rightToLeft.before) << "right to left, the entry stands at the list's right edge";
    EXPECT_LT(leftToRight.before, leftToRight.after) << "left to right, at its left edge";
    wizard->reject();
    settle();
}

// The wizard's step pills lead with their symbol and read their numbered title in the sheet's
// direction: the accent-coloured symbol stands on the reading side of the white title, from the
// rendered pill.
TEST_F(RightToLeft, WizardStepPillsLeadWithTheirSymbol)
{
    for (VantoLanguage language : directions) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model->setLanguage(language);
        model->openCreateWizard(CloneKind::appInstance, std::nullopt);
        settle();
        auto *wizard = window->findChild<CreateCloneWizardSheet *>(u"createCloneWizardSheet"_s);
        ASSERT_TRUE(wizard);
        QWidget *pill = child(wizard, u"stepPill0"_s);
        ASSERT_TRUE(pill);
        QImage shown(pill->size(), QImage::Format_RGB32);
        shown.fill(Qt::black);
        pill->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        std::pair<int, int> symbol{-1, -1}, title{-1, -1};
        const auto widen = [](std::pair<int, int> &span, int x) {
            span.first = span.first < 0 ? x : span.first;
            span.second = x;
        };
        // The rows around the middle, clear of the capsule's outline.
        for (int x = 4; x < shown.width() - 4; ++x)
            for (int y = shown.height() / 2 - 3; y <= shown.height() / 2 + 3; ++y) {
                const QColor c = shown.pixelColor(x, y);
                if (c.blue() > 150 && c.blue() > c.red() + 60) {
                    widen(symbol, x);
                    break;
                }
                if (c.red() > 200 && c.green() > 200 && c.blue() > 200) {
                    widen(title, x);
                    break;
                }
            }
        ASSERT_GE(symbol.first, 0);
        ASSERT_GE(title.first, 0);
        EXPECT_TRUE(iconLeadsText(language, symbol, title))
            << "symbol " << symbol.first << "-" << symbol.second << ", title " << title.first << "-" << title.second;
        saveShot(wizard, u"rtl-wizard-steps-"_s + language.rawValue());
        wizard->reject();
        settle();
    }
}
