// The sample game's generator: the tool writes every file, the engine loads each picture at its size
// and depth and decodes each sound, the cells the engine reads hold something, and the output is the
// same byte for byte on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "archive/paths.h"
#include "graphics/dib32.h"
#include "graphics/glyph_font.h"
#include "graphics/pixel_effects.h"
#include "mksample/canvas.h"
#include "mksample/sample_assets.h"
#include "platform/cursor_file.h"
#include "platform/file_system.h"
#include "platform/glyph_source.h"
#include "platform/text_codec.h"
#include "scene/msg_button_layout.h"
#include "scene/sequence_layouts.h"
#include "screens/config_scene.h"
#include "screens/credit_scene.h"
#include "screens/music_scene.h"
#include "screens/note_scene.h"
#include "screens/quit_dialog.h"
#include "screens/slot_page_scene.h"
#include "screens/system_data.h"
#include "sound/ogg_reader.h"
#include "support/scratch_folder.h"

namespace {

namespace stdfs = std::filesystem;
using kestrel::sample::OutputPath;
using kestrel::sample::PictureAsset;
using kestrel::sample::SamplePictures;
using kestrel::sample::SampleSounds;
using kestrel::sample::SoundAsset;

std::vector<char> Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return {};
    }
    std::vector<char> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

int RunTool(const std::string& args, const stdfs::path& log) {
    const std::string cmd = std::string(KESTREL_MKSAMPLE) + " " + args + " >" + log.string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

const PictureAsset& Picture(const std::string& name) {
    for (const PictureAsset& p : SamplePictures()) {
        if (name == p.name) {
            return p;
        }
    }
    ADD_FAILURE() << "no picture " << name;
    return SamplePictures().front();
}

uint32_t Alpha(const CDIB32& s, int32_t x, int32_t y) {
    return s.GetPixelAddress(x, y)[3];
}

// The pixel word 0xAARRGGBB.
uint32_t Word(const CDIB32& s, int32_t x, int32_t y) {
    const uint8_t* p = s.GetPixelAddress(x, y);
    return static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
int32_t Channel(uint32_t word, int shift) {
    return static_cast<int32_t>((word >> shift) & 0xFF);
}

// The bounding box (left, top, right, bottom; right and bottom outside) of the pixels of the
// rectangle for which `ink` holds; all zero when none does.
template <typename Ink>
std::array<int32_t, 4> InkBox(const CDIB32& s, int32_t x, int32_t y, int32_t w, int32_t h, Ink ink) {
    std::array<int32_t, 4> box{x + w, y + h, x, y};
    for (int32_t j = y; j < y + h; ++j) {
        for (int32_t i = x; i < x + w; ++i) {
            if (ink(Word(s, i, j))) {
                box = {std::min(box[0], i), std::min(box[1], j), std::max(box[2], i + 1),
                       std::max(box[3], j + 1)};
            }
        }
    }
    return box[0] < box[2] ? box : std::array<int32_t, 4>{};
}

// Whether two pictures hold the same pixels in the rectangle.
bool SamePixels(const CDIB32& a, const CDIB32& b, int32_t x, int32_t y, int32_t w, int32_t h) {
    for (int32_t j = y; j < y + h; ++j) {
        for (int32_t i = x; i < x + w; ++i) {
            if (Word(a, i, j) != Word(b, i, j)) {
                return false;
            }
        }
    }
    return true;
}

// The mean of one channel over the rectangle.
double Mean(const CDIB32& s, int32_t x, int32_t y, int32_t w, int32_t h, int shift) {
    double sum = 0;
    for (int32_t j = y; j < y + h; ++j) {
        for (int32_t i = x; i < x + w; ++i) {
            sum += Channel(Word(s, i, j), shift);
        }
    }
    return sum / (w * h);
}

// The share of pixels of the rectangle whose alpha is at least `level`.
double CoveredShare(const CDIB32& s, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t level) {
    int covered = 0;
    for (int32_t j = y; j < y + h; ++j) {
        for (int32_t i = x; i < x + w; ++i) {
            covered += Alpha(s, i, j) >= level ? 1 : 0;
        }
    }
    return static_cast<double>(covered) / (w * h);
}

uint32_t Pixel(const CDIB32& s, int32_t x, int32_t y) {
    uint32_t v = 0;
    std::memcpy(&v, s.GetPixelAddress(x, y), sizeof v);
    return v;
}

// The share of pixels of the rectangle whose colour differs from `colour`.
double ChangedShare(const CDIB32& s, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    int changed = 0;
    for (int32_t j = y; j < y + h; ++j) {
        for (int32_t i = x; i < x + w; ++i) {
            changed += Pixel(s, i, j) != colour ? 1 : 0;
        }
    }
    return static_cast<double>(changed) / (w * h);
}

// The shape of a label's middle glyph, the number of "第n日": the ink (alpha 128 and above) of the
// columns between the first and second runs of columns without ink, its bounding box cut into a
// 4 × 8 grid, each cell the share of its pixels that are ink. A digit drawn at different heights in
// the same face has about the same shape. All zero when the label has no three glyphs.
using Shape = std::array<double, 32>;
Shape MiddleGlyphShape(const CDIB32& s, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto ink = [](uint32_t p) { return (p >> 24) >= 128; };
    std::vector<std::pair<int32_t, int32_t>> runs; // glyphs: first column, column after the last
    for (int32_t i = x; i < x + w; ++i) {
        if (InkBox(s, i, y, 1, h, ink)[2] == 0) {
            continue;
        }
        if (runs.empty() || runs.back().second != i) {
            runs.emplace_back(i, i);
        }
        runs.back().second = i + 1;
    }
    Shape shape{};
    if (runs.size() != 3) {
        return shape;
    }
    const std::array<int32_t, 4> box = InkBox(s, runs[1].first, y, runs[1].second - runs[1].first, h, ink);
    std::array<int, 32> count{};
    for (int32_t j = box[1]; j < box[3]; ++j) {
        for (int32_t i = box[0]; i < box[2]; ++i) {
            const auto cell = static_cast<size_t>((j - box[1]) * 8 / (box[3] - box[1]) * 4 +
                                                  (i - box[0]) * 4 / (box[2] - box[0]));
            shape[cell] += ink(Word(s, i, j)) ? 1 : 0;
            ++count[cell];
        }
    }
    for (size_t k = 0; k < shape.size(); ++k) {
        shape[k] = count[k] != 0 ? shape[k] / count[k] : 0;
    }
    return shape;
}

double ShapeDistance(const Shape& a, const Shape& b) {
    double sum = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        sum += std::fabs(a[k] - b[k]);
    }
    return sum;
}

// Follows a sample script from its top to the first line that runs `op`, from the place row
// ("SetHudInfo"), the time gauge ("SetTimeGauge"), the clock's hour ("SetClock") and the picture of
// layer 1 ("LoadBg", "LoadLayer") given; returns those in force there.
struct ScriptState {
    int32_t place;
    int32_t gauge;
    bool reached;
    int32_t hour = 0;
    std::string picture;
};
ScriptState StateAt(const std::string& script, const std::string& op, ScriptState state) {
    std::ifstream in(std::string(KESTREL_SAMPLE_SCRIPTS) + "/" + script);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find(';')));
        std::string name;
        int32_t value = 0;
        words >> name;
        if (name == op) {
            state.reached = true;
            return state;
        }
        if (name == "SetHudInfo" && words >> value) {
            state.place = value;
        } else if (name == "SetTimeGauge" && words >> value) {
            state.gauge = value;
        } else if (name == "SetClock" && words >> value) {
            state.hour = value;
        } else if ((name == "LoadBg" || name == "LoadLayer") && words >> value && value == 1) {
            const size_t open = line.find('"'), close = line.find('"', open + 1);
            state.picture = line.substr(open + 1, close - open - 1);
            if (const size_t doubled = state.picture.find("\\\\"); doubled != std::string::npos)
                state.picture.erase(doubled, 1); // a name's '\' is written twice in the source
        }
    }
    return state;
}

// The tool's output, written for each test into a folder of its own (the tests may run side by
// side); each test loads from it as the game folder.
class SampleAssets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunTool(Game().string(), m_dir / "tool.log"), 0) << Log();
        m_savedFolder = kestrel::fs::GameFolder();
        kestrel::fs::SetGameFolder(Game().string());
        for (std::string& d : g_ResourceDirs) {
            d.clear();
        }
        SetBasePath("");
    }
    void TearDown() override {
        for (std::string& d : g_ResourceDirs) {
            d.clear();
        }
        if (!m_savedFolder.empty()) {
            kestrel::fs::SetGameFolder(m_savedFolder);
        }
        SetBasePath("");
    }

    stdfs::path Game() const { return m_dir / "game"; }
    std::string Log() const {
        const std::vector<char> log = Slurp((m_dir / "tool.log").string());
        return std::string(log.begin(), log.end());
    }

    // Loads a picture through the engine's loader, as the game does; a test asserts it, so that a
    // missing picture ends that test before it reads an empty surface.
    [[nodiscard]] static ::testing::AssertionResult Load(CDIB32& s, const char* name) {
        if (s.Load(name))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "cannot load " << name;
    }

    testing_support::ScratchFolder m_folder{"sample-assets"};
    const stdfs::path& m_dir = m_folder.path();
    std::string m_savedFolder;
};

TEST_F(SampleAssets, ToolMakesTheFiveFolders) {
    for (const std::string& folder : kestrel::sample::SampleFolders()) {
        EXPECT_TRUE(stdfs::is_directory(Game() / folder)) << folder;
    }
}

TEST_F(SampleAssets, EveryPictureLoadsAtItsSizeAndDepth) {
    ASSERT_FALSE(SamplePictures().empty());
    for (const PictureAsset& p : SamplePictures()) {
        CDIB32 s;
        ASSERT_TRUE(Load(s, p.name));
        EXPECT_EQ(s.GetWidth(), p.width) << p.name;
        EXPECT_EQ(s.GetHeight(), p.height) << p.name;
        EXPECT_EQ(s.GetMember2(), p.bitCount) << p.name;
    }
}

TEST_F(SampleAssets, ScreenPicturesAreOpaqueAndFillTheScreen) {
    for (const char* name :
         {"system\\logo.bmp", "system\\logo01.bmp", "system\\title_bg.bmp", "system\\title_bg01.bmp",
          "system\\title_bg02.bmp", "bmp\\bg01.bmp", "bmp\\bg02.bmp", "bmp\\bg04.bmp"}) {
        const PictureAsset& p = Picture(name);
        EXPECT_EQ(p.bitCount, 24) << name;
        EXPECT_EQ(p.width, 1024) << name;
        EXPECT_EQ(p.height, 576) << name;
    }
}

TEST_F(SampleAssets, BlendedPicturesHaveTransparentAndVisiblePixels) {
    // The map's hover pictures light their places opaque over the map, the backlog hides the page
    // under it, and the notebook's ending pieces tile their sheet; every other blended picture lets its
    // ground show somewhere. Drawn text leaves its pixels at alpha 254, which counts as neither.
    const std::set<std::string> opaque = {"system\\map_01_m.bmp", "system\\map_02_m.bmp",
                                          "system\\backlog_base.bmp", "system\\flow_p11.bmp"};
    for (const PictureAsset& p : SamplePictures()) {
        if (p.bitCount != 32) {
            continue;
        }
        CDIB32 s;
        ASSERT_TRUE(Load(s, p.name));
        uint32_t least = 255, most = 0;
        for (int32_t y = 0; y < s.GetHeight(); ++y) {
            for (int32_t x = 0; x < s.GetWidth(); ++x) {
                least = std::min(least, Alpha(s, x, y));
                most = std::max(most, Alpha(s, x, y));
            }
        }
        if (opaque.count(p.name) != 0) {
            EXPECT_GE(least, 254u) << p.name;
        } else {
            EXPECT_LT(least, 254u) << p.name;
        }
        EXPECT_GT(most, 0u) << p.name;
    }
}

TEST_F(SampleAssets, TitleHighlightPlatesHugTheirLabels) {
    // The title menu's highlight cells: (0, 24 i), as wide as the button rectangles, which are laid
    // out for longer words than the sample's. The plate in a cell is the label's width with a margin,
    // centred in the cell as the label is on the title picture; nothing is drawn beside the cell.
    constexpr int32_t kWidths[5] = {75, 65, 87, 106, 52};
    constexpr int32_t kMargin = 12;
    auto plate = [](uint32_t p) { return (p >> 24) >= 128; };
    auto dark = [](uint32_t p) {
        return (p >> 24) >= 0x80 && std::max({Channel(p, 0), Channel(p, 8), Channel(p, 16)}) < 0x50;
    };
    for (const char* name : {"system\\title_p.bmp", "system\\title_p02.bmp"}) {
        CDIB32 s;
        ASSERT_TRUE(Load(s, name));
        for (int i = 0; i < 5; ++i) {
            const std::array<int32_t, 4> box = InkBox(s, 0, 24 * i, kWidths[i], 24, plate);
            const std::array<int32_t, 4> label = InkBox(s, 0, 24 * i, kWidths[i], 24, dark);
            ASSERT_GT(label[2], 0) << name << " cell " << i;
            EXPECT_EQ(box[1], 24 * i) << name << " cell " << i;
            EXPECT_EQ(box[3], 24 * i + 24) << name << " cell " << i;
            EXPECT_LE(box[0], label[0] - 1) << name << " cell " << i;
            EXPECT_GE(box[2], label[2] + 1) << name << " cell " << i;
            EXPECT_LE(box[2] - box[0], label[2] - label[0] + 2 * kMargin) << name << " cell " << i;
            EXPECT_NEAR(box[0] + box[2], kWidths[i], 1) << name << " cell " << i;
            if (kWidths[i] < s.GetWidth()) {
                EXPECT_EQ(CoveredShare(s, kWidths[i], 24 * i, s.GetWidth() - kWidths[i], 24, 1), 0.0)
                    << name << " beside cell " << i;
            }
        }
    }
}

TEST_F(SampleAssets, WindowButtonCellsAndIndicatorsAreDrawn) {
    struct Cell {
        const char* name;
        int32_t x, y, w, h;
    };
    // Highlight cells of both bars, and the AUTO/SKIP indicator of each style: a mark that lets the
    // button it stands over show through, in the cell's top 7 rows, above the label wherever the cell
    // drifts over the SKIP and AUTO buttons.
    const Cell cells[] = {
        {"system\\window_p.bmp", 0, 0, 24, 30},    {"system\\window_p.bmp", 151, 0, 23, 30},
        {"system\\window_p.bmp", 248, 0, 22, 30},  {"system\\window_p2.bmp", 0, 0, 36, 32},
        {"system\\window_p2.bmp", 252, 0, 36, 20}, {"system\\window_p2.bmp", 288, 0, 36, 19},
    };
    for (const Cell& c : cells) {
        CDIB32 s;
        ASSERT_TRUE(Load(s, c.name));
        EXPECT_GT(CoveredShare(s, c.x, c.y, c.w, c.h, 128), 0.3) << c.name << " at " << c.x;
    }
    for (const Cell& c :
         {Cell{"system\\window_p.bmp", 270, 0, 32, 34}, Cell{"system\\window_p2.bmp", 324, 0, 32, 34}}) {
        CDIB32 s;
        ASSERT_TRUE(Load(s, c.name));
        const double share = CoveredShare(s, c.x, c.y, c.w, c.h, 128);
        EXPECT_GT(share, 0.03) << c.name;
        EXPECT_LT(share, 0.3) << c.name;
        EXPECT_EQ(CoveredShare(s, c.x, c.y + 7, c.w, c.h - 7, 1), 0.0) << c.name << " over the labels";
    }
    // A white border stays opaque white (0xFFFFFFFF is no "default colour" here).
    CDIB32 s;
    ASSERT_TRUE(Load(s, "system\\window_p.bmp"));
    EXPECT_EQ(Word(s, 1, 15), 0xFFFFFFFFu);
}

TEST_F(SampleAssets, LabelsStandOnOneLineAtOneHeightPerScreen) {
    auto dark = [](uint32_t p) {
        return (p >> 24) >= 0x80 && std::max({Channel(p, 0), Channel(p, 8), Channel(p, 16)}) < 0x50;
    };
    auto pale = [](uint32_t p) {
        return (p >> 24) >= 0x80 && std::min({Channel(p, 0), Channel(p, 8), Channel(p, 16)}) > 0xC0;
    };
    struct Screen {
        const char* name;
        std::vector<std::array<int32_t, 4>> cells; // x, y, w, h
        bool paleInk;
        int32_t tallest; // ink rows of one line at the screen's label height
    };
    std::vector<Screen> screens = {
        {"system\\title_p.bmp",
         {{0, 0, 75, 24}, {0, 24, 65, 24}, {0, 48, 87, 24}, {0, 72, 106, 24}, {0, 96, 52, 24}},
         false,
         19},
        {"system\\window_p.bmp", {}, false, 13},
        {"system\\sys_m_p02.bmp", {}, true, 23},
    };
    for (int i = 0; i < kHorizontalButtonCount; ++i) {
        const MsgButton& b = kHorizontalButtons[i];
        screens[1].cells.push_back({b.sx + 3, b.sy + 3, b.sw - 6, b.sh - 6});
    }
    for (int i = 0; i < 5; ++i) {
        screens[2].cells.push_back({190, 38 * i, 160, 38});
    }
    for (const Screen& screen : screens) {
        CDIB32 s;
        ASSERT_TRUE(Load(s, screen.name));
        std::vector<std::array<int32_t, 4>> boxes;
        for (const auto& c : screen.cells) {
            boxes.push_back(screen.paleInk ? InkBox(s, c[0], c[1], c[2], c[3], pale)
                                           : InkBox(s, c[0], c[1], c[2], c[3], dark));
            EXPECT_GT(boxes.back()[3] - boxes.back()[1], 0)
                << screen.name << " cell at " << c[0] << "," << c[1];
            EXPECT_LE(boxes.back()[3] - boxes.back()[1], screen.tallest)
                << screen.name << " cell at " << c[0] << "," << c[1];
        }
        for (const auto& box : boxes) {
            EXPECT_NEAR(box[3] - box[1], boxes[0][3] - boxes[0][1], 2) << screen.name;
            if (screen.paleInk) { // the system menu's labels end where their buttons do
                EXPECT_NEAR(box[2], 348, 2) << screen.name;
            }
        }
    }
}

TEST_F(SampleAssets, LabelsKeepInsideTheirPlates) {
    // A plate's label keeps free rows and columns inside the plate's rim and border (`inset` pixels),
    // as many rows above its ink as below within one: the configuration's, the quit dialogs' cancel
    // and the notebook's close buttons at rest (on their screen's base) and lit (in their parts
    // sheets), and the music room's track labels. Ink is what differs from the plate's face.
    struct Plate {
        const char* name;
        int32_t x, y, w, h, inset;
    };
    std::vector<Plate> plates = {{"system\\note_base01.bmp", 958, 34, 58, 32, 1},
                                 {"system\\note_p.bmp", 124, 55, 58, 32, 1},
                                 {"system\\music_p3.bmp", 0, 0, 291, 26, 1}};
    for (const int t : {0, 1}) {
        const RECT r = CMusicScene::TrackRect(t);
        plates.push_back({"system\\music_base.bmp", r.left, r.top, r.right - r.left, r.bottom - r.top, 1});
    }
    constexpr POINT kLit[CConfigScene::kButtonCount] = {{105, 40}, {105, 85}, {0, 174}, {0, 240}, {0, 464}};
    for (int i = 0; i < CConfigScene::kButtonCount; ++i) {
        const RECT& r = CConfigScene::kButtonRects[i];
        const int32_t w = r.right - r.left, h = r.bottom - r.top;
        plates.push_back({"system\\config_base.bmp", r.left, r.top, w, h, 2});
        plates.push_back({"system\\config_p.bmp", kLit[i].x, kLit[i].y, w, h, 2});
    }
    for (const auto& [name, l] : {std::pair{"system\\EXIT_P.bmp", &kExitDialogLayout},
                                  std::pair{"system\\sys_m_exit.bmp", &kSystemMenuDialogLayout}}) {
        const RECT& b = l->firstButtons[2];
        const int32_t w = b.right - b.left, h = b.bottom - b.top;
        plates.push_back(
            {name, l->firstPanel.x + b.left - l->panelX, l->firstPanel.y + b.top - l->panelY, w, h, 2});
        plates.push_back({name, l->firstHover[2].x, l->firstHover[2].y, w, h, 2});
    }
    for (const Plate& p : plates) {
        CDIB32 s;
        ASSERT_TRUE(Load(s, p.name));
        const int32_t x = p.x + p.inset, y = p.y + p.inset, w = p.w - 2 * p.inset, h = p.h - 2 * p.inset;
        const uint32_t face = Pixel(s, x, y) & 0x00FFFFFFu;
        const std::array<int32_t, 4> box =
            InkBox(s, x, y, w, h, [face](uint32_t c) { return (c & 0x00FFFFFFu) != face; });
        const int32_t above = box[1] - y, below = y + h - box[3];
        ASSERT_GT(box[2], 0) << p.name << " at " << p.x << "," << p.y;
        EXPECT_GE(std::min({box[0] - x, x + w - box[2], above, below}), 1)
            << p.name << " at " << p.x << "," << p.y;
        EXPECT_NEAR(above, below, 1) << p.name << " at " << p.x << "," << p.y;
    }
}

TEST_F(SampleAssets, RadioLabelsSayWhatTheChoicesDo) {
    // A radio's label stands at (right + 4, top − 2) of its button in 14-pixel type: the pixels it
    // marks on the configuration's base are those the label's text marks on a bare ground. The
    // right-click option: 0 opens the notebook, 1 hides the message window.
    const struct {
        const uint8_t* byte;
        int value;
        const char* label;
    } radios[] = {{&g_SystemData.rightClickMode, 0, "笔记"}, {&g_SystemData.rightClickMode, 1, "隐藏"}};
    CDIB32 base;
    ASSERT_TRUE(Load(base, "system\\config_base.bmp"));
    kestrel::sample::LabelFont font;
    ASSERT_TRUE(font.Ready());
    for (const auto& r : radios) {
        int pair = 0;
        while (pair < CConfigScene::kRadioCount / 2 - 1 && CConfigScene::RadioByte(pair) != r.byte) {
            ++pair;
        }
        ASSERT_EQ(CConfigScene::RadioByte(pair), r.byte) << r.label;
        const RECT& button = CConfigScene::kRadioRects[2 * pair + r.value];
        constexpr int32_t kW = 48, kH = 20;
        const int32_t x = button.right + 4, y = button.top - 2;
        kestrel::sample::Canvas text(kW, kH, 0xFF000000u);
        text.Text(font, 0, 0, r.label, 14, 0xFFFFFFFFu);
        const uint32_t ground = Pixel(base, button.right + 2, button.top);
        for (int32_t j = 0; j < kH; ++j) {
            for (int32_t i = 0; i < kW; ++i) {
                ASSERT_EQ((Pixel(base, x + i, y + j) & 0x00FFFFFFu) != (ground & 0x00FFFFFFu),
                          (Pixel(*text.Surface(), i, j) & 0x00FFFFFFu) != 0)
                    << r.label << " at " << i << "," << j;
            }
        }
    }
}

TEST_F(SampleAssets, PicturesFitWhereTheScreensShowThem) {
    // The page mark keeps to the top 24 rows of its 40 × 40 cell: the caption band shows no more.
    CDIB32 wait;
    ASSERT_TRUE(Load(wait, "system\\click_wait01.bmp"));
    for (int frame = 0; frame < 8; ++frame) {
        EXPECT_GT(CoveredShare(wait, 40 * frame, 0, 40, 24, 128), 0.05) << "frame " << frame;
        EXPECT_EQ(CoveredShare(wait, 40 * frame, 24, 40, 16, 1), 0.0) << "frame " << frame;
    }
    // The eye sequence's background has no caption at its foot (it is shown 536 rows tall).
    CDIB32 eye;
    ASSERT_TRUE(Load(eye, "bmp\\bg01d.bmp"));
    auto cream = [](uint32_t p) {
        return Channel(p, 16) > 0xF0 && Channel(p, 8) > 0xE8 && Channel(p, 0) > 0xD8;
    };
    EXPECT_EQ(InkBox(eye, 0, 480, eye.GetWidth(), eye.GetHeight() - 480, cream)[2], 0);
    // The eye screen's panel stands at y 372: it ends, frame and all, within the 204 rows shown.
    CDIB32 panel;
    ASSERT_TRUE(Load(panel, "system\\eye_p.bmp"));
    bool lowerEdge = false;
    for (int32_t y = 150; y < 204; ++y) {
        lowerEdge = lowerEdge || CoveredShare(panel, 24, y, 338, 1, 255) == 1.0;
    }
    EXPECT_TRUE(lowerEdge);
    EXPECT_EQ(CoveredShare(panel, 0, 204, panel.GetWidth(), panel.GetHeight() - 204, 1), 0.0);
    // The eye sequence's captions stand on the white screen itself: a transparent ground.
    CDIB32 sheet;
    ASSERT_TRUE(Load(sheet, "system\\EYE_P01.bmp"));
    for (const kestrel::sequence::SheetCut& c :
         {kestrel::sequence::kEyePanels[1], kestrel::sequence::kEyePanels[2]}) {
        EXPECT_EQ(Alpha(sheet, c.sx, c.sy), 0u);
        EXPECT_EQ(Alpha(sheet, c.sx + c.w - 1, c.sy + c.h - 1), 0u);
    }
    // Its divider, which the background window runs past, is a rule like the sheet's lines.
    const kestrel::sequence::SheetCut& divider = kestrel::sequence::kEyeDivider;
    const kestrel::sequence::SheetCut& rule = kestrel::sequence::kEyeVerticalLines[0];
    EXPECT_EQ(
        ChangedShare(sheet, divider.sx, divider.sy, divider.w, divider.h, Pixel(sheet, rule.sx, rule.sy)),
        0.0);
    // A tall card's frame closes on the screen: its bottom edge, as opaque as its top edge and of its
    // colour, at screen rows 560-565; below it, to the screen's foot, the picture is covered.
    for (const kestrel::sequence::SequenceCard& c : kestrel::sequence::kSequenceCards) {
        if (c.py + c.ph <= 576) {
            continue;
        }
        CDIB32 frame;
        ASSERT_TRUE(Load(frame, (std::string("bmp\\f002") + c.letter + "_1.bmp").c_str()));
        for (int32_t y = 560; y < 566; ++y) {
            EXPECT_EQ(ChangedShare(frame, 0, y - c.py, c.pw, 1, Pixel(frame, c.pw / 2, 0)), 0.0)
                << c.letter << " row " << y;
        }
        EXPECT_EQ(CoveredShare(frame, 0, 566 - c.py, c.pw, 576 - 566, 255), 1.0) << c.letter;
    }
    // The picture sequence's captions stand on a transparent ground; its rule lines are opaque.
    for (const PictureAsset& p : SamplePictures()) {
        const std::string name = p.name;
        if (name.rfind("bmp\\f002", 0) != 0 || name.size() < 7) {
            continue;
        }
        CDIB32 card;
        ASSERT_TRUE(Load(card, p.name));
        const std::string suffix = name.substr(name.size() - 6);
        if (suffix == "_3.bmp" || suffix == "_4.bmp") {
            EXPECT_EQ(Alpha(card, 0, 0), 0u) << name;
        } else if (suffix == "_2.bmp") {
            EXPECT_EQ(CoveredShare(card, 8, 0, card.GetWidth() - 16, card.GetHeight(), 255), 1.0) << name;
        }
    }
    // The rumour list's row mark covers its whole 24-pixel line; the voice sample button's lit cell,
    // drawn 4 pixels up and left of the 26 × 18 button, is a square halo to its corners.
    CDIB32 keyword, config;
    ASSERT_TRUE(Load(keyword, "system\\keyword.bmp"));
    EXPECT_EQ(CoveredShare(keyword, 0, 443, 180, 24, 128), 1.0);
    ASSERT_TRUE(Load(config, "system\\config_p.bmp"));
    EXPECT_EQ(CoveredShare(config, 150, 218, 34, 26, 64), 1.0);
    // The system menu's letters end above the message window (y 448), which the menu leaves on screen;
    // the vertical page has no rule across its top row, where its columns start at y 2.
    CDIB32 letters, page;
    ASSERT_TRUE(Load(letters, "system\\sys_m_moji.bmp"));
    EXPECT_EQ(CoveredShare(letters, 0, 448, letters.GetWidth(), letters.GetHeight() - 448, 1), 0.0);
    ASSERT_TRUE(Load(page, "system\\window2.bmp"));
    EXPECT_EQ(ChangedShare(page, 25, 0, 926, 1, Pixel(page, 25, 1)), 0.0);
    // The spotlight mask changes smoothly away from its centre: no seam where an angle wraps.
    CDIB32 mask;
    ASSERT_TRUE(Load(mask, "bmp\\mask01.bmp"));
    int32_t steepest = 0;
    for (int32_t y = 1; y < mask.GetHeight(); ++y) {
        for (int32_t x = 1; x < mask.GetWidth(); ++x) {
            if (std::hypot(x - 512, y - 288) > 50) {
                steepest = std::max(
                    {steepest, std::abs(Channel(Word(mask, x, y), 0) - Channel(Word(mask, x, y - 1), 0)),
                     std::abs(Channel(Word(mask, x, y), 0) - Channel(Word(mask, x - 1, y), 0))});
            }
        }
    }
    EXPECT_LE(steepest, 3);
    // The quake shakes the old photograph 16 px along its diagonals, and each frame leaves the strips
    // it uncovers as earlier frames drew them: the picture's 32 px next to each edge. A plain ground
    // there keeps those strips from being told.
    CDIB32 photo;
    ASSERT_TRUE(Load(photo, "bmp\\ev01a.bmp"));
    for (const std::array<int32_t, 4>& r :
         {std::array<int32_t, 4>{0, 0, 1024, 32}, {0, 544, 1024, 32}, {0, 0, 32, 576}, {992, 0, 32, 576}}) {
        EXPECT_EQ(ChangedShare(photo, r[0], r[1], r[2], r[3], Pixel(photo, 0, 0)), 0.0)
            << r[0] << "," << r[1];
    }
    // The announcement's text picture stands at x 140, where an 800-column screen had its middle: what
    // it shows is centred on this screen's middle instead.
    CDIB32 ann;
    ASSERT_TRUE(Load(ann, "system\\ann_moji.bmp"));
    const std::array<int32_t, 4> annInk =
        InkBox(ann, 0, 0, ann.GetWidth(), ann.GetHeight(), [](uint32_t p) { return (p >> 24) != 0; });
    EXPECT_NEAR(kestrel::sequence::kAnnTextX + (annInk[0] + annInk[2]) / 2.0, 512, 2);
    // The picture sequence's cards carry no caption of their own (the sequence sets theirs beside
    // them): a card is drawn in flat fills only, so no colour of it is as rare as the anti-aliased
    // edge of a letter.
    for (const kestrel::sequence::SequenceCard& c : kestrel::sequence::kSequenceCards) {
        CDIB32 card;
        ASSERT_TRUE(Load(card, (std::string("bmp\\f002") + c.letter + ".bmp").c_str()));
        std::unordered_map<uint32_t, int> uses;
        for (int32_t y = 0; y < card.GetHeight(); ++y) {
            for (int32_t x = 0; x < card.GetWidth(); ++x) {
                ++uses[Pixel(card, x, y) & 0x00FFFFFFu];
            }
        }
        EXPECT_EQ(std::count_if(uses.begin(), uses.end(), [](const auto& u) { return u.second <= 4; }), 0)
            << c.letter;
    }
    // The first panel of each quit dialog: its title and quit choices, one above the other, are drawn
    // at one size centred in their hit areas (the system menu's are 213 and 190 wide), at rest and lit.
    const std::pair<const char*, const QuitDialogLayout*> dialogs[] = {
        {"system\\EXIT_P.bmp", &kExitDialogLayout},
        {"system\\EXIT_P01.bmp", &kExitDialogLayout},
        {"system\\sys_m_exit.bmp", &kSystemMenuDialogLayout}};
    for (const auto& [name, l] : dialogs) {
        CDIB32 s;
        ASSERT_TRUE(Load(s, name));
        const uint32_t edge = Pixel(s, l->firstPanel.x, l->firstPanel.y);
        std::array<int32_t, 2> size[2][2] = {};
        for (int i = 0; i < 2; ++i) {
            const RECT& b = l->firstButtons[i];
            const int32_t w = b.right - b.left, h = b.bottom - b.top;
            const int32_t x = l->firstPanel.x + b.left - l->panelX, y = l->firstPanel.y + b.top - l->panelY;
            const std::array<int32_t, 4> rest = InkBox(
                s, x, y, w, h, [edge](uint32_t p) { return (p & 0x00FFFFFFu) == (edge & 0x00FFFFFFu); });
            const std::array<int32_t, 4> lit = InkBox(s, l->firstHover[i].x, l->firstHover[i].y, w, h,
                                                      [](uint32_t p) { return (p >> 24) != 0; });
            for (const auto& [box, left, top, k] :
                 {std::tuple{rest, x, y, 0}, std::tuple{lit, l->firstHover[i].x, l->firstHover[i].y, 1}}) {
                EXPECT_NEAR(box[0] + box[2], 2 * left + w, 1) << name << " button " << i << " look " << k;
                EXPECT_NEAR(box[1] + box[3], 2 * top + h, 1) << name << " button " << i << " look " << k;
                size[k][i] = {box[2] - box[0], box[3] - box[1]};
            }
        }
        EXPECT_EQ(size[0][0], size[0][1]) << name << " at rest";
        EXPECT_EQ(size[1][0], size[1][1]) << name << " lit";
    }
    // The part-of-day label is drawn at screen row 1, right under the clock panel's top border: each
    // label keeps the top rows of its 14-row cell free.
    CDIB32 day;
    ASSERT_TRUE(Load(day, "system\\m_parts_3.bmp"));
    for (int i = 0; i < 3; ++i) {
        const std::array<int32_t, 4> label =
            InkBox(day, 0, 14 * i, 62, 14, [](uint32_t p) { return (p >> 24) >= 64; });
        EXPECT_GT(label[2], 0) << "label " << i;
        EXPECT_GE(label[1] - 14 * i, 3) << "label " << i;
    }
}

TEST_F(SampleAssets, TextsAreReadableOnTheirGround) {
    // A hovered choice: its cell drawn over black with its alpha, then screen-blended with itself. The
    // white of a new choice and the deep blue of a taken one (0x0044FF) must both stand out.
    auto luminance = [](double r, double g, double b) {
        auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
    };
    CDIB32 choice;
    ASSERT_TRUE(Load(choice, "system\\select_base.bmp"));
    const uint32_t cell = Word(choice, 250, 67 + 40);
    double rgb[3];
    for (int k = 0; k < 3; ++k) {
        const double c = Channel(cell, 16 - 8 * k) / 255.0;
        rgb[k] = 1 - (1 - c * (cell >> 24) / 255.0) * (1 - c);
    }
    const double ground = luminance(rgb[0], rgb[1], rgb[2]) + 0.05;
    EXPECT_GE((luminance(0, 0x44 / 255.0, 1) + 0.05) / ground, 2.0);
    EXPECT_GE(1.05 / ground, 7.0);
    // The white text of either window style over a white picture, at the default transparency: the
    // bottom window's ground scaled to the level, then drawn with its alpha; the vertical page's shade
    // blended at the level. What is left of the white must be dark enough for the text.
    SetSystemDataDefaults();
    const auto level = static_cast<uint16_t>(255 - g_SystemData.windowTransparency * 255 / 100);
    CDIB32 window, page, scaled, white[2];
    ASSERT_TRUE(Load(window, "system\\window.bmp"));
    ASSERT_TRUE(Load(page, "system\\window2.bmp"));
    ASSERT_TRUE(scaled.Create(nullptr, window.GetWidth(), window.GetHeight(), 32));
    for (CDIB32& w : white) {
        ASSERT_TRUE(w.Create(nullptr, 1024, 576, 24));
        w.Fill(0xFFFFFF, nullptr);
    }
    BltCopyLevel(&scaled, 0, 0, &window, 0, 0, 1024, 128, level);
    CDIB32::BltAlpha(&white[0], 0, 448, &scaled, 0, 0, 1024, 128);
    CDIB32::BltAlphaFade(&white[1], 0, 0, &page, 0, 0, 1024, 576, level);
    for (const auto& [w, y] : {std::pair{&white[0], 448 + 60}, std::pair{&white[1], 200}}) {
        const uint32_t p = Word(*w, 500, y);
        const double l = luminance(Channel(p, 16) / 255.0, Channel(p, 8) / 255.0, Channel(p, 0) / 255.0);
        EXPECT_GE(1.05 / (l + 0.05), 4.5) << y;
    }
    // The legwork names keep their colour to the anti-aliased edges, the closed ones a light grey.
    CDIB32 legwork;
    ASSERT_TRUE(Load(legwork, "system\\legwork.bmp"));
    for (const int32_t column : {112, 166}) {
        const uint32_t ink = Word(legwork, column, 0) & 0x00FFFFFFu;
        EXPECT_GE((Channel(ink, 0) + Channel(ink, 8) + Channel(ink, 16)) / 3, 0x90) << column;
        for (int32_t y = 0; y < 220; ++y) {
            for (int32_t x = column; x < column + 54; ++x) {
                const uint32_t p = Word(legwork, x, y);
                if (p >> 24 != 0) {
                    for (const int shift : {0, 8, 16}) {
                        ASSERT_NEAR(Channel(p, shift), Channel(ink, shift), 2) << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST_F(SampleAssets, ExtrasShowWhatTheSampleHas) {
    // Thumbnails are their pictures scaled down: the same mean colour.
    const struct {
        const char* sheet;
        int slot;
        const char* picture;
    } thumbs[] = {{"system\\cg_sam01.bmp", 0, "bmp\\ev01a.bmp"},
                  {"system\\cg_sam01.bmp", 1, "bmp\\ev02a.bmp"},
                  {"system\\scene_sam01.bmp", 0, "bmp\\bg04.bmp"},
                  {"system\\scene_sam01.bmp", 1, "bmp\\bg03.bmp"}};
    for (const auto& t : thumbs) {
        CDIB32 sheet, picture;
        ASSERT_TRUE(Load(sheet, t.sheet));
        ASSERT_TRUE(Load(picture, t.picture));
        for (const int shift : {0, 8, 16}) {
            EXPECT_NEAR(Mean(sheet, 248 * t.slot, 0, 248, 140, shift), Mean(picture, 0, 0, 1024, 576, shift),
                        2.0)
                << t.sheet << " slot " << t.slot;
        }
    }
    // The music room names the tracks the sample has; the others share one "absent" label.
    CDIB32 music;
    ASSERT_TRUE(Load(music, "system\\music_base.bmp"));
    std::vector<bool> has;
    for (const char* track : CMusicScene::kTracks) {
        const std::string file = std::string("bgm\\") + track;
        has.push_back(std::any_of(SampleSounds().begin(), SampleSounds().end(),
                                  [&](const SoundAsset& a) { return file == a.name; }));
    }
    EXPECT_EQ(std::count(has.begin(), has.end(), true), 5);
    const RECT absent =
        CMusicScene::TrackRect(static_cast<int>(std::find(has.begin(), has.end(), false) - has.begin()));
    for (int t = 0; t < CMusicScene::kTrackCount; ++t) {
        const RECT r = CMusicScene::TrackRect(t);
        bool same = true;
        for (int32_t y = 0; y < 26 && same; ++y) {
            for (int32_t x = 0; x < 291 && same; ++x) {
                same = Word(music, r.left + x, r.top + y) == Word(music, absent.left + x, absent.top + y);
            }
        }
        EXPECT_EQ(same, !has[t]) << CMusicScene::kTracks[t];
    }
    // During a replay the quit panel's first button says where it goes; the others are the same.
    CDIB32 quit, replay;
    ASSERT_TRUE(Load(quit, "system\\EXIT_P.bmp"));
    ASSERT_TRUE(Load(replay, "system\\EXIT_P01.bmp"));
    const QuitDialogLayout& l = kExitDialogLayout;
    for (int i = 0; i < 3; ++i) {
        const RECT& b = l.firstButtons[i];
        EXPECT_EQ(SamePixels(quit, replay, l.firstHover[i].x, l.firstHover[i].y, b.right - b.left,
                             b.bottom - b.top),
                  i != 0)
            << "button " << i;
    }
    // So does the question of the second panel after it; the quit question stays.
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(SamePixels(quit, replay, l.secondPanel[k].x, l.secondPanel[k].y, l.panelW, l.panelH),
                  k != 0)
            << "second panel " << k;
    }
}

TEST_F(SampleAssets, NotebookPartsLieWhereTheScreenReadsThem) {
    auto dark = [](uint32_t p) { return Channel(p, 16) < 0x80 && Channel(p, 8) < 0x80; };
    auto ink = [](uint32_t p) { return (p >> 24) >= 0x80 && Channel(p, 16) < 0x80 && Channel(p, 8) < 0x80; };
    auto lit = [](uint32_t p) { return (p & 0x00FFFFFFu) == 0xFADC8Cu; };
    auto paper = [](uint32_t p) { return (p & 0x00FFFFFFu) != 0xF8F2E2u; };
    auto shown = [](uint32_t p) { return (p >> 24) != 0; };
    const struct {
        const char* name;
        int32_t x, y, w, h;
        bool (*look)(uint32_t);
        bool found;
    } cells[] = {
        {"system\\note_base01.bmp", 993, 107, 5, 440, +paper, false}, // the paper under the detail panel
        {"system\\note_base01.bmp", 998, 70, 22, 480, +paper, false}, // and under the close button
        {"system\\note_base01.bmp", 1016, 30, 4, 40, +paper, false},  // and beside it, lit or not
        {"system\\note_p.bmp", 182, 51, 4, 40, +shown, false},
        {"system\\flow_base01.bmp", 964, 536, 24, 20, +dark, true}, // "%" after the digits
        {"system\\flow_base01.bmp", 820, 530, 100, 26, +dark, false},
        {"system\\flow_base11.bmp", 245, 219, 24, 20, +dark, true},
        {"system\\sketch01_0.bmp", 898, 171, 55, 32, +paper, false}, // no first button without the variant
        {"system\\sketch01_1.bmp", 898, 171, 55, 32, +paper, true},
        {"system\\note_p.bmp", 176, 140, 44, 128, +lit, false}, // group headers are no buttons
        // The entries the story adds: their name strips (normal look) and titles by their ids, the
        // person's profile lines and the matter's stamp.
        {"system\\find_charar.bmp", 214, 0, 214, 27, +ink, true},
        {"system\\profil_01.bmp", 0, 0, 108, 15, +ink, true},
        {"system\\profil_06.bmp", 0, 0, 100, 22, +ink, true},
        {"system\\find_matter.bmp", 214, 0, 214, 108, +ink, false},
        {"system\\find_matter.bmp", 214, 108, 214, 27, +ink, true},
        {"system\\find_matter.bmp", 214, 135, 214, 27, +ink, true},
        {"system\\d_matter_01.bmp", 0, 125, 180, 25, +ink, true},
        {"system\\d_matter_02.bmp", 0, 0, 38, 20, +shown, false}, // stamp 0 is none
        {"system\\d_matter_02.bmp", 0, 20, 38, 20, +shown, true},
        {"system\\find_article.bmp", 214, 162, 214, 27, +ink, true},
        {"system\\d_article.bmp", 0, 150, 180, 25, +ink, true},
        {"system\\find_gossip.bmp", 214, 0, 214, 27, +ink, true},
        {"system\\find_gossip.bmp", 214, 27, 214, 27, +ink, true},
        {"system\\d_gossip.bmp", 0, 0, 180, 25, +ink, true},
        {"system\\d_gossip.bmp", 0, 25, 180, 25, +ink, true},
    };
    for (const auto& c : cells) {
        CDIB32 s;
        ASSERT_TRUE(Load(s, c.name));
        EXPECT_EQ(InkBox(s, c.x, c.y, c.w, c.h, c.look)[2] != 0, c.found)
            << c.name << " at " << c.x << "," << c.y;
    }
    // The chart's first three nodes drawn at their places from either piece sheet, as the notebook
    // draws them: their faces (of the colour of the bullet's centre) keep apart, each shows on the
    // chart as it does alone, and one run of drawn pixels joins their centres.
    for (const char* sheet : {"system\\flow_p01.bmp", "system\\flow_p01_b.bmp"}) {
        CDIB32 pieces, base, chart;
        ASSERT_TRUE(Load(pieces, sheet));
        ASSERT_TRUE(Load(base, "system\\flow_base01.bmp"));
        ASSERT_TRUE(Load(chart, "system\\flow_base01.bmp"));
        const uint32_t fill = Pixel(pieces, 3, 3);
        std::array<std::array<int32_t, 4>, 3> faces;
        for (int n = 0; n < 3; ++n) {
            const NoteNode& d = NoteNodeTable[n];
            const std::array<int32_t, 4> f = InkBox(pieces, d.sourceX, d.sourceY, d.width, d.height,
                                                    [fill](uint32_t p) { return p == fill; });
            ASSERT_GT(f[2], 0) << sheet << " node " << n;
            faces[n] = {f[0] - d.sourceX + d.x, f[1] - d.sourceY + d.y, f[2] - d.sourceX + d.x,
                        f[3] - d.sourceY + d.y};
            CDIB32::BltAlpha(&chart, d.x, d.y, &pieces, d.sourceX, d.sourceY, d.width, d.height);
            for (int m = 0; m < n; ++m) {
                EXPECT_TRUE(faces[m][2] < faces[n][0] || faces[n][2] < faces[m][0] ||
                            faces[m][3] < faces[n][1] || faces[n][3] < faces[m][1])
                    << sheet << " nodes " << m << " and " << n;
            }
        }
        std::set<std::pair<int32_t, int32_t>> joined;
        std::vector<std::pair<int32_t, int32_t>> next = {
            {(faces[0][0] + faces[0][2]) / 2, (faces[0][1] + faces[0][3]) / 2}};
        while (!next.empty()) {
            const auto [x, y] = next.back();
            next.pop_back();
            if (Pixel(chart, x, y) != Pixel(base, x, y) && joined.insert({x, y}).second)
                next.insert(next.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        for (int n = 0; n < 3; ++n) {
            const NoteNode& d = NoteNodeTable[n];
            const std::array<int32_t, 4>& f = faces[n];
            CDIB32 alone;
            ASSERT_TRUE(Load(alone, "system\\flow_base01.bmp"));
            CDIB32::BltAlpha(&alone, d.x, d.y, &pieces, d.sourceX, d.sourceY, d.width, d.height);
            EXPECT_TRUE(SamePixels(chart, alone, f[0], f[1], f[2] - f[0], f[3] - f[1]))
                << sheet << " node " << n;
            EXPECT_EQ(joined.count({(f[0] + f[2]) / 2, (f[1] + f[3]) / 2}), 1u) << sheet << " node " << n;
        }
    }
    // The person's portrait and the matters' photos are the size of the panel's frame for them.
    const struct {
        const char* name;
        int32_t w, h;
    } photos[] = {{"system\\p001.bmp", 163, 217},
                  {"system\\m_phot_05.bmp", 182, 122},
                  {"system\\m_phot_06.bmp", 182, 122}};
    for (const auto& p : photos) {
        CDIB32 s;
        ASSERT_TRUE(Load(s, p.name));
        EXPECT_EQ(s.GetWidth(), p.w) << p.name;
        EXPECT_EQ(s.GetHeight(), p.h) << p.name;
    }
    // Their texts: double-byte characters and line ends only.
    const char* const kTexts[] = {"np001_01.tx", "ni005_01.tx", "ni006_01.tx",
                                  "nt007_01.tx", "ng001_01.tx", "ng002_01.tx"};
    for (const char* name : kTexts) {
        const std::vector<char> text = Slurp((Game() / "script" / name).string());
        ASSERT_GT(text.size(), 40u) << name;
        for (size_t i = 0; i < text.size(); i += 2) {
            EXPECT_TRUE(static_cast<uint8_t>(text[i]) >= 0x81 || (text[i] == '\r' && text[i + 1] == '\n'))
                << name << " at " << i;
        }
    }
    // Laid out as the notebook draws them, in 18-pixel type from x 627: a line is wrapped before a
    // character once x reaches 972, and a line end right after a full line (38 bytes) adds no line. No
    // line starts with a closing mark.
    std::set<std::string> closing;
    for (const char* mark :
         {"。", "，", "、", "．", "：", "；", "？", "！", "）", "」", "』", "”", "’", "…", "》"}) {
        closing.insert(text_codec::Utf8ToGameTextLossy(mark));
    }
    CGlyphFont font(nullptr, CreateSystemGlyphSource());
    font.SetFont(18, 0);
    ASSERT_EQ(font.GetHeight(), 18);
    for (const char* name : kTexts) {
        const std::vector<char> text = Slurp((Game() / "script" / name).string());
        int32_t x = 627;
        size_t sinceBreak = 0;
        for (size_t i = 0; i + 1 < text.size(); i += 2) {
            if (text[i] == '\r' && text[i + 1] == '\n') {
                x = sinceBreak % 38 != 0 ? 627 : x;
                sinceBreak = 0;
                continue;
            }
            x = x >= 972 ? 627 : x;
            const std::string glyph(&text[i], 2);
            EXPECT_FALSE(x == 627 && closing.count(glyph) != 0) << name << " at byte " << i;
            x += font.DrawString(nullptr, x, 0, glyph.c_str(), 0);
            sinceBreak += 2;
        }
    }
}

TEST_F(SampleAssets, NamePlateLeavesTheTextAreaClear) {
    // A name of n bytes is drawn from x 64 − ((n − 2) / 2) × 12 at y 12, 24 pixels a glyph; the message
    // text starts at x 146 of the same band. Under a five-glyph name the plate's ground is even, and
    // the ground is centred on the name; it is faint, so that a page without a speaker does not show an
    // empty label. The plate is the same in both frame variants: a speaker's does not change colour
    // when the notebook's button comes in.
    constexpr int32_t kNameLeft = 64 - ((10 - 2) / 2) * 12;
    constexpr int32_t kNameRight = kNameLeft + 5 * 24;
    CDIB32 first;
    ASSERT_TRUE(Load(first, "system\\window_w_2.bmp"));
    for (const char* name : {"system\\window_w_2.bmp", "system\\window_w.bmp"}) {
        CDIB32 s;
        ASSERT_TRUE(Load(s, name));
        EXPECT_EQ(ChangedShare(s, kNameLeft, 12, kNameRight - kNameLeft, 24, Pixel(s, 76, 24)), 0.0) << name;
        EXPECT_GT(Alpha(s, 76, 24), 0u) << name;
        EXPECT_LE(Alpha(s, 76, 24), 0x40u) << name;
        const std::array<int32_t, 4> ground =
            InkBox(s, 0, 24, 160, 1, [](uint32_t p) { return (p >> 24) != 0; });
        EXPECT_EQ(ground[0] + ground[2], kNameLeft + kNameRight) << name;
        EXPECT_TRUE(SamePixels(s, first, 0, 0, 160, 48)) << name;
        // Open at both ends, not a box: on a page without a speaker it must not read as an empty label.
        for (const int32_t x : {14, 148}) {
            EXPECT_EQ(CoveredShare(s, x, 8, 6, 28, 128), 0.0) << name << " at " << x;
        }
        EXPECT_EQ(CoveredShare(s, 146, 0, kHorizontalButtons[7].x - 146, s.GetHeight(), 1), 0.0) << name;
        EXPECT_EQ(CoveredShare(s, 0, 48, s.GetWidth(), s.GetHeight() - 48, 1), 0.0) << name;
    }
}

TEST_F(SampleAssets, MessageWindowIsTranslucent) {
    CDIB32 s;
    ASSERT_TRUE(Load(s, "system\\window.bmp"));
    const uint32_t a = Alpha(s, 400, 60);
    EXPECT_GT(a, 0u);
    EXPECT_LT(a, 255u);
    // The transparency setting fades the window picture only: below its top rule it is the ground, and
    // the buttons at rest stand in the frame variants, which are drawn whole. Each button's face (inside
    // its 1-pixel border) is nearly opaque, so over a white page the pale labels keep a dark ground; variant
    // 0 has no notebook button, which answers only in variant 1.
    EXPECT_EQ(ChangedShare(s, 0, 3, s.GetWidth(), s.GetHeight() - 3, Pixel(s, 400, 60)), 0.0);
    const struct {
        const char* name;
        bool notebook;
    } variants[] = {{"system\\window_w_2.bmp", false}, {"system\\window_w.bmp", true}};
    for (const auto& v : variants) {
        CDIB32 frame;
        ASSERT_TRUE(Load(frame, v.name));
        for (int i = 0; i < kHorizontalButtonCount; ++i) {
            const MsgButton& b = kHorizontalButtons[i];
            const double face = CoveredShare(frame, b.x + 2, b.y - 448 + 2, b.sw - 4, b.sh - 4, 0xE0);
            EXPECT_EQ(face, i == 6 && !v.notebook ? 0.0 : 1.0) << v.name << " button " << i + 1;
        }
    }
}

TEST_F(SampleAssets, InvestigationDialogsShowBothAnswersAtRest) {
    // The box stands at (314, 223); its buttons are 105 × 45 at box (x, 72) and (x + 121, 72), where
    // only the hovered one gets its lit cell over the box.
    const struct {
        const char* name;
        int32_t yesX;
    } dialogs[] = {{"system\\free_exit.bmp", 84},
                   {"system\\search_p.bmp", 84},
                   {"system\\inv_p.bmp", 84},
                   {"system\\legwork_p.bmp", 85}};
    for (const auto& d : dialogs) {
        CDIB32 s;
        ASSERT_TRUE(Load(s, d.name));
        const uint32_t box = Pixel(s, 20, 100);
        for (int b = 0; b < 2; ++b) {
            EXPECT_GT(ChangedShare(s, d.yesX + 121 * b, 72, 105, 45, box), 0.95) << d.name << " button " << b;
        }
        EXPECT_EQ(ChangedShare(s, 4, 72, d.yesX - 6, 45, box), 0.0) << d.name << " left of the answers";
    }
}

TEST_F(SampleAssets, QuestionsStandOpaqueOnOneWash) {
    // Every question's panel is opaque to its edge, its resting plates and their rims included:
    // nothing of the screen behind crosses it (glyphs leave their pixels at 254). So are the panels
    // read over another screen: the clock face, the MENU emblem's centre and the backlog's button
    // column and its text area, laid over a picture that may hold another page; the emblem's ring leaves
    // at most a faint trace of what is behind it.
    struct Panel {
        const char* name;
        int32_t x, y, w, h;
        uint32_t level = 254;
    };
    std::vector<Panel> panels = {{"system\\search_p.bmp", 0, 0, 396, 134},
                                 {"system\\inv_p.bmp", 0, 0, 396, 134},
                                 {"system\\free_exit.bmp", 0, 0, 396, 134},
                                 {"system\\legwork_p.bmp", 0, 0, 396, 134},
                                 {"system\\time_base.bmp", 48, 24, 60, 60},       // the face
                                 {"system\\time_base.bmp", 76, 9, 4, 2},          // its rim
                                 {"system\\sys_m_p01.bmp", 121, 111, 98, 98},     // the emblem's centre
                                 {"system\\sys_m_p01.bmp", 162, 66, 16, 20, 230}, // and its ring
                                 {"system\\backlog_base.bmp", 0, 0, 944, 576, 255},
                                 {"system\\backlog_base.bmp", 944, 0, 80, 576}};
    for (const char* name : {"system\\save_parts.bmp", "system\\load_parts.bmp"}) {
        const CSlotPageScene::Cell& box = CSlotPageScene::kBox;
        panels.push_back({name, box.x, box.y, box.w, box.h});
    }
    const std::pair<const char*, const QuitDialogLayout*> quits[] = {
        {"system\\EXIT_P.bmp", &kExitDialogLayout},
        {"system\\EXIT_P01.bmp", &kExitDialogLayout},
        {"system\\sys_m_exit.bmp", &kSystemMenuDialogLayout}};
    for (const auto& [name, l] : quits) {
        for (const PanelSource& at : {l->firstPanel, l->secondPanel[0], l->secondPanel[1]}) {
            panels.push_back({name, at.x, at.y, l->panelW, l->panelH});
        }
    }
    for (const Panel& p : panels) {
        CDIB32 s;
        ASSERT_TRUE(Load(s, p.name));
        EXPECT_EQ(CoveredShare(s, p.x, p.y, p.w, p.h, p.level), 1.0) << p.name << " at " << p.x << "," << p.y;
    }
    // The street's and the room's questions lay their shade picture over the scene with its alpha; it
    // washes the scene as the quit and save questions' tint does, colour and level.
    CDIB32 tinted, shaded, tint, shade;
    ASSERT_TRUE(Load(tinted, "bmp\\bg02.bmp"));
    ASSERT_TRUE(Load(shaded, "bmp\\bg02.bmp"));
    ASSERT_TRUE(Load(shade, "system\\freame_base.bmp"));
    ASSERT_TRUE(tint.Create(nullptr, 1024, 576, 24));
    tint.Fill(kExitDialogLayout.backdropColour, nullptr);
    CDIB32::BltFade(&tinted, 0, 0, 1024, 576, &tint, 0, 0, 0, 1024, 576, kExitDialogLayout.backdropLevel);
    CDIB32::BltAlphaFade(&shaded, 0, 0, &shade, 0, 0, 1024, 576, 255);
    for (int32_t y = 0; y < 576; y += 5) {
        for (int32_t x = 0; x < 1024; x += 7) {
            for (const int shift : {0, 8, 16}) {
                ASSERT_NEAR(Channel(Word(shaded, x, y), shift), Channel(Word(tinted, x, y), shift), 2)
                    << x << "," << y;
            }
        }
    }
}

TEST_F(SampleAssets, MapHoverPicturesLightTheirPlacesOpaque) {
    // The hover picture's place rectangle is copied with its own alpha over the map (glyphs leave
    // their pixels at 254).
    const struct {
        const char* map;
        const char* lit;
        int32_t l, t, r, b;
    } places[] = {{"system\\map_01.bmp", "system\\map_01_m.bmp", 466, 455, 623, 540},
                  {"system\\map_01.bmp", "system\\map_01_m.bmp", 451, 256, 528, 313},
                  {"system\\map_02.bmp", "system\\map_02_m.bmp", 369, 414, 448, 478}};
    for (const auto& p : places) {
        CDIB32 map;
        CDIB32 lit;
        ASSERT_TRUE(Load(map, p.map));
        ASSERT_TRUE(Load(lit, p.lit));
        EXPECT_EQ(CoveredShare(lit, p.l, p.t, p.r - p.l, p.b - p.t, 250), 1.0) << p.lit << " at " << p.l;
        EXPECT_NE(Pixel(lit, p.l + 4, p.b - 4) & 0xFFFFFFu, Pixel(map, p.l + 4, p.b - 4) & 0xFFFFFFu)
            << p.lit << " at " << p.l;
    }
}

TEST_F(SampleAssets, RumourStripsNameEveryLineOfTheList) {
    // The rumour category's list shows strip n (200 × 24 at y 24 (n − 1)) for line n of "Key_噂.txt".
    const std::vector<char> list =
        Slurp((Game() / kestrel::sample::kGameFolderFiles / "Key_\x89\x5C.txt").string());
    const auto lines = static_cast<int32_t>(std::count(list.begin(), list.end(), '\n'));
    ASSERT_GT(lines, 0);
    CDIB32 s;
    ASSERT_TRUE(Load(s, "system\\key_gossip.bmp"));
    ASSERT_EQ(s.GetHeight(), 24 * lines);
    for (int32_t n = 0; n < lines; ++n) {
        EXPECT_GT(CoveredShare(s, 0, 24 * n, 200, 24, 128), 0.03) << "strip " << n + 1;
    }
}

TEST_F(SampleAssets, BackgroundsLeaveTheInterfacesPlacesBare) {
    // Flat fills only where the command column (top right) and the message window (foot) stand over
    // the story's backgrounds: a label's glyphs would bring their shades of grey.
    const struct {
        const char* name;
        int32_t x, y, w, h;
    } areas[] = {{"bmp\\bg01.bmp", 784, 0, 240, 70},
                 {"bmp\\bg02.bmp", 784, 0, 240, 70},
                 {"bmp\\bg03.bmp", 0, 500, 120, 60}};
    for (const auto& a : areas) {
        CDIB32 s;
        ASSERT_TRUE(Load(s, a.name));
        std::set<uint32_t> colours;
        for (int32_t y = a.y; y < a.y + a.h; ++y) {
            for (int32_t x = a.x; x < a.x + a.w; ++x) {
                colours.insert(Pixel(s, x, y));
            }
        }
        EXPECT_LE(colours.size(), 4u) << a.name;
    }
    // The staff rolls' credits scroll over columns 360 to 664: one colour a row there, no moon or sun.
    for (const char* name : {"system\\credit_n.bmp", "system\\credit_b.bmp"}) {
        CDIB32 s;
        ASSERT_TRUE(Load(s, name));
        for (int32_t y = 0; y < s.GetHeight(); ++y) {
            ASSERT_EQ(ChangedShare(s, 360, y, 304, 1, Pixel(s, 360, y)), 0.0) << name << " row " << y;
        }
    }
}

TEST_F(SampleAssets, StaffRollsKeepALineInView) {
    // A roll shows 576 rows of its strip at a time while the strip scrolls up from below the screen:
    // from the strip's top to its closing card no run of rows without a line is so tall that the
    // screen would show no whole line (64 rows) for a while, which would look like a hang.
    constexpr int32_t kLongestEmptyRun = 576 - 64;
    for (const CreditRollSpec* roll : {&CCreditNScene::kSpec, &CCreditBScene::kSpec}) {
        const char* name = roll->strip;
        CDIB32 s;
        ASSERT_TRUE(Load(s, name));
        const uint32_t band = Pixel(s, 0, 0);
        int32_t run = 0, longest = 0, lastInk = -1;
        for (int32_t y = 0; y < s.GetHeight(); ++y) {
            if (ChangedShare(s, 0, y, s.GetWidth(), 1, band) > 0.0) {
                longest = std::max(longest, run);
                run = 0;
                lastInk = y;
            } else {
                ++run;
            }
        }
        EXPECT_GT(lastInk, s.GetHeight() - 80) << name << ": the closing card stays on screen";
        EXPECT_LE(longest, kLongestEmptyRun) << name;
        // The roll's music, played once from the start of the scroll, is heard until the strip has
        // scrolled out of the screen and the music has faded out after it.
        const CCreditRoll machine(*roll);
        uint32_t scrollMs = 0;
        while (machine.ScrollPosition(scrollMs) < static_cast<uint32_t>(s.GetHeight()) + 576)
            scrollMs += 10;
        COggReader music;
        ASSERT_TRUE(music.Open((std::string("bgm\\") + roll->music).c_str())) << roll->music;
        WaveFormat format;
        music.GetFormat(&format);
        const uint64_t heard = static_cast<uint64_t>(music.GetTotalSamples()) * 1000; // ms × rate
        const uint64_t rollMs = scrollMs + CCreditRoll::kMusicFadeMs;
        EXPECT_GE(heard, rollMs * format.samplesPerSec)
            << roll->music << ": " << heard / format.samplesPerSec << " ms";
        EXPECT_LE(heard, (rollMs + 1000) * format.samplesPerSec) << roll->music;
    }
}

TEST_F(SampleAssets, TimeGaugeFrameMarksTheUnits) {
    // The bar rises 4 pixels a unit from frame row 243, left of x 14: the scale right of it has a
    // tick at the top of every unit of the day, a longer one every five, and ends there, the frame
    // clear above its name so that the clock panel stands free.
    CDIB32 s;
    ASSERT_TRUE(Load(s, "system\\timer_base.bmp"));
    const uint32_t ground = Pixel(s, 20, 241);
    const int32_t dayUnits = kestrel::sample::kDayUnits;
    int32_t scale = 0;
    for (int32_t unit = 1; unit <= dayUnits + 1; ++unit) {
        const int32_t y = 243 - 4 * unit;
        EXPECT_EQ(Pixel(s, 16, y) != ground, unit <= dayUnits) << "unit " << unit;
        EXPECT_EQ(Pixel(s, 16, y + 2), ground) << "unit " << unit;
        EXPECT_EQ(Pixel(s, 22, y) != ground, unit % 5 == 0 && unit <= dayUnits) << "unit " << unit;
        scale = Pixel(s, 16, y) != ground ? unit : scale;
    }
    EXPECT_EQ(CoveredShare(s, 0, 0, 29, 243 - 4 * dayUnits - 48, 1), 0.0);
    // The day's free investigation starts with the gauge at the scale's top.
    const ScriptState start = StateAt("invest.sasm", "EnterCommand", {0, -1, false, 0, ""});
    EXPECT_TRUE(start.reached);
    EXPECT_EQ(start.gauge, scale);
    // The place the clock panel names at a script's first message (or other line), from the row and
    // the hour the script starts with, the clock's hour there and the picture it stands over, whose top
    // is light by day (6 to 17 o'clock) and dark by night: the day starts on the street outside the flats
    // (place 2), whose search needs that row; inside the flats is place 9; the day's last lines and the
    // evening talk bring the street at dusk and stay where the day's time ran out; the night's memory
    // leaves the day's places, so its saves name none; the night scenes show the street at night.
    const struct {
        const char* script;
        const char* op;
        int32_t before, shown, hourBefore, hour;
        const char* picture;
    } scripts[] = {{"chapter2.sasm", "Message", 0, 0, 14, 14, "bmp\\bg02.bmp"},
                   {"invest.sasm", "Message", 0, 2, 0, 14, "bmp\\bg02.bmp"},
                   {"f01_14.sasm", "Message", 2, 9, 14, 14, "bmp\\bg01.bmp"},
                   {"f01_14s.sasm", "EnterSearchInventory", 2, 9, 14, 14, "bmp\\bg01.bmp"},
                   {"02_0930z.sasm", "EnterCommand", 9, 2, 14, 14, "bmp\\bg02.bmp"},
                   {"f01_search.sasm", "Message", 2, 2, 14, 18, "bmp\\bg04.bmp"},
                   {"f01_map.sasm", "Message", 3, 3, 14, 18, "bmp\\bg04.bmp"},
                   {"f01_talk.sasm", "Message", 3, 3, 14, 18, "bmp\\bg04.bmp"},
                   {"memories.sasm", "Message", 2, 0, 22, 22, "bmp\\ev01a.bmp"},
                   {"01_2145h.sasm", "Message", 0, 0, 21, 21, "bmp\\bg04.bmp"},
                   {"ending_night.sasm", "Message", 0, 0, 22, 22, "bmp\\bg04.bmp"}};
    for (const auto& t : scripts) {
        const ScriptState at = StateAt(t.script, t.op, {t.before, 0, false, t.hourBefore, ""});
        EXPECT_TRUE(at.reached) << t.script;
        EXPECT_EQ(at.place, t.shown) << t.script;
        EXPECT_EQ(at.hour, t.hour) << t.script;
        EXPECT_EQ(at.picture, t.picture) << t.script;
        CDIB32 picture;
        ASSERT_TRUE(Load(picture, t.picture));
        const double top = (Mean(picture, 0, 0, 1024, 50, 0) + Mean(picture, 0, 0, 1024, 50, 8) +
                            Mean(picture, 0, 0, 1024, 50, 16)) /
                           3;
        EXPECT_EQ(top > 128, t.hour >= 6 && t.hour < 18) << t.script << ": the top of its picture " << top;
    }
    // The clock panel's date strip n and the save screens' day row n − 1 name the same day, told by the
    // shape of its number; the strip of no day is clear.
    CDIB32 dates, days;
    ASSERT_TRUE(Load(dates, "system\\m_parts_2.bmp"));
    ASSERT_TRUE(Load(days, "system\\day.bmp"));
    const int dayCount = kestrel::sample::kDayCount;
    ASSERT_EQ(dates.GetHeight(), 28 * (dayCount + 1));
    ASSERT_EQ(days.GetHeight(), 22 * dayCount);
    EXPECT_EQ(CoveredShare(dates, 0, 0, 62, 28, 1), 0.0);
    for (int n = 1; n <= dayCount; ++n) {
        const Shape strip = MiddleGlyphShape(dates, 0, 28 * n, 62, 28);
        int nearest = 0;
        for (int m = 1; m < dayCount; ++m) {
            if (ShapeDistance(strip, MiddleGlyphShape(days, 0, 22 * m, 42, 22)) <
                ShapeDistance(strip, MiddleGlyphShape(days, 0, 22 * nearest, 42, 22))) {
                nearest = m;
            }
        }
        EXPECT_EQ(nearest, n - 1) << "date strip " << n;
    }
    // The places the scripts' information rows name: the clock panel's place strip n and the save
    // screens' place row n − 1 hold the name, the strip of no place is clear.
    CDIB32 strips, rows;
    ASSERT_TRUE(Load(strips, "system\\m_parts_4.bmp"));
    ASSERT_TRUE(Load(rows, "system\\place.bmp"));
    EXPECT_EQ(CoveredShare(strips, 0, 0, 140, 32, 1), 0.0);
    const struct {
        int32_t row;
        const char* name;
    } places[] = {{2, "公寓前"}, {3, "车站前"}, {6, "诊所"}, {9, "公寓内"}};
    for (const auto& p : places) {
        ASSERT_LE(p.row, kestrel::sample::kPlaceCount);
        EXPECT_STREQ(kestrel::sample::kPlaceNames[p.row - 1], p.name);
        EXPECT_GT(CoveredShare(strips, 0, 32 * p.row, 140, 32, 128), 0.05) << p.name;
        EXPECT_GT(CoveredShare(rows, 0, 22 * (p.row - 1), 110, 22, 128), 0.05) << p.name;
    }
}

TEST_F(SampleAssets, SearchPointersAimWithTheirCorner) {
    // The search draws its pointer pictures with their top-left at the mouse point, and the game
    // folder's cursor stands with its hot spot there: each shows that point.
    CDIB32 sheet;
    ASSERT_TRUE(Load(sheet, "system\\search.bmp"));
    for (int32_t x : {128, 188}) {
        EXPECT_EQ(Alpha(sheet, x, 78), 255u) << "pointer at " << x;
    }
    // Over the street, the lights that catch the eye (warm and bright) are all spots of its search, and
    // the rim of the glass of the pointer on a spot stands out from every pixel of the spots.
    CDIB32 street, mask;
    ASSERT_TRUE(Load(street, "bmp\\bg02.bmp"));
    ASSERT_TRUE(Load(mask, "system\\bg02_mask.bmp"));
    const uint32_t rim = Word(sheet, 188 + 31 + 11, 78 + 25);
    int32_t litInSpots = 0, litElsewhere = 0, nearest = 3 * 255;
    for (int32_t y = 0; y < 576; ++y) {
        for (int32_t x = 0; x < 1024; ++x) {
            const uint32_t p = Word(street, x, y);
            const bool spot = Channel(Word(mask, x, y), 0) != 0;
            if (Channel(p, 16) >= 220 && Channel(p, 16) - Channel(p, 0) >= 80)
                ++(spot ? litInSpots : litElsewhere);
            if (spot) {
                int32_t distance = 0;
                for (const int shift : {0, 8, 16})
                    distance += std::abs(Channel(p, shift) - Channel(rim, shift));
                nearest = std::min(nearest, distance);
            }
        }
    }
    EXPECT_GT(litInSpots, 0);
    EXPECT_EQ(litElsewhere, 0) << "pixels lit off the spots";
    EXPECT_GE(nearest, 120) << "the pointer on a spot is lost over the spots";
    const std::vector<char> bytes =
        Slurp((Game() / kestrel::sample::kGameFolderFiles / "cursor1.cur").string());
    plat::CursorImage cursor;
    ASSERT_TRUE(plat::ParseCursorFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &cursor));
    EXPECT_EQ(cursor.pixels[static_cast<size_t>(cursor.hotY * cursor.width + cursor.hotX)] >> 24, 255u);
}

TEST_F(SampleAssets, SoundsDecodeToTheirFormatAndLength) {
    ASSERT_FALSE(SampleSounds().empty());
    for (const SoundAsset& a : SampleSounds()) {
        COggReader reader;
        ASSERT_TRUE(reader.Open(a.name)) << a.name;
        WaveFormat format;
        reader.GetFormat(&format);
        EXPECT_EQ(format.channels, a.channels) << a.name;
        EXPECT_EQ(format.samplesPerSec, static_cast<uint32_t>(a.rate)) << a.name;
        EXPECT_EQ(format.bitsPerSample, 16) << a.name;
        EXPECT_EQ(reader.GetTotalSamples(), a.frames) << a.name;
    }
}

TEST_F(SampleAssets, SoundsAreHeardAndShort) {
    for (const SoundAsset& a : SampleSounds()) {
        const std::vector<int16_t> pcm = a.make(a);
        int16_t peak = 0;
        for (int16_t v : pcm) {
            peak = std::max<int16_t>(peak, static_cast<int16_t>(v < 0 ? -v : v));
        }
        EXPECT_GT(peak, 1000) << a.name;
        // The staff rolls' tunes last their rolls, and no longer (StaffRollsKeepALineInView).
        const std::vector<SoundAsset>& tunes = kestrel::sample::SampleCreditSounds();
        const bool tune = std::any_of(tunes.begin(), tunes.end(),
                                      [&](const SoundAsset& t) { return std::strcmp(t.name, a.name) == 0; });
        EXPECT_TRUE(tune || a.frames <= static_cast<uint32_t>(a.rate) * 5) << a.name;
    }
}

TEST_F(SampleAssets, SameBytesOnEveryRun) {
    const stdfs::path again = m_dir / "again";
    std::string error;
    ASSERT_TRUE(kestrel::sample::WriteSample(again.string(), &error)) << error;
    for (const PictureAsset& p : SamplePictures()) {
        EXPECT_EQ(Slurp(OutputPath(Game().string(), p.name)), Slurp(OutputPath(again.string(), p.name)))
            << p.name;
    }
    for (const SoundAsset& a : SampleSounds()) {
        EXPECT_EQ(Slurp(OutputPath(Game().string(), a.name)), Slurp(OutputPath(again.string(), a.name)))
            << a.name;
    }
}

TEST_F(SampleAssets, UnwritableFolderIsReported) {
    const stdfs::path blocker = m_dir / "blocker";
    std::ofstream(blocker) << "a file, not a folder";
    std::string error;
    EXPECT_FALSE(kestrel::sample::WriteSample((blocker / "out").string(), &error));
    EXPECT_NE(error.find("blocker"), std::string::npos) << error;

    EXPECT_NE(RunTool((blocker / "out").string(), m_dir / "fail.log"), 0);
    const std::vector<char> log = Slurp((m_dir / "fail.log").string());
    EXPECT_NE(std::string(log.begin(), log.end()).find("mksample:"), std::string::npos);
    EXPECT_NE(RunTool("", m_dir / "usage.log"), 0);
}

} // namespace
