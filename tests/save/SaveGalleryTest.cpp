// The gallery lists read from compiled "CGLIST" and "SCENELIST" files, their
// limits, and the seen flags set by file name.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/headless/HeadlessSystem.h"
#include "save/SaveData.h"
#include "scenario/SnrBuffer.h"
#include "tests/support/FakeMainWindow.h"
#include "tools/pksc/Compiler.h"

namespace {

// Fixture whose SetUp installs the headless system before the save data initializes. TearDown
// releases the save data before unsetting the system, so CSaveData never outlives the platform it
// was set up on.
class Gallery : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetSystem(&sys);
        ASSERT_TRUE(data->Initialize());
    }
    void TearDown() override {
        data.reset();
        platform::SetSystem(nullptr);
    }
    // Reads `source` (set-up entries) as the CG list or the scene list.
    void Read(const std::string& source, bool cg) {
        // The source is compiled under the name "LIST", the same name the reader is given below.
        // On failure, the first compiler error is printed with the assertion.
        const pksc::CompileResult r = pksc::CompileText("LIST", source);
        ASSERT_TRUE(r.ok()) << r.errors[0].Format();
        // Build(nullptr) gives the compiled image as raw bytes, which the reader then parses from
        // memory rather than from a file.
        const std::vector<uint8_t> bytes = r.image.Build(nullptr);
        CSnrBuffer reader;
        reader.Initialize();
        ASSERT_TRUE(reader.ReadData("LIST", bytes.data(), bytes.size(), "Pelkora"));
        // The same compiled reader feeds either table; `cg` only chooses which CSaveData parser
        // walks it.
        if (cg) data->ReadCGList(reader);
        else data->ReadSceneList(reader);
    }

    platform::HeadlessSystem sys{platform::HeadlessOptions{}};
    pktest::FakeMainWindow window;
    std::unique_ptr<CSaveData> data = std::make_unique<CSaveData>();
};

TEST_F(Gallery, ASceneIsMarkedByItsFileNameButNotByAShorterOne) {
    // Both lines are "#0 101" scene entries for character 2, kept in file order, so "SCENE01"
    // lands at index 1.
    Read("#0 101, 0, 2, \"OTHER\"\n#0 101, 0, 2, \"SCENE01\"\n", false);
    ASSERT_EQ(data->GetSceneCount(2), 2);
    EXPECT_STREQ(data->GetSceneName(2, 1), "SCENE01");
    // "SCENE0" is a prefix of "SCENE01" and must not match. The next call shows that matching
    // ignores case and an ".MSD" extension.
    data->SetSceneFlag("SCENE0");
    EXPECT_EQ(data->SceneFlag(2, 1), 0);
    data->SetSceneFlag("Scene01.MSD");
    EXPECT_EQ(data->SceneFlag(2, 1), 1);
    EXPECT_EQ(data->SceneFlag(2, 0), 0);
    // SceneFlag returns a writable reference, so the flag is cleared here to prove the bare name
    // sets it again.
    data->SceneFlag(2, 1) = 0;
    data->SetSceneFlag("SCENE01");
    EXPECT_EQ(data->SceneFlag(2, 1), 1);
}

TEST_F(Gallery, CGPagesInFileOrderAndTheirFlags) {
    // Each "#0 100" line adds a CG page: the third value is the name count and the fourth is the
    // character. Character 0 gets pages of two names and one name, character 5 gets one empty
    // page, and the "#0 55" line is not a CG entry.
    Read("#0 100, 0, 2, 0, \"CG01\", \"CG02\"\n"
         "#0 100, 0, 1, 0, \"CG03\"\n"
         "#0 100, 0, 0, 5\n"
         "#0 55, 0, 1, 0, \"NOT\"\n",
         true);
    ASSERT_EQ(data->GetCGPageCount(0), 2);
    EXPECT_STREQ(data->GetCGName(0, 0, 1), "CG02");
    EXPECT_STREQ(data->GetCGName(0, 1, 0), "CG03");
    // A slot past a page's listed names reads as an empty string, not as garbage.
    EXPECT_STREQ(data->GetCGName(0, 1, 1), "");
    EXPECT_EQ(data->GetCGPageCount(5), 1) << "an empty page is a page";
    data->SetCGFlag("cg03.mgd");
    EXPECT_EQ(data->CGFlag(0, 1, 0), 1);
    // "NOT" came only from the "#0 55" line, which was not read as a CG page, so no flag on
    // character 0 changes.
    data->SetCGFlag("NOT");
    EXPECT_EQ(data->CGFlag(0, 0, 0) + data->CGFlag(0, 0, 1), 0);
}

TEST_F(Gallery, EntriesBeyondTheTablesAreSkipped) {
    // 64 bytes is one too many for a name; its 63-byte substring is the longest that is kept.
    const std::string longName(64, 'x');
    std::string cg;
    cg += "#0 100, 0, 1, 20, \"C20\"\n";               // character 20
    cg += "#0 100, 0, 1, -1, \"CM1\"\n";               // character -1
    cg += "#0 100, 0, 3, 1, \"A\", \"B\"\n";           // more names than follow
    cg += "#0 100, 0, -1, 1\n";                        // a negative count
    cg += "#0 100, 0, 1, 1, \"" + longName + "\"\n";   // a 64-byte name
    cg += "#0 100, 0, 1, 1, \"" + longName.substr(1) + "\"\n";  // 63 bytes fit
    for (int i = 0; i < 101; ++i) cg += "#0 100, 0, 1, 2, \"P" + std::to_string(i) + "\"\n";
    Read(cg, true);
    // Of the character 1 lines, only the 63-byte name survives. The count larger than the names
    // given, the negative count and the 64-byte name are each skipped.
    EXPECT_EQ(data->GetCGPageCount(1), 1);
    EXPECT_EQ(data->GetCGName(1, 0, 0), longName.substr(1));
    // All 101 "P" lines go to character 2, so a page limit of 100 keeps P0 through P99.
    EXPECT_EQ(data->GetCGPageCount(2), 100) << "a 101st page is skipped";
    EXPECT_STREQ(data->GetCGName(2, 99, 0), "P99");
    // 19 is the last character inside the table and still gets nothing here, while 20 and -1 lie
    // outside it.
    for (int c : {0, 3, 19}) EXPECT_EQ(data->GetCGPageCount(c), 0);

    std::string scenes;
    // Twenty-one scenes for character 4 exceed its limit by one. The next lines add an
    // out-of-range character 20, a 64-byte name and a line with five parameters.
    for (int i = 0; i < 21; ++i) scenes += "#0 101, 0, 4, \"S" + std::to_string(i) + "\"\n";
    scenes += "#0 101, 0, 20, \"S\"\n#0 101, 0, 4, \"" + longName + "\"\n#0 101, 0, 5, \"A\", \"B\"\n";
    Read(scenes, false);
    EXPECT_EQ(data->GetSceneCount(4), 20) << "a 21st scene is skipped";
    EXPECT_EQ(data->GetSceneCount(5), 0) << "exactly four parameters";
}

TEST_F(Gallery, TwentyNamesFillAPage) {
    // One page with exactly 20 names: the last one, N19, must still be readable at index 19.
    std::string cg = "#0 100, 0, 20, 7";
    for (int i = 0; i < 20; ++i) cg += ", \"N" + std::to_string(i) + "\"";
    Read(cg + "\n", true);
    ASSERT_EQ(data->GetCGPageCount(7), 1);
    EXPECT_STREQ(data->GetCGName(7, 0, 19), "N19");
}

}  // namespace
