#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// kit-probe prints the kit's values and views from the command line. Each area of the kit
// registers its own subcommands and views in a file of its own in this folder.
namespace ProbeCommands {

enum class Needs { Core, Widgets };    // Widgets: a QApplication is made before the command runs
using Command = std::function<int(const QStringList &arguments)>;    // the words after the command

bool add(const QString &word, Needs needs, const QString &usage, Command command);

// `kit-probe show VIEW [options] [--png FILE]` builds a view, prints "direction: ltr|rtl" and
// each displayed text on its own line in widget-tree order, runs `afterTexts`, and saves a PNG.
struct ShownView {
    QWidget *widget = nullptr;                 // owned by the show command from here on
    std::function<void()> afterTexts;          // extra lines a view prints after its texts
    std::function<bool()> settled = {};        // once shown, texts and picture wait for this
};
using ViewBuilder = std::function<ShownView(const QStringList &options)>;
bool addView(const QString &name, const QString &usage, ViewBuilder builder);

// Painted views list the texts they draw in this dynamic property (a QStringList), so `show`
// prints them as it prints labels and buttons.
inline constexpr const char *displayedTextsProperty = "vantoDisplayedTexts";

// `component` on the studio's ground with room around it, so its translucent glass shows as it
// does in a window; returns the ground, which owns it.
QWidget *onGround(QWidget *component);

void print(const QString &line);
// The shortest text that reads back as the same number.
QString number(double value);
void fail(const QString &message);    // prints "kit-probe: <message>" on standard error

// Options: `--name value` pairs and bare `--flag`s.
QString option(const QStringList &arguments, const QString &name, const QString &fallback = {});
QStringList options(const QStringList &arguments, const QString &name);    // every occurrence
bool flag(const QStringList &arguments, const QString &name);

} // namespace ProbeCommands
