// Layout of real prose (Debian's Japanese FAQ) with kinsoku and down on and
// the window's default set-up: what a reader would check on the screen, for
// every paragraph. Some pages are drawn into test-output/ to be looked at.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/image/DIBImage.h"
#include "message/MesTextBuffer.h"
#include "platform/Png.h"
#include "platform/Text.h"
#include "tests/message/Prose.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int32_t kLeft = 8, kTop = 8, kRight = 645, kBottom = 116, kSize = 24, kLineSp = 4, kCharSp = 1;
constexpr int32_t kRoom = 8192;

struct Line {
    int32_t page;
    std::vector<const PutRecord*> words;
};

// One message as the scenario gives it: clear, the text, a click.
std::vector<PutRecord> LayOutMessage(CMesTextBuffer& buf, const std::string& sjis) {
    std::vector<OutItem> items;
    OutItem clear{};
    clear.code = FUNC_CLEAR;
    items.push_back(clear);
    for (const std::string& piece : prose::SplitForItems(sjis)) {
        OutItem t{};
        t.isString = 1;
        std::memcpy(t.text, piece.data(), piece.size());
        items.push_back(t);
    }
    OutItem click{};
    click.code = FUNC_CLICK;
    items.push_back(click);
    std::vector<PutRecord> out(kRoom);
    EXPECT_TRUE(buf.Convert(items.data(), static_cast<int32_t>(items.size()), out.data(), kRoom));
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].kind == PUT_NULL) {
            out.resize(i);
            break;
        }
    }
    return out;
}

void SetUpBuffer(CMesTextBuffer& buf) {
    ASSERT_TRUE(buf.Initialize());
    MesTextSettings& s = buf.Settings();
    s.left = kLeft, s.top = kTop, s.right = kRight, s.bottom = kBottom;
    s.fontSize = kSize, s.lineSpacing = kLineSp, s.charSpacing = kCharSp;
    s.kinsoku = s.down = 1;
    buf.ChangePage(nullptr);
}

std::vector<Line> Lines(const std::vector<PutRecord>& recs) {
    std::vector<Line> lines;
    int32_t page = 0;
    bool newLine = true;
    for (const PutRecord& r : recs) {
        if (r.kind == PUT_PAGE) {
            ++page;
            newLine = true;
        } else if (r.kind == PUT_WORD) {
            if (newLine || lines.back().words.back()->y != r.y) lines.push_back({page, {}});
            lines.back().words.push_back(&r);
            newLine = false;
        }
    }
    return lines;
}

std::string Unit(const PutRecord& r) {
    std::string s(1, static_cast<char>(r.bytes[0]));
    if (r.bytes[1]) s += static_cast<char>(r.bytes[1]);
    return s;
}
int32_t Advance(const PutRecord& r) { return (r.bytes[1] ? 2 : 1) * kSize / 2 + kCharSp; }

class Prose : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sParagraphs = prose::LoadParagraphs(); }
    void SetUp() override {
        if (sParagraphs.empty()) GTEST_SKIP() << "debian-faq-ja is not installed";
        SetUpBuffer(mBuf);
    }
    bool IsKinsoku(const PutRecord& r) const { return mBuf.IsKinsoku(Unit(r).c_str()); }
    // Wrapped lines start one full-width advance in while more lines began
    // with an opening bracket than with a closing one.
    void ExpectHangingIndent(const std::vector<Line>& lines) const {
        int32_t depth = 0;
        for (size_t l = 0; l < lines.size(); ++l) {
            const std::string first = Unit(*lines[l].words[0]);
            if (mBuf.IsDownStr(first.c_str(), 0)) {
                ++depth;
            } else if (mBuf.IsDownStr(first.c_str(), 1)) {
                --depth;
            }
            if (l == 0) continue;
            ASSERT_EQ(lines[l].words[0]->x, depth > 0 ? kLeft + kSize + kCharSp : kLeft) << "line " << l;
        }
    }

    static std::vector<std::string> sParagraphs;
    CMesTextBuffer mBuf;
};
std::vector<std::string> Prose::sParagraphs;

TEST_F(Prose, EveryParagraphLaysOutAsOnScreen) {
    ASSERT_GT(sParagraphs.size(), 500u);
    const std::string space = pktest::Sjis("　");
    size_t pages = 0, pushedOut = 0;
    for (size_t p = 0; p < sParagraphs.size(); ++p) {
        const std::string& text = sParagraphs[p];
        SCOPED_TRACE("paragraph " + std::to_string(p) + ": " + platform::SjisToUtf8(text.substr(0, 60)));
        const std::vector<PutRecord> recs = LayOutMessage(mBuf, text);
        ASSERT_EQ(recs.front().kind, PUT_CLEAR);
        ASSERT_EQ(recs.back().kind, PUT_CLICK);

        // Every unit once and in order, behind the paragraph indent.
        std::string placed;
        for (const PutRecord& r : recs) {
            if (r.kind == PUT_WORD) placed += Unit(r);
        }
        const bool indents = text.compare(0, space.size(), space) != 0 && !mBuf.IsDownStr(text.substr(0, 2).c_str(), 0);
        ASSERT_EQ(placed, (indents ? space : "") + text);

        const std::vector<Line> lines = Lines(recs);
        ASSERT_FALSE(lines.empty());
        for (size_t l = 0; l < lines.size(); ++l) {
            const Line& line = lines[l];
            // Three lines a page, font size + line spacing apart.
            const int32_t row = (line.words[0]->y - kTop) / (kSize + kLineSp);
            ASSERT_EQ(line.words[0]->y, kTop + row * (kSize + kLineSp)) << "line " << l;
            ASSERT_LT(row, 3) << "line " << l;
            if (l > 0 && lines[l - 1].page == line.page) {
                ASSERT_EQ(line.words[0]->y - lines[l - 1].words[0]->y, kSize + kLineSp) << "line " << l;
            } else {
                ASSERT_EQ(row, 0) << "line " << l;
                if (l > 0) {
                    ASSERT_EQ(lines[l - 1].words[0]->y, kTop + 2 * (kSize + kLineSp)) << "a page ends full";
                }
            }
            // The line stays inside the text area.
            for (const PutRecord* w : line.words) {
                ASSERT_LE(w->x + Advance(*w), kRight) << "line " << l;
            }
            if (l == 0) continue;
            // A wrapped line ends where the next unit would not have fitted.
            const Line& prev = lines[l - 1];
            const PutRecord& last = *prev.words.back();
            const bool full = last.x + Advance(last) + Advance(*line.words[0]) > kRight;
            if (!full) {
                // Ended early: the next line starts with the character that
                // a prohibited one pushed out.
                ASSERT_GE(line.words.size(), 2u) << "line " << l;
                ASSERT_TRUE(IsKinsoku(*line.words[1])) << "line " << l;
                ++pushedOut;
            }
            // No line starts with a prohibited character, unless the whole
            // line before it (but its first unit) was prohibited ones.
            if (IsKinsoku(*line.words[0])) {
                for (size_t k = 1; k < prev.words.size(); ++k) ASSERT_TRUE(IsKinsoku(*prev.words[k])) << "line " << l;
            }
        }
        ASSERT_NO_FATAL_FAILURE(ExpectHangingIndent(lines));
        pages += static_cast<size_t>(lines.back().page) + 1;
    }
    EXPECT_GT(pushedOut, 10u);  // the rule did work on this text
    std::printf("%zu paragraphs, %zu pages, %zu lines ended early for kinsoku\n", sParagraphs.size(), pages, pushedOut);
}

TEST_F(Prose, QuotationsHangUnderTheirBracket) {
    const std::string open = pktest::Sjis("「"), close = pktest::Sjis("」");
    size_t wrappedChecked = 0;
    for (size_t p = 0; p < sParagraphs.size(); ++p) {
        const std::string text = open + sParagraphs[p] + close;
        SCOPED_TRACE("paragraph " + std::to_string(p));
        const std::vector<PutRecord> recs = LayOutMessage(mBuf, text);
        const std::vector<Line> lines = Lines(recs);
        ASSERT_FALSE(lines.empty());
        ASSERT_EQ(lines[0].words[0]->x, kLeft);  // no paragraph indent before the bracket
        ASSERT_NO_FATAL_FAILURE(ExpectHangingIndent(lines));
        // The quotation stays open on every wrapped line until a line begins with its close.
        for (size_t l = 1; l < lines.size() && Unit(*lines[l].words[0]) != close; ++l) {
            ASSERT_EQ(lines[l].words[0]->x, kLeft + kSize + kCharSp) << "line " << l;
            ++wrappedChecked;
        }
    }
    EXPECT_GT(wrappedChecked, 1000u);
}

// Draws the first pages of a message, each into an 800 x 600 picture with
// the text area outlined; returns the files written.
std::vector<std::string> DrawPages(const std::vector<PutRecord>& recs, const std::string& name) {
    std::vector<std::string> files;
    const std::string dir = pktest::BinaryDir() + "/test-output";
    std::filesystem::create_directories(dir);
    CDIBImage img;
    if (!img.Create(800, 600)) return files;
    if (!img.BeginDrawString(CMesTextBuffer::GetFontFace(0), kSize, 400, false, false, false, 0)) return files;
    auto fresh = [&] {
        img.FillFull(0xFF202838u);
        img.FillBox(0xFF80FF80u, kLeft - 1, kTop - 1, kRight - kLeft + 3, 1);
        img.FillBox(0xFF80FF80u, kLeft - 1, kBottom + 1, kRight - kLeft + 3, 1);
        img.FillBox(0xFF80FF80u, kLeft - 1, kTop - 1, 1, kBottom - kTop + 3);
        img.FillBox(0xFF80FF80u, kRight + 1, kTop - 1, 1, kBottom - kTop + 3);
    };
    auto save = [&] {
        char file[256];
        std::snprintf(file, sizeof file, "%s/%s-page%02zu.png", dir.c_str(), name.c_str(), files.size() + 1);
        platform::WritePngRgb(file, img.GetPixels(), 800, 600);
        files.push_back(file);
    };
    fresh();
    bool drawn = false;
    for (const PutRecord& r : recs) {
        if (r.kind == PUT_PAGE && drawn) {
            save();
            if (files.size() == 3) return files;
            fresh();
            drawn = false;
        } else if (r.kind == PUT_WORD) {
            img.DrawString(r.x, r.y, r.color, Unit(r).c_str());
            drawn = true;
        }
    }
    if (drawn) save();
    return files;
}

TEST_F(Prose, PagesDrawnForALook) {
    if (!std::filesystem::exists("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf")) {
        GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
    }
    // Long paragraphs, some with quotations, and some as quotations.
    int32_t plain = 0, quoted = 0;
    const std::string open = pktest::Sjis("「"), close = pktest::Sjis("」");
    for (size_t p = 0; p < sParagraphs.size() && (plain < 4 || quoted < 3); ++p) {
        const std::string& text = sParagraphs[p];
        if (text.size() < 300 || text.size() > 1500) continue;
        const bool hasQuote = text.find(open) != std::string::npos;
        if (plain < 4 && (hasQuote || plain < 2)) {
            const auto files = DrawPages(LayOutMessage(mBuf, text), "message-prose-" + std::to_string(p));
            ASSERT_FALSE(files.empty());
            ++plain;
        } else if (quoted < 3 && !hasQuote) {
            const auto files =
                DrawPages(LayOutMessage(mBuf, open + text + close), "message-quote-" + std::to_string(p));
            ASSERT_FALSE(files.empty());
            ++quoted;
        }
    }
    EXPECT_EQ(plain + quoted, 7);
}

}  // namespace
