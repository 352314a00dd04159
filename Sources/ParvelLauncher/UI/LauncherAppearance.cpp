/*
 * Gives the launcher its own look and language through application-wide Qt settings. A chosen
 * light or dark look swaps in the Fusion style with a matching palette; following the system
 * returns early and touches neither. The language step sets layout direction and default locale
 * from the current language, while message boxes get their button texts one box at a time. These
 * are settings of the QApplication, so one must exist before the look is applied.
 */
#include "ParvelLauncher/UI/LauncherAppearance.h"

#include "ParvelLauncher/LauncherLanguage.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace LauncherAppearance {
namespace {

QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x2B, 0x2B, 0x2E), base(0x1E, 0x1E, 0x20), text(0xEC, 0xEC, 0xEE);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8E, 0x8E, 0x93));
    palette.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6E, 0x6E, 0x73));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6E, 0x6E, 0x73));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6E, 0x6E, 0x73));
    return palette;
}

} // namespace

void apply(AppearanceOverride appearance)
{
    if (appearance == AppearanceOverride::followSystem)
        return;
    // The style goes in before the palette because the light branch takes its colours from the
    // style in force by then. QApplication takes ownership of the style object; if the plugin
    // cannot make one, the present style stays and only the palette changes.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(appearance == AppearanceOverride::dark ? darkPalette() : QApplication::style()->standardPalette());
}

void applyLanguage()
{
    LauncherLanguage::usePacks();
    const VantoLanguage language = VantoLanguage::current();
    QGuiApplication::setLayoutDirection(language.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    // Only QLocale objects made after this call pick up the new default.
    QLocale::setDefault(QLocale(language.rawValue()));
}

void nameButtons(QMessageBox &box)
{
    // button() returns null for a button the box was not given, so a box with OK alone passes
    // through here untouched.
    if (QAbstractButton *ok = box.button(QMessageBox::Ok))
        ok->setText(vantoText(QStringLiteral("OK"), QStringLiteral("Tamam")));
    if (QAbstractButton *cancel = box.button(QMessageBox::Cancel))
        cancel->setText(vantoText(QStringLiteral("Cancel"), QStringLiteral("İptal")));
}

} // namespace LauncherAppearance
