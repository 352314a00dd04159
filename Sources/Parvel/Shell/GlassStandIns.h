#pragma once

#include <QWidget>

// Plain stand-ins for the kit's pieces that are still being built (toast, symbol images), so
// the studio's frame can be laid out and tested now. Each goes when the kit's own piece is there.
namespace GlassStandIns {

// A symbol's stand-in glyph, or nothing for a name without one.
QString symbolGlyph(const QString &symbolName);

// The toast's look: a dark rounded banner with its message, amber in the error look.
class ToastBanner : public QWidget {
public:
    explicit ToastBanner(QWidget *parent = nullptr);
    void setMessage(const QString &message, bool isError);
    QString message() const { return m_message; }
    bool isError() const { return m_isError; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_message;
    bool m_isError = false;
};

} // namespace GlassStandIns
