// The sample game's notebook: its page backgrounds (five keyword-list pages, three sketches, eleven
// flow charts), the parts sheet of its tabs, buttons, number icons and digits, the flow charts'
// piece sheets, and the entries the story adds to its lists: their name strips, titles, profile,
// portrait, photos and texts.
#include <cstdio>
#include <string>

#include "mksample/canvas.h"
#include "mksample/sample_assets.h"
#include "platform/text_codec.h"

namespace kestrel::sample {

namespace {

constexpr int32_t kScreenW = 1024;
constexpr int32_t kScreenH = 576;
constexpr uint32_t kPaper = Argb(255, 248, 242, 226);
constexpr uint32_t kInk = Argb(255, 60, 50, 40);
constexpr uint32_t kTabFace = Argb(255, 214, 196, 160);
constexpr uint32_t kLit = Argb(255, 250, 220, 140);
constexpr uint32_t kEdge = Argb(255, 120, 96, 60);
constexpr uint32_t kClear = Argb(0, 0, 0, 0);

const char* const kPageLabels[3] = {"关键词", "素描", "流程"};
const char* const kListLabels[5] = {"人物", "事件", "报道", "传闻", "其他"};
constexpr int16_t kLabelW[11] = {56, 38, 47, 56, 56, 38, 47, 56, 56, 38, 94};

// A label stacked one character a line, centred in a tall tab.
void StackedLabel(Canvas& c, LabelFont& f, int32_t x, int32_t y, int32_t w, const char* utf8,
                  uint32_t colour) {
    const std::string text = utf8;
    int32_t line = 0;
    for (size_t at = 0; at < text.size();) {
        size_t length = 1;
        const auto lead = static_cast<uint8_t>(text[at]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        c.TextCentred(f, x, y + 24 * line, w, 24, text.substr(at, length), 18, colour);
        at += length;
        ++line;
    }
}

// What every page shares: paper, the page tabs at the left edge and the close button.
void PaintPaper(Canvas& c, LabelFont& f, int current) {
    c.Fill(0, 0, kScreenW, kScreenH, Argb(255, 90, 70, 50));
    // The paper reaches x 1022: the detail panels are read up to x 992, and the close button
    // (954 to 1020) stands on it, its plate drawn within the button with paper round it.
    c.Panel(84, 20, 938, 540, kPaper, 2, kEdge);
    for (int i = 0; i < 3; ++i) {
        const int32_t top = 107 + 121 * i;
        c.Panel(44, top, 40, 116, i == current ? kPaper : kTabFace, 1, kEdge);
        StackedLabel(c, f, 44, top + 20, 40, kPageLabels[i], kInk);
    }
    c.Panel(958, 34, 58, 32, kTabFace, 1, kEdge);
    c.TextCentred(f, 958, 34, 58, 32, "关闭", 20, kInk, 1, true);
}

void PaintListPage(Canvas& c, LabelFont& f, int tab) {
    PaintPaper(c, f, 0);
    for (int i = 0; i < 5; ++i) {
        const int32_t left = 85 + 83 * i;
        c.Panel(left, 85, 82, 21, i == tab ? kPaper : kTabFace, 1, kEdge);
        c.TextCentred(f, left, 85, 82, 21, kListLabels[i], 16, kInk);
    }
    c.Frame(620, 107, 372, 443, 1, kEdge);
    // A faint name of the list at the panel's foot, below where an entry's text runs.
    c.TextCentred(f, 620, 490, 372, 40, kListLabels[tab], 28, Argb(255, 200, 186, 160));
}

template <int Tab>
void PaintList(Canvas& c, LabelFont& f) {
    PaintListPage(c, f, Tab);
}

template <int Sketch, int Variant>
void PaintSketch(Canvas& c, LabelFont& f) {
    PaintPaper(c, f, 1);
    // A street corner in a few strokes; the second variant adds a figure.
    c.Line(200, 460, 700, 460, 3, kInk);
    c.Line(260 + 60 * Sketch, 460, 260 + 60 * Sketch, 180, 3, kInk);
    c.Line(260 + 60 * Sketch, 180, 520, 160 + 20 * Sketch, 3, kInk);
    c.Disc(600, 260, 40 + 10 * Sketch, Argb(255, 200, 190, 170));
    if (Variant != 0) {
        c.Disc(430, 330, 18, kInk);
        c.Line(430, 348, 430, 420, 4, kInk);
    }
    char label[32];
    std::snprintf(label, sizeof label, "素描 %d", Sketch + 1);
    c.Text(f, 200, 500, label, 22, kInk);
    // The first sketch's button is live only while the sketch has its second variant.
    for (int i = Variant != 0 ? 0 : 1; i < 3; ++i) {
        const int32_t top = i == 0 ? 171 : i == 1 ? 135 : 99;
        c.Panel(898, top, 55, 32, i == Sketch ? kPaper : kTabFace, 1, kEdge);
        c.TextCentred(f, 898, top, 55, 32, std::to_string(i + 1), 18, kInk);
    }
}

template <int Chart>
void PaintFlowBase(Canvas& c, LabelFont& f) {
    PaintPaper(c, f, 2);
    c.Fill(130, 93, 780, 22, Argb(255, 236, 226, 204));
    char title[32];
    if (Chart <= 10)
        std::snprintf(title, sizeof title, "第%d章", Chart);
    else
        std::snprintf(title, sizeof title, "结局");
    c.Text(f, 140, 140, title, 26, kInk);
    // After the percentage's digits: (927..962, 536) on a chapter's chart, (209..244, 219) on the
    // endings'.
    if (Chart <= 10)
        c.Text(f, 964, 536, "%", 20, kInk);
    else
        c.Text(f, 245, 219, "%", 20, kInk);
    c.Frame(140, 180, 760, 340, 1, kEdge);
}

// Node pieces of a chart (the three first nodes of chapter 1), in this game's colour or any game's.
// Their places overlap: nodes 1 and 2 (40 × 30, from x 7 and 47) stand 17 rows apart, node 0 (7 × 7)
// just left of them. So a piece is clear but for its own node: node 0 a bullet; node 1 a box in its
// top 14 rows and the line from the bullet to the stem under the box; node 2 a stem down its middle
// to a box in its lower 14 rows.
template <bool ThisGame>
void PaintFlowPieces(Canvas& c, LabelFont&) {
    c.Fill(0, 0, c.Width(), c.Height(), kClear);
    const uint32_t colour = ThisGame ? Argb(255, 200, 60, 50) : Argb(255, 60, 90, 170);
    c.Disc(3.5, 3.5, 3.5, colour);
    c.Panel(7, 0, 40, 14, colour, 2, kInk);
    c.Fill(26, 14, 2, 10, kInk);
    c.Fill(7, 22, 21, 2, kInk);
    c.Fill(66, 0, 2, 16, kInk);
    c.Panel(47, 16, 40, 14, colour, 2, kInk);
}

void PaintEndingPieces(Canvas& c, LabelFont& f) {
    c.Fill(0, 0, c.Width(), c.Height(), kClear);
    for (int i = 0; i < 18; ++i) {
        const int32_t x = 267 * (i / 9);
        const int32_t y = 32 * (i % 9);
        c.Panel(x, y, 267, 32, Argb(255, 236, 220, 180), 1, kEdge);
        char label[32];
        std::snprintf(label, sizeof label, "结局 %d", i + 1);
        c.TextCentred(f, x, y, 267, 32, label, 18, kInk);
    }
}

// The parts sheet: hovered tabs and buttons, number icons, digits, chapter labels and highlights.
void PaintNoteParts(Canvas& c, LabelFont& f) {
    c.Fill(0, 0, c.Width(), c.Height(), kClear);
    for (int k = 0; k < 5; ++k) {
        c.Panel(82 * k, 0, 82, 21, kLit, 1, kEdge);
        c.TextCentred(f, 82 * k, 0, 82, 21, kListLabels[k], 16, kInk);
    }
    for (int k = 0; k < 3; ++k) {
        c.Panel(40 * k, 21, 40, 116, kLit, 1, kEdge);
        StackedLabel(c, f, 40 * k, 41, 40, kPageLabels[k], kInk);
    }
    c.Panel(124, 55, 58, 32, kLit, 1, kEdge);
    c.TextCentred(f, 124, 55, 58, 32, "关闭", 20, kInk, 1, true);
    c.Panel(120, 21, 31, 21, kLit, 1, kEdge);
    c.TextCentred(f, 120, 21, 31, 21, "<", 16, kInk);
    c.Panel(151, 21, 31, 21, kLit, 1, kEdge);
    c.TextCentred(f, 151, 21, 31, 21, ">", 16, kInk);
    for (int n = 0; n < 60; ++n)
        c.TextCentred(f, 44 * (n / 15), 140 + 27 * (n % 15), 44, 27, std::to_string(n + 1), 16, kEdge);
    for (int d = 0; d < 10; ++d)
        c.TextCentred(f, 190 + 11 * d, 118, 11, 21, std::to_string(d), 18, kInk, 0);
    for (int k = 1; k <= 3; ++k) {
        c.Panel(244, 32 * k - 11, 55, 32, kLit, 1, kEdge);
        c.TextCentred(f, 244, 32 * k - 11, 55, 32, std::to_string(k), 18, kInk);
    }
    constexpr int16_t kHitW[11] = {48, 30, 38, 46, 46, 30, 38, 46, 46, 30, 92};
    for (int i = 0; i < 11; ++i) {
        char label[16];
        if (i < 10)
            std::snprintf(label, sizeof label, "%d章", i + 1);
        else
            std::snprintf(label, sizeof label, "结局");
        c.TextCentred(f, 220, 340 + 18 * i, kLabelW[i], 18, label, 14, kInk);
        c.Fill(220, i < 10 ? 140 + 18 * i : 320, kHitW[i], 18, kLit);
        c.TextCentred(f, 220, i < 10 ? 140 + 18 * i : 320, kHitW[i], 18, label, 14, kInk);
    }
    const char* const groups[3] = {"序", "中", "终"};
    const int32_t rows[3] = {340, 376, 448};
    const int32_t lit[3] = {140, 176, 248};
    // Group headers are not buttons: plain text, darker for the current chart's group.
    for (int g = 0; g < 3; ++g) {
        c.TextCentred(f, 176, rows[g], 42, 18, groups[g], 14, kEdge);
        c.TextCentred(f, 176, lit[g], 44, 18, groups[g], 14, kInk);
    }
}

// The entries the story adds to the notebook's lists (1 people, 2 matters, 3 articles, 4 rumours). A list's
// name sheet holds each entry's strip hovered, normal and selected at x 0, 214 and 428, 214 × 27 from
// y 27 · (id − 1); its title sheet (not the people's, whose panel shows a profile) the title,
// 180 × 25 from y 25 · (id − 1).
struct NoteEntry {
    int list;
    int id;
    const char* name;
};
constexpr NoteEntry kEntries[] = {{1, 1, "美咲"},       {2, 5, "那天下午"}, {2, 6, "争吵声"},
                                  {3, 7, "咖啡店停业"}, {4, 1, "出租车"},   {4, 2, "楼顶的人影"}};

constexpr int LastId(int list) {
    int last = 0;
    for (const NoteEntry& e : kEntries)
        last = e.list == list && e.id > last ? e.id : last;
    return last;
}

template <int List>
void PaintEntryNames(Canvas& c, LabelFont& f) {
    c.Fill(0, 0, c.Width(), c.Height(), WithAlpha(kInk, 0));
    for (const NoteEntry& e : kEntries) {
        if (e.list != List)
            continue;
        const int32_t y = 27 * (e.id - 1);
        c.Fill(0, y, 214, 27, WithAlpha(kLit, 200));
        c.Fill(428, y, 214, 27, WithAlpha(kEdge, 90));
        for (int k = 0; k < 3; ++k)
            c.Text(f, 214 * k + 8, y + 4, e.name, 18, kInk);
    }
}

template <int List>
void PaintEntryTitles(Canvas& c, LabelFont& f) {
    c.Fill(0, 0, c.Width(), c.Height(), WithAlpha(kInk, 0));
    for (const NoteEntry& e : kEntries) {
        if (e.list == List)
            c.TextCentred(f, 0, 25 * (e.id - 1), 180, 25, e.name, 22, kInk, 0);
    }
}

// 美咲's profile, person 1: the line over her panel (108 × 15) and five lines of 100 × 22 beside her
// portrait.
const char* const kProfile[6] = {"MISAKI", "年龄　二十二", "事务所助手", "血型　A", "身高　158", "爱喝咖啡"};

template <int Line>
void PaintProfile(Canvas& c, LabelFont& f) {
    c.Fill(0, 0, c.Width(), c.Height(), WithAlpha(kInk, 0));
    c.TextCentred(f, 0, 0, c.Width(), c.Height(), kProfile[Line], Line == 0 ? 14 : 18, kInk, 0);
}

// The matters' stamps, 38 × 20 a row by the stamp a matter holds: none (row 0), or 1 "证言" (a
// witness told of it).
void PaintStamps(Canvas& c, LabelFont& f) {
    c.Fill(0, 0, c.Width(), c.Height(), kClear);
    const uint32_t red = Argb(255, 190, 50, 40);
    c.Frame(0, 20, 38, 20, 2, red);
    c.TextCentred(f, 0, 20, 38, 20, "证言", 14, red, 2);
}

// The matters' photos (182 × 122): the street that afternoon, and the lit window upstairs with two
// figures behind its curtain.
template <int Id>
void PaintMatterPhoto(Canvas& c, LabelFont&) {
    const uint32_t frame = Argb(255, 236, 228, 210);
    if (Id == 5) {
        c.Fill(0, 0, 182, 122, Argb(255, 168, 176, 188));
        c.Fill(10, 40, 50, 62, Argb(255, 120, 104, 96));
        c.Fill(70, 28, 46, 74, Argb(255, 104, 96, 104));
        c.Fill(126, 48, 46, 54, Argb(255, 128, 112, 100));
        c.Fill(80, 60, 14, 14, Argb(255, 240, 214, 140));
        c.Fill(0, 100, 182, 22, Argb(255, 110, 110, 116));
    } else {
        c.Fill(0, 0, 182, 122, Argb(255, 40, 42, 64));
        c.Panel(46, 22, 90, 78, Argb(255, 240, 206, 120), 4, Argb(255, 70, 60, 56));
        c.Disc(76, 52, 9, Argb(255, 90, 66, 50));
        c.Fill(68, 60, 16, 36, Argb(255, 90, 66, 50));
        c.Disc(106, 50, 9, Argb(255, 90, 66, 50));
        c.Fill(98, 58, 16, 38, Argb(255, 90, 66, 50));
    }
    c.Frame(0, 0, 182, 122, 4, frame);
}

} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> NotebookTexts() {
    // One paragraph a line. The notebook wraps a line once it reaches x 972, which is after 19
    // characters, and skips a line end that follows a full line; a paragraph is worded so that no
    // line it wraps to starts with a closing mark.
    const std::pair<const char*, const char*> texts[] = {
        {"script\\np001_01.tx", "事务所的助手。做事认真，记性很好，每天早上都要喝一杯咖啡。\r\n"
                                "撑黑伞的女子来访那天，也是她最先注意到那条街的。"},
        {"script\\ni005_01.tx", "她最后被人看见，是在那天下午的街上。\r\n"
                                "有三个人见过她：邻居、医生，还有她的同学。"},
        {"script\\ni006_01.tx", "邻居说，那天傍晚听见楼上有人在争吵，声音很大。\r\n"
                                "争吵的另一个人是谁，还不知道。"},
        {"script\\nt007_01.tx", "十月三日，街角的咖啡店“灯塔”停业。\r\n"
                                "店主说，开了三十年，谢谢各位常客。\r\n"
                                "同一天傍晚，有人在店门前见过一名撑黑伞的年轻女子。她至今下落不明。"},
        {"script\\ng001_01.tx", "那天傍晚有辆出租车在公寓门口停了很久。\r\n"
                                "车上的人一直没有下来，天黑以后才开走。\r\n"
                                "这是路边的人说的，不知道是真是假。"},
        {"script\\ng002_01.tx", "到了深夜，公寓的楼顶上常常有人影走动。\r\n"
                                "楼顶的门一向是锁着的。\r\n"
                                "钥匙在谁手里，没有人知道。"},
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const auto& [name, utf8] : texts) {
        const std::string text = text_codec::Utf8ToGameTextLossy(utf8);
        files.emplace_back(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    return files;
}

const std::vector<PictureAsset>& SampleNotebookPictures() {
    static const std::vector<PictureAsset> pictures = [] {
        std::vector<PictureAsset> p = {
            {"system\\note_p.bmp", 420, 560, 32, PaintNoteParts},
            {"system\\note_base01.bmp", kScreenW, kScreenH, 24, PaintList<0>},
            {"system\\note_base02.bmp", kScreenW, kScreenH, 24, PaintList<1>},
            {"system\\note_base03.bmp", kScreenW, kScreenH, 24, PaintList<2>},
            {"system\\note_base04.bmp", kScreenW, kScreenH, 24, PaintList<3>},
            {"system\\note_base05.bmp", kScreenW, kScreenH, 24, PaintList<4>},
            {"system\\sketch00_0.bmp", kScreenW, kScreenH, 24, PaintSketch<0, 0>},
            {"system\\sketch01_0.bmp", kScreenW, kScreenH, 24, PaintSketch<1, 0>},
            {"system\\sketch02_0.bmp", kScreenW, kScreenH, 24, PaintSketch<2, 0>},
            {"system\\sketch00_1.bmp", kScreenW, kScreenH, 24, PaintSketch<0, 1>},
            {"system\\sketch01_1.bmp", kScreenW, kScreenH, 24, PaintSketch<1, 1>},
            {"system\\sketch02_1.bmp", kScreenW, kScreenH, 24, PaintSketch<2, 1>},
            {"system\\flow_base01.bmp", kScreenW, kScreenH, 24, PaintFlowBase<1>},
            {"system\\flow_base02.bmp", kScreenW, kScreenH, 24, PaintFlowBase<2>},
            {"system\\flow_base03.bmp", kScreenW, kScreenH, 24, PaintFlowBase<3>},
            {"system\\flow_base04.bmp", kScreenW, kScreenH, 24, PaintFlowBase<4>},
            {"system\\flow_base05.bmp", kScreenW, kScreenH, 24, PaintFlowBase<5>},
            {"system\\flow_base06.bmp", kScreenW, kScreenH, 24, PaintFlowBase<6>},
            {"system\\flow_base07.bmp", kScreenW, kScreenH, 24, PaintFlowBase<7>},
            {"system\\flow_base08.bmp", kScreenW, kScreenH, 24, PaintFlowBase<8>},
            {"system\\flow_base09.bmp", kScreenW, kScreenH, 24, PaintFlowBase<9>},
            {"system\\flow_base10.bmp", kScreenW, kScreenH, 24, PaintFlowBase<10>},
            {"system\\flow_base11.bmp", kScreenW, kScreenH, 24, PaintFlowBase<11>},
            {"system\\flow_p01.bmp", 100, 40, 32, PaintFlowPieces<false>},
            {"system\\flow_p01_b.bmp", 100, 40, 32, PaintFlowPieces<true>},
            {"system\\flow_p11.bmp", 534, 288, 32, PaintEndingPieces},
            {"system\\find_charar.bmp", 3 * 214, 27 * LastId(1), 32, PaintEntryNames<1>},
            {"system\\profil_01.bmp", 108, 15 * LastId(1), 32, PaintProfile<0>},
            {"system\\profil_02.bmp", 100, 22 * LastId(1), 32, PaintProfile<1>},
            {"system\\profil_03.bmp", 100, 22 * LastId(1), 32, PaintProfile<2>},
            {"system\\profil_04.bmp", 100, 22 * LastId(1), 32, PaintProfile<3>},
            {"system\\profil_05.bmp", 100, 22 * LastId(1), 32, PaintProfile<4>},
            {"system\\profil_06.bmp", 100, 22 * LastId(1), 32, PaintProfile<5>},
            {"system\\find_matter.bmp", 3 * 214, 27 * LastId(2), 32, PaintEntryNames<2>},
            {"system\\d_matter_01.bmp", 180, 25 * LastId(2), 32, PaintEntryTitles<2>},
            {"system\\d_matter_02.bmp", 38, 40, 32, PaintStamps},
            {"system\\m_phot_05.bmp", 182, 122, 24, PaintMatterPhoto<5>},
            {"system\\m_phot_06.bmp", 182, 122, 24, PaintMatterPhoto<6>},
            {"system\\find_article.bmp", 3 * 214, 27 * LastId(3), 32, PaintEntryNames<3>},
            {"system\\d_article.bmp", 180, 25 * LastId(3), 32, PaintEntryTitles<3>},
            {"system\\find_gossip.bmp", 3 * 214, 27 * LastId(4), 32, PaintEntryNames<4>},
            {"system\\d_gossip.bmp", 180, 25 * LastId(4), 32, PaintEntryTitles<4>},
        };
        return p;
    }();
    return pictures;
}

} // namespace kestrel::sample
