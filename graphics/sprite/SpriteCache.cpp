// CSpriteCache: pictures by name, shared and counted, in most-recently-used order.

#include "graphics/sprite/SpriteCache.h"

#include <cstring>
#include <new>

#include "base/Record.h"
#include "base/Trace.h"
#include "graphics/sprite/DIBSprite.h"
#include "platform/Sjis.h"

bool CSpriteCache::IsMovieName(const char* name) {
    if (!name) return false;
    const char* dot = nullptr;
    // Walks the name one Shift-JIS character at a time, so a second byte that happens to equal
    // '\\', '/', ':' or '.' is never taken for one. A separator forgets any dot seen so far, so
    // only a dot in the last path component counts: in "A.B\\X.MPG" the dot ends up at position 5,
    // not 1.
    for (size_t i = 0; name[i] != 0;) {
        const size_t len = platform::SjisCharLength(name, i);
        if (len == 1 && (name[i] == '\\' || name[i] == '/' || name[i] == ':')) dot = nullptr;
        if (len == 1 && name[i] == '.') dot = name + i;
        i += len;
    }
    if (!dot) return false;
    const char movie[] = ".MPG";
    // Compares the four bytes starting at the dot, upper-cased, with ".MPG". A shorter extension
    // fails at its terminating NUL, while ".mpgx" still matches.
    for (size_t i = 0; i < 4; ++i) {
        if (platform::AsciiUpper(static_cast<uint8_t>(dot[i])) != static_cast<uint8_t>(movie[i])) return false;
    }
    return true;
}

CSpriteCache::~CSpriteCache() {
    Release();
}

bool CSpriteCache::Initialize(CFileJoin* archive) {
    PK_TRACE();
    mpArchive = archive;
    return true;
}

void CSpriteCache::Release() {
    PK_TRACE();
    // Deletes each picture whatever its reference count, so any pointer handed out by Read or Add
    // no longer points to a live picture afterwards. The total is zeroed directly rather than
    // reduced entry by entry.
    for (Entry& e : mEntries) {
        delete e.picture;
        e = Entry{};
    }
    mTotal = 0;
}

int32_t CSpriteCache::CmpDWORD8(const uint8_t* a, const uint8_t* b) {
    // Because keys are NUL-padded, "AB" and "ABC" already differ in the first word.
    for (size_t i = 0; i < kKeySize; i += 4) {
        const uint32_t wa = ReadLE32(a + i);
        const uint32_t wb = ReadLE32(b + i);
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    return 0;
}

bool CSpriteCache::MakeKey(const char* name, uint8_t (&key)[kKeySize]) {
    // The key is zeroed first, so the padding bytes are 0 and a name that fails leaves an all-zero
    // key.
    std::memset(key, 0, sizeof key);
    if (!name) return false;
    // strnlen stops at 32, so a result of 32 means no NUL in the first 32 bytes. The longest name
    // kept is therefore 31 bytes, which leaves at least one NUL so that GetDataID can return the
    // key as a C string.
    const size_t len = strnlen(name, kKeySize);
    if (len >= kKeySize) return false;
    std::memcpy(key, name, len);
    return true;
}

int32_t CSpriteCache::FindKey(const uint8_t* key) const {
    for (int32_t i = 0; i < kEntryCount; ++i) {
        if (mEntries[i].picture && CmpDWORD8(mEntries[i].key, key) == 0) return i;
    }
    return -1;
}

int32_t CSpriteCache::FindPicture(const CDIBSprite* picture) const {
    if (!picture) return -1;
    for (int32_t i = 0; i < kEntryCount; ++i) {
        if (mEntries[i].picture == picture) return i;
    }
    return -1;
}

bool CSpriteCache::HasRoom() const {
    // Applies the same test as TakeEntry but changes nothing, so Read can refuse before it loads
    // anything.
    for (const Entry& e : mEntries) {
        if (!e.picture || e.references == 0) return true;
    }
    return false;
}

int32_t CSpriteCache::TakeEntry() {
    for (int32_t i = 0; i < kEntryCount; ++i) {
        if (!mEntries[i].picture) return i;
    }
    // All entries in use: a picture nobody holds makes room, the least recently used first.
    for (int32_t i = kEntryCount - 1; i >= 0; --i) {
        // Scanning from the back reaches the least recently used entries first, because
        // MoveToFront keeps the most recent entry at index 0.
        if (mEntries[i].references == 0) {
            Evict(i);
            return i;
        }
    }
    return -1;
}

void CSpriteCache::Evict(int32_t index) {
    Entry& e = mEntries[index];
    // The size is subtracted while the picture still exists, before it is deleted.
    mTotal -= e.picture->GetSize();
    delete e.picture;
    e = Entry{};
}

int32_t CSpriteCache::Store(int32_t index, const uint8_t* key, CDIBSprite* picture, uint8_t added) {
    Entry& e = mEntries[index];
    std::memcpy(e.key, key, kKeySize);
    e.picture = picture;
    e.references = added;
    e.added = added;
    mTotal += picture->GetSize();
    return index;
}

int32_t CSpriteCache::MoveToFront(int32_t index) {
    // The entry is copied out before entries 0 to index-1 each shift down one. For index 3, old
    // entries 0, 1 and 2 move to 1, 2 and 3, and old entry 3 goes to 0.
    const Entry moved = mEntries[index];
    for (int32_t i = index; i > 0; --i) mEntries[i] = mEntries[i - 1];
    mEntries[0] = moved;
    return 0;
}

CDIBSprite* CSpriteCache::Read(const char* name) {
    PK_TRACE();
    uint8_t key[kKeySize];
    if (!MakeKey(name, key)) {
        PK_TRACE_MSG("name too long");
        return nullptr;
    }
    int32_t index = FindKey(key);
    if (index < 0) {
        // Checked before loading so that nothing is decoded when it could not be stored. TakeEntry
        // runs only after a successful load, so a failed read evicts nothing.
        if (!HasRoom()) return nullptr;
        if (IsMovieName(name)) {
            PK_TRACE_MSG("movie pictures are not supported yet");
            return nullptr;
        }
        CDIBSprite* picture = new (std::nothrow) CDIBSprite();
        if (!picture) return nullptr;
        if (!picture->Read(mpArchive, name)) {
            delete picture;
            return nullptr;
        }
        const int32_t slot = TakeEntry();
        if (slot < 0) {
            delete picture;
            return nullptr;
        }
        // Stored with 0 references; the increment below brings it to 1. A cache hit takes the same
        // MoveToFront-and-increment path.
        index = Store(slot, key, picture, 0);
    }
    index = MoveToFront(index);
    ++mEntries[index].references;
    return mEntries[index].picture;
}

bool CSpriteCache::Add(CDIBSprite* sprite) {
    PK_TRACE();
    uint8_t key[kKeySize];
    // The FindPicture test rejects a sprite object that is already held under any key.
    if (!sprite || !MakeKey(sprite->GetName(), key) || FindKey(key) >= 0 || FindPicture(sprite) >= 0) return false;
    const int32_t index = TakeEntry();
    if (index < 0) return false;
    MoveToFront(Store(index, key, sprite, 1));
    return true;
}

void CSpriteCache::Free(CDIBSprite* picture) {
    PK_TRACE();
    const int32_t index = FindPicture(picture);
    if (index >= 0 && mEntries[index].references > 0) --mEntries[index].references;
    // Eviction runs only when the total is over the budget, scanning from the least recently used
    // end and skipping referenced pictures.
    if (mTotal <= kBudget) return;
    for (int32_t i = kEntryCount - 1; i >= 0 && mTotal >= kBudget; --i) {
        if (mEntries[i].picture && mEntries[i].references == 0) Evict(i);
    }
}

const char* CSpriteCache::GetDataID(const CDIBSprite* picture) const {
    PK_TRACE();
    const int32_t index = FindPicture(picture);
    // The pointer aims into the entry's key, so it stays valid only until that entry is evicted,
    // moved or overwritten.
    return index >= 0 ? reinterpret_cast<const char*>(mEntries[index].key) : nullptr;
}

int32_t CSpriteCache::GetReferences(const CDIBSprite* picture) const {
    const int32_t index = FindPicture(picture);
    return index >= 0 ? mEntries[index].references : -1;
}

CDIBSprite* CSpriteCache::Peek(const char* name) const {
    uint8_t key[kKeySize];
    if (!MakeKey(name, key)) return nullptr;
    const int32_t index = FindKey(key);
    return index >= 0 ? mEntries[index].picture : nullptr;
}

int32_t CSpriteCache::GetUsedCount() const {
    int32_t n = 0;
    for (const Entry& e : mEntries) n += e.picture ? 1 : 0;
    return n;
}
