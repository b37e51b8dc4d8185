// Shift-JIS <-> UTF-8 through iconv (code page 932, which also covers the
// vendor characters that Windows games use).

#include "platform/Text.h"

#include <errno.h>
#include <iconv.h>

#include "platform/Sjis.h"

namespace platform {

namespace {

// The two converters, opened once per thread: opening one costs far more
// than converting a short name. A converter is reset before each use.
enum Direction { kToUtf8 = 0, kToSjis = 1, kToUtf32 = 2 };
iconv_t Converter(Direction d) {
    static constexpr const char* kCodes[3][2] = {{"UTF-8", "CP932"}, {"CP932", "UTF-8"}, {"UTF-32LE", "CP932"}};
    thread_local iconv_t cds[3] = {reinterpret_cast<iconv_t>(-1), reinterpret_cast<iconv_t>(-1),
                                   reinterpret_cast<iconv_t>(-1)};
    if (cds[d] == reinterpret_cast<iconv_t>(-1)) cds[d] = iconv_open(kCodes[d][0], kCodes[d][1]);
    if (cds[d] != reinterpret_cast<iconv_t>(-1)) iconv(cds[d], nullptr, nullptr, nullptr, nullptr);
    return cds[d];
}

// Converts one whole buffer; stops at the first invalid or unconvertible
// sequence and reports its offset.
bool Convert(Direction d, std::string_view in, std::string& out, size_t& bad) {
    out.clear();
    bad = 0;
    iconv_t cd = Converter(d);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string buf(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    const bool ok = r != static_cast<size_t>(-1);
    out.assign(buf.data(), buf.size() - dstLeft);
    bad = in.size() - srcLeft;
    return ok;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
    std::string out;
    std::string piece;
    size_t i = 0;
    // Convert character by character around bad sequences so one stray byte
    // does not lose the rest of a message.
    while (i < sjis.size()) {
        size_t bad = 0;
        if (Convert(kToUtf8, sjis.substr(i), piece, bad)) {
            out += piece;
            break;
        }
        out += piece;
        i += bad;
        out += "\xEF\xBF\xBD";
        const uint8_t b = static_cast<uint8_t>(sjis[i]);
        i += (IsSjisLeadByte(b) && i + 1 < sjis.size()) ? 2 : 1;
    }
    return out;
}

bool Utf8ToSjis(std::string_view utf8, std::string& out, size_t* badOffset) {
    size_t bad = 0;
    const bool ok = Convert(kToSjis, utf8, out, bad);
    if (badOffset) *badOffset = ok ? utf8.size() : bad;
    return ok;
}

std::string Utf8ToSjisLossy(std::string_view utf8) {
    std::string out, piece;
    size_t i = 0;
    while (i < utf8.size()) {
        size_t bad = 0;
        if (Convert(kToSjis, utf8.substr(i), piece, bad)) {
            out += piece;
            break;
        }
        out += piece;
        out += '?';
        i += bad;
        // Skip the whole UTF-8 sequence that failed.
        ++i;
        while (i < utf8.size() && (static_cast<uint8_t>(utf8[i]) & 0xC0) == 0x80) ++i;
    }
    return out;
}

uint32_t SjisCharToUnicode(uint32_t code) {
    if (code < 0x80) return code;
    if (code > 0xFFFF) return 0;
    char in[2];
    size_t inLeft = 0;
    if (code > 0xFF) {
        in[0] = static_cast<char>(code >> 8);
        in[1] = static_cast<char>(code & 0xFF);
        inLeft = 2;
    } else {
        in[0] = static_cast<char>(code);
        inLeft = 1;
    }
    iconv_t cd = Converter(kToUtf32);
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    unsigned char out[8];
    char* src = in;
    char* dst = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    if (iconv(cd, &src, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1) || sizeof out - outLeft != 4) return 0;
    return uint32_t{out[0]} | uint32_t{out[1]} << 8 | uint32_t{out[2]} << 16 | uint32_t{out[3]} << 24;
}

}  // namespace platform
