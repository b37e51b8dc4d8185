// The reader's file access: Read through the "MSD" archive and the re-read
// of Load. Kept apart from the decoding so that tools which only decode
// bytes in memory do not pull in the main window.

#include <cstring>
#include <new>

#include "base/MainWindow.h"
#include "base/Record.h"
#include "base/Trace.h"
#include "platform/Sjis.h"
#include "resources/FileJoin.h"
#include "scenario/SnrBuffer.h"

using namespace snr;

bool CSnrBuffer::Read(const char* name) {
    PK_TRACE();
    Release();
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
    std::string title;
    if (!name || !FetchFile(name, data, size, title)) return false;
    return Adopt(name, std::move(data), size, title.c_str());
}

const uint8_t* CSnrBuffer::Load(const uint8_t* src, size_t size) {
    PK_TRACE();
    StateRecord state;
    RecordReader r(src, size);
    if (!state.Fields(r)) return nullptr;
    // The name comes from a save file: the reader cut it to 63 bytes, which may split a character.
    char cut[kNameSize];
    platform::SjisCopyCut(cut, sizeof cut, state.name);
    Read(cut);
    // A position that is not a command of the re-read file stays at its start.
    if (mData && state.pos >= static_cast<int32_t>(mCodeBase)) JumpToCode(state.pos - static_cast<int32_t>(mCodeBase));
    mReturnDepth = state.depth;
    std::memcpy(mReturnStack, state.stack, sizeof mReturnStack);
    return r.End();
}

bool CSnrBuffer::FetchFile(const char* name, std::unique_ptr<uint8_t[]>& data, uint32_t& size, std::string& title) {
    PK_TRACE();
    if (mSource) {
        std::vector<uint8_t> bytes;
        if (!mSource(name, bytes, title) || bytes.size() > 0x7FFFFFFF) return false;
        size = static_cast<uint32_t>(bytes.size());
        data.reset(new (std::nothrow) uint8_t[size ? size : 1]);
        if (!data) return false;
        if (size) std::memcpy(data.get(), bytes.data(), size);
        return true;
    }
    CFileJoin* archive = gpMainWindow->GetFileJoin(kArcMSD);
    if (!archive || !archive->Open(name)) return false;
    size = archive->GetSize();
    data.reset(new (std::nothrow) uint8_t[size ? size : 1]);
    const bool ok = data && archive->Read(data.get(), size) == size;
    archive->Close();
    title = gpMainWindow->GetTitle();
    return ok;
}
