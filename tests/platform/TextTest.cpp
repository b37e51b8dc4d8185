// Shift-JIS is the engine's text; conversions and the character rule must be exact.

#include <gtest/gtest.h>

#include "platform/Sjis.h"
#include "platform/Text.h"

namespace {

TEST(SjisText, RoundTripsJapaneseAndVendorCharacters) {
    // Includes the wave dash and a circled number, which differ between Shift-JIS variants.
    const std::string utf8 = "終了しますか？〜①ｱ";
    std::string sjis;
    ASSERT_TRUE(platform::Utf8ToSjis(utf8, sjis));
    EXPECT_EQ(sjis, "\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H\x81`\x87@\xB1");
    EXPECT_EQ(platform::SjisToUtf8(sjis), "終了しますか？～①ｱ");
}

TEST(SjisText, ReportsTheOffsetOfACharacterWithoutAForm) {
    std::string sjis;
    size_t bad = 0;
    EXPECT_FALSE(platform::Utf8ToSjis("ab\xF0\x9F\x98\x80z", sjis, &bad));  // an emoji
    EXPECT_EQ(bad, 2u);
    EXPECT_EQ(platform::Utf8ToSjisLossy("ab\xF0\x9F\x98\x80z"), "ab?z");
}

TEST(SjisText, BadBytesBecomeReplacementCharacters) {
    EXPECT_EQ(platform::SjisToUtf8("a\x85\x40z"), "a\xEF\xBF\xBDz");
}

TEST(SjisChar, LeadByteBeforeTheTerminatorEndsTheText) {
    const char text[4] = "a\x82";
    EXPECT_EQ(platform::SjisCharLength(text, 0), 1u);
    EXPECT_EQ(platform::SjisCharLength(text, 1), 1u);
    EXPECT_EQ(platform::SjisCharLength(text, 2), 0u);
}

TEST(SjisChar, HalfWidthKatakanaIsOneByte) {
    EXPECT_FALSE(platform::IsSjisLeadByte(0xA1));
    EXPECT_FALSE(platform::IsSjisLeadByte(0xDF));
    EXPECT_TRUE(platform::IsSjisLeadByte(0x81));
    EXPECT_TRUE(platform::IsSjisLeadByte(0x9F));
    EXPECT_TRUE(platform::IsSjisLeadByte(0xE0));
    EXPECT_TRUE(platform::IsSjisLeadByte(0xFC));
    EXPECT_FALSE(platform::IsSjisLeadByte(0xFD));
}

TEST(SjisChar, CopyCutsOnACharacterBoundary) {
    char out[4];
    EXPECT_EQ(platform::SjisCopyCut(out, sizeof out, "ab\x82\xA0"), 2u);  // the double-byte char does not fit
    EXPECT_STREQ(out, "ab");
    EXPECT_EQ(platform::SjisCopyCut(out, sizeof out, "\x82\xA0z"), 3u);
    EXPECT_STREQ(out, "\x82\xA0z");
}

TEST(SjisChar, CompareFoldsOnlySingleByteLetters) {
    EXPECT_EQ(platform::SjisCompareNoCase("abc", "ABC"), 0);
    // "ア" (0x83 0x41) and "ヂ" (0x83 0x61) differ only in a trail byte that looks like a letter.
    EXPECT_NE(platform::SjisCompareNoCase("\x83\x41", "\x83\x61"), 0);
    EXPECT_LT(platform::SjisCompareNoCase("abc", "abcd"), 0);
}

}  // namespace
