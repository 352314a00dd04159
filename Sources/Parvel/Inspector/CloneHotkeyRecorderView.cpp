/*
 * Records one global shortcut from the keyboard, shows it and lets the user clear it. m_uiState
 * holds whether a recording is on; its isRecordingChanged signal makes updateMonitoring() add or
 * remove an event filter on the whole application, then refreshes the controls. While the filter
 * is on, eventFilter() takes key presses, handleKey() has them judged and queues the result, and
 * writeHotkey() stores and announces it. The setters only change what is shown and emit nothing.
 */
#include "Parvel/Inspector/CloneHotkeyRecorderView.h"

#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/State/VantoAssign.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Ctrl+Alt+1 arrives as three presses. The first two must be passed over, or the recording would
// be judged on Ctrl alone before the 1 came.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

} // namespace

CloneHotkeyRecorderView::CloneHotkeyRecorderView(const std::optional<CloneHotkeyConfig> &hotkey,
                                                 const std::optional<QString> &conflictingCloneName,
                                                 VantoLanguage language, const QColor &accent, QWidget *parent)
    : QWidget(parent)
    , m_hotkey(hotkey)
    , m_conflictingCloneName(conflictingCloneName)
    , m_language(language)
    , m_accent(accent)
    , m_uiState(new HotkeyRecorderUIState(this))
    , m_beep([] { QApplication::beep(); })
{
    setObjectName(u"hotkeyRecorder"_s);
    QVBoxLayout *layout = StudioWidgets::column(this, 6);

    QHBoxLayout *buttons = StudioWidgets::row(nullptr, 6);
    // Created without text or symbol: the child widgets below form the label, so the font can
    // change with the state.
    m_mainButton = StudioWidgets::glassButton(u"recordHotkeyButton"_s, QString(), QString(), false, this);
    m_mainButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_mainButton->setMinimumHeight(28);
    // The label: a symbol and a text whose font follows the state, centred over the button.
    QHBoxLayout *label = StudioWidgets::row(m_mainButton, 6, {10, 5, 10, 5});
    m_mainSymbol = StudioWidgets::symbolView(u"recordHotkeySymbol"_s, u"control"_s, 12, m_accent, m_mainButton);
    // Cut with "…" (whole in the tooltip) where a longer language's text is wider than the column.
    m_mainText = new VantoElidedLabel(m_mainButton);
    m_mainText->setObjectName(u"recordHotkeyText"_s);
    m_mainText->setFont(vantoSystemFont(11.5, QFont::Medium));
    StudioWidgets::setTextColor(m_mainText, VantoGlassTokens::textPrimary());
    // Mouse events pass through symbol and text to the button beneath, so its whole surface reacts
    // as one.
    m_mainSymbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_mainText->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->addStretch();
    label->addWidget(m_mainSymbol);
    label->addWidget(m_mainText);
    label->addStretch();
    connect(m_mainButton, &QAbstractButton::clicked, this, [this] {
        if (m_uiState->isRecording())
            m_uiState->stopMonitoring();
        else
            beginRecording();
    });
    m_clearButton = StudioWidgets::glassButton(u"clearHotkeyButton"_s, u"xmark"_s, QString(), false, this);
    m_clearButton->setFont(vantoSystemFont(10, QFont::Bold));
    m_clearButton->setFixedSize(28, 28);
    connect(m_clearButton, &QAbstractButton::clicked, this, [this] {
        // Clearing also ends a recording in progress, so the next key press is not captured as a
        // new shortcut.
        m_uiState->stopMonitoring();
        writeHotkey(std::nullopt);
    });
    buttons->addWidget(m_mainButton, 1);
    buttons->addWidget(m_clearButton);
    layout->addLayout(buttons);

    m_conflictLine = new QWidget(this);
    m_conflictLine->setObjectName(u"hotkeyConflictLine"_s);
    QHBoxLayout *conflict = StudioWidgets::row(m_conflictLine, 5);
    conflict->addWidget(StudioWidgets::symbolView(u"hotkeyConflictSymbol"_s, u"exclamationmark.triangle.fill"_s, 10,
                                   VantoGlassTokens::warning(), m_conflictLine));
    m_conflictText = StudioWidgets::label(u"hotkeyConflictText"_s, vantoSystemFont(10.5), VantoGlassTokens::warning(),
                                           m_conflictLine);
    conflict->addWidget(m_conflictText, 1);
    layout->addWidget(m_conflictLine);

    connect(m_uiState, &HotkeyRecorderUIState::isRecordingChanged, this, [this] {
        updateMonitoring();
        sync();
    });
    // The controls were built with empty texts; this first call fills them in and decides what is
    // visible.
    sync();
}

CloneHotkeyRecorderView::~CloneHotkeyRecorderView()
{
    // The view can be destroyed in mid-recording, before updateMonitoring() has taken the filter
    // off.
    if (m_monitoring)
        qApp->removeEventFilter(this);
}

void CloneHotkeyRecorderView::stopRecording() { m_uiState->stopMonitoring(); }

void CloneHotkeyRecorderView::beginRecording()
{
    // Ends a recording that may already be on, so each one starts from the stopped state.
    m_uiState->stopMonitoring();
    m_uiState->beginRecording();
}

void CloneHotkeyRecorderView::updateMonitoring()
{
    const bool wanted = m_uiState->isRecording();
    // A repeat of the same state ends here, which keeps installing and removing the filter in
    // pairs.
    if (!vantoAssign(m_monitoring, wanted))
        return;
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

// Installed on the application, so watched can be any of its objects, not just this view. Key
// releases and all other events take the normal path.
bool CloneHotkeyRecorderView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepted, so the key goes on as a key press instead of triggering a shortcut.
        event->accept();
        return true;
    case QEvent::Shortcut:
        return true;
    case QEvent::KeyPress:
        // Returning true keeps the press from the focused control: a letter pressed while
        // recording is not also typed into a text field.
        handleKey(*static_cast<QKeyEvent *>(event));
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void CloneHotkeyRecorderView::handleKey(const QKeyEvent &event)
{
    if (isModifierKey(event.key()))
        return;
    // With Ctrl held, text() may be a control character: Ctrl+A can give U+0001, which is not
    // printable, so the key code 0x41 supplies "A" instead. Qt numbers keys without a character,
    // such as Escape and F1, from 0x01000000 up; those leave characters empty, as does key 0.
    std::optional<QString> characters;
    if (!event.text().isEmpty() && event.text().at(0).isPrint())
        characters = event.text();
    else if (event.key() > 0 && event.key() < 0x01000000)
        characters = QString(QChar(char16_t(event.key())));
    // Judged at once, while the event still exists; the queued steps below use only the outcome,
    // never the event.
    const HotkeyRecorderUIState::KeyOutcome outcome =
        HotkeyRecorderUIState::respondToKey(HotkeyRecorderUIState::storedKeyCode(event.nativeVirtualKey(), event.key()),
                                            HotkeyRecorderUIState::modifierMask(event.modifiers()), characters);
    // Changes run after the event, in the order of the presses; never for a recorder that is gone.
    auto later = [this](std::function<void()> step) { QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection); };
    switch (outcome.response) {
    case HotkeyRecorderUIState::KeyResponse::cancel:
        // Stopping removes the application's event filter, and this code runs inside that filter,
        // so the step waits until the event is done.
        later([this] { m_uiState->stopMonitoring(); });
        break;
    case HotkeyRecorderUIState::KeyResponse::clear:
        later([this] {
            writeHotkey(std::nullopt);
            m_uiState->stopMonitoring();
        });
        break;
    case HotkeyRecorderUIState::KeyResponse::refuse:
        // Nothing is queued here: the stored shortcut stays and the recording goes on, so the user
        // can try another combination.
        m_beep();
        break;
    case HotkeyRecorderUIState::KeyResponse::record:
        later([this, hotkey = outcome.hotkey] {
            // Written before the stop, so the refresh that follows the end of recording already
            // finds the new shortcut. The lambda holds its own copy, as outcome is gone by then.
            writeHotkey(hotkey);
            m_uiState->stopMonitoring();
        });
        break;
    }
}

// The path for the user's own changes. The value is stored before the signal, so a listener that
// hands the same one back through setHotkey() changes nothing; sync() comes last and shows
// whatever value is then held.
void CloneHotkeyRecorderView::writeHotkey(const std::optional<CloneHotkeyConfig> &hotkey)
{
    m_hotkey = hotkey;
    emit hotkeyEdited(m_hotkey);
    sync();
}

// Shows a value from outside without emitting hotkeyEdited(), so the owner can answer that signal
// with this call and start no loop.
void CloneHotkeyRecorderView::setHotkey(const std::optional<CloneHotkeyConfig> &hotkey)
{
    if (!vantoAssign(m_hotkey, hotkey))
        return;
    sync();
}

void CloneHotkeyRecorderView::setConflictingCloneName(const std::optional<QString> &name)
{
    if (!vantoAssign(m_conflictingCloneName, name))
        return;
    sync();
}

void CloneHotkeyRecorderView::setLanguage(VantoLanguage language)
{
    if (!vantoAssign(m_language, language))
        return;
    sync();
}

// The filter swallows key presses for the whole application, so a recorder out of sight must not
// keep it.
void CloneHotkeyRecorderView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_uiState->stopMonitoring();
}

// Derives every control from the current state, so it may be called at any time and repeatedly. A
// recording takes precedence over a stored shortcut: the prompt replaces its label until the
// recording ends.
void CloneHotkeyRecorderView::sync()
{
    const bool recording = m_uiState->isRecording();
    m_mainButton->setActive(recording || m_hotkey.has_value());
    if (recording) {
        StudioWidgets::setSymbol(m_mainSymbol, u"record.circle.fill"_s, VantoGlassTokens::danger());
        m_mainText->setFont(vantoSystemFont(11, QFont::DemiBold));
        m_mainText->setText(
            vantoText(u"Press shortcut (e.g. Ctrl+Alt+1)…"_s, u"Tuş kombinasyonuna basın (ör. Ctrl+Alt+1)…"_s, m_language));
    } else if (m_hotkey) {
        StudioWidgets::setSymbol(m_mainSymbol, u"control"_s, m_accent);
        m_mainText->setFont(vantoMonospaced(vantoSystemFont(12, QFont::Bold)));
        m_mainText->setText(m_hotkey->displayLabel);
    } else {
        StudioWidgets::setSymbol(m_mainSymbol, u"control"_s, m_accent);
        m_mainText->setFont(vantoSystemFont(11.5, QFont::Medium));
        m_mainText->setText(vantoText(u"Record Global Hotkey…"_s, u"Global Kısayol Ata…"_s, m_language));
    }
    // Depends on the stored shortcut alone, so it stays available while a replacement is being
    // recorded.
    m_clearButton->setVisible(m_hotkey.has_value());
    m_clearButton->setToolTip(vantoText(u"Clear global hotkey"_s, u"Global kısayolu temizle"_s, m_language));
    // The conflict is a notice only: handleKey() does not consult it, and the shortcut stays
    // stored. Without a name the line is hidden, so its old text may remain.
    m_conflictLine->setVisible(m_conflictingCloneName.has_value());
    if (m_conflictingCloneName)
        m_conflictText->setText(vantoText(u"Already used by \""_s + *m_conflictingCloneName + u'"',
                                          u"Zaten \""_s + *m_conflictingCloneName + u"\" tarafından kullanılıyor"_s,
                                          m_language));
}
