// CONFIG.SAV: the global variables, the read-text table, the gallery flags
// and the configuration record; its checked read and its writer thread.

#include <cstring>
#include <new>

#include "base/MainWindow.h"
#include "base/Record.h"
#include "base/Trace.h"
#include "platform/Files.h"
#include "platform/Sjis.h"
#include "save/SaveData.h"

using namespace savefile;

namespace {

constexpr char kConfigName[] = "CONFIG.SAV";

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// Sizes the buffer exactly before filling it: the fixed 4004 + kConfigTail bytes, plus a 256-byte
// name field, a 4-byte count and the bits for each record that holds bits. For example, records of
// 10 and 3 bytes add 270 + 263 = 533 bytes. Free records are skipped, so the stored count can be
// lower than the table's 1000 places.
bool CSaveData::BuildConfigBytes(std::vector<uint8_t>& out) const {
    PK_TRACE();
    size_t size = static_cast<size_t>(kConfigMinSize);
    for (const KidokuRecord& r : mKidoku) {
        if (!r.bits.empty()) size += kConfigRecordName + 4 + r.bits.size();
    }
    try {
        out.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t* p = out.data();
    // Only variables 1000..1999 go into this file; 0..999 travel with the slot files.
    for (int32_t i = 0; i < kGameVarCount; ++i) WriteLE32(p + i * 4, static_cast<uint32_t>(mVars[kFirstGlobalVar + i]));
    // The record count is known only after the walk, so its place is kept and written afterwards.
    uint8_t* const count = p + 4000;
    p += 4004;
    uint32_t used = 0;
    for (const KidokuRecord& r : mKidoku) {
        if (r.bits.empty()) continue;
        // At most 63 name bytes are copied into the zeroed 256-byte field, so the stored name
        // always ends with NUL bytes.
        std::memcpy(p, r.name, strnlen(r.name, sizeof r.name - 1));
        WriteLE32(p + kConfigRecordName, static_cast<uint32_t>(r.bits.size()));
        std::memcpy(p + kConfigRecordName + 4, r.bits.data(), r.bits.size());
        p += kConfigRecordName + 4 + r.bits.size();
        ++used;
    }
    WriteLE32(count, used);
    // The flags and the configuration record follow the last record directly, so their offset
    // moves with the records' total size; LoadConfigBytes finds them the same way.
    std::memcpy(p, mCGFlags, sizeof mCGFlags);
    std::memcpy(p + sizeof mCGFlags, mSceneFlags, sizeof mSceneFlags);
    const SaveConfigRecord& c = mConfig;
    uint8_t* r = p + sizeof mCGFlags + sizeof mSceneFlags;
    WriteLE32(r + 0, static_cast<uint32_t>(c.fullScreen));
    WriteLE32(r + 4, static_cast<uint32_t>(c.skipMode));
    WriteLE32(r + 8, static_cast<uint32_t>(c.textSpeed));
    WriteLE32(r + 12, static_cast<uint32_t>(c.autoSpeed));
    r[16] = c.bgmOn;
    r[17] = c.seOn;
    r[18] = c.voiceOn;
    r[19] = c.reserved;
    WriteLE32(r + 20, static_cast<uint32_t>(c.bgmVolume));
    WriteLE32(r + 24, static_cast<uint32_t>(c.seVolume));
    WriteLE32(r + 28, static_cast<uint32_t>(c.voiceVolume));
    return true;
}

// Works in two passes: the first only checks counts and lengths, and the second builds a new
// table. Variables, table, flags and configuration change only after both passes succeed, so a
// refusal or a memory shortage leaves everything as it was.
bool CSaveData::LoadConfigBytes(const uint8_t* data, size_t size) {
    PK_TRACE();
    const int64_t length = static_cast<int64_t>(size);
    if (!data || length < kConfigMinSize || mKidoku.empty()) return false;
    // The count is read as signed, so a value with its top bit set becomes negative and is
    // refused.
    const int64_t k = static_cast<int32_t>(ReadLE32(data + 4000));
    if (k < 0 || k > kKidokuRecords) return false;
    // Walk the records once to check them before anything changes.
    const int64_t recordsEnd = length - kConfigTail;
    int64_t pos = 4004;
    for (int64_t i = 0; i < k; ++i) {
        if (pos + kConfigRecordName + 4 > recordsEnd) return false;
        const int64_t bits = static_cast<int32_t>(ReadLE32(data + pos + kConfigRecordName));
        pos += kConfigRecordName + 4;
        // The bit count is compared with the room that is left rather than adding it to pos, so a
        // huge count cannot overflow the sum.
        if (bits < 0 || bits > recordsEnd - pos) return false;
        pos += bits;
    }
    // The file must end with the flags and the configuration record right after the records.
    if (pos + kConfigTail > length) return false;
    std::vector<KidokuRecord> table;
    try {
        // All 1000 places are made; those past k stay free with empty bits.
        table.assign(kKidokuRecords, KidokuRecord{});
        pos = 4004;
        for (int64_t i = 0; i < k; ++i) {
            KidokuRecord& r = table[static_cast<size_t>(i)];
            char raw[64] = {};
            // Only 63 of the 256 stored name bytes are read, into a NUL-terminated buffer, before
            // SjisCopyCut puts them into the 64-byte name.
            std::memcpy(raw, data + pos, 63);
            platform::SjisCopyCut(r.name, sizeof r.name, raw);
            const size_t bits = static_cast<int32_t>(ReadLE32(data + pos + kConfigRecordName));
            pos += kConfigRecordName + 4;
            r.bits.assign(data + pos, data + pos + bits);
            pos += static_cast<int64_t>(bits);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The global variables are written only after the new table exists, so a failed allocation
    // above cannot leave them half-loaded.
    for (int32_t i = 0; i < kGameVarCount; ++i) mVars[kFirstGlobalVar + i] = static_cast<int32_t>(ReadLE32(data + i * 4));
    // The previous table goes away with `table` at the end of the function.
    mKidoku.swap(table);
    const uint8_t* p = data + pos;
    std::memcpy(mCGFlags, p, sizeof mCGFlags);
    std::memcpy(mSceneFlags, p + sizeof mCGFlags, sizeof mSceneFlags);
    const uint8_t* r = p + sizeof mCGFlags + sizeof mSceneFlags;
    auto i32 = [r](int32_t off) { return static_cast<int32_t>(ReadLE32(r + off)); };
    SaveConfigRecord& c = mConfig;
    // Each field is bounded or reduced to 0/1, so an edited file cannot put a setting out of
    // range; for example, a stored text speed of 300 becomes 255. The reserved byte is kept as
    // stored.
    c.fullScreen = Clamp(i32(0), 0, 1);
    c.skipMode = Clamp(i32(4), 0, 1);
    c.textSpeed = Clamp(i32(8), 0, 255);
    c.autoSpeed = Clamp(i32(12), 0, 255);
    c.bgmOn = r[16] ? 1 : 0;
    c.seOn = r[17] ? 1 : 0;
    c.voiceOn = r[18] ? 1 : 0;
    c.reserved = r[19];
    c.bgmVolume = Clamp(i32(20), 0, 255);
    c.seVolume = Clamp(i32(24), 0, 255);
    c.voiceVolume = Clamp(i32(28), 0, 255);
    return true;
}

// The flag is cleared first so that a missing file does not count as refused; it is set only when
// a file was found and its read or its check failed.
bool CSaveData::LoadConfig() {
    PK_TRACE();
    mConfigRefused = false;
    std::string path;
    if (!FindReadFile(kConfigName, path)) return false;
    std::vector<uint8_t> bytes;
    // The largest file the table can describe: 1000 records of the biggest arrays fit in memory or are refused.
    if (ReadChecked(kConfigName, kConfigMinSize, INT64_MAX / 2, bytes) && LoadConfigBytes(bytes.data(), bytes.size()))
        return true;
    mConfigRefused = true;
    return false;
}

// Acts once per refusal because the flag is cleared at once. Only a file in the write directory is
// moved, and the original is removed only after the copy was written. The message box appears
// whether or not the move worked.
void CSaveData::KeepRefusedConfig() {
    PK_TRACE();
    if (!mConfigRefused) return;
    mConfigRefused = false;
    std::string path;
    const std::string dir = SaveDirectory();
    // Kept aside so the next save cannot destroy what may still be recovered.
    if (platform::IsDirectory(dir) && platform::ResolveInDirectory(dir, kConfigName, path)) {
        const std::string bad = dir + "/CONFIG.SAV.bad";
        std::vector<uint8_t> bytes;
        if (platform::ReadWholeFile(path, bytes) && platform::WriteFileAtomic(bad, bytes.data(), bytes.size()))
            platform::RemoveFile(path);
    }
    // "セーブデータの読み込みに失敗しました。\nCONFIG.SAV"
    if (gpMainWindow)
        gpMainWindow->ErrorMsg("%s", "\x83Z\x81[\x83u\x83" "f\x81[\x83^\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9"
                                     "\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B\nCONFIG.SAV");
}

// Flushing first keeps an older queued background write from landing after this one and replacing
// it.
bool CSaveData::SaveConfig() {
    PK_TRACE();
    FlushConfig();
    std::vector<uint8_t> bytes;
    return BuildConfigBytes(bytes) && WriteSaveFile(kConfigName, bytes);
}

// The bytes are built on the caller's thread before the lock is taken, so the writer never reads
// the live save data.
bool CSaveData::PostConfig() {
    PK_TRACE();
    std::vector<uint8_t> bytes;
    if (!BuildConfigBytes(bytes) || !MakeSaveDirectory()) return false;
    std::string path = WriteFilePath(kConfigName);
    std::lock_guard<std::mutex> hold(mWriterLock);
    // The thread starts on the first post, or again after StopWriter has joined it.
    if (!mWriter.joinable()) {
        mWriterStop = false;
        mWriter = std::thread(&CSaveData::WriterLoop, this);
    }
    // The newest content wins over a request still waiting.
    mRequestPath = std::move(path);
    // Swapping hands the buffer to the request without a copy; an unwritten earlier request is
    // dropped here.
    mRequestBytes.swap(bytes);
    mHasRequest = true;
    mWriterWake.notify_one();
    return true;
}

// Holds the lock except while writing. The thread returns only when a stop is asked and no request
// is waiting, so a queued request is always written before the thread ends.
void CSaveData::WriterLoop() {
    std::unique_lock<std::mutex> hold(mWriterLock);
    for (;;) {
        mWriterWake.wait(hold, [this] { return mHasRequest || mWriterStop; });
        if (!mHasRequest) return;
        // The thread writes only its own copy of the request.
        std::string path = std::move(mRequestPath);
        std::vector<uint8_t> bytes;
        bytes.swap(mRequestBytes);
        mHasRequest = false;
        mWriterBusy = true;
        // The lock is released during the write, so PostConfig can queue a newer request
        // meanwhile, while FlushConfig keeps waiting because mWriterBusy is set.
        hold.unlock();
        const bool ok = platform::WriteFileAtomic(path, bytes.data(), bytes.size());
        hold.lock();
        mWriterBusy = false;
        // The failure stays recorded until CheckWriteFailure takes it.
        if (!ok) mWriteFailed = true;
        // Wakes every thread waiting in FlushConfig.
        mWriterIdle.notify_all();
    }
}

// Returns at once when no writer was ever started, since both flags are then false.
void CSaveData::FlushConfig() {
    std::unique_lock<std::mutex> hold(mWriterLock);
    mWriterIdle.wait(hold, [this] { return !mHasRequest && !mWriterBusy; });
}

void CSaveData::StopWriter() {
    {
        std::lock_guard<std::mutex> hold(mWriterLock);
        if (!mWriter.joinable()) return;
        // What is queued is still written: the stop comes after the last request.
        mWriterStop = true;
        mWriterWake.notify_one();
    }
    mWriter.join();
    // Cleared after the join, once the thread can no longer read it.
    mWriterStop = false;
}

// The flag is taken and cleared under the lock, and the box is shown outside it, so the writer
// never waits on the dialog. Several failures between two calls give one box.
void CSaveData::CheckWriteFailure() {
    bool failed;
    {
        std::lock_guard<std::mutex> hold(mWriterLock);
        failed = mWriteFailed;
        mWriteFailed = false;
    }
    if (failed) ReportWriteFailure();
}
