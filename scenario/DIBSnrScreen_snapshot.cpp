// The interpreter's snapshot: the compositor's record, the reader's record,
// then the load point, the wait and the text layout. Every load point writes
// it into the save data's interpreter-state buffer; a saved game holds the
// last one, and resuming reads it back.

#include <cstddef>
#include <cstring>

#include "base/MainWindow.h"
#include "base/Record.h"
#include "base/Trace.h"
#include "message/DIBMesWnd.h"
#include "platform/Sjis.h"
#include "save/SaveData.h"
#include "scene/DIBSnrVVram.h"
#include "scenario/DIBSnrScreen.h"
#include "scenario/SnrBuffer.h"

namespace {

// The snapshot's fields after the reader's record, written once for both directions.
struct SnapshotTail {
    int32_t loadPoint = 0;
    uint32_t waitLimit = 0;
    uint32_t waitElapsed = 0;
    MesTextSettings text;

    template <class IO, class Self>
    static bool Fields(IO& io, Self& self) {
        io.Field(self.loadPoint);
        io.Field(self.waitLimit);
        io.Field(self.waitElapsed);
        auto& t = self.text;
        io.Field(t.kinsoku);
        io.Field(t.down);
        io.Field(t.left);
        io.Field(t.top);
        io.Field(t.right);
        io.Field(t.bottom);
        io.Field(t.lineSpacing);
        io.Field(t.charSpacing);
        io.Field(t.fontIndex);
        io.Field(t.fontSize);
        io.Field(t.color);
        io.Field(t.shadowColor);
        io.Field(t.bold);
        io.Field(t.shadow);
        return io.Ok();
    }
};

// The reader's record begins with the scenario's name in this many bytes.
constexpr size_t kNameBytes = 64;

}  // namespace

bool CDIBSnrScreen::Save(int32_t loadPoint) {
    PK_TRACE();
    CSaveData* save = gpMainWindow->GetSaveData();
    if (!save || !mpVVram || !mpBuffer || !mpMesWnd) return false;
    uint8_t* const begin = save->StateBuffer();
    const size_t room = CSaveData::kStateSize;
    uint8_t* p = mpVVram->Save(begin, room);
    if (p) p = mpBuffer->Save(p, room - static_cast<size_t>(p - begin));
    if (!p) return false;
    SnapshotTail tail;
    tail.loadPoint = loadPoint;
    tail.waitLimit = mWaitLimit;
    tail.waitElapsed = mWaitElapsed;
    tail.text = mpMesWnd->TextBuffer().Settings();
    RecordWriter w(p, room - static_cast<size_t>(p - begin));
    if (!SnapshotTail::Fields(w, tail)) return false;
    // A snapshot that did not fit keeps the size of the last whole one out of the buffer's record.
    save->StateSize() = static_cast<int32_t>(w.End() - begin);
    return true;
}

bool CDIBSnrScreen::Load(const uint8_t* data, int32_t size) {
    PK_TRACE();
    if (!data || size <= 0 || !mpVVram || !mpBuffer || !mpMesWnd) return false;
    const uint8_t* const end = data + size;
    const uint8_t* p = mpVVram->Load(data, static_cast<size_t>(size));
    if (!p) return false;
    // The name for the read box, as the reader takes it: whole characters of its 63 bytes.
    char raw[kNameBytes] = {}, name[kNameBytes];
    if (static_cast<size_t>(end - p) >= kNameBytes) std::memcpy(raw, p, kNameBytes - 1);
    platform::SjisCopyCut(name, sizeof name, raw);
    p = mpBuffer->Load(p, static_cast<size_t>(end - p));
    if (!p) return false;
    if (!mpBuffer->IsLoaded()) {
        gpMainWindow->ErrorRead("CDIBSnrBaseScreen", name);
        return false;
    }
    SnapshotTail tail;
    RecordReader r(p, static_cast<size_t>(end - p));
    // Only the first face exists; another index comes from a damaged file.
    if (!SnapshotTail::Fields(r, tail) || tail.text.fontIndex != 0) return false;
    if (!mpBuffer->JumpToLoadPoint(0, tail.loadPoint)) return false;
    // The read flags follow the scenario the snapshot runs, even after an LS
    // between its load point and the save.
    if (CSaveData* save = gpMainWindow->GetSaveData()) {
        save->SetSnrName(mpBuffer->GetName());
        mpBuffer->SetValList(save->Vars());
        for (int32_t i = 0; i < CSaveData::kStrVarCount; ++i) mpBuffer->SetStrList(i, save->StrVar(i));
    }
    mWaitLimit = tail.waitLimit;
    mWaitElapsed = tail.waitElapsed;
    mpMesWnd->TextBuffer().Settings() = tail.text;
    Phase() = 0;
    return true;
}
