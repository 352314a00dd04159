#include "VantoKit/Chrome/VantoInitialFocusSink.h"

using namespace Qt::StringLiterals;

VantoInitialFocusSink::VantoInitialFocusSink(QWidget *window)
    : QWidget(window)
{
    setObjectName(u"vantoInitialFocusSink"_s);
    setFocusPolicy(Qt::NoFocus);   // setFocus() still works; Tab never lands here
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
}

bool VantoInitialFocusSink::focusNextPrevChild(bool)
{
    // Tab or Backtab from the sink starts the Tab chain at its beginning and goes no further.
    QWidget *root = window();
    for (QWidget *candidate = root->nextInFocusChain(); candidate && candidate != root;
         candidate = candidate->nextInFocusChain()) {
        if (candidate != this && candidate->window() == root && (candidate->focusPolicy() & Qt::TabFocus)
            && candidate->isVisibleTo(root) && candidate->isEnabled()) {
            candidate->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    return true;
}

void VantoInitialFocusSink::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_hasShown)
        return;
    // Shown together with the window, before its first activation lets the toolkit choose a
    // focus: what has the focus now, the application chose; otherwise the sink takes it.
    m_hasShown = true;
    if (!window()->focusWidget())
        setFocus(Qt::OtherFocusReason);
}
