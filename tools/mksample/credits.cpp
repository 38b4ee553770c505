// The sample game's two staff rolls, one for each ending: the still background of each roll, the
// credits strip that scrolls over it, and each roll's music.
#include <algorithm>
#include <cmath>

#include "mksample/canvas.h"
#include "mksample/sample_assets.h"
#include "screens/credit_scene.h"

namespace kestrel::sample {

namespace {

constexpr int32_t kScreenW = 1024;
constexpr int32_t kScreenH = 576;
constexpr uint32_t kWhite = Argb(255, 245, 245, 250);
constexpr uint32_t kHeading = Argb(255, 230, 200, 120);

// A night over water: a dark gradient, a moon, its reflection in stripes.
void PaintCreditBackground(Canvas& c, LabelFont&) {
    for (int32_t y = 0; y < kScreenH; ++y) {
        const uint32_t k = static_cast<uint32_t>(y * 60 / kScreenH);
        c.Fill(0, y, kScreenW, 1, Argb(255, 10 + k / 2, 14 + k / 2, 40 + k));
    }
    c.Disc(760, 150, 60, Argb(255, 240, 235, 210));
    for (int32_t i = 0; i < 8; ++i)
        c.Fill(720 + (i % 3) * 6, 400 + i * 18, 80 - i * 6, 3, Argb(255, 150, 150, 140));
}

// Dawn over the same water: a pale gradient, the sun low on the horizon, its path in stripes. Like
// the moon, the sun stands right of the credits strip, so the names scroll over calm sky and water.
void PaintDawnBackground(Canvas& c, LabelFont&) {
    for (int32_t y = 0; y < kScreenH; ++y) {
        const uint32_t k = static_cast<uint32_t>(y * 90 / kScreenH);
        c.Fill(0, y, kScreenW, 1, Argb(255, 200 - k, 150 - k / 2, 140 + k / 3));
    }
    c.Disc(830, 330, 70, Argb(255, 255, 228, 170));
    c.Fill(0, 330, kScreenW, kScreenH - 330, Argb(255, 70, 86, 120));
    for (int32_t i = 0; i < 8; ++i)
        c.Fill(788 + (i % 3) * 6, 350 + i * 24, 90 - i * 8, 3, Argb(255, 250, 210, 150));
}

struct CreditLine {
    const char* text;
    bool heading; // a heading starts a group of the names below it
};

// The credits: groups of a heading and its names down a translucent band, the roll's own width and
// height, and the game's name in the last rows, which stay on screen at the end of the roll. The
// groups are spread evenly from near the strip's top down to the game's name, so that while the roll
// scrolls a group is always in view: the screen shows 576 rows of the strip at a time.
constexpr int32_t kFirstGroupRow = 200;
constexpr int32_t kNameStep = 40;
constexpr int32_t kHeadingToName = 50;
template <size_t N>
void PaintCredits(Canvas& c, LabelFont& f, const CreditLine (&lines)[N], uint32_t band, uint32_t heading) {
    c.Fill(0, 0, c.Width(), c.Height(), band);
    const int32_t cardRow = c.Height() - 70;
    int32_t groups = 0;
    for (const CreditLine& line : lines)
        groups += line.heading ? 1 : 0;
    const int32_t pitch = (cardRow - kFirstGroupRow) / std::max(groups, 1);
    int32_t group = 0, y = 0;
    for (const CreditLine& line : lines) {
        if (line.heading)
            y = kFirstGroupRow + pitch * group++;
        const int32_t height = line.heading ? 30 : 24;
        const int32_t w = f.Width(line.text, height);
        c.Text(f, (c.Width() - w) / 2, y, line.text, height, line.heading ? heading : kWhite);
        y += line.heading ? kHeadingToName : kNameStep;
    }
    const int32_t w = f.Width("样本游戏", 40);
    c.Text(f, (c.Width() - w) / 2, cardRow, "样本游戏", 40, heading);
}

void PaintCreditStrip(Canvas& c, LabelFont& f) {
    static constexpr CreditLine kLines[] = {
        {"制作人员", true},        {"剧本", true},     {"样本游戏剧本组", false}, {"程序", true},
        {"Kestrel 引擎组", false}, {"美术", true},     {"样本画室", false},       {"音乐", true},
        {"样本乐团", false},       {"声音", true},     {"样本声优", false},       {"测试", true},
        {"样本测试组", false},     {"特别鸣谢", true}, {"所有玩家", false},       {"感谢您的游玩", true},
    };
    PaintCredits(c, f, kLines, Argb(150, 8, 12, 30), kHeading);
}

// The second ending's credits: the same people under the dawn, on a warmer band.
void PaintDawnStrip(Canvas& c, LabelFont& f) {
    static constexpr CreditLine kLines[] = {
        {"黎明", true},
        {"剧本", true},
        {"样本游戏剧本组", false},
        {"引擎", true},
        {"Kestrel 引擎组", false},
        {"画面", true},
        {"样本画室", false},
        {"音乐", true},
        {"样本乐团", false},
        {"声音", true},
        {"样本声优", false},
        {"测试", true},
        {"样本测试组", false},
        {"特别鸣谢", true},
        {"所有玩家", false},
        {"她回来了", true},
    };
    PaintCredits(c, f, kLines, Argb(140, 60, 30, 20), Argb(255, 255, 220, 160));
}

// A tune of two bars repeated for the whole length: each bar eight notes, two a second, each swelling
// and dying away within its half second, over a held fifth (the bar's low and high notes). It fades in
// over its first half second and out over its last two.
struct Bar {
    double notes[8];
    double low, high;
};
std::vector<int16_t> Tune(const SoundAsset& a, const Bar (&bars)[2]) {
    std::vector<int16_t> pcm(static_cast<size_t>(a.frames) * a.channels);
    const double length = static_cast<double>(a.frames) / a.rate;
    for (uint32_t i = 0; i < a.frames; ++i) {
        const double t = static_cast<double>(i) / a.rate;
        const auto step = static_cast<int>(t * 2);
        const Bar& bar = bars[step / 8 % 2];
        const double k = t * 2 - step; // how far into its note, 0 to 1
        const double note = std::sin(M_PI * k) * std::exp(-2 * k);
        const double edge = std::min({1.0, t / 0.5, (length - t) / 2});
        const double v =
            edge * (3000 * std::sin(2 * M_PI * bar.low * t) + 2200 * std::sin(2 * M_PI * bar.high * t) +
                    9000 * note * std::sin(2 * M_PI * bar.notes[step % 8] * t));
        for (int ch = 0; ch < a.channels; ++ch)
            pcm[static_cast<size_t>(i) * a.channels + ch] = static_cast<int16_t>(std::lround(v));
    }
    return pcm;
}

// Rising in C major for the night; falling in G for the dawn.
std::vector<int16_t> RollMusic(const SoundAsset& a) {
    static constexpr Bar kBars[2] = {{{262, 330, 392, 523, 392, 330, 392, 330}, 131, 196},
                                     {{294, 392, 494, 587, 494, 392, 294, 247}, 98, 147}};
    return Tune(a, kBars);
}

std::vector<int16_t> DawnMusic(const SoundAsset& a) {
    static constexpr Bar kBars[2] = {{{784, 587, 494, 392, 494, 587, 494, 392}, 98, 147},
                                     {{659, 523, 392, 330, 392, 523, 659, 523}, 131, 196}};
    return Tune(a, kBars);
}

// A roll plays its music once from the start of the scroll, and fades it out once the scroll has
// ended: the tune lasts that long, in one channel at a quarter of the rate (its notes are low) so that
// two minutes stay small and quick to make.
constexpr int kTuneRate = 11025;
constexpr uint32_t TuneFrames(const CreditRollSpec& roll) {
    const uint64_t ms = roll.scrollMs + CCreditRoll::kMusicFadeMs;
    return static_cast<uint32_t>((ms * kTuneRate + 999) / 1000); // a frame more rather than short
}

} // namespace

const std::vector<PictureAsset>& SampleCreditPictures() {
    static const std::vector<PictureAsset> pictures = {
        {"system\\credit_n.bmp", kScreenW, kScreenH, 24, PaintCreditBackground},
        {"system\\credit01.bmp", CCreditRoll::kStripWidth, CCreditRoll::kStripHeight, 32, PaintCreditStrip},
        {"system\\credit_b.bmp", kScreenW, kScreenH, 24, PaintDawnBackground},
        {"system\\credit02.bmp", CCreditRoll::kStripWidth, CCreditRoll::kStripHeight, 32, PaintDawnStrip},
    };
    return pictures;
}

const std::vector<SoundAsset>& SampleCreditSounds() {
    static const std::vector<SoundAsset> sounds = {
        {"bgm\\op_short.ogg", 1, kTuneRate, TuneFrames(CCreditNScene::kSpec), RollMusic},
        {"bgm\\bgm08.ogg", 1, kTuneRate, TuneFrames(CCreditBScene::kSpec), DawnMusic},
    };
    return sounds;
}

} // namespace kestrel::sample
