#pragma once
// The transition parameter record: the kind (0 none, 1..15) followed by that
// kind's parameters in order, 32-bit integers and 256-byte names.

#include <cstdint>
#include <cstring>

enum EEffectKind : int32_t {
    kEffectNone = 0,
    kEffectBlt = 1,
    kEffectFade = 2,
    kEffectAlpha = 3,
    kEffectWipe = 4,
    kEffectRotate = 5,
    kEffectLensFlare = 6,
    kEffectTwist = 7,
    kEffectBound = 8,
    kEffectKacchin = 9,
    kEffectGlass = 10,
    kEffectFire = 11,
    kEffectWater = 12,
    kEffectFilm = 13,
    kEffectRotDoor = 14,
    kEffectBlur = 15,
};

struct EffectParam {
    static constexpr int32_t kNameSize = 256;
    static constexpr int32_t kDataSize = 1024;

    int32_t type = kEffectNone;
    uint8_t data[kDataSize] = {};

    // The 32-bit parameter at byte `offset` of the data; 0 outside it.
    int32_t IntAt(int32_t offset) const {
        int32_t v = 0;
        if (offset >= 0 && offset + 4 <= kDataSize) std::memcpy(&v, data + offset, 4);
        return v;
    }
    void SetIntAt(int32_t offset, int32_t v) {
        if (offset >= 0 && offset + 4 <= kDataSize) std::memcpy(data + offset, &v, 4);
    }
    // The name at byte `offset` (always terminated within its 256 bytes).
    const char* NameAt(int32_t offset) const {
        return offset >= 0 && offset + kNameSize <= kDataSize ? reinterpret_cast<const char*>(data + offset) : "";
    }
    // Writes the next parameter at `offset` and moves `offset` past it; the
    // record keeps parameters in order, integers of 4 bytes and names of 256.
    void PutInt(int32_t& offset, int32_t v) {
        SetIntAt(offset, v);
        offset += 4;
    }
    void PutName(int32_t& offset, const char* name) {
        if (offset >= 0 && offset + kNameSize <= kDataSize) {
            char* dst = reinterpret_cast<char*>(data + offset);
            std::memset(dst, 0, kNameSize);
            std::strncpy(dst, name ? name : "", kNameSize - 1);
        }
        offset += kNameSize;
    }
    // The duration, the first parameter of every kind.
    int32_t Duration() const { return IntAt(0); }

    // A cut or fade of `duration` ms.
    static EffectParam Make(int32_t kind, int32_t duration) {
        EffectParam p;
        p.type = kind;
        p.SetIntAt(0, duration);
        return p;
    }
};
