/*
 * Pins down the translation between stored Mac key codes and X11 keysyms in both directions, and
 * from Carbon modifier bits to an X11 modifier mask. Fixed tables give the expected values, and a
 * sweep over the codes below 0x80 then shows that the two key lookups agree with each other.
 */
#include "Platform/X11/X11KeySymbols.h"

#include <gtest/gtest.h>

namespace Platform::X11KeySymbols {

TEST(X11KeySymbols, MapsMacKeyCodesAndCarbonModifiers)
{
    const struct {
        quint32 mac;
        std::optional<quint32> keysym;
    } keys[] = {
        {0x00, 0x61}, {0x28, 0x6b}, {0x1D, 0x30}, {0x12, 0x31}, {0x31, 0x20}, {0x24, 0xff0d},
        {0x35, 0xff1b}, {0x7A, 0xffbe}, {0x6F, 0xffc9}, {0x7E, 0xff52}, {0x52, 0xffb0}, {0x34, std::nullopt},
        {0x0A, std::nullopt}, {0xFFFF, std::nullopt},
    };
    for (const auto &k : keys)
        EXPECT_EQ(keysymForStoredKeyCode(k.mac), k.keysym) << std::hex << k.mac;

    // Bits translate one by one and are joined: 768 is 0x100 | 0x200 and gives 0x40 | 0x01 = 0x41.
    // A bit without a counterpart, 0x400, adds nothing to the mask.
    const struct {
        quint32 carbon;
        quint16 x11;
    } modifiers[] = {
        {0, 0}, {0x100, 0x40}, {0x200, 0x01}, {0x800, 0x08}, {0x1000, 0x04}, {768, 0x41}, {2304, 0x48},
        {0x100 | 0x200 | 0x800 | 0x1000, 0x4d}, {0x400 /* caps lock */, 0},
    };
    for (const auto &m : modifiers)
        EXPECT_EQ(modifiersForCarbon(m.carbon), m.x11) << std::hex << m.carbon;
}

TEST(X11KeySymbols, MacKeyCodeOfAKeysymIsTheKeyItIsTypedOn)
{
    // Several keysyms may share a key: 0x61 and 0x41 both give 0x00, although 0x00 leads back to
    // 0x61 alone.
    const struct {
        quint32 keysym;
        std::optional<quint32> mac;
    } keys[] = {
        {0x61, 0x00}, {0x41, 0x00}, {0x6b, 0x28}, {0x4b, 0x28}, {0x31, 0x12}, {0x21, 0x12}, {0x30, 0x1D},
        {0x29, 0x1D}, {0x2d, 0x1B}, {0x5f, 0x1B}, {0x7c, 0x2A}, {0x22, 0x27}, {0x20, 0x31}, {0xff08, 0x33},
        {0xff1b, 0x35}, {0xff0d, 0x24}, {0xfe20, 0x30}, {0xffbe, 0x7A}, {0xffc9, 0x6F}, {0xff52, 0x7E},
        {0xffff, 0x75}, {0xffe1, 0x38}, {0x2bb /* g with breve */, std::nullopt}, {0, std::nullopt},
    };
    for (const auto &k : keys)
        EXPECT_EQ(storedKeyCodeForKeysym(k.keysym), k.mac) << std::hex << k.keysym;
    // Every key of the table comes back to itself.
    for (quint32 mac = 0; mac < 0x80; ++mac) {
        // Codes without a keysym, such as 0x34, are passed over. Two codes sharing one keysym
        // would fail here, since the way back can name just one.
        if (const std::optional<quint32> keysym = keysymForStoredKeyCode(mac)) {
            EXPECT_EQ(storedKeyCodeForKeysym(*keysym), mac) << std::hex << mac;
        }
    }
}

} // namespace Platform::X11KeySymbols
