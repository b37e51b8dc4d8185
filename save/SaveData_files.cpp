// The slot files: where they are, their bytes, the checked read, the
// thumbnail and the state's scrambling.

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "base/MainWindow.h"
#include "base/Record.h"
#include "base/Trace.h"
#include "graphics/image/DIBImage.h"
#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/SpriteCache.h"
#include "platform/Files.h"
#include "platform/Sjis.h"
#include "save/SaveData.h"
#include "scenario/MD5.h"
#include "sound/BGMBuffer.h"
#include "sound/SEBuffer.h"
#include "sound/VoiceBuffer.h"

using namespace savefile;

namespace {

// The text of a fixed field, NUL-terminated inside the field and cut on a character boundary.
void TakeField(char* dst, size_t dstSize, const uint8_t* field, size_t fieldSize) {
    // One byte of dst is kept for the NUL: a 64-byte field copied into a 64-byte buffer gives at
    // most 63 bytes. If a two-byte character starts at 62, then 62 + 2 > 63, and the text ends
    // after 62 bytes.
    const size_t room = fieldSize < dstSize - 1 ? fieldSize : dstSize - 1;
    size_t n = 0;
    while (n < room && field[n] != 0) {
        const size_t len = platform::IsSjisLeadByte(field[n]) ? 2 : 1;
        // A character cut by the field's end, or by its NUL, is dropped whole.
        if (n + len > room || (len == 2 && field[n + 1] == 0)) break;
        n += len;
    }
    std::memcpy(dst, field, n);
    dst[n] = 0;
}

// Stores `text` in a field when it fits with its NUL; otherwise the field stays empty.
void PutName(uint8_t* field, size_t fieldSize, const char* text) {
    // Relies on the field already being zeroed, as in the buffer BuildSlotBytes assigns; a
    // 64-character name in a 64-byte field is therefore stored empty.
    const size_t n = text ? std::strlen(text) : 0;
    if (n < fieldSize) std::memcpy(field, text, n);
}

// Compares all 32 bytes with ASCII letters folded to lower case. A shorter expected signature is
// padded with zeros, so the stored bytes after it must be zero; this matches BuildSlotBytes, which
// copies at most 32 bytes into a zeroed buffer.
bool SameSignature(const uint8_t* stored, const std::string& expected) {
    for (int32_t i = 0; i < kSignature; ++i) {
        const uint8_t e = static_cast<size_t>(i) < expected.size() ? static_cast<uint8_t>(expected[i]) : 0;
        uint8_t a = stored[i], b = e;
        if (a >= 'A' && a <= 'Z') a = static_cast<uint8_t>(a + 32);
        if (b >= 'A' && b <= 'Z') b = static_cast<uint8_t>(b + 32);
        if (a != b) return false;
    }
    return true;
}

const std::string& Signature() {
    static const std::string none;
    return gpMainWindow ? gpMainWindow->GetGameConfig().saveSignature : none;
}

// The header fields every reader checks, taken from the first 112 bytes,
// B and the file's length. 64-bit arithmetic throughout.
struct SlotHeader {
    int64_t thumbBytes = 0, width = 0, height = 0, state = 0;

    // Checks the length bounds first, then the signature, then the thumbnail. A thumbBytes of 0
    // means no thumbnail, and width and height are then ignored. For 160 × 120, thumbBytes must be
    // 76800, the block 78642 + 76800 = 155442, and the length at least 78678 + 76800. The fields
    // are read as signed 32-bit values and widened, so width * height * 4 cannot overflow.
    bool Check(const uint8_t* head, int64_t length) {
        if (length < kSlotMinSize || length > kSlotMaxSize) return false;
        if (!SameSignature(head, Signature())) return false;
        const int64_t block = static_cast<int32_t>(ReadLE32(head + kOffBlockSize));
        thumbBytes = static_cast<int32_t>(ReadLE32(head + kOffThumbBytes));
        width = static_cast<int32_t>(ReadLE32(head + kOffThumbWidth));
        height = static_cast<int32_t>(ReadLE32(head + kOffThumbHeight));
        if (thumbBytes != 0 && (width < 1 || width > kMaxThumbWidth || height < 1 || height > kMaxThumbHeight ||
                                thumbBytes != width * height * 4))
            return false;
        if (block != kSlotBlockBase + thumbBytes) return false;
        return length >= kSlotMinSize + thumbBytes;
    }
    // The size field sits after the pixels, at kOffStateSize + thumbBytes. Bytes after the state
    // make the file longer than needed, and they are accepted and ignored.
    bool CheckState(const uint8_t* sizeField, int64_t length) {
        state = static_cast<int32_t>(ReadLE32(sizeField));
        return state >= 0 && state <= kMaxState && length >= kSlotMinSize + thumbBytes + state;
    }
};

// The key stream of one title: block k's 32 bytes are the lowercase hex MD5
// of "%s%d" (title, k). Made once per title and kept.
struct KeyStream {
    std::mutex lock;
    std::string title;
    std::vector<uint8_t> bytes;
};

// A function-local static, so every CSaveData shares one cache, guarded by its mutex.
KeyStream& Keys() {
    static KeyStream keys;
    return keys;
}

// A new title discards the cache; a larger size computes only the missing blocks. A first call for
// 100 bytes makes 4 blocks (128 bytes); a later call for 200 bytes makes blocks 4 to 6.
const uint8_t* KeysFor(const char* title, size_t size) {
    KeyStream& k = Keys();
    std::lock_guard<std::mutex> hold(k.lock);
    if (k.title != title) {
        k.title = title;
        k.bytes.clear();
    }
    if (k.bytes.size() < size) {
        const size_t blocks = (size + 31) / 32;
        size_t first = k.bytes.size() / 32;
        k.bytes.resize(blocks * 32);
        for (; first < blocks; ++first) {
            // Block k hashes the title followed by k in decimal, for example the title then "12"
            // for block 12.
            const std::string text = k.title + std::to_string(first);
            CMD5 md5;
            md5.setPlainText(text.c_str());
            std::memcpy(k.bytes.data() + first * 32, md5.getMD5Digest(), 32);
        }
    }
    return k.bytes.data();
}

}  // namespace

// XOR is its own inverse, so the same call scrambles on save and restores on load; a null title is
// treated as "". For 13 bytes, one 8-byte word is done in the loop and the last 5 bytes one by
// one.
void CSaveData::Scramble(uint8_t* data, size_t size, const char* title) {
    if (!data || size == 0) return;
    const uint8_t* key = KeysFor(title ? title : "", size);
    // Eight bytes at a time: the key stream is plain bytes, so words XOR the same.
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t d, k;
        std::memcpy(&d, data + i, 8);
        std::memcpy(&k, key + i, 8);
        d ^= k;
        std::memcpy(data + i, &d, 8);
    }
    for (; i < size; ++i) data[i] ^= key[i];
}

// Slot 7 gives GAME07.SAV; callers keep slot within 0..99, so the name always has two digits.
std::string CSaveData::SlotFileName(int32_t slot) {
    char name[16];
    std::snprintf(name, sizeof name, "GAME%02d.SAV", slot);
    return name;
}

// Without a write path the result is empty, and MakeSaveDirectory then refuses. A result that is
// not a directory is not cached, so it is looked up again on every call.
std::string CSaveData::SaveDirectory() const {
    if (!gpMainWindow || gpMainWindow->GetWritePath().empty()) return {};
    const std::string& root = gpMainWindow->GetWritePath();
    // The directory found last time, while it is still there under that name
    // (a stat, where finding it again lists the write directory). Only the
    // main thread asks.
    static std::string sSaveDirFound;
    if (sSaveDirFound.size() > root.size() && sSaveDirFound.compare(0, root.size(), root) == 0 &&
        platform::IsDirectory(sSaveDirFound))
        return sSaveDirFound;
    std::string found;
    if (!platform::ResolveInDirectory(root, "SAVE", found)) return root + "SAVE";
    if (platform::IsDirectory(found)) sSaveDirFound = found;
    return found;
}

// Refuses when something that is not a directory already has that path. After creating the
// directory it syncs the parent, for example "/data" for "/data/SAVE", or "/" for "/SAVE".
bool CSaveData::MakeSaveDirectory() const {
    const std::string dir = SaveDirectory();
    if (dir.empty()) return false;
    if (platform::IsDirectory(dir)) return true;
    if (platform::PathExists(dir) || !platform::MakeDirectories(dir)) return false;
    // The new directory's entry must survive a crash as the files in it will.
    const size_t slash = dir.rfind('/');
    return slash == std::string::npos || platform::SyncDirectory(slash == 0 ? "/" : dir.substr(0, slash));
}

// Needs a write path even for the game-directory lookup. The game directory is searched only when
// it differs from the write directory.
bool CSaveData::FindReadFile(const char* name, std::string& path) const {
    if (!gpMainWindow || gpMainWindow->GetWritePath().empty()) return false;
    const std::string dir = SaveDirectory();
    if (platform::IsDirectory(dir) && platform::ResolveInDirectory(dir, name, path)) return true;
    // Saves made while the game directory was writable, or shipped with it.
    const std::string& inst = gpMainWindow->GetInstPath();
    if (inst.empty() || inst == gpMainWindow->GetWritePath()) return false;
    std::string legacy;
    return platform::ResolveInDirectory(inst, "SAVE", legacy) && platform::IsDirectory(legacy) &&
           platform::ResolveInDirectory(legacy, name, path);
}

// Reusing the existing name's case replaces that file instead of making a second one beside it.
std::string CSaveData::WriteFilePath(const char* name) const {
    const std::string dir = SaveDirectory();
    std::string existing;
    if (platform::IsDirectory(dir) && platform::ResolveInDirectory(dir, name, existing)) return existing;
    return dir + "/" + name;
}

// The size is checked before anything is allocated, so a file over the cap is refused without
// reading it. A short read is refused too. `where` receives the path even when the read is later
// refused.
bool CSaveData::ReadChecked(const char* name, int64_t minSize, int64_t maxSize, std::vector<uint8_t>& data,
                            std::string* where) const {
    std::string path;
    if (!FindReadFile(name, path)) return false;
    if (where) *where = path;
    const platform::FileHandle f = platform::OpenFile(path, platform::OpenMode::Read);
    if (f == platform::kNoFile) return false;
    const int64_t size = platform::FileSize(f);
    bool ok = size >= minSize && size <= maxSize;
    if (ok) {
        // A file of any size within its cap may not fit in memory: a refusal, not a fault.
        try {
            data.resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    ok = ok && platform::ReadFile(f, data.data(), size) == size;
    platform::CloseFile(f);
    return ok;
}

// Creates SAVE on demand, then writes through WriteFileAtomic.
bool CSaveData::WriteSaveFile(const char* name, const std::vector<uint8_t>& bytes) const {
    if (!MakeSaveDirectory()) return false;
    return platform::WriteFileAtomic(WriteFilePath(name), bytes.data(), bytes.size());
}

// Removes the temporary files that interrupted atomic writes left behind; only names
// IsAtomicTempName recognises are removed.
void CSaveData::RemoveLeftovers() const {
    const std::string dir = SaveDirectory();
    std::vector<std::string> names;
    if (dir.empty() || !platform::ListDirectory(dir, names)) return;
    for (const std::string& n : names) {
        if (platform::IsAtomicTempName(n)) platform::RemoveFile(dir + "/" + n);
    }
}

// Builds the whole file in one zeroed buffer. A 160 × 120 thumbnail gives n = 76800, a buffer of
// 78678 + 76800 + state bytes, and moves each field after the pixels by 76800.
bool CSaveData::BuildSlotBytes(std::vector<uint8_t>& out) {
    PK_TRACE();
    const int64_t thumbBytes = mpThumbnail && mpThumbnail->IsCreated()
                                   ? int64_t{mpThumbnail->GetWidth()} * mpThumbnail->GetHeight() * 4
                                   : 0;
    const int32_t n = static_cast<int32_t>(thumbBytes);
    // A state size outside 0..1 MiB is written as an empty state, so the copy below stays within
    // mState.
    const int32_t state = mStateSize < 0 || mStateSize > kStateSize ? 0 : mStateSize;
    try {
        out.assign(static_cast<size_t>(kSlotMinSize + n + state), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t* p = out.data();
    const std::string& sig = Signature();
    // The signature is cut to 32 bytes, and a shorter one is left zero-padded, as SameSignature
    // expects.
    std::memcpy(p, sig.data(), sig.size() < kSignature ? sig.size() : kSignature);
    WriteLE32(p + kOffBlockSize, static_cast<uint32_t>(kSlotBlockBase + n));
    PutName(p + kOffSubTitle, kNameField, mSubTitle);
    WriteLE32(p + kOffThumbBytes, static_cast<uint32_t>(n));
    if (n) {
        WriteLE32(p + kOffThumbWidth, static_cast<uint32_t>(mpThumbnail->GetWidth()));
        WriteLE32(p + kOffThumbHeight, static_cast<uint32_t>(mpThumbnail->GetHeight()));
        std::memcpy(p + kOffPixels, mpThumbnail->GetPixels(), static_cast<size_t>(n));
    }
    uint8_t* const m = p + n;  // the fields after the pixels
    for (int32_t i = 0; i < kGameVarCount; ++i) WriteLE32(m + kOffVars + i * 4, static_cast<uint32_t>(mVars[i]));
    PutName(m + kOffSnrName, 256, mSnrName);
    std::memcpy(m + kOffStrVars, mStrVars, sizeof mStrVars);
    const CSpriteCache* cache = gpMainWindow ? gpMainWindow->GetSpriteCache() : nullptr;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if (!mImageSlots[i]) continue;
        // The sprite cache's data id is preferred, and the sprite's own name is used otherwise; a
        // name too long for 64 bytes is stored empty, and that slot is left empty on load.
        const char* id = cache ? cache->GetDataID(mImageSlots[i]) : nullptr;
        PutName(m + kOffImageSlots + i * kNameField, kNameField, id ? id : mImageSlots[i]->GetName());
    }
    std::memcpy(m + kOffBGMList, mBGMList, sizeof mBGMList);
    if (const CBGMBuffer* bgm = gpMainWindow ? gpMainWindow->GetBGMBuffer() : nullptr) {
        // A name that does not fit is stored empty: a load then plays nothing, never a wrong piece.
        if (std::strlen(bgm->GetName()) < static_cast<size_t>(kNameField)) {
            PutName(m + kOffBGMName, kNameField, bgm->GetName());
            m[kOffBGMPlaying] = bgm->IsPlaying() ? 1 : 0;
            m[kOffBGMLoop] = bgm->IsLoop() ? 1 : 0;
        }
    }
    if (const CSEBuffer* se = gpMainWindow ? gpMainWindow->GetSEBuffer() : nullptr) {
        for (int32_t i = 0; i < kSlotCount; ++i) {
            const int32_t ch = mSESlots[i];
            // Channel 0 marks an unused slot.
            if (ch == 0 || !se->IsAllocated(ch)) continue;
            const char* name = se->GetChannelName(ch);
            if (!name || std::strlen(name) >= static_cast<size_t>(kSENameSize)) continue;
            uint8_t* r = m + kOffSESlots + i * kSERecord;
            PutName(r, kSENameSize, name);
            r[kSENameSize] = se->IsPlay(ch) ? 1 : 0;
            r[kSENameSize + 1] = se->IsLoop(ch) ? 1 : 0;
        }
    }
    std::memcpy(m + kOffVoiceList, mVoiceList, sizeof mVoiceList);
    WriteLE32(m + kOffStateSize, static_cast<uint32_t>(state));
    if (state > 0) {
        std::memcpy(m + kOffState, mState.data(), static_cast<size_t>(state));
        // Only the output is scrambled; mState keeps its plain bytes.
        Scramble(m + kOffState, static_cast<size_t>(state), gpMainWindow ? gpMainWindow->GetTitle() : "");
    }
    return true;
}

// Writes synchronously and does not use the configuration writer thread.
bool CSaveData::SaveGame(int32_t slot) {
    PK_TRACE();
    if (slot < 0 || slot >= kSaveSlots) return false;
    std::vector<uint8_t> bytes;
    return BuildSlotBytes(bytes) && WriteSaveFile(SlotFileName(slot).c_str(), bytes);
}

// An empty state buffer refuses the load before the file is read.
bool CSaveData::LoadGame(int32_t slot) {
    PK_TRACE();
    if (slot < 0 || slot >= kSaveSlots || mState.empty()) return false;
    std::vector<uint8_t> bytes;
    if (!ReadChecked(SlotFileName(slot).c_str(), kSlotMinSize, kSlotMaxSize, bytes)) return false;
    return LoadSlotBytes(bytes.data(), bytes.size());
}

bool CSaveData::LoadSlotBytes(const uint8_t* data, size_t size) {
    PK_TRACE();
    // Every field is checked before anything changes: a refused file is a missing one.
    SlotHeader h;
    const int64_t length = static_cast<int64_t>(size);
    if (!data || mState.empty() || !h.Check(data, length)) return false;
    // `m` is shifted by the thumbnail, so m + kOffStateSize with 76800 thumbnail bytes reads
    // offset 155474.
    const uint8_t* const m = data + h.thumbBytes;
    if (!h.CheckState(m + kOffStateSize, length)) return false;
    // The thumbnail is replaced only when the file has one; a file without one keeps the current
    // thumbnail. Creation fails before anything has changed.
    if (h.thumbBytes) {
        auto* thumb = new (std::nothrow) CDIBImage;
        if (!thumb || !thumb->Create(static_cast<int32_t>(h.width), static_cast<int32_t>(h.height))) {
            delete thumb;
            return false;
        }
        std::memcpy(thumb->GetPixels(), data + kOffPixels, static_cast<size_t>(h.thumbBytes));
        delete mpThumbnail;
        mpThumbnail = thumb;
    }
    TakeField(mSubTitle, sizeof mSubTitle, data + kOffSubTitle, kNameField);

    for (int32_t i = 0; i < kGameVarCount; ++i) mVars[i] = static_cast<int32_t>(ReadLE32(m + kOffVars + i * 4));
    char name[256];
    TakeField(name, sizeof name, m + kOffSnrName, 256);
    // SetSnrName cuts the name to 255 bytes.
    SetSnrName(name);
    // The interpreter reads string variables with their 64-byte bound: kept as stored.
    std::memcpy(mStrVars, m + kOffStrVars, sizeof mStrVars);

    CSpriteCache* cache = gpMainWindow ? gpMainWindow->GetSpriteCache() : nullptr;
    // The old sprites go back through the cache. Without a cache the pointers are only cleared,
    // and no picture is read.
    for (CDIBSprite*& slot : mImageSlots) {
        if (slot && cache) cache->Free(slot);
        slot = nullptr;
    }
    for (int32_t i = 0; i < kSlotCount && cache; ++i) {
        TakeField(name, kNameField, m + kOffImageSlots + i * kNameField, kNameField);
        // A missing picture leaves its slot empty.
        if (name[0]) mImageSlots[i] = cache->Read(name);
    }

    for (int32_t i = 0; i < kSlotCount; ++i)
        TakeField(mBGMList[i], kNameField, m + kOffBGMList + i * kNameField, kNameField);
    if (CBGMBuffer* bgm = gpMainWindow ? gpMainWindow->GetBGMBuffer() : nullptr) {
        // Stopped even when the file names no music, so nothing from before keeps playing.
        bgm->Stop(0);
        TakeField(name, kNameField, m + kOffBGMName, kNameField);
        if (name[0] && bgm->Read(name) && m[kOffBGMPlaying]) bgm->Play(0, m[kOffBGMLoop] != 0);
    }

    CSEBuffer* se = gpMainWindow ? gpMainWindow->GetSEBuffer() : nullptr;
    // Every channel is freed before the file's sounds are read.
    for (int32_t& ch : mSESlots) {
        if (ch && se) {
            se->Stop(ch, 0);
            se->Free(ch);
        }
        ch = 0;
    }
    for (int32_t i = 0; i < kSlotCount && se; ++i) {
        const uint8_t* r = m + kOffSESlots + i * kSERecord;
        TakeField(name, kSENameSize, r, kSENameSize);
        if (!name[0]) continue;
        // A channel of 0 from Read leaves the slot empty, and nothing is played.
        const int32_t ch = se->Read(name);
        mSESlots[i] = ch;
        if (ch && r[kSENameSize]) se->Play(ch, 0, r[kSENameSize + 1] != 0);
    }

    for (int32_t i = 0; i < kSlotCount; ++i)
        TakeField(mVoiceList[i], kNameField, m + kOffVoiceList + i * kNameField, kNameField);
    // The voice list is restored, but the voice is only stopped and nothing is replayed.
    if (CVoiceBuffer* voice = gpMainWindow ? gpMainWindow->GetVoiceBuffer() : nullptr) voice->Stop(0);

    // The state is copied in and unscrambled in place by the same XOR used on save.
    mStateSize = static_cast<int32_t>(h.state);
    if (h.state > 0) {
        std::memcpy(mState.data(), m + kOffState, static_cast<size_t>(h.state));
        Scramble(mState.data(), static_cast<size_t>(h.state), gpMainWindow ? gpMainWindow->GetTitle() : "");
    }
    return true;
}

// `subtitle` must have room for 64 bytes. Only the 112-byte header and the 4-byte state size are
// read, not the whole file. A thumbnail returned here belongs to the caller.
bool CSaveData::GetSubTitle(int32_t slot, char* subtitle, CDIBImage** thumbnail, uint64_t* fileTime) {
    PK_TRACE();
    if (subtitle) std::memset(subtitle, 0, kNameField);
    if (thumbnail) *thumbnail = nullptr;
    if (fileTime) *fileTime = 0;
    std::string path;
    if (slot < 0 || slot >= kSaveSlots || !FindReadFile(SlotFileName(slot).c_str(), path)) return false;
    const platform::FileHandle f = platform::OpenFile(path, platform::OpenMode::Read);
    if (f == platform::kNoFile) return false;
    // Only the header and B are read; the same checks as a load.
    uint8_t head[kOffPixels];
    uint8_t sizeField[4];
    SlotHeader h;
    const int64_t length = platform::FileSize(f);
    // The header is read before Check uses it, and the state size is read only after Check,
    // because its offset depends on thumbBytes.
    bool ok = platform::ReadFileAt(f, 0, head, sizeof head) == static_cast<int64_t>(sizeof head) &&
              h.Check(head, length) &&
              platform::ReadFileAt(f, kOffStateSize + h.thumbBytes, sizeField, 4) == 4 &&
              h.CheckState(sizeField, length);
    CDIBImage* image = nullptr;
    if (ok && thumbnail && h.thumbBytes) {
        image = new (std::nothrow) CDIBImage;
        ok = image && image->Create(static_cast<int32_t>(h.width), static_cast<int32_t>(h.height)) &&
             platform::ReadFileAt(f, kOffPixels, image->GetPixels(), h.thumbBytes) == h.thumbBytes;
    }
    platform::CloseFile(f);
    int64_t seconds = 0;
    // A failed time lookup fails the whole call, and the new thumbnail is deleted.
    if (ok && fileTime) ok = platform::FileModifiedTime(path, seconds);
    if (!ok) {
        delete image;
        return false;
    }
    if (subtitle) TakeField(subtitle, kNameField, head + kOffSubTitle, kNameField);
    if (thumbnail) *thumbnail = image;
    if (fileTime) *fileTime = static_cast<uint64_t>(seconds);
    return true;
}

// Modes 0, 10 and 20 stretch `source`, 30 fills with a colour, and 40 draws a picture named in the
// parameter; any other mode leaves the thumbnail black. The first 4 parameter bytes are the
// number, copied in host byte order.
bool CSaveData::CreateSaveSum(CDIBImage* source) {
    PK_TRACE();
    // Always 160 × 120: a load may have left a thumbnail of another size.
    if (!mpThumbnail || mpThumbnail->GetWidth() != kThumbWidth || mpThumbnail->GetHeight() != kThumbHeight) {
        auto* thumb = new (std::nothrow) CDIBImage;
        if (!thumb || !thumb->Create(kThumbWidth, kThumbHeight)) {
            delete thumb;
            return false;
        }
        delete mpThumbnail;
        mpThumbnail = thumb;
    }
    mpThumbnail->FillFull(0);
    int32_t param;
    std::memcpy(&param, mThumbParam, sizeof param);
    DIBVERTEX v;
    const bool stretched = mThumbMode == 0 || mThumbMode == 10 || mThumbMode == 20;
    if (stretched) {
        // Returns with the thumbnail already filled black.
        if (!source || !source->IsCreated()) return false;
        source->SetStretchVertex(&v, 0, 0, kThumbWidth, kThumbHeight,
                                 mThumbMode == 0 ? static_cast<uint32_t>(param) : 0xFFFFFFFFu);
    }
    switch (mThumbMode) {
        case 0: source->StretchBltBlend(mpThumbnail, v, false); break;
        case 10:
            source->StretchBltCopy(mpThumbnail, v, false);
            mpThumbnail->Mozaiku(param, true, true);
            break;
        case 20:
            source->StretchBltCopy(mpThumbnail, v, false);
            // The amount comes from the scenario unbounded; a large one would stall the game.
            mpThumbnail->Befog(param < 0 ? 0 : param > 255 ? 255 : param);
            break;
        case 30: mpThumbnail->FillFull(static_cast<uint32_t>(param)); break;
        case 40: {
            CSpriteCache* cache = gpMainWindow ? gpMainWindow->GetSpriteCache() : nullptr;
            char name[64];
            // For mode 40 the whole 64-byte parameter is read as the picture's name.
            TakeField(name, sizeof name, mThumbParam, sizeof mThumbParam);
            CDIBSprite* sprite = cache && name[0] ? cache->Read(name) : nullptr;
            if (!sprite) return false;
            sprite->SetStretchVertex(&v, 0, 0, kThumbWidth, kThumbHeight, 0xFFFFFFFFu);
            sprite->StretchBltCopy(mpThumbnail, v, false);
            cache->Free(sprite);
            break;
        }
        default: break;
    }
    // The thumbnail is made opaque whatever the mode drew.
    mpThumbnail->FillAlpha(255);
    return true;
}

// Static so it can be called without a save data; no box appears without a main window.
void CSaveData::ReportWriteFailure() {
    // "セーブデータの書き込みに失敗しました。"
    if (gpMainWindow)
        gpMainWindow->ErrorMsg("%s", "\x83Z\x81[\x83u\x83" "f\x81[\x83^\x82\xCC\x8F\x91\x82\xAB\x8D\x9E\x82\xDD"
                                     "\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B");
}
