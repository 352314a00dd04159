/*
 * Makes horizontal and vertical box layouts through one template, with margins and spacing set
 * explicitly so that the style's defaults never apply.
 */
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

template <class Layout>
Layout *laidOut(QWidget *owner, int spacing, const QMargins &margins)
{
    // A non-null owner gets the layout installed and owns it; with null it has no parent until
    // nested.
    auto *layout = new Layout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

namespace VantoBoxLayout {

QHBoxLayout *row(QWidget *owner, int spacing, const QMargins &margins)
{
    return laidOut<QHBoxLayout>(owner, spacing, margins);
}

QVBoxLayout *column(QWidget *owner, int spacing, const QMargins &margins)
{
    return laidOut<QVBoxLayout>(owner, spacing, margins);
}

} // namespace VantoBoxLayout
