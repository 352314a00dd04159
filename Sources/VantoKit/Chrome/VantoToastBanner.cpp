#include "VantoKit/Chrome/VantoToastBanner.h"

#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The message on one line when there is room for it; wrapped, with no line limit, when not.
class MessageLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Each of its own lines whole: a message of two lines asks for the width of the longer one,
    // not the narrow guess of a wrapping label, which would break it into three or more.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        const QStringList lines = text().split(u'\n');
        int widest = 0;
        for (const QString &line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line) + 1);
        return QSize(widest, heightForWidth(widest));
    }
};

// The message with places to break in a run without spaces too long for a word (a long name,
// a path): a label wraps only at spaces, and such a run would go past the toast's edge.
QString breakableText(const QString &message)
{
    constexpr qsizetype longestWord = 24;
    constexpr qsizetype piece = 12;
    QString text;
    qsizetype start = 0;
    while (start < message.size()) {
        qsizetype end = start;
        while (end < message.size() && !message.at(end).isSpace())
            ++end;
        const QString run = message.mid(start, end - start);
        if (run.size() <= longestWord) {
            text += run;
        } else {
            for (qsizetype at = 0; at < run.size(); at += piece) {
                // Never between the two halves of a character.
                qsizetype length = qMin(piece, run.size() - at);
                if (at + length < run.size() && run.at(at + length).isLowSurrogate())
                    ++length;
                text += run.mid(at, length);
                at += length - piece;
                if (at + piece < run.size())
                    text += QChar(0x200B);
            }
        }
        while (end < message.size() && message.at(end).isSpace())
            text += message.at(end++);
        start = end;
    }
    return text;
}

// A value's run (a name, a path) longer than this is shortened with "…" at its end: a toast
// says what happened in a few lines, the action report keeps the whole text.
constexpr qsizetype longestShownRun = 48;

QString shortenedRun(const QString &run)
{
    if (run.size() <= longestShownRun)
        return run;
    qsizetype kept = longestShownRun - 1;
    if (run.at(kept - 1).isHighSurrogate())
        --kept;
    return run.left(kept) + QChar(0x2026);
}

// The message with each long word shortened, and each long value set apart from a
// right-to-left sentence (U+2066…U+2068 to U+2069) shortened whole, its "…" inside, at the end
// of the value's own text.
QString shortenedRuns(const QString &message)
{
    const auto opensIsolate = [](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2068; };
    const auto endsWord = [&](QChar c) { return c.isSpace() || opensIsolate(c) || c.unicode() == 0x2069; };
    QString text;
    for (qsizetype start = 0; start < message.size();) {
        const QChar c = message.at(start);
        qsizetype end = start + 1;
        if (opensIsolate(c)) {
            while (end < message.size() && message.at(end).unicode() != 0x2069)
                ++end;
            text += c + shortenedRun(message.mid(start + 1, end - start - 1));
        } else if (endsWord(c)) {
            text += c;
        } else {
            while (end < message.size() && !endsWord(message.at(end)))
                ++end;
            text += shortenedRun(message.mid(start, end - start));
        }
        start = end;
    }
    return text;
}

// Where a message's own sign is, after its direction marks: its index and length with the
// spaces after it, and whether it warns.
struct LeadingSign {
    qsizetype at = 0;
    qsizetype length = 0;
    bool warns = false;
};

LeadingSign leadingSign(const QString &message)
{
    LeadingSign sign;
    while (sign.at < message.size() && (message.at(sign.at).unicode() == 0x200E || message.at(sign.at).unicode() == 0x200F))
        ++sign.at;
    const QChar first = sign.at < message.size() ? message.at(sign.at) : QChar();
    sign.warns = first == QChar(0x26A0) || first == QChar(0x2715);
    if (first != QChar(0x2713) && !sign.warns)
        return sign;
    qsizetype end = sign.at + 1;
    if (end < message.size() && message.at(end).unicode() == 0xFE0F)
        ++end;
    while (end < message.size() && message.at(end) == u' ')
        ++end;
    sign.length = end - sign.at;
    return sign;
}

} // namespace

VantoToastBanner::VantoToastBanner(const QString &message, bool isError, QWidget *parent)
    : QWidget(parent)
    , m_isError(isError)
{
    setObjectName(u"vantoToastBanner"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    // As wide as its message needs and no wider; narrower only by wrapping the message.
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const QFont font = vantoFont(VantoTextStyle::callout, QFont::Medium);
    auto *row = VantoBoxLayout::row(this, 8, {16, 10, 16, 10});

    // The error sign takes the warning colour, not the danger one.
    // A message's own sign becomes the icon, shown once.
    const bool warns = isError || leadingSign(message).warns;
    auto *icon = new VantoSymbolView(warns ? u"exclamationmark.triangle.fill"_s : u"checkmark.circle.fill"_s,
                                     VantoSymbolImage::sizeFor(font),
                                     warns ? VantoGlassTokens::warning() : VantoGlassTokens::success());
    icon->setObjectName(u"toastIcon"_s);
    row->addWidget(icon, 0, Qt::AlignVCenter);

    QLabel *text = vantoPlainLabel(new MessageLabel, breakableText(shortenedRuns(withoutLeadingSign(message))), font, Qt::white);
    text->setObjectName(u"toastMessage"_s);
    text->setWordWrap(true);
    row->addWidget(text, 1, Qt::AlignVCenter);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.35f));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);
}

QString VantoToastBanner::withoutLeadingSign(const QString &message)
{
    const LeadingSign sign = leadingSign(message);
    return QString(message).remove(sign.at, sign.length);
}

void VantoToastBanner::paintEvent(QPaintEvent *)
{
    // Shown through a picture of the whole toast, made once per size: a kept copy of its
    // ground would outlive the toast.
    QPainter painter(this);
    VantoGlassShape::drawAtOnce(painter, rect(), VantoGlassShape::capsule, QColor::fromRgbF(0, 0, 0, 0.84f),
                                VantoGlassTokens::borderSubtle());
}
