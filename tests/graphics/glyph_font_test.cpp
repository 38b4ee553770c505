#include "graphics/glyph_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "graphics/dib32.h"
#include "platform/headless.h"
#include "platform/text_codec.h"

namespace {

// A glyph source whose glyphs the test lays out level by level.
class FakeGlyphSource : public GlyphSource {
public:
    struct Glyph {
        GlyphBitmap metrics;
        std::vector<uint8_t> bits;
    };

    bool CreateFont(const FontRequest& request) override {
        requests.push_back(request);
        if (!accept) {
            return false;
        }
        current = request;
        return true;
    }
    int32_t GetAscent() const override { return ascent; }
    bool GetGlyph(uint32_t code, GlyphFormat format, GlyphBitmap* glyph) override {
        asked.push_back(code);
        formats.push_back(format);
        auto it = glyphs.find(code);
        if (it == glyphs.end()) {
            return false;
        }
        *glyph = it->second.metrics;
        glyph->bits = it->second.bits.empty() ? nullptr : it->second.bits.data();
        return true;
    }

    // A glyph of `w` × `h` levels given row by row (w per row), stored with the padded pitch.
    void Add(uint32_t code, int32_t w, int32_t h, std::vector<uint8_t> levels, int32_t originX = 0,
             int32_t originY = 0, int32_t advance = 9, uint8_t padding = 0) {
        Glyph g;
        g.metrics.width = w;
        g.metrics.height = h;
        g.metrics.originX = originX;
        g.metrics.originY = originY;
        g.metrics.advance = advance;
        g.metrics.pitch = (w + 3) & ~3;
        g.bits.assign(static_cast<size_t>(g.metrics.pitch) * h, padding);
        for (int32_t r = 0; r < h; ++r) {
            for (int32_t c = 0; c < w; ++c) {
                g.bits[static_cast<size_t>(r) * g.metrics.pitch + c] = levels[static_cast<size_t>(r) * w + c];
            }
        }
        glyphs[code] = std::move(g);
    }

    bool accept = true;
    int32_t ascent = 0;
    FontRequest current;
    std::vector<FontRequest> requests;
    std::vector<uint32_t> asked;
    std::vector<GlyphFormat> formats;
    std::map<uint32_t, Glyph> glyphs;
};

uint32_t Pixel(const CDIB32& s, int x, int y) {
    const uint8_t* p = s.GetPixelAddress(x, y);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Fill(CDIB32& s, uint32_t value) {
    for (int y = 0; y < s.GetHeight(); ++y) {
        for (int x = 0; x < s.GetWidth(); ++x) {
            uint8_t* p = s.GetPixelAddress(x, y);
            p[0] = value & 0xFF;
            p[1] = (value >> 8) & 0xFF;
            p[2] = (value >> 16) & 0xFF;
            p[3] = value >> 24;
        }
    }
}

std::vector<uint32_t> Snapshot(const CDIB32& s) {
    std::vector<uint32_t> v;
    for (int y = 0; y < s.GetHeight(); ++y) {
        for (int x = 0; x < s.GetWidth(); ++x) {
            v.push_back(Pixel(s, x, y));
        }
    }
    return v;
}

class GlyphFontBlend : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<FakeGlyphSource>();
        fake = owned.get();
        font = std::make_unique<CGlyphFont>(nullptr, std::move(owned));
        font->SetFont(24, 0);
        ASSERT_TRUE(surface.Create(nullptr, 16, 16, 24));
    }

    FakeGlyphSource* fake = nullptr;
    std::unique_ptr<CGlyphFont> font;
    CDIB32 surface;
};

const char kA[] = "A";

} // namespace

TEST_F(GlyphFontBlend, SixtyFiveLevelsGiveTheExactWhiteValues) {
    fake->Add('A', 4, 1, {0, 1, 32, 64}, 0, 0, 11);
    Fill(surface, 0x00000000);
    EXPECT_EQ(font->DrawString(&surface, 2, 3, kA, 0xFFFFFF), 11);
    EXPECT_EQ(Pixel(surface, 2, 3), 0x00000000u); // level 0: untouched
    EXPECT_EQ(Pixel(surface, 3, 3), 0x02020202u); // w 252: (255 * 3) >> 8
    EXPECT_EQ(Pixel(surface, 4, 3), 0x7E7E7E7Eu); // w 128: 126
    EXPECT_EQ(Pixel(surface, 5, 3), 0xFEFEFEFEu); // w 0: 254
    EXPECT_EQ(Pixel(surface, 6, 3), 0x00000000u);
    EXPECT_EQ(fake->formats.back(), GlyphFormat::Gray8);
}

TEST_F(GlyphFontBlend, LevelZeroKeepsAllFourBytesAndFullCoverSetsAlpha) {
    fake->Add('A', 2, 1, {0, 64});
    Fill(surface, 0x5A123456);
    font->DrawString(&surface, 0, 0, kA, 0xFFFFFF);
    EXPECT_EQ(Pixel(surface, 0, 0), 0x5A123456u);
    EXPECT_EQ(Pixel(surface, 1, 0), 0xFEFEFEFEu); // the old colour and alpha are gone entirely
}

TEST_F(GlyphFontBlend, ColourChannelsBlendSeparately) {
    fake->Add('A', 2, 1, {16, 48});
    Fill(surface, 0x80102030);                        // alpha 0x80, red 0x10, green 0x20, blue 0x30
    font->DrawString(&surface, 0, 0, kA, 0xFF336699); // top byte ignored
    // Level 16: w 192, 63 toward the colour. blue (0x30*192 + 0x99*63) >> 8 = 73, green
    // (0x20*192 + 0x66*63) >> 8 = 49, red (0x10*192 + 0x33*63) >> 8 = 24, alpha
    // (0x80*192 + 255*63) >> 8 = 158.
    EXPECT_EQ(Pixel(surface, 0, 0), (158u << 24) | (24u << 16) | (49u << 8) | 73u);
    // Level 48: w 64, 191 toward the colour.
    EXPECT_EQ(Pixel(surface, 1, 0), (222u << 24) | (42u << 16) | (84u << 8) | 126u);
}

TEST_F(GlyphFontBlend, Gray4BlendsTwiceAndReturnsTheHeight) {
    fake->Add('A', 3, 1, {8, 16, 0}, 0, 0, 5);
    Fill(surface, 0x00000000);
    EXPECT_EQ(font->DrawStringGray4(&surface, 0, 0, kA, 0xFFFFFF), 24); // not the advance 5
    // Level 8: w 128; 126 after the first pass, (126 * 128 + 255 * 127) >> 8 = 189 after the second.
    EXPECT_EQ(Pixel(surface, 0, 0), 0xBDBDBDBDu);
    EXPECT_EQ(Pixel(surface, 1, 0), 0xFEFEFEFEu); // (254 * 0 + 255 * 255) >> 8 twice
    EXPECT_EQ(Pixel(surface, 2, 0), 0u);
    EXPECT_EQ(fake->formats.back(), GlyphFormat::Gray4);
}

TEST_F(GlyphFontBlend, Gray4EdgeIsNearerTheColourThanOneBlend) {
    fake->Add('A', 1, 1, {8});
    Fill(surface, 0);
    font->DrawCharGray4(&surface, 0, 0, kA, 0xFFFFFF);
    const uint32_t once = Pixel(surface, 0, 0) & 0xFF;
    Fill(surface, 0);
    font->DrawStringGray4(&surface, 0, 0, kA, 0xFFFFFF);
    EXPECT_GT(Pixel(surface, 0, 0) & 0xFF, once);
}

TEST_F(GlyphFontBlend, DrawCharGray4NeverTouchesAlpha) {
    fake->Add('A', 4, 1, {1, 8, 15, 16}, 0, 0, 7);
    Fill(surface, 0x5A000000);
    EXPECT_EQ(font->DrawCharGray4(&surface, 0, 0, kA, 0xFFFFFF), 7);
    EXPECT_EQ(Pixel(surface, 0, 0), 0x5A0E0E0Eu); // w 240: (255 * 15) >> 8 = 14
    EXPECT_EQ(Pixel(surface, 3, 0), 0x5AFEFEFEu);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(Pixel(surface, x, 0) >> 24, 0x5Au) << x;
    }
}

TEST_F(GlyphFontBlend, FullWidthSpaceAdvancesByTheHeightWithoutDrawing) {
    fake->Add(0xA1A1, 2, 2, {64, 64, 64, 64});
    Fill(surface, 0x11223344);
    const auto before = Snapshot(surface);
    const char space[] = "\xA1\xA1";
    EXPECT_EQ(font->DrawString(&surface, 0, 0, space, 0xFFFFFF), 24);
    EXPECT_EQ(font->DrawStringGray4(&surface, 0, 0, space, 0xFFFFFF), 24);
    EXPECT_EQ(font->DrawCharGray4(&surface, 0, 0, space, 0xFFFFFF), 24);
    EXPECT_EQ(Snapshot(surface), before);
    EXPECT_TRUE(fake->asked.empty());
    font->SetFont(15, 0);
    EXPECT_EQ(font->DrawString(&surface, 0, 0, space, 0xFFFFFF), 15);
}

TEST_F(GlyphFontBlend, PlacesTheBoxByOriginAndAscent) {
    fake->ascent = 10;
    fake->Add(0xB0A1, 1, 1, {64}, 2, 7, 24);
    Fill(surface, 0);
    EXPECT_EQ(font->DrawString(&surface, 1, 2, "\xB0\xA1", 0xFFFFFF), 24);
    EXPECT_EQ(fake->asked.back(), 0xB0A1u);
    // (x + originX, y + ascent − originY) = (3, 5).
    EXPECT_EQ(Pixel(surface, 3, 5), 0xFEFEFEFEu);
    int changed = 0;
    for (uint32_t p : Snapshot(surface)) {
        changed += p != 0 ? 1 : 0;
    }
    EXPECT_EQ(changed, 1);
}

TEST_F(GlyphFontBlend, RowsAreReadAtThePaddedPitch) {
    // Width 5: rows 8 bytes apart; the padding holds full cover that must never be drawn.
    std::vector<uint8_t> levels(5 * 2, 0);
    levels[0] = 64;     // row 0, column 0
    levels[5 + 4] = 64; // row 1, column 4
    fake->Add('A', 5, 2, levels, 0, 0, 9, 64);
    Fill(surface, 0);
    font->DrawString(&surface, 0, 0, kA, 0xFFFFFF);
    EXPECT_EQ(Pixel(surface, 0, 0), 0xFEFEFEFEu);
    EXPECT_EQ(Pixel(surface, 4, 1), 0xFEFEFEFEu);
    for (int x = 5; x < 8; ++x) {
        EXPECT_EQ(Pixel(surface, x, 0), 0u) << x;
        EXPECT_EQ(Pixel(surface, x, 1), 0u) << x;
    }
    EXPECT_EQ(Pixel(surface, 0, 1), 0u);
}

TEST_F(GlyphFontBlend, EveryDrawIsClippedToTheSurface) {
    // A 6 × 6 fully covered glyph drawn across every edge and corner, and far outside.
    fake->Add('A', 6, 6, std::vector<uint8_t>(36, 64));
    const struct {
        int32_t x, y;
    } places[] = {
        {-10, -10},       {-3, -3},        {-3, 5},  {5, -3},      {13, 13},           {13, 5},
        {5, 13},          {-5, 13},        {13, -5}, {0, 0},       {10, 10},           {16, 0},
        {0, 16},          {-6, 0},         {0, -6},  {1000, 1000}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN},
        {INT_MAX - 2, 0}, {0, INT_MIN + 1}};
    for (const auto& p : places) {
        for (int member = 0; member < 3; ++member) {
            Fill(surface, 0);
            if (member == 0) {
                font->DrawString(&surface, p.x, p.y, kA, 0xFFFFFF);
            } else if (member == 1) {
                font->DrawStringGray4(&surface, p.x, p.y, kA, 0xFFFFFF);
            } else {
                font->DrawCharGray4(&surface, p.x, p.y, kA, 0xFFFFFF);
            }
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const bool inside = int64_t{x} >= p.x && int64_t{x} < int64_t{p.x} + 6 &&
                                        int64_t{y} >= p.y && int64_t{y} < int64_t{p.y} + 6;
                    EXPECT_EQ(Pixel(surface, x, y) != 0, inside)
                        << "draw " << member << " at " << p.x << "," << p.y << " pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(GlyphFontBlend, EmptyOrMissingSurfacesDrawNothingButStillAdvance) {
    fake->Add('A', 2, 2, {64, 64, 64, 64}, 0, 0, 9);
    CDIB32 empty;
    ASSERT_TRUE(empty.Create(nullptr, 0, 0, 24));
    EXPECT_EQ(font->DrawString(&empty, 0, 0, kA, 0xFFFFFF), 9);
    EXPECT_EQ(font->DrawString(nullptr, 0, 0, kA, 0xFFFFFF), 9);
    EXPECT_EQ(font->DrawStringGray4(nullptr, 0, 0, kA, 0xFFFFFF), 24);
}

TEST_F(GlyphFontBlend, CharactersWithoutAGlyphAdvanceByTheirWidth) {
    Fill(surface, 0x01020304);
    const auto before = Snapshot(surface);
    EXPECT_EQ(font->DrawString(&surface, 0, 0, "\xB0\x20", 0xFFFFFF), 24); // two-byte: the height
    EXPECT_EQ(font->DrawString(&surface, 0, 0, "\xFF", 0xFFFFFF), 12);     // one byte: half of it
    EXPECT_EQ(font->DrawCharGray4(&surface, 0, 0, "\xFF", 0xFFFFFF), 12);
    EXPECT_EQ(font->DrawStringGray4(&surface, 0, 0, "\xFF", 0xFFFFFF), 24);
    EXPECT_EQ(font->DrawString(&surface, 0, 0, "", 0xFFFFFF), 0);
    EXPECT_EQ(font->DrawString(&surface, 0, 0, nullptr, 0xFFFFFF), 0);
    EXPECT_EQ(Snapshot(surface), before);
}

TEST_F(GlyphFontBlend, LeadByteBeforeTheTerminatorIsOneByte) {
    font->DrawString(&surface, 0, 0, "\xB0", 0xFFFFFF);
    ASSERT_FALSE(fake->asked.empty());
    EXPECT_EQ(fake->asked.back(), 0xB0u);
    // Only the one character is read, whatever follows it.
    font->DrawString(&surface, 0, 0, "\xB0\xA1\xB0\xA2", 0xFFFFFF);
    EXPECT_EQ(fake->asked.back(), 0xB0A1u);
    EXPECT_EQ(fake->asked.size(), 2u);
}

TEST_F(GlyphFontBlend, ReleasedFontDrawsNothing) {
    fake->Add('A', 1, 1, {64});
    font->Release();
    fake = nullptr; // owned by the font, now gone
    Fill(surface, 0);
    EXPECT_EQ(font->DrawString(&surface, 0, 0, kA, 0xFFFFFF), 12);
    EXPECT_EQ(Pixel(surface, 0, 0), 0u);
    font->SetFont(24, 0); // no source any more: nothing happens
}

TEST(GlyphFontSetFont, RequestsTheFontOfEachKind) {
    auto owned = std::make_unique<FakeGlyphSource>();
    FakeGlyphSource* fake = owned.get();
    CGlyphFont font(nullptr, std::move(owned));
    EXPECT_EQ(font.GetHeight(), 0);

    font.SetFont(15, 0);
    ASSERT_EQ(fake->requests.size(), 1u);
    EXPECT_EQ(fake->current.height, 15);
    EXPECT_EQ(fake->current.width, 7);
    EXPECT_EQ(fake->current.weight, 600);
    EXPECT_EQ(fake->current.escapement, 0);
    EXPECT_EQ(fake->current.charset, 134);
    EXPECT_EQ(fake->current.face, "黑体");

    font.SetFont(22, 1);
    EXPECT_EQ(fake->current.height, 22);
    EXPECT_EQ(fake->current.width, 11);
    EXPECT_EQ(fake->current.escapement, 2700);
    EXPECT_EQ(fake->current.weight, 400);
    EXPECT_EQ(fake->current.face, "@黑体");
    EXPECT_EQ(font.GetKind(), 1u);

    font.SetFont(18, 2);
    EXPECT_EQ(fake->current.weight, 400);
    EXPECT_EQ(fake->current.escapement, 0);
    EXPECT_EQ(fake->current.face, "黑体");

    font.SetFont(24, 5); // any other kind is kind 0
    EXPECT_EQ(fake->current.weight, 600);
    EXPECT_EQ(fake->current.escapement, 0);
    EXPECT_EQ(fake->current.face, "黑体");
    EXPECT_EQ(font.GetHeight(), 24);
}

TEST(GlyphFontSetFont, KeepsThePreviousFontWhenANewOneCannotBeMade) {
    auto owned = std::make_unique<FakeGlyphSource>();
    FakeGlyphSource* fake = owned.get();
    CGlyphFont font(nullptr, std::move(owned));
    font.SetFont(24, 0);
    const size_t asked = fake->requests.size();
    for (int32_t height : {0, -12, kMaxFontHeight + 1, INT_MAX}) {
        font.SetFont(height, 0);
        EXPECT_EQ(font.GetHeight(), 24) << height;
    }
    EXPECT_EQ(fake->requests.size(), asked); // refused before the source is asked
    fake->accept = false;
    font.SetFont(30, 1);
    EXPECT_EQ(font.GetHeight(), 24);
    EXPECT_EQ(font.GetKind(), 0u);
    EXPECT_EQ(font.GetFontRequest().height, 24);
    EXPECT_EQ(font.DrawStringGray4(nullptr, 0, 0, "\xB0\xA1", 0), 24);
}

TEST(GlyphFontSetFont, AMissingFaceIsReportedInOneBox) {
    plat::ScopedHeadlessBackend headless;
    auto owned = std::make_unique<FakeGlyphSource>();
    owned->accept = false;
    CGlyphFont font(nullptr, std::move(owned));
    font.SetFont(0, 0); // a refused height is no missing face
    EXPECT_TRUE(headless.backend().boxes.empty());
    font.SetFont(24, 0);
    font.SetFont(22, 1);
    ASSERT_EQ(headless.backend().boxes.size(), 1u);
    EXPECT_EQ(headless.backend().boxes[0].text, "[2]");
    EXPECT_EQ(headless.backend().boxes[0].caption, "CreateFont");
    EXPECT_EQ(font.GetHeight(), 0);
}

TEST(GlyphFontSetFont, DrawsNothingBeforeTheFirstFont) {
    auto owned = std::make_unique<FakeGlyphSource>();
    owned->Add('A', 1, 1, {64});
    CGlyphFont font(nullptr, std::move(owned));
    CDIB32 surface;
    ASSERT_TRUE(surface.Create(nullptr, 4, 4, 24));
    EXPECT_EQ(font.DrawString(&surface, 0, 0, "A", 0xFFFFFF), 0);
    EXPECT_EQ(Pixel(surface, 0, 0), 0u);
}

// ---------------------------------------------------------------------------------------------
// With the system's fonts.

namespace {

struct Box {
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    int maxChannel = 0;
    int count = 0;
};

Box ChangedBox(const CDIB32& s) {
    Box b;
    for (int y = 0; y < s.GetHeight(); ++y) {
        for (int x = 0; x < s.GetWidth(); ++x) {
            const uint32_t p = Pixel(s, x, y);
            if (p != 0) {
                b.minX = std::min(b.minX, x);
                b.maxX = std::max(b.maxX, x);
                b.minY = std::min(b.minY, y);
                b.maxY = std::max(b.maxY, y);
                b.maxChannel = std::max<int>(b.maxChannel, p & 0xFF);
                ++b.count;
            }
        }
    }
    return b;
}

std::string Gbk(const char* utf8) {
    auto s = text_codec::Utf8ToGameText(utf8);
    EXPECT_TRUE(s.has_value()) << utf8;
    return s.value_or("");
}

// The ascent of the font that `font` draws with: a vertical glyph drawn with its pen at (x, y)
// falls in [x − (height − ascent), x + ascent) × [y + ascent, y + ascent + advance).
int32_t AscentOf(const CGlyphFont& font) {
    auto source = CreateSystemGlyphSource();
    return source->CreateFont(font.GetFontRequest()) ? source->GetAscent() : 0;
}

} // namespace

class GlyphFontSystem : public ::testing::Test {
protected:
    void SetUp() override {
        font.SetFont(24, 0);
        ASSERT_EQ(font.GetHeight(), 24) << "no CJK font installed (fonts-wqy-zenhei)";
    }
    CGlyphFont font{nullptr};
};

TEST_F(GlyphFontSystem, IdeographAndLatinDrawInsideTheirCells) {
    CDIB32 surface;
    ASSERT_TRUE(surface.Create(nullptr, 64, 48, 24));
    const std::string ah = Gbk("啊");
    const int16_t advance = font.DrawString(&surface, 10, 8, ah.c_str(), 0xFFFFFF);
    EXPECT_NEAR(advance, 24, 1);
    Box b = ChangedBox(surface);
    ASSERT_GT(b.count, 40);
    EXPECT_GE(b.minX, 10);
    EXPECT_LT(b.maxX, 10 + 26);
    EXPECT_GE(b.minY, 8);
    EXPECT_LT(b.maxY, 8 + 30);
    EXPECT_GT(b.maxY - b.minY, 16); // a full-height glyph, not a dot
    EXPECT_EQ(b.maxChannel, 254);   // full cover in white

    CDIB32 latin;
    ASSERT_TRUE(latin.Create(nullptr, 64, 48, 24));
    EXPECT_NEAR(font.DrawString(&latin, 10, 8, "A", 0xFFFFFF), 12, 1);
    b = ChangedBox(latin);
    ASSERT_GT(b.count, 20);
    EXPECT_GE(b.minX, 9);
    EXPECT_LT(b.maxX, 10 + 14);
    EXPECT_GE(b.minY, 8);
    EXPECT_LT(b.maxY, 8 + 24);
}

TEST_F(GlyphFontSystem, IdeographInkLiesInsideTheLinesRows) {
    // y is the top of a line `height` rows high; the ideographs keep inside those rows at the
    // sizes the labels, lists and messages use, strokes that reach low included.
    const std::string text = Gbk("设置过记国角色语音取消");
    for (int32_t height : {12, 15, 16, 18, 22, 24}) {
        font.SetFont(height, 0);
        CDIB32 surface;
        ASSERT_TRUE(surface.Create(nullptr, 12 * 26, 80, 24));
        for (size_t i = 0, x = 2; i < text.size(); i += 2) {
            x += static_cast<size_t>(
                font.DrawString(&surface, static_cast<int32_t>(x), 30, text.c_str() + i, 0xFFFFFF));
        }
        // Outside the line's rows, at most the smoothed edge of a stroke: the ink spans nearly the
        // whole height, and the baseline falls on a whole row.
        int outside = 0;
        for (int y = 0; y < surface.GetHeight(); y += y == 29 ? height + 1 : 1) {
            for (int x = 0; x < surface.GetWidth(); ++x) {
                outside = std::max<int>(outside, Pixel(surface, x, y) & 0xFF);
            }
        }
        EXPECT_LT(outside, 96) << height;
        const Box b = ChangedBox(surface);
        EXPECT_GE(b.maxY - b.minY, height * 3 / 4) << height; // whole glyphs, not a band of them
    }
}

TEST_F(GlyphFontSystem, VerticalKindDrawsAColumn) {
    font.SetFont(22, 1);
    CDIB32 surface;
    ASSERT_TRUE(surface.Create(nullptr, 40, 120, 24));
    const std::string text = Gbk("中文字");
    int y = 4;
    for (size_t i = 0; i < text.size(); i += 2) {
        y += font.DrawStringGray4(&surface, 8, y, text.c_str() + i, 0xFFFFFF);
    }
    EXPECT_EQ(y, 4 + 3 * 22);
    // The turned face: the column's cells lie one descent left of the pen and one ascent below it.
    const int32_t ascent = AscentOf(font);
    ASSERT_GT(ascent, 11);
    const Box b = ChangedBox(surface);
    EXPECT_GE(b.minX, 8 - (22 - ascent));
    EXPECT_LT(b.maxX, 8 + ascent + 1);
    EXPECT_GE(b.minY, 4 + ascent);
    EXPECT_GT(b.maxY - b.minY, 2 * 22); // three glyphs one below the other
    EXPECT_LT(b.maxY, 4 + ascent + 3 * 22 + 6);
}

TEST_F(GlyphFontSystem, EveryDoubleByteCharacterTakesAFullCellAndDashesJoin) {
    // The layout gives every double-byte character two half-width units, so each one advances as an
    // ideograph does, whatever its face draws: an opening mark stands in the right half of its cell,
    // a closing one in the left half, the other narrow ones in the middle, and a row of dashes is
    // one unbroken rule. Cells run across at 24 (kind 0) and down at 22 (kind 1), from 20.
    enum Place { Right, Left, Centre, Joined, Whole };
    struct Case {
        int kind;
        const char* text;
        Place place;
    } cases[] = {{0, "这", Whole},  {0, "“", Right},   {0, "‘", Right},  {0, "”", Left},
                 {0, "’", Left},    {0, "·", Centre},  {0, "×", Centre}, {0, "α", Centre},
                 {0, "——", Joined}, {0, "──", Joined}, {1, "——", Joined}};
    constexpr int kStart = 20;
    for (const Case& c : cases) {
        const bool down = c.kind == 1;
        font.SetFont(down ? 22 : 24, c.kind);
        const std::string ideograph = Gbk("这");
        CDIB32 probe;
        ASSERT_TRUE(probe.Create(nullptr, 40, 40, 24));
        const int cell = down ? 22 : font.DrawString(&probe, 0, 0, ideograph.c_str(), 0xFFFFFF);
        // A column's cells begin one ascent below the pen (the turned face).
        const int runStart = kStart + (down ? AscentOf(font) : 0);
        CDIB32 surface;
        ASSERT_TRUE(surface.Create(nullptr, 100, 100, 24));
        const std::string text = Gbk(c.text);
        int pen = kStart;
        for (size_t i = 0; i < text.size(); i += 2) {
            const int16_t advance =
                down ? font.DrawStringGray4(&surface, kStart, pen, text.c_str() + i, 0xFFFFFF)
                     : font.DrawString(&surface, pen, kStart, text.c_str() + i, 0xFFFFFF);
            EXPECT_EQ(advance, cell) << c.text;
            pen += advance;
        }
        // Ink (at least half covered) along the run: the lowest and highest position, and whether
        // every position between the run's first and last pixel holds some.
        std::vector<bool> inked(100);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                if ((Pixel(surface, x, y) & 0xFF) >= 128) {
                    inked[static_cast<size_t>(down ? y : x)] = true;
                }
            }
        }
        const auto first = static_cast<int>(std::find(inked.begin(), inked.end(), true) - inked.begin());
        const auto last = static_cast<int>(inked.rend() - std::find(inked.rbegin(), inked.rend(), true)) - 1;
        ASSERT_LE(first, last) << c.text;
        const double middle = runStart + cell / 2.0;
        const int end = runStart + cell * static_cast<int>(text.size() / 2);
        switch (c.place) {
            case Right:
                EXPECT_GE(first, middle) << c.text;
                EXPECT_LT(last, runStart + cell) << c.text;
                break;
            case Left:
                EXPECT_GE(first, runStart) << c.text;
                EXPECT_LT(last, middle) << c.text;
                break;
            case Centre:
                EXPECT_NEAR((first + last + 1) / 2.0, middle, 1.5) << c.text;
                break;
            case Joined:
                EXPECT_LE(first, runStart + 1) << c.text;
                EXPECT_GE(last, end - 2) << c.text;
                EXPECT_EQ(std::count(inked.begin() + first, inked.begin() + last, false), 0) << c.text;
                break;
            case Whole:
                EXPECT_LE(first, runStart + 2) << c.text;
                EXPECT_GE(last, end - 3) << c.text;
                break;
        }
    }
}

TEST_F(GlyphFontSystem, DrawsAtEveryEdgeOfASmallSurfaceWithoutLeavingIt) {
    // Heap-checked: each glyph is larger than the surface, so every row and column is cut.
    const std::string ah = Gbk("啊");
    for (int kind : {0, 1}) {
        font.SetFont(kind == 0 ? 24 : 22, kind);
        for (int y = -30; y <= 12; y += 3) {
            for (int x = -30; x <= 12; x += 3) {
                CDIB32 surface;
                ASSERT_TRUE(surface.Create(nullptr, 12, 10, 24));
                font.DrawString(&surface, x, y, ah.c_str(), 0xFFFFFF);
                font.DrawStringGray4(&surface, x, y, "g", 0x00FF00);
                font.DrawCharGray4(&surface, x, y, ah.c_str(), 0xFF0000);
            }
        }
    }
    // A glyph far larger than the old 64 KB glyph buffer is cut as well.
    font.SetFont(400, 0);
    EXPECT_EQ(font.GetHeight(), 400);
    CDIB32 surface;
    ASSERT_TRUE(surface.Create(nullptr, 12, 10, 24));
    for (int y = -400; y <= 0; y += 40) {
        for (int x = -400; x <= 0; x += 40) {
            EXPECT_NEAR(font.DrawString(&surface, x, y, ah.c_str(), 0xFFFFFF), 400, 2);
        }
    }
    EXPECT_GT(ChangedBox(surface).count, 0);
}

namespace {

// Reads a binary greyscale PGM ("P5", maxval 255); empty on any error.
std::vector<uint8_t> ReadPgm(const std::string& path, int& w, int& h) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic >> w >> h >> maxval) || magic != "P5" || maxval != 255 || w <= 0 || h <= 0) {
        return {};
    }
    in.get();
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
    if (!in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()))) {
        return {};
    }
    return pixels;
}

void WritePgm(const std::string& path, int w, int h, const std::vector<uint8_t>& pixels) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << w << " " << h << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
}

} // namespace

TEST_F(GlyphFontSystem, MixedLineMatchesTheReferencePicture) {
    // Chinese, kana and ASCII in one line, then the same at ruby size and a few characters in the
    // vertical kind; white on black, so that the blue byte carries the whole picture.
    constexpr int kW = 520;
    constexpr int kH = 112;
    CDIB32 surface;
    ASSERT_TRUE(surface.Create(nullptr, kW, kH, 24));
    const std::string line = Gbk("测试：汉字、かなカナ ASCII 123!「引用」");
    int x = 4;
    for (size_t i = 0; i < line.size();) {
        int length = 0;
        text_codec::ReadCharCode(line.c_str() + i, &length);
        x += font.DrawString(&surface, x, 4, line.c_str() + i, 0xFFFFFF);
        i += static_cast<size_t>(length);
    }
    font.SetFont(12, 0);
    x = 4;
    for (size_t i = 0; i < line.size();) {
        int length = 0;
        text_codec::ReadCharCode(line.c_str() + i, &length);
        x += font.DrawCharGray4(&surface, x, 36, line.c_str() + i, 0xFFFFFF);
        i += static_cast<size_t>(length);
    }
    font.SetFont(22, 1);
    const std::string column = Gbk("竖排。「A」");
    // The turned face falls one descent left of the pen and one ascent below it; the pens are set
    // so that the cells' top-left corners are (4 + 26 × column, 56 + 24 × row).
    const int32_t ascent = AscentOf(font);
    for (int c = 0, i = 0; i < static_cast<int>(column.size()); ++c) {
        int length = 0;
        text_codec::ReadCharCode(column.c_str() + i, &length);
        // Columns of two cells side by side, so the picture stays short.
        font.DrawStringGray4(&surface, 4 + (22 - ascent) + 26 * (c / 2), 56 - ascent + 24 * (c % 2),
                             column.c_str() + i, 0xFFFFFF);
        i += length;
    }

    std::vector<uint8_t> actual(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y) {
        for (int x2 = 0; x2 < kW; ++x2) {
            const uint32_t p = Pixel(surface, x2, y);
            const uint8_t b = p & 0xFF;
            ASSERT_EQ(p & 0xFFFFFF, b * 0x010101u) << x2 << "," << y; // white stays grey
            actual[static_cast<size_t>(y) * kW + x2] = b;
        }
    }
    const std::string written = std::string(KESTREL_BUILD_DIR) + "/glyph_mixed_line.pgm";
    WritePgm(written, kW, kH, actual);

    int w = 0;
    int h = 0;
    const std::vector<uint8_t> reference =
        ReadPgm(std::string(KESTREL_TEST_DATA) + "/glyph/mixed_line.pgm", w, h);
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    ASSERT_EQ(reference.size(), actual.size());
    // Rasterisers of other FreeType versions differ by a little at the edges; shapes may not.
    long total = 0;
    int far = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
        const int d = std::abs(actual[i] - reference[i]);
        total += d;
        far += d > 96 ? 1 : 0;
    }
    const double mean = static_cast<double>(total) / static_cast<double>(actual.size());
    EXPECT_LT(mean, 3.0) << "compare " << written;
    EXPECT_LT(far, static_cast<int>(actual.size() / 200)) << "compare " << written;
}

TEST(GlyphFontReference, ComparisonCatchesAShiftedLine) {
    // The tolerance above must still see a line drawn one pixel off: the same check on the
    // reference against itself moved right by one.
    int w = 0;
    int h = 0;
    const std::vector<uint8_t> reference =
        ReadPgm(std::string(KESTREL_TEST_DATA) + "/glyph/mixed_line.pgm", w, h);
    ASSERT_FALSE(reference.empty());
    long total = 0;
    int far = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int shifted = x > 0 ? reference[static_cast<size_t>(y) * w + x - 1] : 0;
            const int d = std::abs(shifted - reference[static_cast<size_t>(y) * w + x]);
            total += d;
            far += d > 96 ? 1 : 0;
        }
    }
    const double mean = static_cast<double>(total) / static_cast<double>(reference.size());
    EXPECT_TRUE(mean >= 3.0 || far >= static_cast<int>(reference.size() / 200)) << mean << " " << far;
}
