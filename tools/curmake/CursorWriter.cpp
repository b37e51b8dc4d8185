/*
 * Builds Windows cursor-related files as byte vectors in memory, all numbers written little-endian
 * through Put16 and Put32. WriteBmpEntry makes the headerless-file bitmap stored inside an icon or
 * cursor. WriteIco wraps such entries, or whole PNG files, in a directory with offsets. WriteAni
 * packs finished .cur or .ico files as frames of a RIFF animated cursor. Nothing touches the disk
 * except WritePng, which goes through a temporary file, and WriteFile, which saves a finished
 * vector.
 */
#include "tools/curmake/CursorWriter.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Files.h"
#include "platform/Png.h"

namespace curmake {

namespace {

// Writes the low byte first and keeps only the low 16 bits: 0x1234 becomes 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
// Writes a RIFF chunk: the tag, the body's real length, the body, and one zero byte when the
// length is odd. A 3-byte body takes 4 + 4 + 3 + 1 = 12 bytes.
void PutChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body) {
    PutTag(out, tag);
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1) out.push_back(0);
}

}  // namespace

// The fields written here add up to exactly 40 bytes. A headerSize below 40 is raised to 40.
std::vector<uint8_t> WriteBmpEntry(const BmpEntry& e) {
    std::vector<uint8_t> out;
    const uint32_t header = e.headerSize < 40 ? 40 : e.headerSize;
    Put32(out, header);
    Put32(out, static_cast<uint32_t>(e.width));
    // The height is doubled because the colour rows and the AND-mask rows are stacked. This
    // happens even when withMask is false.
    Put32(out, static_cast<uint32_t>(e.height * 2));
    Put16(out, 1);
    Put16(out, e.bits);
    Put32(out, 0);  // no compression
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    // The colours-used field is the palette size at 8 bits or fewer, and 0 otherwise.
    Put32(out, e.bits <= 8 ? static_cast<uint32_t>(e.palette.size()) : 0);
    Put32(out, 0);
    // Pads a larger header with zeros, so the palette starts at headerSize.
    out.resize(header, 0);
    if (e.bits <= 8) {
        // 0x00RRGGBB written low byte first gives blue, green, red, 0 for each palette entry.
        for (uint32_t c : e.palette) Put32(out, c & 0xFFFFFF);
    }
    // Each row is rounded up to a whole number of 32-bit words. For example, 5 pixels at 1 bit
    // take 4 bytes, and 3 pixels at 24 bits take 12 bytes (9 used).
    const size_t stride = ((static_cast<size_t>(e.width) * e.bits + 31) / 32) * 4;
    // The rows are written bottom row first, while `pixels` is stored top row first.
    for (int32_t y = e.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int32_t x = 0; x < e.width; ++x) {
            const uint32_t p = e.pixels[static_cast<size_t>(y) * e.width + x];
            if (e.bits <= 8) {
                const size_t bit = static_cast<size_t>(x) * e.bits;
                // Packs indices from the top bit down. At 4 bits, x = 0 shifts by 4 into the high
                // nibble and x = 1 shifts by 0 into the low nibble.
                row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | (p << (8 - e.bits - bit % 8)));
            } else {
                const size_t bytes = e.bits / 8;
                // Writes the low bytes of 0xAARRGGBB: blue, green, red at 24 bits, plus alpha at
                // 32 bits.
                for (size_t b = 0; b < bytes; ++b) row[x * bytes + b] = static_cast<uint8_t>(p >> (8 * b));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    if (e.withMask) {
        // The mask has one bit per pixel, bit 7 leftmost, and each row is padded to 4 bytes.
        // Pixels beyond the end of `mask` stay 0.
        const size_t maskStride = ((static_cast<size_t>(e.width) + 31) / 32) * 4;
        for (int32_t y = e.height - 1; y >= 0; --y) {
            std::vector<uint8_t> row(maskStride, 0);
            for (int32_t x = 0; x < e.width; ++x) {
                const size_t i = static_cast<size_t>(y) * e.width + x;
                if (i < e.mask.size() && e.mask[i]) row[x / 8] = static_cast<uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
            }
            out.insert(out.end(), row.begin(), row.end());
        }
    }
    return out;
}

// Writes a 6-byte header (zero, type, count), then one 16-byte directory entry per item, then the
// data. The offsets start after the directory, so one entry's data starts at 22.
std::vector<uint8_t> WriteIco(uint16_t type, const std::vector<IcoEntry>& entries) {
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, type);
    Put16(out, static_cast<uint32_t>(entries.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const IcoEntry& e : entries) {
        out.push_back(e.dirWidth);
        out.push_back(e.dirHeight);
        // Writes the colour count and reserved bytes, both 0.
        out.push_back(0);
        out.push_back(0);
        // The next two 16-bit fields carry the hot spot.
        Put16(out, e.hotX);
        Put16(out, e.hotY);
        Put32(out, static_cast<uint32_t>(e.data.size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(e.data.size());
    }
    // Appends the data in directory order, so each running offset matches its bytes.
    for (const IcoEntry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

// The anih body is 36 bytes: its size, the frame count, the step count, four zero fields, the
// default rate and the flags. Bit 2 is added to the flags whenever `seq` is given.
std::vector<uint8_t> WriteAni(const AniFile& a) {
    std::vector<uint8_t> body;
    PutTag(body, "ACON");
    std::vector<uint8_t> anih;
    Put32(anih, 36);
    Put32(anih, static_cast<uint32_t>(a.frames.size()));
    Put32(anih, a.steps ? a.steps : static_cast<uint32_t>(a.frames.size()));
    for (int i = 0; i < 4; ++i) Put32(anih, 0);
    Put32(anih, a.rate);
    Put32(anih, a.flags | (a.seq.empty() ? 0u : 2u));
    PutChunk(body, "anih", anih);
    // The junk chunk is 3 bytes long, so PutChunk also adds a pad byte.
    if (a.junk) PutChunk(body, "junk", {1, 2, 3});
    if (!a.rates.empty()) {
        std::vector<uint8_t> r;
        for (uint32_t v : a.rates) Put32(r, v);
        PutChunk(body, "rate", r);
    }
    if (!a.seq.empty()) {
        std::vector<uint8_t> s;
        for (uint32_t v : a.seq) Put32(s, v);
        PutChunk(body, "seq ", s);
    }
    // The frames go into a LIST chunk of type fram, each frame as an icon chunk padded to even
    // length.
    std::vector<uint8_t> list;
    PutTag(list, "fram");
    for (const std::vector<uint8_t>& f : a.frames) PutChunk(list, "icon", f);
    PutChunk(body, "LIST", list);
    std::vector<uint8_t> out;
    // The RIFF size counts the ACON tag and every chunk in the body.
    PutChunk(out, "RIFF", body);
    return out;
}

// WritePngRgb only writes to a path, so the PNG goes through a unique temporary file. That file is
// removed after it is read back. The result is empty if the file cannot be made or the write
// fails.
std::vector<uint8_t> WritePng(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    char path[] = "/tmp/curmake-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    std::vector<uint8_t> data;
    if (platform::WritePngRgb(path, pixels.data(), width, height)) platform::ReadWholeFile(path, data);
    std::remove(path);
    return data;
}

// Returns false if the file cannot be opened, the write is short, or closing fails. fclose runs
// even after a short write.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace curmake
