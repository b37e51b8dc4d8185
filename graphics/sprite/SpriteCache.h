#pragma once
// CSpriteCache: every picture is obtained by name from the one cache, which
// loads it from the image archive the first time, hands the same object to
// every later request and counts the references. Users return each
// reference with Free. Unreferenced pictures stay cached, most recently used
// first, until the pixel memory of all cached pictures passes the budget.

#include <cstddef>
#include <cstdint>

class CDIBSprite;
class CFileJoin;

class CSpriteCache {
public:
    static constexpr int32_t kEntryCount = 256;
    // Keys are names of at most 31 bytes, NUL-padded to 32.
    static constexpr size_t kKeySize = 32;
    // Unreferenced pictures are evicted while the pixel total exceeds this.
    static constexpr int64_t kBudget = 0x1400000;

    CSpriteCache() = default;
    virtual ~CSpriteCache();

    // True when the extension of `name` (after the last '.' of its last path
    // component) begins with ".mpg" in any case: such names are movies.
    static bool IsMovieName(const char* name);
    CSpriteCache(const CSpriteCache&) = delete;
    CSpriteCache& operator=(const CSpriteCache&) = delete;

    // Remembers the archive pictures are read from (the "MGD" archive).
    bool Initialize(CFileJoin* archive);
    // Deletes every picture and empties every entry; safe to repeat.
    void Release();

    // The picture `name` (compared byte for byte, case included) with one
    // more reference, loading it when it is not cached; null when it cannot
    // be read or decoded, when the name is 32 bytes or longer, or when all
    // entries hold referenced pictures. A full cache first evicts its least
    // recently used unreferenced picture.
    CDIBSprite* Read(const char* name);
    // Registers a sprite built in memory under its own name, with one
    // reference; the cache owns it from then on. False when that name is
    // cached already, is 32 bytes or longer, or no entry can be freed.
    bool Add(CDIBSprite* sprite);
    // Returns one reference of `picture` (never going below 0), then evicts
    // unreferenced pictures, least recently used first, while the total is
    // over the budget. A picture the cache does not hold only runs the budget check.
    void Free(CDIBSprite* picture);
    // The key under which `picture` is cached, or null.
    const char* GetDataID(const CDIBSprite* picture) const;

    // Compares two 32-byte keys as eight little-endian 32-bit words, first word first: -1, 0 or 1.
    static int32_t CmpDWORD8(const uint8_t* a, const uint8_t* b);

    // Pixel bytes (width × height × 4) of all cached pictures.
    int64_t GetTotal() const { return mTotal; }
    // References of a cached picture, -1 when it is not cached.
    int32_t GetReferences(const CDIBSprite* picture) const;
    // The cached picture of that key without taking a reference, or null.
    CDIBSprite* Peek(const char* name) const;
    // Entries in use.
    int32_t GetUsedCount() const;

private:
    struct Entry {
        uint8_t key[kKeySize];
        CDIBSprite* picture;  // null: the entry is free
        int32_t references;
        uint8_t added;        // registered by Add rather than loaded
    };

    // Builds the key of `name`; false when the name does not fit.
    static bool MakeKey(const char* name, uint8_t (&key)[kKeySize]);
    int32_t FindKey(const uint8_t* key) const;
    int32_t FindPicture(const CDIBSprite* picture) const;
    // A free entry, or the least recently used unreferenced one emptied; -1 when neither exists.
    int32_t TakeEntry();
    bool HasRoom() const;
    void Evict(int32_t index);
    // Fills entry `index` with a picture: one reference when it was added
    // from memory, none yet when it was loaded. Returns `index`.
    int32_t Store(int32_t index, const uint8_t* key, CDIBSprite* picture, uint8_t added);
    // Moves entry `index` to position 0; returns 0.
    int32_t MoveToFront(int32_t index);

    CFileJoin* mpArchive = nullptr;
    Entry mEntries[kEntryCount] = {};
    int64_t mTotal = 0;
};
