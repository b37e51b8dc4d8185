// Bad Ogg data through both players' decoding: each gives a failed read or
// stops cleanly, never a hang, a crash or an access outside a buffer.

#include <gtest/gtest.h>

#include <cstring>

#include "sound/OggDecoder.h"
#include "tests/sound/SoundFixture.h"
#include "tools/oggenc/OggEncode.h"

namespace pktest {
namespace {

std::vector<uint8_t> Chained(int32_t channels2, int32_t rate2) {
    std::vector<uint8_t> out = OggOf(Tone(22050, 2, 44100), 2, 44100, 1);
    const std::vector<uint8_t> second = OggOf(Tone(22050, channels2, rate2), channels2, rate2, 2);
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

class BadOggTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        good = OggOf(Tone(44100, 2, 44100), 2, 44100);
        OpenPlayers();
    }
    // Both players on `bytes`: a sound effect, and the music looping and not
    // for 20 s. kEither: a decoding error part-way may or may not refuse the
    // whole sound effect; what matters is that nothing goes wrong.
    static constexpr int kEither = -1;
    void Both(const std::string& label, const std::vector<uint8_t>& bytes, int seReads, bool bgmReads) {
        AddFile("SE", "X.OGG", bytes);
        AddFile("BGM", "X.OGG", bytes);
        const int32_t ch = se.Read("X");
        if (seReads != kEither) {
            EXPECT_EQ(ch != 0, seReads != 0) << label;
        }
        se.Free(ch);
        se.Release();
        ASSERT_TRUE(se.Initialize(&device, &seArchive));
        for (bool loop : {true, false}) {
            EXPECT_EQ(bgm.Read("X"), bgmReads) << label;
            if (bgm.Play(0, loop)) {
                for (int i = 0; i < 667; ++i) Frame();
            }
            bgm.Stop(0);
        }
    }
    std::vector<uint8_t> good;
};

TEST_F(BadOggTest, EachCaseFailsOrEndsCleanly) {
    std::vector<uint8_t> notOgg(good);
    notOgg[0] = 'X';
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() * 3 / 4));
    std::vector<uint8_t> headerCut(good.begin(), good.begin() + 2000);
    std::vector<uint8_t> headersOnly;
    oggenc::Options o;
    ASSERT_TRUE(oggenc::EncodeHeadersOnly(o, headersOnly));
    std::vector<uint8_t> damaged(good);
    for (size_t i = damaged.size() * 2 / 3; i < damaged.size() * 2 / 3 + 400; ++i) damaged[i] ^= 0x5A;
    std::vector<uint8_t> notVorbis(good);
    // The first packet's "vorbis" magic, inside the first page: no longer Vorbis.
    for (size_t i = 0; i + 6 < notVorbis.size(); ++i) {
        if (std::memcmp(&notVorbis[i], "vorbis", 6) == 0) {
            notVorbis[i] = 'x';
            break;
        }
    }
    Both("not Ogg", notOgg, false, false);
    Both("four bytes", {'O', 'g', 'g', 'S'}, false, false);
    Both("empty", {}, false, false);
    Both("truncated", truncated, kEither, true);
    Both("cut in its headers", headerCut, false, false);
    Both("headers alone", headersOnly, false, true);
    Both("damaged in the middle", damaged, kEither, true);
    Both("not Vorbis", notVorbis, false, false);
}

TEST_F(BadOggTest, ALaterLinkInAnotherFormatEndsTheData) {
    const std::vector<uint8_t> chained = Chained(1, 22050);
    const std::vector<int16_t> first = DecodeAll(OggOf(Tone(22050, 2, 44100), 2, 44100, 1));
    int32_t channels = 0, rate = 0;
    std::vector<uint8_t> pcm;
    // The stated length counts both links; the decode stops at the first and the rest is silent.
    ASSERT_TRUE(CSEBuffer::OggDecode(chained.data(), chained.size(), channels, rate, pcm));
    EXPECT_EQ(channels, 2);
    ASSERT_GE(pcm.size(), first.size() * 2);
    EXPECT_EQ(0, std::memcmp(pcm.data(), first.data(), first.size() * 2));
    for (size_t i = first.size() * 2; i < pcm.size(); ++i) ASSERT_EQ(pcm[i], 0);
    // A chain of one format plays through both links.
    const std::vector<uint8_t> same = Chained(2, 44100);
    EXPECT_EQ(DecodeAll(same).size(), 2 * first.size());
    Both("chained, other format", chained, true, true);
}

TEST_F(BadOggTest, ChannelsAndRatesOutsideTheRangeAreRefused) {
    std::vector<uint8_t> three;
    oggenc::Options o;
    o.channels = 3;
    ASSERT_TRUE(oggenc::Encode(Tone(4410, 3, 44100).data(), 4410, o, three));
    Both("three channels", three, false, false);
    std::vector<uint8_t> slow;
    o.channels = 1;
    o.rate = 6000;
    if (oggenc::Encode(Tone(600, 1, 6000).data(), 600, o, slow)) Both("6 kHz", slow, false, false);
}

TEST_F(BadOggTest, AFileLyingAboutItsLengthIsBounded) {
    // The last page's granule position claims far more samples than there are.
    std::vector<uint8_t> lying(good);
    size_t last = 0;
    for (size_t i = 0; i + 4 < lying.size(); ++i) {
        if (std::memcmp(&lying[i], "OggS", 4) == 0) last = i;
    }
    const uint64_t huge = uint64_t{1} << 40;
    std::memcpy(&lying[last + 6], &huge, 8);
    // The page's checksum no longer matches, so the page is dropped; either
    // way nothing reads or writes past a buffer.
    Both("lying length", lying, kEither, true);
}

}  // namespace
}  // namespace pktest
