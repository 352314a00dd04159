/*
 * Builds the text shown for a key combination and maps a hot key to and from JSON. formatLabel
 * writes the modifiers and leaves the last part to keyName, which tries a fixed table before the
 * caller's characters and the bare code. Reading and writing share one list of keys, hotkeyKeys.
 * The label is stored as text and is not rebuilt from the code and mask on reading.
 */
#include "ParvelCore/Model/CloneHotkeyConfig.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Letters and digits under their ANSI key codes, Space, F1 to F12.
const QHash<quint32, QString> &namedKeys()
{
    static const QHash<quint32, QString> keys{
        {0, u"A"_s},    {1, u"S"_s},    {2, u"D"_s},    {3, u"F"_s},    {4, u"H"_s},     {5, u"G"_s},
        {6, u"Z"_s},    {7, u"X"_s},    {8, u"C"_s},    {9, u"V"_s},    {11, u"B"_s},    {12, u"Q"_s},
        {13, u"W"_s},   {14, u"E"_s},   {15, u"R"_s},   {16, u"Y"_s},   {17, u"T"_s},    {31, u"O"_s},
        {32, u"U"_s},   {34, u"I"_s},   {35, u"P"_s},   {37, u"L"_s},   {38, u"J"_s},    {40, u"K"_s},
        {45, u"N"_s},   {46, u"M"_s},   {18, u"1"_s},   {19, u"2"_s},   {20, u"3"_s},    {21, u"4"_s},
        {22, u"6"_s},   {23, u"5"_s},   {25, u"9"_s},   {26, u"7"_s},   {28, u"8"_s},    {29, u"0"_s},
        {49, u"Space"_s}, {122, u"F1"_s}, {120, u"F2"_s}, {99, u"F3"_s},  {118, u"F4"_s},  {96, u"F5"_s},
        {97, u"F6"_s},  {98, u"F7"_s},  {100, u"F8"_s}, {101, u"F9"_s}, {109, u"F10"_s}, {103, u"F11"_s},
        {111, u"F12"_s},
    };
    return keys;
}

} // namespace

QString CloneHotkeyConfig::keyName(quint32 keyCode, const std::optional<QString> &fallbackCharacters)
{
    // The table comes first, so a listed key keeps its name whatever characters are passed: code 0
    // with "q" is still "A".
    if (const auto it = namedKeys().constFind(keyCode); it != namedKeys().constEnd())
        return *it;
    if (fallbackCharacters) {
        const QString characters = fallbackCharacters->trimmed();
        // Characters that are only white space count as none, so code 200 with " " becomes "#200".
        if (!characters.isEmpty())
            return characters.toUpper();
    }
    return u'#' + QString::number(keyCode);
}

QString CloneHotkeyConfig::formatLabel(quint32 keyCode, quint32 modifierMask,
                                       const std::optional<QString> &fallbackCharacters)
{
    // The keys as this desktop names them: Command is grabbed as Super.
    static const std::pair<quint32, QString> modifiers[] = {
        {0x1000, u"Ctrl"_s}, {0x0800, u"Alt"_s}, {0x0200, u"Shift"_s}, {0x0100, u"Super"_s}};
    QString label;
    // The array's order is the label's order, and bits outside these four masks add nothing. Mask
    // 0x0900 holds 0x0800 and 0x0100, so with code 0 the label is "Alt+Super+A".
    for (const auto &[mask, name] : modifiers)
        if (modifierMask & mask)
            label += name + u'+';
    return label + keyName(keyCode, fallbackCharacters);
}

namespace {

const auto hotkeyKeys = [](auto &h, auto &&field) {
    field(u"keyCode"_s, h.keyCode);
    field(u"carbonModifiers"_s, h.modifierMask);
    field(u"displayLabel"_s, h.displayLabel);
};

} // namespace

CloneHotkeyConfig CloneHotkeyConfig::fromJson(const Json::Reader &r)
{
    // The list in hotkeyKeys does not mark a key as required, so a new required key has to be
    // named here as well.
    r.require({u"keyCode", u"carbonModifiers", u"displayLabel"});
    return Json::readFields<CloneHotkeyConfig>(r, hotkeyKeys);
}

QJsonObject CloneHotkeyConfig::toJson() const
{
    return Json::writeFields(*this, hotkeyKeys);
}
