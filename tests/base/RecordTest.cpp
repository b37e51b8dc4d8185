// The bounded record module: the little-endian integers, the writer and
// reader at the edges of their room, and one set of fields run both ways.

#include "base/Record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Each wider read starts at the same byte, so ReadLE16 gives 0x8201 from 0x01, 0x82: the first
// byte is the low one. Every other byte has its top bit set, so a read that sign-extends would
// fail these checks.
TEST(LittleEndian, ReadsAndWritesTheLowByteFirst) {
    const uint8_t bytes[8] = {0x01, 0x82, 0x03, 0x84, 0x05, 0x86, 0x07, 0xF8};
    EXPECT_EQ(ReadLE16(bytes), 0x8201u);
    EXPECT_EQ(ReadLE32(bytes), 0x84038201u);
    EXPECT_EQ(ReadLE64(bytes), 0xF807860584038201ull);

    uint8_t out[10];
    // The 0xEE fill marks untouched bytes, so the checks below can see whether a write went past
    // its field.
    std::memset(out, 0xEE, sizeof out);
    // Writing at out + 1 leaves out[0] and out[9] as guards: an 8-byte field may touch only out[1]
    // to out[8].
    WriteLE64(out + 1, 0xF807860584038201ull);
    EXPECT_EQ(std::memcmp(out + 1, bytes, 8), 0);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(out[9], 0xEE) << "nothing past the field";
    // A 32-bit and a 16-bit write rebuild the first six bytes of the table: 0x8605 is stored low
    // byte first as 0x05, 0x86.
    WriteLE32(out, 0x84038201u);
    WriteLE16(out + 4, 0x8605u);
    EXPECT_EQ(std::memcmp(out, bytes, 6), 0);
}

TEST(RecordWriter, AFieldThatDoesNotFitFailsTheRecordAndWritesNothingPastTheRoom) {
    // The vector holds eight bytes but the writer is given six, so buf[6] and buf[7] lie outside
    // its room.
    std::vector<uint8_t> buf(8, 0xEE);
    RecordWriter w(buf.data(), 6);
    w.U32(0x11223344u);
    EXPECT_TRUE(w.Ok());
    // After one four-byte field, 6 − 4 = 2 bytes are left.
    EXPECT_EQ(w.Left(), 2u);
    w.U32(0x55667788u);  // two bytes short
    // The failed field writes none of its bytes: buf[4] and buf[5] are inside the room yet stay
    // 0xEE.
    EXPECT_FALSE(w.Ok());
    w.U8(0x99);  // would fit, but the record is already lost
    // A failed writer reports nullptr as its end, not a position.
    EXPECT_EQ(w.End(), nullptr);
    EXPECT_EQ(buf[4], 0xEE);
    EXPECT_EQ(buf[5], 0xEE);
    EXPECT_EQ(buf[6], 0xEE);

    // A null buffer with a nonzero size still fails the first field.
    RecordWriter none(nullptr, 100);
    none.U8(1);
    EXPECT_EQ(none.End(), nullptr) << "no buffer is no room";
}

TEST(RecordWriter, TextIsCutToItsFieldAndPaddedWithNuls) {
    uint8_t buf[6];
    std::memset(buf, 0xEE, sizeof buf);
    RecordWriter w(buf, sizeof buf);
    // Text always takes exactly the given width: "abcdefgh" is cut to "abc", and "x" is followed
    // by two NULs, so 3 + 3 bytes end at buf + 6.
    w.Text("abcdefgh", 3);
    w.Text("x", 3);
    ASSERT_EQ(w.End(), buf + 6);
    const uint8_t want[6] = {'a', 'b', 'c', 'x', 0, 0};
    EXPECT_EQ(std::memcmp(buf, want, 6), 0);
}

TEST(RecordReader, AShortReadYieldsZeroAndFailsEveryFieldAfterIt) {
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    RecordReader r(bytes, sizeof bytes);
    // U16 takes two of the five bytes, low byte first, which leaves three for the four-byte U32.
    EXPECT_EQ(r.U16(), 0x0201u);
    EXPECT_EQ(r.U32(), 0u) << "three bytes left for four";
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.U8(), 0u) << "a byte that is there is not read once the record has failed";
    EXPECT_EQ(r.End(), nullptr);

    // As with the writer, a null source fails even though a size is given.
    RecordReader none(nullptr, 5);
    EXPECT_EQ(none.U8(), 0u);
    EXPECT_EQ(none.End(), nullptr);

    RecordReader malformed(bytes, sizeof bytes);
    malformed.U8();
    // Fail marks the record bad after a read that succeeded, and End then reports nullptr just as
    // it does after a short read.
    malformed.Fail();
    EXPECT_EQ(malformed.End(), nullptr);
}

TEST(RecordReader, TextFieldsAreAlwaysTerminated) {
    const char raw[4] = {'a', 'b', 'c', 'd'};
    RecordReader r(reinterpret_cast<const uint8_t*>(raw), sizeof raw);
    char text[4];
    // Chars reads as many bytes as the array holds, four here, and puts the NUL over the last one,
    // so "abcd" comes back as "abc".
    r.Chars(text);
    EXPECT_STREQ(text, "abc");
    ASSERT_TRUE(r.Ok());

    RecordReader again(reinterpret_cast<const uint8_t*>(raw), sizeof raw);
    char wide[5];
    // Text with width 4 reads all four bytes and adds the NUL after them, so the destination needs
    // one more byte than the field.
    again.Text(wide, 4);
    EXPECT_STREQ(wide, "abcd");

    RecordReader cut(reinterpret_cast<const uint8_t*>(raw), 3);
    char small[4] = {'x', 'x', 'x', 'x'};
    // Three bytes for a four-byte field: the read fails, and the destination, filled with 'x'
    // beforehand, becomes empty instead of keeping old or partial text.
    cut.Chars(small);
    EXPECT_FALSE(cut.Ok());
    EXPECT_STREQ(small, "") << "a text that is not there reads as empty";
}

// A record of every field kind, written once for both directions.
struct Sample {
    uint8_t flag = 0;
    int32_t negative = 0;
    uint16_t half = 0;
    uint64_t wide = 0;
    float ratio = 0;
    bool on = false;
    int32_t table[2][3] = {};
    char name[6] = {};

    // One template serves the sizer, writer and reader alike, so all three see the same fields in
    // the same order; the stored order is the order of these calls.
    template <class IO>
    bool Fields(IO& io) {
        io.Field(flag);
        io.Field(negative);
        io.Field(half);
        io.Field(wide);
        io.Field(ratio);
        io.Field(on);
        io.Field(table);
        io.Chars(name);
        // Ok is false once any field did not fit, and that failure also stops the fields after it.
        return io.Ok();
    }
};

Sample Filled() {
    Sample s;
    s.flag = 0xA5;
    s.negative = -2;
    s.half = 0xBEEF;
    s.wide = 0x0123456789ABCDEFull;
    s.ratio = -1.5f;
    s.on = true;
    // i × 1000 − 1 fills the table row by row with −1, 999 … 4999, so the last element,
    // table[1][2], holds 4999.
    for (int32_t i = 0; i < 6; ++i) s.table[i / 3][i % 3] = i * 1000 - 1;
    std::strcpy(s.name, "hello");
    return s;
}

TEST(RecordFields, OneSetOfFieldsSizesWritesAndReadsTheSameBytes) {
    Sample s = Filled();
    RecordSizer sizer;
    s.Fields(sizer);
    // 50 bytes in all: the bool is stored as one byte, the float as four, and the 2 × 3 table as
    // 24.
    EXPECT_EQ(sizer.Size(), 1u + 4 + 2 + 8 + 4 + 1 + 24 + 6);

    // Four spare 0xEE bytes past the record show that the writer stops exactly at its size.
    std::vector<uint8_t> buf(sizer.Size() + 4, 0xEE);
    RecordWriter w(buf.data(), buf.size());
    ASSERT_TRUE(s.Fields(w));
    ASSERT_EQ(w.End(), buf.data() + sizer.Size());
    // The stored layout: packed, little-endian, in the order of the fields.
    const uint8_t head[8] = {0xA5, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xBE, 0xEF};
    // Bytes 0 to 7 are the flag 0xA5, then −2 as FE FF FF FF, then 0xBEEF as EF BE, then EF, the
    // low byte of the wide field.
    EXPECT_EQ(std::memcmp(buf.data(), head, sizeof head), 0);
    // Offset 15 = 1 + 4 + 2 + 8; −1.5f in IEEE 754 single precision is 0xBFC00000.
    EXPECT_EQ(ReadLE32(buf.data() + 15), 0xBFC00000u) << "the float's bits";
    EXPECT_EQ(buf[19], 1u);
    // The table starts at offset 20, and index 5 is table[1][2], so this reads 4999.
    EXPECT_EQ(static_cast<int32_t>(ReadLE32(buf.data() + 20 + 4 * 5)), 4999);
    EXPECT_EQ(buf[sizer.Size()], 0xEE);

    Sample back;
    // The reader gets exactly the written length, and an end of buf + Size shows that it used
    // every byte.
    RecordReader r(buf.data(), sizer.Size());
    ASSERT_TRUE(back.Fields(r));
    EXPECT_EQ(r.End(), buf.data() + sizer.Size());
    EXPECT_EQ(back.flag, s.flag);
    EXPECT_EQ(back.negative, s.negative);
    EXPECT_EQ(back.half, s.half);
    EXPECT_EQ(back.wide, s.wide);
    // The float is compared exactly because its bits pass through unchanged.
    EXPECT_EQ(back.ratio, s.ratio);
    EXPECT_EQ(back.on, s.on);
    EXPECT_EQ(std::memcmp(back.table, s.table, sizeof s.table), 0);
    EXPECT_STREQ(back.name, "hello");
}

TEST(RecordFields, EveryCutOfTheRecordIsRefusedBothWays) {
    Sample s = Filled();
    RecordSizer sizer;
    s.Fields(sizer);
    std::vector<uint8_t> full(sizer.Size());
    RecordWriter whole(full.data(), full.size());
    ASSERT_TRUE(s.Fields(whole));

    // Every length from 0 up to Size − 1 must fail both ways, which covers a cut inside each field
    // and between fields.
    for (size_t cut = 0; cut < sizer.Size(); ++cut) {
        SCOPED_TRACE(cut);
        // The room is full size, but the writer is told only `cut`, so every byte from `cut` on
        // serves as a guard.
        std::vector<uint8_t> room(sizer.Size(), 0xEE);
        RecordWriter w(room.data(), cut);
        EXPECT_FALSE(s.Fields(w));
        EXPECT_EQ(w.End(), nullptr);
        for (size_t i = cut; i < room.size(); ++i) ASSERT_EQ(room[i], 0xEE) << "written past the room at " << i;

        // The reader sees only `cut` bytes, in a buffer of exactly that size.
        std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        Sample back;
        RecordReader r(part.data(), part.size());
        EXPECT_FALSE(back.Fields(r));
        EXPECT_EQ(r.End(), nullptr);
    }
}

}  // namespace
