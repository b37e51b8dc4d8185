// The scene records of a saved game: the compositor record (with its
// actions, layers and cameras) read back from bytes a save file supplies.
//
// The first input byte picks the target. 0: the bytes are a compositor
// record as they are. Otherwise the bytes patch a valid compositor record
// (a saved scene with every action kind, pictures named on layers and a
// camera move): a 4-byte length to cut the record to, then 4-byte patches of
// a 3-byte offset and a value. Without an archive no picture is read, so a
// name only decides the layout of its record.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Record.h"
#include "scene/DIBCamera.h"
#include "scene/DIBSnrAction.h"
#include "scene/DIBSnrLayer.h"
#include "scene/DIBSnrVVram.h"
#include "tests/support/FakeMainWindow.h"

namespace {

CDIBSnrVVram& Compositor() {
    // Installed once for the whole run, before the first scene object.
    static pktest::FakeMainWindow* face = new pktest::FakeMainWindow;
    (void)face;
    static CDIBSnrVVram* vv = [] {
        auto* v = new CDIBSnrVVram;
        v->Initialize();
        return v;
    }();
    return *vv;
}

std::vector<uint8_t> ValidRecord() {
    CDIBSnrVVram vv;
    vv.Initialize();
    for (int32_t kind = kAction2DRot; kind <= kActionFire; ++kind) {
        SnrActionParam p;
        p.SetInt(SnrActionParam::kKind, kind);
        p.SetInt(4, 100 * kind);  // the period, fall time or intensity
        p.SetInt(12, kind == kActionScroll ? 2 : 300);  // Scroll's point count, Raster's period
        p.SetInt(SnrActionParam::kScrollX + 4, 200);
        vv.GetAction(kind)->Setup(p);
        vv.GetAction(kind)->Play();
    }
    vv.GetPrepLayer(1)->SetPos(10, 20, 30);
    vv.GetPrepLayer(2)->SetAction(3);
    vv.SetScreenAction(2);
    vv.GetCamera()->AddMove(1, 2, 3, 4);
    vv.GetCamera()->StartMove(500);
    std::vector<uint8_t> out(1 << 20);
    uint8_t* end = vv.Save(out.data(), out.size());
    out.resize(end ? static_cast<size_t>(end - out.data()) : 0);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    CDIBSnrVVram& vv = Compositor();
    if (data[0] == 0) {
        vv.Load(data + 1, size - 1);
        return 0;
    }
    static const std::vector<uint8_t> valid = ValidRecord();
    std::vector<uint8_t> record = valid;
    size_t at = 1;
    if (size >= at + 4) {
        record.resize(std::min<size_t>(record.size(), ReadLE32(data + at)));
        at += 4;
    }
    for (; at + 4 <= size && !record.empty(); at += 4) {
        const size_t offset = (ReadLE32(data + at) & 0xFFFFFFu) % record.size();
        record[offset] = data[at + 3];
    }
    vv.Load(record.data(), record.size());
    return 0;
}
