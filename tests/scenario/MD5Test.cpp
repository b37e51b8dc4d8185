/*
 * Checks CMD5 by setting each text on a fresh object and comparing getMD5Digest, read as a
 * lowercase hex C string, with known digests. It also expects a digest read before any text is set
 * to be null.
 */
#include <gtest/gtest.h>

#include <string>

#include "scenario/MD5.h"

namespace {

// The test suite of RFC 1321, appendix A.5.
struct Md5Case {
    const char* text;
    const char* digest;
};
constexpr Md5Case kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5, Rfc1321Suite) {
    for (const Md5Case& c : kRfc1321) {
        CMD5 md5;
        md5.setPlainText(c.text);
        // Asserted first, so that a null digest stops the case before EXPECT_STREQ compares it.
        ASSERT_NE(md5.getMD5Digest(), nullptr);
        EXPECT_STREQ(md5.getMD5Digest(), c.digest) << '"' << c.text << '"';
    }
}

TEST(MD5, PaddingBoundaries) {
    // Lengths around the 56-byte padding limit and the 64-byte block, as md5sum gives them.
    struct {
        size_t length;
        const char* digest;
    } cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},
        {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"},
        {64, "014842d480b571495a4a0363793f7367"},
    };
    for (const auto& c : cases) {
        CMD5 md5;
        // Builds a run of `length` copies of 'a'. At 55 bytes, the padding byte and the 8-byte
        // length still fit in one 64-byte block, while 56, 63 and 64 push them into another block.
        md5.setPlainText(std::string(c.length, 'a').c_str());
        EXPECT_STREQ(md5.getMD5Digest(), c.digest) << c.length;
    }
}

TEST(MD5, NoDigestBeforeText) {
    CMD5 md5;
    EXPECT_EQ(md5.getMD5Digest(), nullptr);
}

}  // namespace
