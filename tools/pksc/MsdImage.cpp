/*
 * Packs an image into file bytes. The layout is the header (magic, reserved fields, label count,
 * each table's count), then 4 bytes per label, then every table's entries in table order, then the
 * code. The result is optionally scrambled with the title as a whole.
 */
#include "tools/pksc/MsdImage.h"

#include <cstring>

namespace pksc {

std::vector<uint8_t> MsdImage::Build(const char* title) const {
    size_t entries = labels.size();
    for (const auto& t : tables) entries += t.size();
    std::vector<uint8_t> out(snr::kHeaderSize + 4 * entries + code.size());
    uint8_t* p = out.data();
    std::memcpy(p, snr::kMagic, snr::kMagicSize);
    std::memcpy(p + snr::kReservedOffset, reserved, sizeof reserved);
    snr::WriteI32(p + snr::kLabelCountOffset, static_cast<int32_t>(labels.size()));
    for (int32_t t = 0; t < snr::kTableCount; ++t) {
        snr::WriteI32(p + snr::kTableCountsOffset + 4 * t, static_cast<int32_t>(tables[t].size()));
    }
    std::memcpy(p + snr::kReserved2Offset, reserved2, sizeof reserved2);
    uint8_t* q = p + snr::kHeaderSize;
    for (int32_t v : labels) {
        snr::WriteI32(q, v);
        q += 4;
    }
    for (const auto& t : tables) {
        for (int32_t v : t) {
            snr::WriteI32(q, v);
            q += 4;
        }
    }
    // Skipped for empty code, whose data pointer need not be usable.
    if (!code.empty()) std::memcpy(q, code.data(), code.size());
    if (title) snr::Scramble(out.data(), out.size(), title);
    return out;
}

}  // namespace pksc
