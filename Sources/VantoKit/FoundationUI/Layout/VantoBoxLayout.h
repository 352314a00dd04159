#pragma once

#include <QMargins>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// The rows and columns views are built of: `spacing` apart, inside `margins` (none unless
// given), laid on `owner`, or free to nest in another layout when it is null.
namespace VantoBoxLayout {

QHBoxLayout *row(QWidget *owner, int spacing, const QMargins &margins = {});
QVBoxLayout *column(QWidget *owner, int spacing, const QMargins &margins = {});

} // namespace VantoBoxLayout
