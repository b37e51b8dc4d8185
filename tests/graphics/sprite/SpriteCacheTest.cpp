// CSpriteCache: shared pictures, reference counts, most-recently-used order,
// the pixel budget and the 256-entry limit.

#include "graphics/sprite/SpriteCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "graphics/sprite/DIBSprite.h"
#include "resources/FileJoin.h"
#include "tests/graphics/sprite/SpriteFixture.h"

namespace {

constexpr int64_t kMiB = 1024 * 1024;

class SpriteCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(mDir.File("MGD"));
        // 1024 x 1024 pictures of one colour: 4 MiB of pixels, a few bytes of SGD.
        for (const char* name : {"A", "B", "C", "D", "E", "F"}) Write(std::string(name) + ".MGD", 1024, 1024);
        Write("GAME_P.MGD", 2, 2);
        Write(std::string(27, 'L') + ".MGD", 1, 1);  // 31 bytes
        Write(std::string(28, 'L') + ".MGD", 1, 1);  // 32 bytes
        ASSERT_TRUE(mJoin.Initialize(mDir.Path().c_str(), "MGD", ".MGD"));
        ASSERT_TRUE(mCache.Initialize(&mJoin));
    }

    // Pictures of one colour, encoded once per size.
    void Write(const std::string& name, int32_t width, int32_t height) {
        static std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> encoded;
        std::vector<uint8_t>& mgd = encoded[{width, height}];
        if (mgd.empty()) {
            const std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFF336699);
            std::string why;
            ASSERT_TRUE(BuildMgd(kMgdSGD, width, height, pixels.data(), {}, 4, mgd, why)) << why;
        }
        pktest::WriteFile(mDir.File("MGD/" + name), std::string(mgd.begin(), mgd.end()));
    }

    pktest::TempDir mDir;
    CFileJoin mJoin;
    CSpriteCache mCache;
};

TEST_F(SpriteCacheTest, SharedPictureAndReferences) {
    CDIBSprite* first = mCache.Read("GAME_P.MGD");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mCache.Read("GAME_P.MGD"), first);
    EXPECT_EQ(mCache.GetReferences(first), 2);
    EXPECT_EQ(mCache.GetTotal(), 16);
    EXPECT_STREQ(mCache.GetDataID(first), "GAME_P.MGD");
    mCache.Free(first);
    mCache.Free(first);
    EXPECT_EQ(mCache.GetReferences(first), 0);
    EXPECT_EQ(mCache.Peek("GAME_P.MGD"), first);  // kept while under the budget
    mCache.Free(first);                            // a second Free too many
    EXPECT_EQ(mCache.GetReferences(first), 0);
    EXPECT_EQ(mCache.Read("GAME_P.MGD"), first);
    EXPECT_EQ(mCache.GetReferences(first), 1);
}

TEST_F(SpriteCacheTest, KeysAreCaseSensitive) {
    CDIBSprite* upper = mCache.Read("GAME_P.MGD");
    CDIBSprite* lower = mCache.Read("game_p.mgd");
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(mCache.GetUsedCount(), 2);
}

TEST_F(SpriteCacheTest, FailedReadsCacheNothing) {
    for (const char* name : {"MISSING.MGD", "MOVIE.mpg", "MOVIE.MPG", "MOVIE.mpga", "dir.mpg\\PIC", ""}) {
        EXPECT_EQ(mCache.Read(name), nullptr) << name;
    }
    EXPECT_EQ(mCache.Read(nullptr), nullptr);
    EXPECT_EQ(mCache.GetUsedCount(), 0);
    EXPECT_EQ(mCache.GetTotal(), 0);
    const std::string trace = pktest::Traced([&] { mCache.Read("OPENING.mpg"); });
    EXPECT_NE(trace.find("not supported yet"), std::string::npos);
}

TEST_F(SpriteCacheTest, NamesOf32BytesAreRefusedEverywhere) {
    const std::string ok(27, 'L'), tooLong(28, 'L');
    EXPECT_NE(mCache.Read((ok + ".MGD").c_str()), nullptr);
    EXPECT_EQ(mCache.Read((tooLong + ".MGD").c_str()), nullptr);

    auto* sprite = new CDIBSprite();
    ASSERT_TRUE(sprite->Create(2, 2));
    sprite->SetName((tooLong + ".MGD").c_str());
    EXPECT_FALSE(mCache.Add(sprite));
    EXPECT_EQ(mCache.GetDataID(sprite), nullptr);
    delete sprite;
}

TEST_F(SpriteCacheTest, AddedSprites) {
    auto* built = new CDIBSprite();
    ASSERT_TRUE(built->Create(4, 4));
    ASSERT_TRUE(mCache.Add(built));
    EXPECT_EQ(mCache.GetReferences(built), 1);
    EXPECT_STREQ(mCache.GetDataID(built), built->GetName());
    EXPECT_EQ(mCache.Read(built->GetName()), built);  // found by its name like any picture
    EXPECT_EQ(mCache.GetTotal(), 64);

    // A second sprite under a cached name is refused and the cache is unchanged.
    CDIBSprite twin;
    ASSERT_TRUE(twin.Create(8, 8));
    twin.SetName(built->GetName());
    EXPECT_FALSE(mCache.Add(&twin));
    EXPECT_FALSE(mCache.Add(built));
    EXPECT_EQ(mCache.GetUsedCount(), 1);
    EXPECT_EQ(mCache.GetTotal(), 64);
    EXPECT_EQ(mCache.GetDataID(&twin), nullptr);
    EXPECT_FALSE(mCache.Add(nullptr));
}

TEST_F(SpriteCacheTest, OverBudgetFreeEvictsOldestUnreferencedFirst) {
    CDIBSprite* p[6];
    const char* names[6] = {"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 5; ++i) ASSERT_NE(p[i] = mCache.Read(names[i]), nullptr);
    EXPECT_EQ(mCache.GetTotal(), 20 * kMiB);
    for (int i = 0; i < 3; ++i) mCache.Free(p[i]);  // A, B, C unreferenced; total at the budget: nothing goes
    EXPECT_EQ(mCache.GetUsedCount(), 5);

    // Reading never evicts; the cache may pass the budget until the next Free.
    ASSERT_NE(p[5] = mCache.Read("F"), nullptr);
    EXPECT_EQ(mCache.GetTotal(), 24 * kMiB);
    mCache.Free(p[5]);
    // A (the oldest) and B go; the total is then below the budget, so C stays.
    EXPECT_EQ(mCache.Peek("A"), nullptr);
    EXPECT_EQ(mCache.Peek("B"), nullptr);
    EXPECT_EQ(mCache.Peek("C"), p[2]);
    EXPECT_EQ(mCache.Peek("F"), p[5]);
    EXPECT_EQ(mCache.GetTotal(), 16 * kMiB);
}

TEST_F(SpriteCacheTest, ReferencedPicturesAreNeverEvicted) {
    CDIBSprite* p[6];
    const char* names[6] = {"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 6; ++i) ASSERT_NE(p[i] = mCache.Read(names[i]), nullptr);
    mCache.Free(nullptr);  // a picture the cache does not hold runs the budget check only
    EXPECT_EQ(mCache.GetUsedCount(), 6);
    EXPECT_EQ(mCache.GetTotal(), 24 * kMiB);
    mCache.Free(p[3]);  // D is the only unreferenced one
    EXPECT_EQ(mCache.Peek("D"), nullptr);
    EXPECT_EQ(mCache.GetUsedCount(), 5);
}

TEST_F(SpriteCacheTest, RecentUseProtectsFromEviction) {
    CDIBSprite* p[6];
    const char* names[6] = {"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 5; ++i) ASSERT_NE(p[i] = mCache.Read(names[i]), nullptr);
    for (int i = 0; i < 5; ++i) mCache.Free(p[i]);
    // A is used again, so B is now the least recently used.
    mCache.Free(mCache.Read("A"));
    ASSERT_NE(p[5] = mCache.Read("F"), nullptr);
    mCache.Free(p[5]);
    EXPECT_EQ(mCache.Peek("B"), nullptr);
    EXPECT_NE(mCache.Peek("A"), nullptr);
    EXPECT_EQ(mCache.GetTotal(), 20 * kMiB - 4 * kMiB);
}

TEST(SpriteCacheLimit, AFullCacheMakesRoomFromUnreferencedPictures) {
    pktest::TempDir dir;
    std::filesystem::create_directory(dir.File("MGD"));
    const uint32_t pixel = 0xFF000000;
    std::vector<uint8_t> mgd;
    std::string why;
    ASSERT_TRUE(BuildMgd(kMgdStored, 1, 1, &pixel, {}, 4, mgd, why));
    auto name = [](int i) {
        char n[16];
        std::snprintf(n, sizeof n, "S%03d", i);
        return std::string(n);
    };
    for (int i = 0; i <= CSpriteCache::kEntryCount; ++i) {
        pktest::WriteFile(dir.File("MGD/" + name(i) + ".MGD"), std::string(mgd.begin(), mgd.end()));
    }
    CFileJoin join;
    ASSERT_TRUE(join.Initialize(dir.Path().c_str(), "MGD", ".MGD"));
    CSpriteCache cache;
    cache.Initialize(&join);
    std::vector<CDIBSprite*> held;
    for (int i = 0; i < CSpriteCache::kEntryCount; ++i) {
        held.push_back(cache.Read(name(i).c_str()));
        ASSERT_NE(held.back(), nullptr) << i;
    }
    // Every entry referenced: nothing can make room.
    EXPECT_EQ(cache.Read(name(256).c_str()), nullptr);
    auto* built = new CDIBSprite();
    ASSERT_TRUE(built->Create(1, 1));
    EXPECT_FALSE(cache.Add(built));

    // With two entries unreferenced the less recently used one goes.
    cache.Free(held[10]);
    cache.Free(held[20]);
    CDIBSprite* extra = cache.Read(name(256).c_str());
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(cache.Peek(name(10).c_str()), nullptr);
    EXPECT_EQ(cache.Peek(name(20).c_str()), held[20]);
    EXPECT_EQ(cache.GetUsedCount(), CSpriteCache::kEntryCount);
    // And an added sprite takes the last unreferenced entry.
    EXPECT_TRUE(cache.Add(built));
    EXPECT_EQ(cache.Peek(name(20).c_str()), nullptr);
    EXPECT_EQ(cache.GetTotal(), CSpriteCache::kEntryCount * 4);
    cache.Release();
    cache.Release();
    EXPECT_EQ(cache.GetUsedCount(), 0);
    EXPECT_EQ(cache.GetTotal(), 0);
}

TEST(SpriteCacheKeys, CmpDWORD8ComparesLittleEndianWords) {
    uint8_t a[32] = {}, b[32] = {};
    EXPECT_EQ(CSpriteCache::CmpDWORD8(a, b), 0);
    a[0] = 1;  // word 0 of a: 0x00000001
    b[3] = 1;  // word 0 of b: 0x01000000
    EXPECT_EQ(CSpriteCache::CmpDWORD8(a, b), -1);
    EXPECT_EQ(CSpriteCache::CmpDWORD8(b, a), 1);
    b[3] = 0;
    b[31] = 1;  // the last word decides when the others are equal
    a[0] = 0;
    EXPECT_EQ(CSpriteCache::CmpDWORD8(a, b), -1);
}

}  // namespace
