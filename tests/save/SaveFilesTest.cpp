// The slot files and CONFIG.SAV as bytes: every field checked at the offset
// the file layout gives it (written out here as numbers, never taken from the
// writer), the refusals of damaged files, where the files are found and what
// a failed write leaves.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/MainWindow.h"
#include "graphics/image/DIBImage.h"
#include "platform/Files.h"
#include "platform/headless/HeadlessSystem.h"
#include "save/SaveData.h"
#include "scenario/MD5.h"
#include "tests/support/FakeMainWindow.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Reads the file's little-endian fields directly, so the expected offsets never depend on the
// writer's own structures.
uint32_t LE32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// Writes a little-endian value in place, for the damaged copies of a file.
void PutLE32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
// Reads up to the first NUL at the offset, as the fixed-size text fields are stored.
std::string Text(const std::vector<uint8_t>& b, size_t at) { return std::string(reinterpret_cast<const char*>(&b[at])); }
std::vector<uint8_t> Bytes(const std::string& path) {
    std::vector<uint8_t> b;
    platform::ReadWholeFile(path, b);
    return b;
}
// The key text of state block k: the lowercase hex MD5 of the title and k.
std::string KeyText(int k) {
    // The same digest the writer uses: the title with the block number appended, such as
    // "Pelkora0". Its 32 hex characters set the block length.
    CMD5 md5;
    md5.setPlainText(("Pelkora" + std::to_string(k)).c_str());
    return md5.getMD5Digest();
}

// data is a unique_ptr so that TearDown can destroy it before the window and the system it depends
// on.
class SaveFiles : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetSystem(&sys);
        window = std::make_unique<pktest::FakeMainWindow>(
            CStartup{game.Path() + "/", user.Path() + "/", CGameConfig::Defaults(), CAppOptions{}});
        data = std::make_unique<CSaveData>();
        ASSERT_TRUE(data->Initialize());
    }
    void TearDown() override {
        data.reset();
        window.reset();
        platform::SetSystem(nullptr);
    }
    // Saves are written under SAVE in the user directory.
    std::string SaveDir() const { return user.Path() + "/SAVE/"; }
    // A game in progress with a state of `stateSize` bytes (byte j is j * 7).
    void FillGame(int32_t stateSize) {
        std::strcpy(data->SubTitle(), "SUB");
        for (int i = 0; i < CSaveData::kVarCount; ++i) data->SetVar(i, i * 3 + 1);
        data->SetSnrName("SCENE01");
        std::strcpy(data->StrVar(5), "str5");
        std::strcpy(data->BGMList(3), "BGM03");
        std::strcpy(data->VoiceList(7), "V07");
        for (int32_t j = 0; j < stateSize; ++j) data->StateBuffer()[j] = static_cast<uint8_t>(j * 7);
        data->StateSize() = stateSize;
    }
    // A thumbnail of one colour through mode 30.
    void SolidThumbnail(uint32_t color) {
        // Mode 30 fills the thumbnail with the colour in the four parameter bytes when
        // CreateSaveSum builds it.
        data->ThumbnailMode() = 30;
        std::memcpy(data->ThumbnailParam(), &color, 4);
        ASSERT_TRUE(data->CreateSaveSum(nullptr));
    }

    pktest::TempDir game, user;
    platform::HeadlessSystem sys{platform::HeadlessOptions{}};
    std::unique_ptr<pktest::FakeMainWindow> window;
    std::unique_ptr<CSaveData> data;
};

// n = 160 * 120 * 4 = 76800 thumbnail bytes. The value at 32 counts from byte 36 through the
// state-size field: 78678 + n - 36 = 78642 + n. After the thumbnail come 1000 variables, a
// 256-byte scenario name, 64-byte strings, BGM names, 34-byte SE slots, voice names, then the
// state size at 78674 + n.
TEST_F(SaveFiles, QuickSaveWithTheStandardThumbnail) {
    FillGame(33);
    SolidThumbnail(0x00123456);
    ASSERT_TRUE(data->SaveGame(0));
    const std::vector<uint8_t> b = Bytes(SaveDir() + "GAME00.SAV");
    const size_t n = 160 * 120 * 4;
    ASSERT_EQ(b.size(), 78678 + n + 33);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 32), CGameConfig::Defaults().saveSignature);
    EXPECT_EQ(LE32(b, 32), 78642 + n);
    EXPECT_EQ(Text(b, 36), "SUB");
    EXPECT_EQ(LE32(b, 100), n);
    EXPECT_EQ(LE32(b, 104), 160u);
    EXPECT_EQ(LE32(b, 108), 120u);
    // Every alpha byte is 255 even though the requested colour had alpha 0.
    for (size_t i = 0; i < n; i += 4) ASSERT_EQ(b[112 + i + 3], 255) << "alpha of pixel " << i / 4;
    EXPECT_EQ(LE32(b, 112), 0xFF123456u) << "the surface's own BGRA bytes";
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(LE32(b, 112 + n + i * 4), i * 3 + 1) << "variable " << i;
    EXPECT_EQ(Text(b, 4112 + n), "SCENE01");
    EXPECT_EQ(Text(b, 4368 + n + 5 * 64), "str5");
    EXPECT_EQ(b[20752 + n], 0) << "image slot 0 is empty";
    EXPECT_EQ(Text(b, 37136 + n + 3 * 64), "BGM03");
    EXPECT_EQ(b[53520 + n], 0) << "no music player: no music";
    for (size_t i = 0; i < 256 * 34; ++i) ASSERT_EQ(b[53586 + n + i], 0) << "free SE slots are 34 zero bytes";
    EXPECT_EQ(Text(b, 62290 + n + 7 * 64), "V07");
    EXPECT_EQ(LE32(b, 78674 + n), 33u);
    const std::string key0 = KeyText(0), key1 = KeyText(1);
    // The state is stored XORed with the key text, one 32-byte block per key. Byte j of block 0
    // uses key0[j], and state byte 32 starts block 1 with key1[0].
    for (size_t j = 0; j < 32; ++j) EXPECT_EQ(b[78678 + n + j] ^ key0[j], static_cast<uint8_t>(j * 7));
    EXPECT_EQ(b.back(), static_cast<uint8_t>((32 * 7) ^ key1[0])) << "byte 32 is block 1's first";
}

// With the thumbnail released, its size field is 0 and no pixels are written. The variables start
// at 112 and the file is the fixed 78678 bytes with no state.
TEST_F(SaveFiles, WithoutAThumbnailTheFieldsStartAt112) {
    FillGame(0);
    data->Thumbnail()->Release();
    ASSERT_TRUE(data->SaveGame(5));
    const std::vector<uint8_t> b = Bytes(SaveDir() + "GAME05.SAV");
    ASSERT_EQ(b.size(), 78678u) << "B = 0 ends right after the size";
    EXPECT_EQ(LE32(b, 32), 78642u);
    EXPECT_EQ(LE32(b, 100), 0u);
    EXPECT_EQ(LE32(b, 112), 1u);
    EXPECT_EQ(LE32(b, 112 + 4 * 999), 999u * 3 + 1);
    EXPECT_EQ(LE32(b, 78674), 0u);
}

// A second CSaveData reads back every slot field and the unscrambled state. GetSubTitle hands back
// a new thumbnail that the caller owns, hence the unique_ptr.
TEST_F(SaveFiles, RoundTripThroughAFreshSaveData) {
    FillGame(1000);
    SolidThumbnail(0x00ABCDEF);
    ASSERT_TRUE(data->SaveGame(12));
    CSaveData other;
    ASSERT_TRUE(other.Initialize());
    ASSERT_TRUE(other.LoadGame(12));
    EXPECT_STREQ(other.SubTitle(), "SUB");
    EXPECT_STREQ(other.GetSnrName(), "SCENE01");
    EXPECT_EQ(other.GetVar(999), 999 * 3 + 1);
    EXPECT_EQ(other.GetVar(1000), 0) << "globals travel in CONFIG.SAV";
    EXPECT_STREQ(other.StrVar(5), "str5");
    EXPECT_STREQ(other.BGMList(3), "BGM03");
    EXPECT_STREQ(other.VoiceList(7), "V07");
    ASSERT_EQ(other.StateSize(), 1000);
    EXPECT_EQ(std::memcmp(other.StateBuffer(), data->StateBuffer(), 1000), 0) << "unscrambled";
    EXPECT_EQ(other.Thumbnail()->GetPixels()[0], 0xFFABCDEFu);
    char subtitle[64];
    CDIBImage* thumb = nullptr;
    uint64_t time = 0;
    ASSERT_TRUE(other.GetSubTitle(12, subtitle, &thumb, &time));
    std::unique_ptr<CDIBImage> owned(thumb);
    EXPECT_STREQ(subtitle, "SUB");
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->GetWidth(), 160);
    EXPECT_EQ(thumb->GetPixels()[160 * 120 - 1], 0xFFABCDEFu);
    EXPECT_GT(time, 1600000000u);
}

// Slots run from 0 to 99. Every entry point refuses other numbers before touching a file.
TEST_F(SaveFiles, SlotsOutsideTheRangeAreRefused) {
    for (int32_t slot : {-1, 100}) {
        EXPECT_FALSE(data->SaveGame(slot));
        EXPECT_FALSE(data->LoadGame(slot));
        EXPECT_FALSE(data->GetSubTitle(slot, nullptr, nullptr, nullptr));
    }
    EXPECT_FALSE(data->LoadGame(3)) << "a missing slot";
}

// Everything a refused load must leave as it was.
struct Members {
    std::vector<int32_t> vars;
    std::string subtitle, snr, str, bgm, voice;
    std::vector<uint8_t> state;
    uint32_t pixel;
    int32_t width;
    // Snapshots every member a load writes. The defaulted == compares them all at once.
    explicit Members(CSaveData& d)
        : vars(d.Vars(), d.Vars() + CSaveData::kVarCount), subtitle(d.SubTitle()), snr(d.GetSnrName()),
          str(d.StrVar(5)), bgm(d.BGMList(3)), voice(d.VoiceList(7)),
          state(d.StateBuffer(), d.StateBuffer() + d.StateSize()), pixel(d.Thumbnail()->GetPixels()[0]),
          width(d.Thumbnail()->GetWidth()) {}
    bool operator==(const Members&) const = default;
};

struct SlotDamage {
    const char* name;
    void (*damage)(std::vector<uint8_t>& b);
};
// Lets gtest print the case name instead of the raw bytes of the struct.
void PrintTo(const SlotDamage& c, std::ostream* os) { *os << c.name; }

// 160 * 120 * 4, the thumbnail bytes of a standard slot file.
constexpr size_t kN = 76800;
// Each case breaks one check: a thumbnail size no file can hold, a state over 1 MiB or negative, a
// block size 4 bytes larger than the file, and a thumbnail size that no longer equals width *
// height * 4. Others set a width over 800, drop the last byte, cut below the smallest header, or
// change the signature.
const SlotDamage kSlotDamages[] = {
    {"HugeThumbnail", [](std::vector<uint8_t>& b) { PutLE32(b, 100, 0x7FFFFFFF); }},
    {"StateOver1MiB", [](std::vector<uint8_t>& b) { PutLE32(b, 78674 + kN, (1u << 20) + 1); }},
    {"NegativeState", [](std::vector<uint8_t>& b) { PutLE32(b, 78674 + kN, 0xFFFFFFFFu); }},
    {"LyingBlockSize", [](std::vector<uint8_t>& b) { PutLE32(b, 32, 78642 + kN + 4); }},
    {"SizeNotWidthByHeight", [](std::vector<uint8_t>& b) { PutLE32(b, 104, 161); }},
    {"WidthOver800", [](std::vector<uint8_t>& b) {
         PutLE32(b, 104, 801);
         PutLE32(b, 108, 24);
     }},
    {"OneByteShort", [](std::vector<uint8_t>& b) { b.pop_back(); }},
    {"ShorterThanAnyHeader", [](std::vector<uint8_t>& b) { b.resize(78677); }},
    {"OtherSignature", [](std::vector<uint8_t>& b) { b[0] = 'x'; }},
};

// Reuses the SaveFiles fixture and adds one damage case per instance.
class SlotRefusal : public SaveFiles, public ::testing::WithParamInterface<SlotDamage> {};

// After the damage, memory is set to values unlike the file's. A partial load would change at
// least one of them and show up in the comparison.
TEST_P(SlotRefusal, LeavesEveryMemberAsItWas) {
    FillGame(33);
    SolidThumbnail(0x00112233);
    ASSERT_TRUE(data->SaveGame(1));
    std::vector<uint8_t> b = Bytes(SaveDir() + "GAME01.SAV");
    GetParam().damage(b);
    ASSERT_TRUE(pktest::WriteFile(SaveDir() + "GAME01.SAV", b));
    // Different values in memory, so that any change shows.
    std::strcpy(data->SubTitle(), "MEMORY");
    data->SetVar(0, -5);
    data->SetSnrName("OTHER");
    data->StateSize() = 3;
    const Members before(*data);
    EXPECT_FALSE(data->LoadGame(1));
    EXPECT_TRUE(Members(*data) == before);
    char subtitle[64] = "x";
    CDIBImage* thumb = nullptr;
    // GetSubTitle refuses the same damaged file, leaves the thumbnail null and clears the
    // subtitle.
    EXPECT_FALSE(data->GetSubTitle(1, subtitle, &thumb, nullptr));
    EXPECT_EQ(thumb, nullptr);
    EXPECT_EQ(subtitle[0], 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SlotRefusal, ::testing::ValuesIn(kSlotDamages),
                         [](const ::testing::TestParamInfo<SlotDamage>& p) { return std::string(p.param.name); });

// The default signature is saved, then uppercased, and one extra byte is appended. Both the header
// read and the full load accept it; variable 3 reads back as 3 * 3 + 1 = 10.
TEST_F(SaveFiles, TheSignatureInOtherCaseAndTrailingBytesAreAccepted) {
    FillGame(4);
    ASSERT_TRUE(data->SaveGame(1));
    std::vector<uint8_t> b = Bytes(SaveDir() + "GAME01.SAV");
    for (size_t i = 0; i < 32; ++i) b[i] = static_cast<uint8_t>(std::toupper(b[i]));
    b.push_back(0xEE);
    ASSERT_TRUE(pktest::WriteFile(SaveDir() + "GAME01.SAV", b));
    data->SetVar(3, 0);
    EXPECT_TRUE(data->GetSubTitle(1, nullptr, nullptr, nullptr));
    EXPECT_TRUE(data->LoadGame(1));
    EXPECT_EQ(data->GetVar(3), 10);
}

// Starts from a valid slot file, then overwrites the 64-byte subtitle field at bytes 36 to 99.
TEST_F(SaveFiles, NamesThatDoNotFitAreCutOnACharacterBoundary) {
    FillGame(0);
    ASSERT_TRUE(data->SaveGame(1));
    std::vector<uint8_t> b = Bytes(SaveDir() + "GAME01.SAV");
    // A subtitle of 62 letters and a two-byte character filling all 64 bytes, without a NUL.
    std::memset(&b[36], 'a', 62);
    b[98] = 0x82;
    b[99] = 0xA0;
    ASSERT_TRUE(pktest::WriteFile(SaveDir() + "GAME01.SAV", b));
    ASSERT_TRUE(data->LoadGame(1));
    EXPECT_EQ(std::strlen(data->SubTitle()), 62u) << "the character that would lose its NUL is dropped whole";
}

// CONFIG.SAV.

TEST_F(SaveFiles, AnEmptyTableGivesTheSmallestConfigFile) {
    // CONFIG.SAV holds variables 1000 to 1999 at bytes 0 to 3999 and the read-text count at 4000.
    // After the read-text records come 40000 CG-flag bytes, 400 scene-flag bytes and the 32-byte
    // configuration record: 4004 + 40000 + 400 + 32 = 44436.
    data->SetVar(1000, 11);
    data->SetVar(1999, 22);
    ASSERT_TRUE(data->SaveConfig());
    const std::vector<uint8_t> b = Bytes(SaveDir() + "CONFIG.SAV");
    ASSERT_EQ(b.size(), 44436u);
    EXPECT_EQ(LE32(b, 0), 11u);
    EXPECT_EQ(LE32(b, 3996), 22u);
    EXPECT_EQ(LE32(b, 4000), 0u);
    const uint8_t record[32] = {0, 0, 0, 0, 1, 0, 0, 0, 128, 0, 0, 0, 128, 0, 0, 0,
                                1, 1, 1, 0, 128, 0, 0, 0, 128, 0, 0, 0, 128, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&b[44404], record, 32), 0) << "the default configuration record ends the file";
}

// Each record is a 256-byte name, a 4-byte array size and the bit array. Flag k is bit k % 8 of
// byte k / 8, so flag 3 is 8 in byte 0 and flag 9000 is bit 0 of byte 1125. "CHECKED" is saved
// even though it was only checked.
TEST_F(SaveFiles, ReadTextRecordsAtTheirOffsets) {
    data->SetSnrName("START.MSD");
    data->SetKidokuFlag(3);
    data->SetSnrName("NEW");
    data->SetKidokuFlag(9000);
    data->SetSnrName("CHECKED");
    EXPECT_FALSE(data->CheckKidokuFlag(0));
    data->CGFlag(1, 2, 3) = 1;
    data->SceneFlag(19, 19) = 1;
    ASSERT_TRUE(data->SaveConfig());
    const std::vector<uint8_t> b = Bytes(SaveDir() + "CONFIG.SAV");
    ASSERT_EQ(b.size(), 44436u + 3 * 260 + 1024 + 2048 + 1024);
    EXPECT_EQ(LE32(b, 4000), 3u);
    size_t at = 4004;
    EXPECT_EQ(Text(b, at), "START") << "the name up to its first '.'";
    for (size_t i = 5; i < 256; ++i) ASSERT_EQ(b[at + i], 0);
    EXPECT_EQ(LE32(b, at + 256), 1024u);
    EXPECT_EQ(b[at + 260], 1 << 3);
    at += 260 + 1024;
    EXPECT_EQ(Text(b, at), "NEW");
    EXPECT_EQ(LE32(b, at + 256), 2048u) << "message 9000 needs 1126 bytes";
    EXPECT_EQ(b[at + 260 + 1125], 1);
    at += 260 + 2048;
    EXPECT_EQ(Text(b, at), "CHECKED");
    EXPECT_EQ(LE32(b, at + 256), 1024u);
    for (size_t i = 0; i < 1024; ++i) ASSERT_EQ(b[at + 260 + i], 0) << "only checked: all zero";
    at += 260 + 1024;
    // CG flags are indexed [i][j][k] with strides of 100 * 20 and 20, and the 20 by 20 scene flags
    // follow 40000 bytes on.
    EXPECT_EQ(b[at + (1 * 100 + 2) * 20 + 3], 1) << "CG flag [1][2][3]";
    EXPECT_EQ(b[at + 40000 + 19 * 20 + 19], 1) << "scene flag [19][19]";

    CSaveData other;
    ASSERT_TRUE(other.Initialize());
    other.SetSnrName("start");
    EXPECT_TRUE(other.CheckKidokuFlag(3));
    other.SetSnrName("NEW");
    EXPECT_TRUE(other.CheckKidokuFlag(9000));
    EXPECT_EQ(other.CGFlag(1, 2, 3), 1);
    EXPECT_EQ(other.SceneFlag(19, 19), 1);
}

// Out-of-range values are written as they are and clamped only when read: 999 to 255, -4 to 0, and
// any nonzero switch to 1.
TEST_F(SaveFiles, TheConfigurationIsClampedOnLoad) {
    data->Config().textSpeed = 999;
    data->Config().seVolume = -4;
    data->Config().fullScreen = 7;
    data->Config().bgmOn = 9;
    ASSERT_TRUE(data->SaveConfig());
    CSaveData other;
    ASSERT_TRUE(other.Initialize());
    EXPECT_EQ(other.Config().textSpeed, 255);
    EXPECT_EQ(other.Config().seVolume, 0);
    EXPECT_EQ(other.Config().fullScreen, 1);
    EXPECT_EQ(other.Config().bgmOn, 1);
}

// 4260 is 4004 + 256, the first record's array size. 1025 bytes would run into the CG flags; a
// count of 2 promises a record the file lacks.
struct ConfigDamage {
    const char* name;
    void (*damage)(std::vector<uint8_t>& b);
};
void PrintTo(const ConfigDamage& c, std::ostream* os) { *os << c.name; }

// A file with one record (name "A", 1024 bytes) is 44436 + 260 + 1024 bytes.
const ConfigDamage kConfigDamages[] = {
    {"Short", [](std::vector<uint8_t>& b) { b.resize(44435); }},
    {"TooManyRecords", [](std::vector<uint8_t>& b) { PutLE32(b, 4000, 1001); }},
    {"NegativeCount", [](std::vector<uint8_t>& b) { PutLE32(b, 4000, 0xFFFFFFFFu); }},
    {"NegativeBits", [](std::vector<uint8_t>& b) { PutLE32(b, 4260, 0xFFFFFFFFu); }},
    {"BitsIntoTheTail", [](std::vector<uint8_t>& b) { PutLE32(b, 4260, 1025); }},
    {"OneByteShort", [](std::vector<uint8_t>& b) { b.pop_back(); }},
    {"SecondRecordMissing", [](std::vector<uint8_t>& b) { PutLE32(b, 4000, 2); }},
};

class ConfigRefusal : public SaveFiles, public ::testing::WithParamInterface<ConfigDamage> {};

// A refused CONFIG.SAV makes LoadConfig fail without changing memory. A fresh Initialize falls
// back to defaults, shows exactly one message box, and renames the file to CONFIG.SAV.bad.
TEST_P(ConfigRefusal, DefaultsAndTheFileKeptAside) {
    data->SetVar(1500, 42);
    data->SetSnrName("A");
    data->SetKidokuFlag(1);
    ASSERT_TRUE(data->SaveConfig());
    std::vector<uint8_t> b = Bytes(SaveDir() + "CONFIG.SAV");
    ASSERT_EQ(b.size(), 44436u + 260 + 1024);
    GetParam().damage(b);
    ASSERT_TRUE(pktest::WriteFile(SaveDir() + "CONFIG.SAV", b));
    EXPECT_FALSE(data->LoadConfig());
    EXPECT_EQ(data->GetVar(1500), 42) << "nothing changed";
    const size_t boxes = sys.Boxes().size();
    CSaveData other;
    ASSERT_TRUE(other.Initialize());
    EXPECT_EQ(other.GetVar(1500), 0);
    EXPECT_EQ(other.Config().textSpeed, 128);
    ASSERT_EQ(sys.Boxes().size(), boxes + 1);
    EXPECT_EQ(sys.Boxes().back(), "Pelkora|セーブデータの読み込みに失敗しました。\nCONFIG.SAV");
    EXPECT_FALSE(fs::exists(SaveDir() + "CONFIG.SAV"));
    EXPECT_EQ(Bytes(SaveDir() + "CONFIG.SAV.bad"), b) << "kept aside for the next save not to destroy it";
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigRefusal, ::testing::ValuesIn(kConfigDamages),
                         [](const ::testing::TestParamInfo<ConfigDamage>& p) { return std::string(p.param.name); });

// 200 bytes of 'n' still end in NUL inside the 256-byte field. The load keeps only the first 63
// characters rather than refusing the file.
TEST_F(SaveFiles, ALongRecordNameIsCutNotRefused) {
    data->SetSnrName("A");
    data->SetKidokuFlag(1);
    ASSERT_TRUE(data->SaveConfig());
    std::vector<uint8_t> b = Bytes(SaveDir() + "CONFIG.SAV");
    std::memset(&b[4004], 'n', 200);
    ASSERT_TRUE(pktest::WriteFile(SaveDir() + "CONFIG.SAV", b));
    ASSERT_TRUE(data->LoadConfig());
    EXPECT_EQ(std::strlen(data->KidokuTable()[0].name), 63u);
}

// Where the files are.

TEST_F(SaveFiles, LookupIgnoresCaseAndSavingKeepsTheExistingName) {
    // The directory and the slot are renamed to lowercase. Lookups still find them, and both saves
    // write into the existing names instead of creating a second SAVE directory.
    FillGame(2);
    ASSERT_TRUE(data->SaveGame(1));
    fs::rename(user.Path() + "/SAVE", user.Path() + "/save");
    fs::rename(user.Path() + "/save/GAME01.SAV", user.Path() + "/save/game01.sav");
    data->SetVar(0, 123);
    EXPECT_TRUE(data->GetSubTitle(1, nullptr, nullptr, nullptr));
    ASSERT_TRUE(data->SaveGame(1));
    ASSERT_TRUE(data->SaveConfig());
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(user.Path() + "/save")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"CONFIG.SAV", "game01.sav"})) << "one file per slot";
    EXPECT_FALSE(fs::exists(user.Path() + "/SAVE"));
    data->SetVar(0, 0);
    ASSERT_TRUE(data->LoadGame(1));
    EXPECT_EQ(data->GetVar(0), 123);
}

// Saves moved to the game directory's "Save" are read when the user directory has none. Making the
// game directory read-only shows that a save still lands in the user directory, whose copy then
// wins. The permission is restored so the temporary directory can be removed.
TEST_F(SaveFiles, TheGameDirectorysSavesAreReadWhenTheWriteDirectoryHasNone) {
    FillGame(2);
    data->SetVar(1200, 5);
    ASSERT_TRUE(data->SaveGame(2));
    ASSERT_TRUE(data->SaveConfig());
    fs::rename(user.Path() + "/SAVE", game.Path() + "/Save");
    fs::permissions(game.Path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    CSaveData other;
    ASSERT_TRUE(other.Initialize());
    EXPECT_EQ(other.GetVar(1200), 5) << "CONFIG.SAV from the game directory";
    ASSERT_TRUE(other.LoadGame(2));
    EXPECT_EQ(other.GetVar(1), 4);
    other.SetVar(1, 77);
    ASSERT_TRUE(other.SaveGame(2)) << "writes go to the write directory";
    EXPECT_TRUE(fs::exists(SaveDir() + "GAME02.SAV"));
    ASSERT_TRUE(other.LoadGame(2));
    EXPECT_EQ(other.GetVar(1), 77) << "the write directory's file comes first";
    fs::permissions(game.Path(), fs::perms::owner_all, fs::perm_options::add);
}

TEST_F(SaveFiles, LeftoverTemporaryFilesAreRemovedAtStart) {
    ASSERT_TRUE(data->SaveConfig());
    ASSERT_TRUE(pktest::WriteFile(SaveDir() + "GAME01.SAV.tmpAb12Cd", "half"));
    ASSERT_TRUE(pktest::WriteFile(SaveDir() + "CONFIG.SAV.tmpXXXXXX", "half"));
    ASSERT_TRUE(pktest::WriteFile(SaveDir() + "notes.txt", "mine"));
    CSaveData other;
    ASSERT_TRUE(other.Initialize());
    EXPECT_FALSE(fs::exists(SaveDir() + "GAME01.SAV.tmpAb12Cd"));
    EXPECT_FALSE(fs::exists(SaveDir() + "CONFIG.SAV.tmpXXXXXX"));
    EXPECT_TRUE(fs::exists(SaveDir() + "notes.txt"));
    EXPECT_TRUE(fs::exists(SaveDir() + "CONFIG.SAV"));
}

// Failed writes.

TEST_F(SaveFiles, ASaveDirectoryThatIsAFileRefusesEveryWrite) {
    // SAVE exists as a plain file, so both writes fail and its contents stay unchanged.
    ASSERT_TRUE(pktest::WriteFile(user.File("SAVE"), "not a directory"));
    EXPECT_FALSE(data->SaveGame(1));
    EXPECT_FALSE(data->SaveConfig());
    EXPECT_EQ(pktest::ReadFile(user.File("SAVE")), "not a directory");
}

TEST_F(SaveFiles, AReadOnlyWriteDirectoryRefusesTheWrite) {
    // Root ignores permission bits, so the refusal cannot be observed there.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    ASSERT_TRUE(data->SaveGame(1));
    const std::vector<uint8_t> before = Bytes(SaveDir() + "GAME01.SAV");
    // Without write permission on SAVE nothing can be created in it, and the old slot file must
    // stay byte for byte the same.
    fs::permissions(SaveDir(), fs::perms::owner_write, fs::perm_options::remove);
    data->SetVar(0, 99);
    EXPECT_FALSE(data->SaveGame(1));
    EXPECT_FALSE(data->SaveConfig());
    fs::permissions(SaveDir(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(Bytes(SaveDir() + "GAME01.SAV"), before);
}

// A full disk, as a file-size limit in a child process: the short write is a
// failure and the old file stays whole.
TEST_F(SaveFiles, AShortWriteFailsAndKeepsTheOldFile) {
    // The limit is set in a child, so the test process itself can still write. SIGXFSZ is ignored
    // so that an oversized write returns an error instead of killing the child. 40000 bytes is
    // below both CONFIG.SAV's minimum of 44436 and a slot's fixed 78678. _exit skips the test
    // framework's cleanup in the child.
    FillGame(8);
    ASSERT_TRUE(data->SaveGame(1));
    ASSERT_TRUE(data->SaveConfig());
    const std::vector<uint8_t> slot = Bytes(SaveDir() + "GAME01.SAV");
    const std::vector<uint8_t> config = Bytes(SaveDir() + "CONFIG.SAV");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{40000, 40000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        data->SetVar(0, 1234);
        data->SetVar(1000, 1234);
        const bool slotFailed = !data->SaveGame(1);
        const bool configFailed = !data->SaveConfig();
        ::_exit(slotFailed && configFailed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "both writes report the failure";
    EXPECT_EQ(Bytes(SaveDir() + "GAME01.SAV"), slot);
    EXPECT_EQ(Bytes(SaveDir() + "CONFIG.SAV"), config);
    // A failed write may not leave its temporary file behind.
    for (const auto& e : fs::directory_iterator(SaveDir()))
        EXPECT_FALSE(platform::IsAtomicTempName(e.path().filename())) << e.path();
}

// A non-empty directory now stands where CONFIG.SAV was, so the queued background write fails.
// Once the directory is removed, the next queued write succeeds and brings no new message.
TEST_F(SaveFiles, AFailedBackgroundWriteIsToldOnceAndRetried) {
    ASSERT_TRUE(data->SaveConfig());
    const std::vector<uint8_t> before = Bytes(SaveDir() + "CONFIG.SAV");
    // The writer cannot replace a directory with a file.
    fs::remove(SaveDir() + "CONFIG.SAV");
    fs::create_directory(SaveDir() + "CONFIG.SAV");
    pktest::WriteFile(SaveDir() + "CONFIG.SAV/keep", "x");
    data->SetVar(1000, 9);
    ASSERT_TRUE(data->PostConfig());
    // FlushConfig waits for the queued write, so CheckWriteFailure sees its outcome.
    data->FlushConfig();
    const size_t boxes = sys.Boxes().size();
    data->CheckWriteFailure();
    data->CheckWriteFailure();
    ASSERT_EQ(sys.Boxes().size(), boxes + 1) << "once";
    EXPECT_EQ(sys.Boxes().back(), "Pelkora|セーブデータの書き込みに失敗しました。");
    fs::remove_all(SaveDir() + "CONFIG.SAV");
    ASSERT_TRUE(data->PostConfig());
    data->FlushConfig();
    data->CheckWriteFailure();
    EXPECT_EQ(sys.Boxes().size(), boxes + 1);
    EXPECT_EQ(LE32(Bytes(SaveDir() + "CONFIG.SAV"), 0), 9u) << "the next load point's write succeeded";
    (void)before;
}

// Fifty posts queued back to back must end with the file holding the last value.
TEST_F(SaveFiles, TheNewestQueuedConfigurationWins) {
    for (int32_t v = 1; v <= 50; ++v) {
        data->SetVar(1000, v);
        ASSERT_TRUE(data->PostConfig());
    }
    data->FlushConfig();
    EXPECT_EQ(LE32(Bytes(SaveDir() + "CONFIG.SAV"), 0), 50u);
}

}  // namespace

namespace {

// A child saving slot 1 and CONFIG.SAV in a loop, each generation g with
// every variable g and read flag g set, is killed at moments spread over its
// writes. Each time both files pass the checks and hold one whole generation.
TEST_F(SaveFiles, AKillDuringTheWritesLosesNothing) {
    // One generation: every variable, read flag g under "KILL", and a 64-byte state filled with
    // g's low byte, so a file mixing two generations shows.
    const auto generation = [](CSaveData& d, int32_t g) {
        for (int32_t i = 0; i < CSaveData::kVarCount; ++i) d.SetVar(i, g);
        d.SetSnrName("KILL");
        d.SetKidokuFlag(g);
        d.StateSize() = 64;
        std::memset(d.StateBuffer(), g & 0xFF, 64);
    };
    generation(*data, 0);
    ASSERT_TRUE(data->SaveGame(1));
    ASSERT_TRUE(data->SaveConfig());
    int32_t lastSeen = 0;
    // Fifty kills, at k * 1500 + 100 microseconds after the fork.
    for (int k = 0; k < 50; ++k) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Generations start after the last one seen, so they only rise. A failed write ends
            // the child normally, which the signal check after the kill reports.
            for (int32_t g = lastSeen + 1;; ++g) {
                generation(*data, g);
                if (!data->SaveGame(1) || !data->SaveConfig()) ::_exit(1);
            }
        }
        // From 0 to about 75 ms: before, inside and between the writes, on a loaded machine too.
        ::usleep(static_cast<useconds_t>(k * 1500 + 100));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed a write at kill " << k;
        CSaveData fresh;
        ASSERT_TRUE(fresh.Initialize());
        // Both files must load after every kill. The slot is written before CONFIG.SAV, so the
        // config generation equals the slot's or is one behind.
        ASSERT_TRUE(fresh.LoadGame(1)) << "kill " << k;
        const int32_t slotGen = fresh.GetVar(0);
        for (int32_t i = 0; i < 1000; ++i) ASSERT_EQ(fresh.GetVar(i), slotGen) << "slot variable " << i;
        ASSERT_EQ(fresh.StateSize(), 64);
        EXPECT_EQ(fresh.StateBuffer()[63], slotGen & 0xFF);
        const int32_t configGen = fresh.GetVar(1000);
        for (int32_t i = 1000; i < 2000; ++i) ASSERT_EQ(fresh.GetVar(i), configGen) << "global " << i;
        fresh.SetSnrName("KILL");
        EXPECT_TRUE(fresh.CheckKidokuFlag(configGen)) << "the read flags of the same generation";
        EXPECT_GE(slotGen, lastSeen);
        EXPECT_GE(configGen, slotGen - 1);
        EXPECT_LE(configGen, slotGen);
        // The next child continues from the config's generation, which is the older of the two
        // files.
        lastSeen = configGen;
    }
    EXPECT_GT(lastSeen, 0) << "the child wrote at least one generation";
}

}  // namespace
