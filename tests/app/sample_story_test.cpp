// The sample game's story run headless from its built game folder: what a player's clicks lead to
// in the notebook.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "app/game_main.h"
#include "graphics/dib32.h"
#include "scene/message_text.h"
#include "script/script_asm.h"
#include "script/script_mng.h"
#include "support/headless_game.h"

namespace {

using testing_support::HeadlessGame;

#ifdef KESTREL_SAMPLE_GAME

class SampleStory : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(KESTREL_SAMPLE_GAME, game.folder(), std::filesystem::copy_options::recursive);
        game.backend().dialogAnswers.push_back({{plat::kIdOk}});
        ASSERT_EQ(game.Start(), StartupResult::Running);
        game.StepFrames(2);
    }

    // Starts the story at sample script `name` with the message window as the story has set it by
    // then (its notebook button offered).
    void PlayFrom(const char* name) {
        const auto r =
            kestrel::sasm::Assemble("    WindowFrame 1\n    JumpScript \"" + std::string(name) + "\"\n");
        ASSERT_TRUE(r.ok());
        game.WriteFile("script/from.s", kestrel::sasm::InvertBytes(r.bytes));
        ASSERT_NE(g_pScriptMng->LoadScript("from.s"), nullptr);
        g_pGameMain->scene = kSceneScript;
    }

    // A click at game point (x, y) after a frame with the pointer there, then time for the screen
    // to answer.
    void ClickAt(int x, int y) {
        game.MoveMouse(x, y);
        game.StepFrames(1);
        game.Click(x, y);
        Wait(400);
    }
    // Frames 20 ms apart for `ms` of the game's clock.
    void Wait(int ms) {
        for (int t = 0; t < ms; t += 20) {
            game.clock().Advance(20);
            game.StepFrames(1);
        }
    }

    bool Showing(const char* utf8) const {
        return std::strcmp(g_pScriptMng->m_plainText, msgtext::SystemText(utf8).c_str()) == 0;
    }

    HeadlessGame game;
};

// Pixels of the presented picture in a rectangle that differ from those of `picture`.
int DifferingPixels(const plat::HeadlessBackend& backend, const CDIB32& picture, int x, int y, int w, int h) {
    int differing = 0;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            const uint8_t* p = picture.GetPixelAddress(col, row);
            const uint32_t want = p[0] | p[1] << 8 | p[2] << 16;
            differing += (backend.PixelAt(col, row) & 0xFFFFFF) != want;
        }
    }
    return differing;
}

// The notebook's page of list tab `tab` (0 people .. 4 others), whose entries' name strips are on
// `sheet`, listing the entries `ids` in order: on its bare page each entry's number plate and name
// strip (the sheet's middle column, row id − 1), 28 px apart from y 128.
testing::AssertionResult ListPage(CDIB32& page, int tab, const char* sheet, std::initializer_list<int> ids) {
    CDIB32 parts, names;
    const std::string base = "system\\note_base0" + std::to_string(tab + 1) + ".bmp";
    if (!page.Load(base.c_str()) || !parts.Load("system\\note_p.bmp") || !names.Load(sheet))
        return testing::AssertionFailure() << "the notebook's pictures did not load";
    int n = 0;
    for (int id : ids) {
        const int y = 128 + 28 * n;
        CDIB32::BltAlpha(&page, 86, y, &parts, 0, 140 + 27 * n, 44, 27);
        CDIB32::BltAlpha(&page, 133, y, &names, 214, 27 * (id - 1), 214, 27);
        ++n;
    }
    return testing::AssertionSuccess();
}

// The afternoon begins with the neighbour picked; the day's free investigation goes to the flats on
// the map, where the neighbour is asked about that afternoon; after his answer the legwork ends and the
// day goes on to its next message. There the notebook, opened from the window's button, lists both
// matters: 那天下午, which the afternoon added, and 争吵声, which his answer added. The rumour asked
// about on the road of the street's search goes into its rumours.
TEST_F(SampleStory, WhatTheDayTurnsUpGoesIntoTheNotebook) {
    PlayFrom("invest.s");
    constexpr const char* kAnswer = "那天傍晚，我听见楼上有人在争吵，声音很大。";
    bool asked = false;
    for (int i = 0; i < 200 && !(asked && g_pGameMain->scene == kSceneMessage && !Showing(kAnswer)); ++i) {
        switch (g_pGameMain->scene) {
            case kSceneCharSelect:
                ClickAt(570, 188); // the neighbour
                break;
            case kSceneCommand:
                ClickAt(964, 78); // the map
                break;
            case kSceneMap:
                ClickAt(500, 300); // the flats
                break;
            case kSceneLegwork:
                if (!asked) {
                    ClickAt(963, 48);  // the neighbour
                    ClickAt(852, 129); // the topics
                    ClickAt(653, 38);  // the first
                } else {
                    ClickAt(906, 415); // the end of the legwork
                    ClickAt(450, 316); // yes
                }
                break;
            default:
                asked = asked || Showing(kAnswer);
                ClickAt(100, 300);
                break;
        }
    }
    ASSERT_TRUE(asked) << "the neighbour was not asked at the flats";
    ASSERT_EQ(g_pGameMain->scene, kSceneMessage) << "no message after the legwork";
    for (int i = 0; i < 10 && g_pGameMain->scene != kSceneNote; ++i)
        ClickAt(989, 469);
    ASSERT_EQ(g_pGameMain->scene, kSceneNote) << "the notebook did not open from the window's button";
    ClickAt(209, 95); // the matters
    Wait(1000);
    CDIB32 page;
    ASSERT_TRUE(ListPage(page, 1, "system\\find_matter.bmp", {5, 6}));
    EXPECT_EQ(DifferingPixels(game.backend(), page, 85, 85, 415, 21), 0) << "the matters page is not shown";
    EXPECT_EQ(DifferingPixels(game.backend(), page, 86, 128, 261, 27), 0)
        << "那天下午 is not the first entry of the notebook's matters";
    EXPECT_EQ(DifferingPixels(game.backend(), page, 86, 156, 261, 27), 0)
        << "争吵声 is not the second entry of the notebook's matters";

    // Back in the day, the street is searched: on the road the first rumour is picked from the list,
    // and at the lamp's message after it the notebook's rumours hold it.
    game.Click(500, 300, plat::MouseButton::Right); // closes the notebook
    Wait(1000);
    constexpr const char* kRumour = "据说那天傍晚，有辆出租车在公寓门口停了很久。";
    constexpr const char* kLamp = "路灯下有一个被踩扁的烟盒，牌子和她常抽的一样。";
    bool heard = false;
    for (int i = 0; i < 100 && !(heard && Showing(kLamp)); ++i) {
        switch (g_pGameMain->scene) {
            case kSceneCommand:
                ClickAt(964, 118); // the search
                break;
            case kSceneSearch:
                ClickAt(heard ? 394 : 300, heard ? 300 : 480); // the lamp once the road was asked
                break;
            case kSceneKeywordList:
                ClickAt(650, 44); // the first rumour
                break;
            default:
                heard = heard || Showing(kRumour);
                ClickAt(100, 300);
                break;
        }
    }
    ASSERT_TRUE(heard) << "the rumour was not heard on the road";
    ASSERT_TRUE(Showing(kLamp)) << "the lamp's message was not shown after the rumour";
    for (int i = 0; i < 10 && g_pGameMain->scene != kSceneNote; ++i)
        ClickAt(989, 469);
    ASSERT_EQ(g_pGameMain->scene, kSceneNote) << "the notebook did not open at the lamp's message";
    ClickAt(375, 95); // the rumours
    Wait(1000);
    ASSERT_TRUE(ListPage(page, 3, "system\\find_gossip.bmp", {1}));
    EXPECT_EQ(DifferingPixels(game.backend(), page, 85, 85, 415, 21), 0) << "the rumours page is not shown";
    EXPECT_EQ(DifferingPixels(game.backend(), page, 86, 128, 261, 55), 0)
        << "出租车 is not the only entry of the notebook's rumours";
}

#endif

} // namespace
