// A layer action driven by arbitrary bytes: a parameter block that only
// becomes an action when its checks accept it, a camera, then a sequence of
// plays, moves, draws (with and without the camera), stops and save/load
// round trips. The engine runs headless with the Rain particle picture
// "DROP" in its archive, so Rain blocks that name it set up for real.
//
// Input: [kind] [n] [n bytes of the block from offset 4] [camera: flags,
// key x, key y, key w, duration / 10] then two bytes per step: an operation
// and its argument.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/image/DIBImage.h"
#include "graphics/sprite/DIBSprite.h"
#include "graphics/sprite/SpriteCache.h"
#include "harness/GameHarness.h"
#include "base/MainWindow.h"
#include "scene/DIBCamera.h"
#include "scene/DIBSnrAction.h"

namespace {

struct Stage {
    CDIBImage page;
    CDIBImage picture;
    bool ready = false;
};

Stage& SharedStage() {
    static Stage* stage = [] {
        auto* s = new Stage;
        CGameHarness* game = CGameHarness::Shared([](CGameHarness& g) {
            return g.AddPicture("DROP", 4, 16, std::vector<uint32_t>(4 * 16, 0xC0FFFFFFu));
        });
        s->ready = game && s->page.Create(800, 600) && s->picture.Create(96, 64);
        if (s->ready) {
            for (int32_t y = 0; y < 64; ++y) {
                for (int32_t x = 0; x < 96; ++x) s->picture.At(x, y) = 0xFF000000u | static_cast<uint32_t>(x * 2 << 16 | y * 3);
            }
        }
        return s;
    }();
    return *stage;
}

float Coordinate(uint8_t b) { return static_cast<float>(static_cast<int8_t>(b)) * 8.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Stage& stage = SharedStage();
    if (!stage.ready || size < 2) return 0;
    SnrActionParam param;
    param.SetInt(SnrActionParam::kKind, data[0]);
    const size_t n = std::min<size_t>({data[1], static_cast<size_t>(SnrActionParam::kSize - 4), size - 2});
    std::memcpy(param.data + 4, data + 2, n);
    size_t at = 2 + n;

    CDIBSnrAction action;
    action.Initialize();
    if (CDIBSnrAction::CheckParam(param) != 0 || !action.Setup(param)) return 0;

    CDIBCamera camera;
    camera.Initialize();
    if (at + 5 <= size) {
        const uint8_t flags = data[at];
        camera.SetLayerState((flags & 1) != 0, (flags & 2) != 0, (flags & 4) ? 0.5f : 1.0f, (flags & 8) ? 0.0f : 1.0f);
        camera.AddMove(Coordinate(data[at + 1]), Coordinate(data[at + 2]), 0.0f, Coordinate(data[at + 3]));
        camera.StartMove(data[at + 4] * 10u);
        at += 5;
    }

    SnrActionDrawRequest request;
    request.dst = &stage.page;
    request.picture = &stage.picture;
    request.width = stage.picture.GetWidth();
    request.height = stage.picture.GetHeight();
    std::vector<uint8_t> record(CDIBSnrAction::RecordSize(action.GetKind()) + 16);
    for (; at + 2 <= size; at += 2) {
        const uint8_t arg = data[at + 1];
        switch (data[at] % 8) {
            case 0: action.Play(); break;
            case 1:
                // Several frames' steps at once, the last one skipping when asked.
                for (int32_t i = 0; i <= arg % 8; ++i) action.Move(i == arg % 8 && (arg & 0x80) != 0);
                break;
            case 2:
            case 3:
                request.camera = data[at] % 8 == 3 ? &camera : nullptr;
                request.x = static_cast<int8_t>(arg) * 16;
                request.y = static_cast<int8_t>(arg) * -8;
                action.Draw(request);
                break;
            case 4: action.Stop(); break;
            case 5: {
                uint8_t* end = action.Save(record.data(), record.size());
                if (end) action.Load(record.data(), static_cast<size_t>(end - record.data()));
                break;
            }
            case 6: camera.Move((arg & 1) != 0, arg); break;
            default:
                request.color = 0x01010101u * arg;
                request.blend = arg & 1;
                request.anti = (arg >> 1) & 1;
                request.width = std::clamp(request.width + static_cast<int8_t>(arg), 1, 4000);
                break;
        }
    }
    action.Release();
    return 0;
}
