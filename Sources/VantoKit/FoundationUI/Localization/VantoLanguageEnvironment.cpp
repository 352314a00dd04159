#include "VantoKit/FoundationUI/Localization/VantoLanguageEnvironment.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace {

// Labels and fields align their text by the text's own direction: an English caption or
// placeholder would stay flush left in a right-to-left window. This turns their leading or
// trailing alignment into an absolute one from the widget's layout direction, for every
// label and field of the application, whenever one is polished or its direction changes.
class LayoutDirectionAlignment : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Polish && event->type() != QEvent::LayoutDirectionChange)
            return false;
        if (auto *label = qobject_cast<QLabel *>(watched))
            align(label, label->alignment(), [label](Qt::Alignment a) { label->setAlignment(a); });
        else if (auto *field = qobject_cast<QLineEdit *>(watched))
            align(field, field->alignment(), [field](Qt::Alignment a) { field->setAlignment(a); });
        return false;
    }

private:
    template <class Set>
    static void align(QWidget *widget, Qt::Alignment current, Set set)
    {
        // The alignment the code asked for, unless what is set now is the one applied here.
        const QVariant applied = widget->property("vantoAppliedAlignment");
        Qt::Alignment logical = current;
        if (applied.isValid() && Qt::Alignment(applied.toInt()) == current)
            logical = Qt::Alignment(widget->property("vantoLogicalAlignment").toInt());
        const Qt::Alignment horizontal = logical & Qt::AlignHorizontal_Mask;
        if ((logical & Qt::AlignAbsolute) || horizontal == Qt::AlignHCenter || horizontal == Qt::AlignJustify)
            return;
        const bool leading = horizontal != Qt::AlignTrailing;
        const bool rightToLeft = widget->layoutDirection() == Qt::RightToLeft;
        const Qt::Alignment visual = (leading != rightToLeft) ? Qt::AlignLeft : Qt::AlignRight;
        const Qt::Alignment shown = (logical & ~Qt::AlignHorizontal_Mask) | visual | Qt::AlignAbsolute;
        widget->setProperty("vantoLogicalAlignment", int(logical));
        widget->setProperty("vantoAppliedAlignment", int(shown));
        if (shown != current)
            set(shown);
    }
};

void alignTextByLayoutDirection()
{
    static QPointer<LayoutDirectionAlignment> filter;
    if (filter || !qApp)
        return;
    filter = new LayoutDirectionAlignment(qApp);
    qApp->installEventFilter(filter);
}

} // namespace

void vantoLocaleEnvironment(QWidget *root, VantoLanguage language)
{
    root->setLocale(language.locale());
}

void vantoContentLayoutDirection(QWidget *root, VantoLanguage language)
{
    alignTextByLayoutDirection();
    root->setLayoutDirection(language.layoutDirection());
}
