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

using namespace Qt::StringLiterals;

namespace {

// The message on one line when there is room for it; wrapped, with no line limit, when not.
class MessageLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize sizeHint() const override
    {
        const QSize wrapped = QLabel::sizeHint();
        if (text().contains(u'\n'))
            return wrapped;
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 1, metrics.height());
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
    auto *icon = new VantoSymbolView(isError ? u"exclamationmark.triangle.fill"_s : u"checkmark.circle.fill"_s,
                                     VantoSymbolImage::sizeFor(font),
                                     isError ? VantoGlassTokens::warning() : VantoGlassTokens::success());
    icon->setObjectName(u"toastIcon"_s);
    row->addWidget(icon, 0, Qt::AlignVCenter);

    QLabel *text = vantoPlainLabel(new MessageLabel, breakableText(message), font, Qt::white);
    text->setObjectName(u"toastMessage"_s);
    text->setWordWrap(true);
    row->addWidget(text, 1, Qt::AlignVCenter);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.35f));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);
}

void VantoToastBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    VantoGlassShape::paint(painter, rect(), VantoGlassShape::capsule, QColor::fromRgbF(0, 0, 0, 0.84f),
                           VantoGlassTokens::borderSubtle());
}
