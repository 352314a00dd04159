/*
 * Runs a command-line probe that looks up its first argument in a table of commands and passes on
 * the remaining words. The tables are filled through add and addView while the program's static
 * objects are initialised, before run reads them. The word "show" leads to the second table
 * instead: a builder there makes a widget, which is shown, allowed to settle, printed as text and
 * saved as a picture. Results go to standard output and messages to standard error. The exit
 * status is 2 for an unknown word or view and 1 when a view cannot be built, settled or saved.
 */
#include "ProbeCommands.h"

#include "VantoKit/FoundationUI/Text/VantoActionText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace ProbeCommands {
namespace {

struct Entry {
    Needs needs;
    QString usage;
    Command command;
};
struct View {
    QString usage;
    ViewBuilder builder;
};

// The table is created on the first call, so registering works whichever file's initialisers run
// first. The map is sorted by word, which also sets the order of the usage list.
QMap<QString, Entry> &commands()
{
    static QMap<QString, Entry> table;
    return table;
}

QMap<QString, View> &views()
{
    static QMap<QString, View> table;
    return table;
}

void printUsage()
{
    std::fprintf(stderr, "usage:\n");
    for (const Entry &entry : std::as_const(commands()))
        std::fprintf(stderr, "  kit-probe %s\n", entry.usage.toUtf8().constData());
    for (const View &view : std::as_const(views()))
        std::fprintf(stderr, "  kit-probe show %s [--png FILE]\n", view.usage.toUtf8().constData());
}

// Prints a widget's texts and then those of its children, depth first, one print per text. An
// input field gives its placeholder while it is empty.
void printTexts(const QWidget *widget)
{
    // A hidden widget ends the walk for its whole subtree. The window itself is exempt, so the
    // walk always gets past its starting point.
    if (!widget->isVisibleTo(widget->window()) && widget != widget->window())
        return;
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        if (!label->text().isEmpty())
            print(label->text());
    } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        // As shown: "&&" in a button's text stands for one "&".
        if (!button->text().isEmpty())
            print(vantoShownText(button->text()));
    } else if (const auto *line = qobject_cast<const QLineEdit *>(widget)) {
        print(line->text().isEmpty() ? line->placeholderText() : line->text());
    } else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget)) {
        print(plain->toPlainText().isEmpty() ? plain->placeholderText() : plain->toPlainText());
    } else if (const auto *rich = qobject_cast<const QTextEdit *>(widget)) {
        print(rich->toPlainText().isEmpty() ? rich->placeholderText() : rich->toPlainText());
    }
    // Widgets can list further texts in this property, which suits text they paint themselves.
    // Without the property the list is empty and nothing is printed.
    for (const QString &text : widget->property(displayedTextsProperty).toStringList())
        print(text);
    if (!widget->toolTip().isEmpty())
        print(u"tooltip: "_s + widget->toolTip());
    for (const QObject *child : widget->children()) {
        // Child widgets that are windows of their own, such as dialogs, are left out because they
        // are not part of the picture either.
        if (const auto *childWidget = qobject_cast<const QWidget *>(child); childWidget && !childWidget->isWindow())
            printTexts(childWidget);
    }
}

int show(const QStringList &arguments)
{
    const QString name = arguments.value(0);
    const auto found = views().constFind(name);
    if (found == views().constEnd()) {
        fail(name.isEmpty() ? u"show needs a view"_s : u"unknown view: "_s + name);
        printUsage();
        return 2;
    }
    const QStringList viewArguments = arguments.mid(1);
    ShownView shown = found->builder(viewArguments);
    // The builder has already said what was wrong, so nothing is added here.
    if (!shown.widget)
        return 1;
    // Takes ownership at once, so every return below deletes the widget while the application
    // object in run still exists.
    std::unique_ptr<QWidget> widget(shown.widget);
    widget->show();
    QApplication::processEvents();
    // Work a view starts when it shows (a refresh, a catalogue sync) ends before anything is
    // read or grabbed; then the widgets it replaced are really gone.
    if (shown.settled) {
        const QDeadlineTimer deadline(30000);
        // Each round handles events for at most 20 milliseconds before asking again, so the wait
        // ends soon after the view settles. The condition is tested once more afterwards to tell
        // success from a timeout.
        while (!shown.settled() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!shown.settled()) {
            fail(u"the view did not settle within 30 seconds"_s);
            return 1;
        }
        // processEvents does not carry out pending deleteLater calls, so they are sent explicitly.
        // Otherwise printTexts could still meet widgets that have been replaced.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    print(widget->layoutDirection() == Qt::RightToLeft ? u"direction: rtl"_s : u"direction: ltr"_s);
    printTexts(widget.get());
    if (shown.afterTexts)
        shown.afterTexts();
    // Without --png the picture goes to the working directory under the view's name, for example
    // kit-probe-toast.png.
    const QString png = option(viewArguments, u"--png"_s, u"kit-probe-"_s + name + u".png"_s);
    if (!widget->grab().save(png)) {
        fail(u"could not save "_s + png);
        return 1;
    }
    return 0;
}

} // namespace

bool add(const QString &word, Needs needs, const QString &usage, Command command)
{
    // Inserting under a word that is already present replaces the earlier entry, so each word has
    // to be unique across the files.
    commands().insert(word, Entry{needs, usage, std::move(command)});
    return true;
}

bool addView(const QString &name, const QString &usage, ViewBuilder builder)
{
    views().insert(name, View{usage, std::move(builder)});
    return true;
}

// Flushed at once: tests read a running probe's lines as they come.
void print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString number(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

void fail(const QString &message) { std::fprintf(stderr, "kit-probe: %s\n", message.toUtf8().constData()); }

QString option(const QStringList &arguments, const QString &name, const QString &fallback)
{
    const qsizetype at = arguments.indexOf(name);
    // The first occurrence wins, and the next word is taken as it is, even when it starts with
    // "--". A name at the very end has no value and gives the fallback.
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
}

QStringList options(const QStringList &arguments, const QString &name)
{
    QStringList values;
    for (qsizetype at = 0; at + 1 < arguments.size(); ++at) {
        // Stepping over the value keeps it from being read as another occurrence of the name.
        // "--field a=1 --field b=2" gives both values in that order.
        if (arguments.at(at) == name)
            values.append(arguments.at(++at));
    }
    return values;
}

bool flag(const QStringList &arguments, const QString &name) { return arguments.contains(name); }

int run(int argc, char *argv[])
{
    const QString word = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QStringList arguments;
    for (int index = 2; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    const bool isShow = word == u"show"_s;
    const auto found = commands().constFind(word);
    // "show" has no entry in the command table, so it is let through here with nothing found. Any
    // code below must test isShow before it uses the entry.
    if (!isShow && found == commands().constEnd()) {
        if (!word.isEmpty())
            fail(u"unknown subcommand: "_s + word);
        printUsage();
        return 2;
    }
    // Qt sees only the program's name: options such as "--style compact" are the probe's own.
    int qtArgc = 1;
    // The short circuit keeps the entry from being read for "show". The kind of application has to
    // be settled here, before the command runs, since Qt allows only one application object at a
    // time.
    if (isShow || found->needs == Needs::Widgets) {
        // Views render offscreen unless a test asks for a real display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(qtArgc, argv);
        return isShow ? show(arguments) : found->command(arguments);
    }
    // Core commands get no GUI application, so they also run where no display or platform plugin
    // is available.
    QCoreApplication application(qtArgc, argv);
    return found->command(arguments);
}

} // namespace ProbeCommands

int main(int argc, char *argv[]) { return ProbeCommands::run(argc, argv); }
