// The font service on FreeType (rasterising) and fontconfig (finding files).
//
// Sizes follow the convention the game data was made for: the requested
// height is the character cell, ascent plus descent, so a font asked for 24
// pixels has ascent + descent = 24. Coverage 0..255 becomes the 65 levels
// 0..64 the engine's text formulas expect.

#include "platform/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/Files.h"
#include "platform/Text.h"

namespace platform {

namespace {

// The service's state for the run: the FreeType library, the game's font
// file and the faces resolved so far. Made on first use and never freed;
// fonts are opened and used on the main thread only.
struct FontService {
    FT_Library library = nullptr;
    bool libraryTried = false;
    std::string chosenFile;
    std::map<std::string, std::string> faceFiles;  // Shift-JIS face -> file ("" when none)
    bool fontconfigReady = false;
};

FontService& Service() {
    static FontService* service = new FontService;
    return *service;
}

FT_Library Library() {
    FontService& s = Service();
    if (!s.libraryTried) {
        s.libraryTried = true;
        if (FT_Init_FreeType(&s.library) != 0) s.library = nullptr;
    }
    return s.library;
}

// Japanese Windows faces and the installed families that stand in for them, best first.
struct FaceMapping {
    const char* faceSjis;
    const char* families[3];
};
constexpr FaceMapping kFaceMap[] = {
    {"\x82l\x82r \x83S\x83V\x83" "b\x83N", {"IPAGothic", nullptr, nullptr}},                   // ＭＳ ゴシック
    {"MS Gothic", {"IPAGothic", nullptr, nullptr}},
    {"\x82l\x82r \x82o\x83S\x83V\x83" "b\x83N", {"IPAPGothic", "IPAGothic", nullptr}},         // ＭＳ Ｐゴシック
    {"MS PGothic", {"IPAPGothic", "IPAGothic", nullptr}},
    {"\x82l\x82r \x96\xBE\x92\xA9", {"IPAMincho", "IPAGothic", nullptr}},                        // ＭＳ 明朝
    {"MS Mincho", {"IPAMincho", "IPAGothic", nullptr}},
    {"\x82l\x82r \x82o\x96\xBE\x92\xA9", {"IPAPMincho", "IPAMincho", "IPAGothic"}},              // ＭＳ Ｐ明朝
    {"MS PMincho", {"IPAPMincho", "IPAMincho", "IPAGothic"}},
};
// Where the Japanese Gothic lives when fontconfig cannot be asked.
constexpr const char kLastResort[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// The file of the installed font whose family is exactly `family`, or empty:
// fontconfig's best match for a family it lacks is some other font, which
// must not stand in silently for a Japanese face.
std::string FileOfFamily(const std::string& family) {
    FontService& service = Service();
    if (!service.fontconfigReady) {
        if (!FcInit()) return {};
        service.fontconfigReady = true;
        // fontconfig keeps part of its set-up unreachable until FcFini.
        std::atexit([] { FcFini(); });
    }
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    if (match) {
        FcChar8* name = nullptr;
        bool exact = false;
        for (int i = 0; !exact && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            exact = FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
        }
        FcChar8* path = nullptr;
        if (exact && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            file = reinterpret_cast<const char*>(path);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

std::string ResolveFace(const std::string& faceSjis) {
    for (const FaceMapping& m : kFaceMap) {
        if (faceSjis != m.faceSjis) continue;
        for (const char* family : m.families) {
            if (!family) break;
            std::string file = FileOfFamily(family);
            if (!file.empty()) return file;
        }
        break;
    }
    if (!faceSjis.empty()) {
        std::string file = FileOfFamily(SjisToUtf8(faceSjis));
        if (!file.empty()) return file;
    }
    std::string file = FileOfFamily("IPAGothic");
    if (!file.empty()) return file;
    return PathExists(kLastResort) ? kLastResort : std::string();
}

class FreeTypeFont final : public Font {
public:
    ~FreeTypeFont() override {
        if (mFace) FT_Done_Face(mFace);
    }

    bool Open(const std::string& path, const FontRequest& request) {
        FT_Library lib = Library();
        if (!lib || FT_New_Face(lib, path.c_str(), 0, &mFace) != 0) {
            mFace = nullptr;
            return false;
        }
        if (!FT_IS_SCALABLE(mFace)) return false;
        mPath = path;
        mBold = request.weight >= 600 && !(mFace->style_flags & FT_STYLE_FLAG_BOLD);
        mItalic = request.italic && !(mFace->style_flags & FT_STYLE_FLAG_ITALIC);
        FT_Select_Charmap(mFace, FT_ENCODING_UNICODE);

        // The cell is the design ascent plus descent. The Windows faces the
        // game data names have their Windows ascent + descent equal to the
        // em, so a cell of h pixels is an em of h pixels and full-width
        // characters are square; the design metrics keep that for the
        // Japanese substitutes, whose Windows descent adds room below.
        const int32_t up = mFace->ascender, down = -mFace->descender;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(mFace, FT_SFNT_OS2));
        if (up + down <= 0) return false;
        const double cell = up + down;
        const double em = static_cast<double>(request.height) * mFace->units_per_EM / cell;
        if (FT_Set_Char_Size(mFace, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0) return false;
        const double scale = request.height / cell;  // pixels per font unit
        mMetrics.ascent = static_cast<int32_t>(std::lround(up * scale));
        mMetrics.descent = request.height - mMetrics.ascent;
        mMetrics.underlineThickness =
            std::max(1, static_cast<int32_t>(std::lround(mFace->underline_thickness * scale)));
        mMetrics.underlineTop = std::max(
            1, static_cast<int32_t>(std::lround(-mFace->underline_position * scale)) - mMetrics.underlineThickness / 2);
        if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
            mMetrics.strikeOutThickness = std::max(1, static_cast<int32_t>(std::lround(os2->yStrikeoutSize * scale)));
            mMetrics.strikeOutTop = static_cast<int32_t>(std::lround(os2->yStrikeoutPosition * scale));
        } else {
            mMetrics.strikeOutThickness = mMetrics.underlineThickness;
            mMetrics.strikeOutTop = mMetrics.ascent / 3 + mMetrics.strikeOutThickness;
        }
        return true;
    }

    const FontMetrics& Metrics() const override { return mMetrics; }
    const std::string& FilePath() const override { return mPath; }

    bool RenderGlyph(uint32_t codepoint, bool antialiased, GlyphImage& glyph) override {
        glyph = GlyphImage{};
        const FT_UInt index = FT_Get_Char_Index(mFace, codepoint);
        const FT_Int32 flags = FT_LOAD_NO_BITMAP | (antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
        if (FT_Load_Glyph(mFace, index, flags) != 0) return false;
        FT_GlyphSlot slot = mFace->glyph;
        if (mItalic) FT_GlyphSlot_Oblique(slot);
        if (mBold) FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return false;
        glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.width == 0 || bm.rows == 0) return true;
        glyph.width = static_cast<int32_t>(bm.width);
        glyph.height = static_cast<int32_t>(bm.rows);
        glyph.originX = slot->bitmap_left;
        glyph.originY = slot->bitmap_top;
        glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.height, 0);
        for (int32_t r = 0; r < glyph.height; ++r) {
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
            uint8_t* out = glyph.coverage.data() + static_cast<size_t>(r) * glyph.width;
            for (int32_t c = 0; c < glyph.width; ++c) {
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                    out[c] = (row[c >> 3] & (0x80 >> (c & 7))) ? 64 : 0;
                } else {
                    out[c] = static_cast<uint8_t>((row[c] * 64 + 127) / 255);
                }
            }
        }
        return true;
    }

private:
    FT_Face mFace = nullptr;
    std::string mPath;
    FontMetrics mMetrics;
    bool mBold = false, mItalic = false;
};

}  // namespace

void SetFontFile(const std::string& hostPath) { Service().chosenFile = hostPath; }

std::string FindFontFile(const std::string& faceSjis) {
    // Resolving asks fontconfig, which is slow; a face is resolved once per run.
    std::map<std::string, std::string>& cache = Service().faceFiles;
    auto it = cache.find(faceSjis);
    if (it == cache.end()) it = cache.emplace(faceSjis, ResolveFace(faceSjis)).first;
    return it->second;
}

std::unique_ptr<Font> OpenFont(const FontRequest& request) {
    if (request.height <= 0) return nullptr;
    const std::string& chosen = Service().chosenFile;
    if (!chosen.empty()) {
        auto font = std::make_unique<FreeTypeFont>();
        if (font->Open(chosen, request)) return font;
    }
    const std::string file = FindFontFile(request.faceSjis);
    if (file.empty()) return nullptr;
    auto font = std::make_unique<FreeTypeFont>();
    if (!font->Open(file, request)) return nullptr;
    return font;
}

}  // namespace platform
