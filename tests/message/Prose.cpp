/*
 * Reads a gzip-compressed UTF-8 text, splits it into paragraphs at blank lines, and joins each
 * paragraph's wrapped lines. It keeps the paragraphs with enough multi-byte characters and
 * converts them to Shift-JIS. SplitForItems then cuts one such Shift-JIS string into byte-limited
 * pieces, preferring cut points before characters that may start a line.
 */
#include "tests/message/Prose.h"

#include <zlib.h>

#include <cstring>

#include "platform/Sjis.h"
#include "platform/Text.h"

namespace prose {
namespace {

std::string ReadGz(const char* path) {
    std::string data;
    gzFile f = gzopen(path, "rb");
    // A missing file yields an empty string, so LoadParagraphs returns no paragraphs.
    if (f == nullptr) return data;
    char buf[65536];
    for (;;) {
        const int n = gzread(f, buf, sizeof buf);
        // A zero or negative gzread result ends the loop, so whatever was read before an error is
        // kept.
        if (n <= 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    gzclose(f);
    return data;
}

bool IsSpaceAt(const std::string& s, size_t i, size_t* len) {
    // Sets *len to the bytes consumed, so Trim can step over the one-byte tab or space and the
    // two-byte C2 A0 sequence alike.
    if (s[i] == ' ' || s[i] == '\t') return *len = 1, true;
    if (i + 1 < s.size() && s.compare(i, 2, "\xC2\xA0") == 0) return *len = 2, true;
    return false;
}

std::string Trim(const std::string& line) {
    size_t b = 0, len = 0;
    while (b < line.size() && IsSpaceAt(line, b, &len)) b += len;
    size_t e = line.size();
    while (e > b && (line[e - 1] == ' ' || line[e - 1] == '\r')) --e;
    return line.substr(b, e - b);
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // rescanned.
    for (size_t i = s.find(from); i != std::string::npos; i = s.find(from, i + to.size())) s.replace(i, from.size(), to);
    return s;
}

size_t CountNonAscii(const std::string& utf8) {
    size_t n = 0;
    // Continuation bytes (0x80–0xBF) are not counted, so the UTF-8 for "日本" (six bytes) counts as
    // 2.
    for (unsigned char c : utf8) n += c >= 0xC0;  // lead bytes of multi-byte characters
    return n;
}

}  // namespace

std::vector<std::string> LoadParagraphs(size_t minJapanese, const char* path) {
    std::vector<std::string> out;
    const std::string text = ReadGz(path);
    std::string para;
    auto flush = [&] {
        if (CountNonAscii(para) >= minJapanese) {
            std::string clean = ReplaceAll(ReplaceAll(para, "\xC2\xA0", " "), "\xC2\xA9", "(C)");
            out.push_back(platform::Utf8ToSjisLossy(clean));
        }
        para.clear();
    };
    size_t pos = 0;
    // Uses <= so a last line without a trailing newline is still read. After the final newline,
    // pos equals size and an empty line is read.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        const std::string line = Trim(text.substr(pos, nl - pos));
        pos = nl + 1;
        if (line.empty()) {
            flush();
            continue;
        }
        // Wrapped Japanese joins directly; the text sets Latin words off
        // with spaces, so a break beside one was a space.
        if (!para.empty() && (static_cast<unsigned char>(para.back()) < 0x80 ||
                              static_cast<unsigned char>(line.front()) < 0x80)) {
            para += ' ';
        }
        para += line;
    }
    // Flushes the last paragraph when the text does not end with a blank line.
    flush();
    return out;
}

std::vector<std::string> SplitForItems(const std::string& sjis, size_t maxBytes) {
    static const std::string kNoStart[] = {",", ".", ")", "]"};
    std::vector<std::string> pieces;
    const std::string noStart2 = platform::Utf8ToSjisLossy(
        "、。）」』！？ー―…゛・．ぁぃぅぇぉっゃゅょァィゥェォッャュョ　");
    auto mayStart = [&](size_t i) {
        const size_t len = platform::SjisCharLength(sjis.c_str(), i);
        if (len == 1) {
            for (const std::string& k : kNoStart) {
                if (sjis[i] == k[0]) return false;
            }
            return true;
        }
        // Steps two bytes at a time over the converted table, comparing each double-byte code with
        // the character at i.
        for (size_t k = 0; k + 1 < noStart2.size(); k += 2) {
            if (sjis.compare(i, 2, noStart2, k, 2) == 0) return false;
        }
        return true;
    };
    size_t start = 0;
    while (start < sjis.size()) {
        size_t i = start, cut = std::string::npos;
        while (i < sjis.size()) {
            const size_t len = platform::SjisCharLength(sjis.c_str(), i);
            // Stops at the first character that would push the piece past maxBytes. `cut` keeps
            // the last boundary where the next character may start a line.
            if (i + len - start > maxBytes) break;
            i += len;
            if (i < sjis.size() && mayStart(i)) cut = i;
        }
        if (i >= sjis.size()) cut = sjis.size();
        // If no allowed boundary exists, the piece is cut hard at the byte limit. For example,
        // with maxBytes 4, "あい、う" is cut after あ, because 、 may not start a piece.
        if (cut == std::string::npos || cut <= start) cut = i;
        pieces.push_back(sjis.substr(start, cut - start));
        start = cut;
    }
    return pieces;
}

}  // namespace prose
