// The commands of the story flow: variables and jumps, script and scene changes, messages and
// the backlog, choices and the story flags of the system data.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/dib32.h"
#include "graphics/surfaces.h"
#include "script_fixture.h"

using kestrel::test::ScriptTest;

using ScriptVariables = ScriptTest;
using ScriptMessages = ScriptTest;
using ScriptFlow = ScriptTest;
using ScriptChoices = ScriptTest;
using ScriptStoryFlags = ScriptTest;

// Each case sets variable 5 to `var`, compares it with `value`, and records the branch in variable
// 7: 2 when the jump is taken, 1 when it falls through. The negative pairs show the comparison is
// signed: JumpIfGt 0, -1 jumps, but read unsigned, -1 would be 0xFFFFFFFF and the jump would not
// be taken.
TEST_F(ScriptVariables, SignedComparisonsJumpAsTheirNamesSay) {
    struct Case {
        const char* op;
        int32_t var;
        int32_t value;
        bool jumps;
    };
    const Case cases[] = {
        {"JumpIfEq", 5, 5, true},    {"JumpIfEq", 5, 6, false},  {"JumpIfNe", 5, 6, true},
        {"JumpIfNe", -1, -1, false}, {"JumpIfGt", 0, -1, true},  {"JumpIfGt", -1, 0, false},
        {"JumpIfLt", -1, 0, true},   {"JumpIfLt", 0, 0, false},  {"JumpIfGe", 0, 0, true},
        {"JumpIfGe", -2, -1, false}, {"JumpIfLe", -2, -1, true}, {"JumpIfLe", 1, 0, false},
    };
    for (const Case& c : cases) {
        Start("SetVar 5, " + std::to_string(c.var) + "\n" + c.op + " 5, " + std::to_string(c.value) +
              ", taken\nSetVar 7, 1\nExitToMenu\ntaken: SetVar 7, 2\nExitToMenu\n");
        // Cleared before each run so that a script reaching neither SetVar shows 0, which matches
        // neither expected value.
        engine().m_vars[7] = 0;
        RunUntilWait();
        EXPECT_EQ(engine().m_vars[7], c.jumps ? 2 : 1) << c.op << " " << c.var << " " << c.value;
    }
}

// -1 against 0: the JumpIfGt falls through and the JumpIfLt is taken, so variable 6 ends as 2, not
// 1.
TEST_F(ScriptVariables, MinusOneIsLessThanZeroAndNotGreater) {
    Start("SetVar 5, -1\nJumpIfGt 5, 0, gt\nJumpIfLt 5, 0, lt\nExitToMenu\n"
          "gt: SetVar 6, 1\nExitToMenu\nlt: SetVar 6, 2\nExitToMenu\n");
    RunUntilWait();
    EXPECT_EQ(engine().m_vars[5], -1);
    EXPECT_EQ(engine().m_vars[6], 2);
}

// 0x7FFFFFFF + 1 wraps to INT32_MIN instead of saturating or faulting, and 5 + (-7) gives -2, so
// AddVar also takes negative operands.
TEST_F(ScriptVariables, AdditionWrapsAtThirtyTwoBits) {
    Start("SetVar 1, 0x7FFFFFFF\nAddVar 1, 1\nSetVar 2, 5\nAddVar 2, -7\nExitToMenu\n");
    RunUntilWait();
    EXPECT_EQ(engine().m_vars[1], INT32_MIN);
    EXPECT_EQ(engine().m_vars[2], -2);
}

// The three setters store their operands, and the Nop55 to Nop57 commands accept their operands
// without raising a fault.
TEST_F(ScriptVariables, MessageIdAndParameterBytesAreStored) {
    Start("SetMessageId 59999\nSetParam58 7\nSetParam73 9\nNop55 1, 2\nNop56 3\nNop57 4\nExitToMenu\n");
    RunUntilWait();
    EXPECT_EQ(engine().m_msgId, 59999u);
    EXPECT_EQ(engine().m_param58, 7);
    EXPECT_EQ(engine().m_param73, 9);
    EXPECT_EQ(engine().LastFault(), ScriptFault::kNone);
}

// The first character takes three bytes in the UTF-8 source and two bytes in the stored text, so
// every expected string below starts with those two bytes.
TEST_F(ScriptMessages, MessageStoresItsTextsAndTheResumePoint) {
    Start("Message \"\xE4\xBD\xA0<ab<cd>x#n\"\nExitToMenu\n");
    // With two rows already counted, the new row goes to index 2.
    game().backlogCount = 2;
    engine().m_pNamePlateText = new char[4]{'N', 'a', 'm', 0};
    std::strcpy(engine().m_lineVoiceName, "v001.ogg");
    Frame();
    EXPECT_EQ(game().scene, kSceneMessage);
    const std::string raw = "\xC4\xE3<ab<cd>x#n";
    EXPECT_EQ(std::string(engine().m_pMsgText), raw);
    EXPECT_EQ(std::string(engine().m_rawText), raw);
    // The plain copy keeps the ruby base and drops the reading and its brackets.
    EXPECT_EQ(std::string(engine().m_plainText), "\xC4\xE3"
                                                 "abx#n");
    // The resume point is set to the offset just past the message, so a save made while it is
    // shown resumes after it.
    EXPECT_EQ(engine().SaveOffset(), engine().ScriptOffset());
    // The command takes 4 bytes plus its text bytes: 4 + 12 = 16 here, and 4 for the empty message
    // below.
    EXPECT_EQ(engine().ScriptOffset(), 4u + raw.size());
    // Backlog row 2: text, name plate and voice; the voice name is used up.
    EXPECT_EQ(std::string(game().backlogText[2]), raw);
    EXPECT_STREQ(game().backlogSpeaker[2], "Nam");
    EXPECT_STREQ(game().backlogVoice[2], "v001.ogg");
    EXPECT_EQ(engine().m_lineVoiceName[0], '\0');
    // The display raises the count when it has shown the message.
    EXPECT_EQ(game().backlogCount, 2u);
}

// An empty string still gives a text pointer, to a zero-length string, and the offset moves past
// the 4-byte command alone.
TEST_F(ScriptMessages, EmptyMessageIsAnEmptyText) {
    Start("Message \"\"\nExitToMenu\n");
    Frame();
    ASSERT_NE(engine().m_pMsgText, nullptr);
    EXPECT_STREQ(engine().m_pMsgText, "");
    EXPECT_EQ(engine().ScriptOffset(), 4u);
}

// With all 250 rows in use, every row shifts up by one, dropping "row0", and the new text takes
// the last row. The count becomes 249 because the row is not counted until the display shows it.
TEST_F(ScriptMessages, FullBacklogDropsTheOldestRow) {
    Start("Message \"abc\"\nExitToMenu\n");
    for (int i = 0; i < 250; ++i)
        std::snprintf(game().backlogText[i], 256, "row%d", i);
    game().backlogCount = 250;
    Frame();
    EXPECT_STREQ(game().backlogText[0], "row1");
    EXPECT_STREQ(game().backlogText[248], "row249");
    EXPECT_STREQ(game().backlogText[249], "abc");
    EXPECT_EQ(game().backlogCount, 249u);
}

// Window style 2 still sets the message scene and the plain text, but it writes no backlog row and
// leaves the voice name unused.
TEST_F(ScriptMessages, CaptionStyleWritesNoBacklogRow) {
    Start("Message \"abc\"\nExitToMenu\n");
    engine().m_windowStyle = 2;
    std::strcpy(game().backlogText[0], "old");
    std::strcpy(engine().m_lineVoiceName, "v.ogg");
    Frame();
    EXPECT_EQ(game().scene, kSceneMessage);
    EXPECT_STREQ(game().backlogText[0], "old");
    EXPECT_STREQ(engine().m_lineVoiceName, "v.ogg");
    EXPECT_STREQ(engine().m_plainText, "abc");
}

// The first Frame runs only the SetVar, so its resume point can be compared after MessageEx runs
// on the second Frame. The plain and raw copies keep only the two-byte pairs; "a", the lone 0x80,
// "b" and "!" are dropped.
TEST_F(ScriptMessages, SpeakerLineKeepsOnlyDoubleByteCharacters) {
    Start("SetVar 1, 1\nMessageEx 0, \"\xE4\xBD\xA0"
          "a\\x80b\xE5\xA5\xBD!\"\nExitToMenu\n");
    engine().m_windowStyle = 2;
    Frame();
    const uint32_t resume = engine().SaveOffset();
    Frame();
    EXPECT_EQ(game().scene, kSceneSpeakerLine);
    EXPECT_STREQ(engine().m_plainText, "\xC4\xE3\xBA\xC3");
    EXPECT_STREQ(engine().m_rawText, "\xC4\xE3\xBA\xC3");
    EXPECT_STREQ(engine().m_pMsgText, "\xC4\xE3"
                                      "a\x80"
                                      "b\xBA\xC3!");
    // The resume point stays; the backlog row is written in every window style.
    EXPECT_EQ(engine().SaveOffset(), resume);
    EXPECT_STREQ(game().backlogText[0], "\xC4\xE3"
                                        "a\x80"
                                        "b\xBA\xC3!");
    // The offset passes both commands: 8 + 12 + 8 = 28, where the last 8 are the eight text bytes.
    EXPECT_EQ(engine().ScriptOffset(), 8u + 12u + 8u);
}

// A lead byte in the last position has no trail byte, but it is still copied as a single byte
// rather than dropped or read past the end.
TEST_F(ScriptMessages, ALeadByteThatEndsTheTextIsCopiedAlone) {
    struct Case {
        const char* source;
        const char* text; // the message and its backlog row
        const char* raw;  // the saved copy (for op 62 the double-byte copy, as its plain text)
    };
    const Case cases[] = {
        {"Message \"ab\\xC4\"", "ab\xC4", "ab\xC4"},
        {"MessageEx 0, \"a\xE4\xBD\xA0\\xBA\"", "a\xC4\xE3\xBA", "\xC4\xE3\xBA"},
    };
    for (const Case& c : cases) {
        Start(std::string(c.source) + "\nExitToMenu\n");
        // Reset for each case so that both cases write backlog row 0.
        game().backlogCount = 0;
        Frame();
        EXPECT_STREQ(engine().m_pMsgText, c.text) << c.source;
        EXPECT_STREQ(game().backlogText[0], c.text) << c.source;
        EXPECT_STREQ(engine().m_rawText, c.raw) << c.source;
    }
    // Checked after the loop, so this holds the plain text of the second case.
    EXPECT_STREQ(engine().m_plainText, "\xC4\xE3\xBA");
}

// Leaving to the title resets the full-screen rectangle to 1024 by 576. In a replay, the exit goes
// back to the replay scene and leaves the replay flag set.
TEST_F(ScriptFlow, ExitGoesToTheTitleOrBackToTheReplay) {
    Start("ExitToMenu\n");
    game().fullRect = RECT{5, 5, 5, 5};
    Frame();
    EXPECT_EQ(game().scene, kSceneTitleMenu);
    EXPECT_EQ(game().fullRect, (RECT{0, 0, 1024, 576}));

    Start("ExitToMenu\n");
    engine().m_inReplay = 1;
    Frame();
    EXPECT_EQ(game().scene, kSceneReplay);
    EXPECT_EQ(engine().m_inReplay, 1);
}

// For each listed scene, the interpreter hands control to that scene and the offset moves past the
// 4-byte command.
TEST_F(ScriptFlow, SetModeHandsOverToAnySceneWithAStep) {
    for (int scene : {26, 27, 42, 46, 50, 54, 64}) {
        Start("SetMode " + std::to_string(scene) + "\nExitToMenu\n");
        Frame();
        EXPECT_EQ(game().scene, scene);
        EXPECT_EQ(engine().ScriptOffset(), 4u);
    }
}

// During a replay, the scene change is skipped but the command is still consumed.
TEST_F(ScriptFlow, SetModeStaysInTheInterpreterDuringAReplay) {
    Start("SetMode 26\nExitToMenu\n");
    engine().m_inReplay = 1;
    Frame();
    EXPECT_EQ(game().scene, kSceneScript);
    EXPECT_EQ(engine().ScriptOffset(), 4u);
}

// For scenes that have no step, a single report is made and the scene stays the script. The second
// Frame then runs the next command, which shows the script continues.
TEST_F(ScriptFlow, SetModeToASceneWithoutAStepIsReportedAndSkipped) {
    for (int scene : {7, 57, 71, 255}) {
        boxes().clear();
        Start("SetMode " + std::to_string(scene) + "\nSetVar 1, 1\nExitToMenu\n");
        Frame();
        EXPECT_EQ(game().scene, kSceneScript) << scene;
        Frame();
        EXPECT_EQ(engine().m_vars[1], 1) << scene;
        EXPECT_EQ(boxes().size(), 1u) << scene;
    }
}

// Over 60 frames, each loop runs many times, yet the expected report count equals the number of
// bad command positions, not the number of times they run.
TEST_F(ScriptFlow, EachBadCommandInALoopIsReportedOnceForItsPosition) {
    // A computed jump whose every offset leads back to the loop's start.
    auto table = [](const char* op, int offsets) {
        std::string line = op;
        for (int i = 0; i < offsets; ++i)
            line += i == 0 ? " a" : ", a";
        return line + "\n";
    };
    const std::string switches =
        "a: " + table("Switch12", 12) + table("Switch20b", 20) + table("Switch20", 20) + "Jump a\n";
    const struct {
        const char* what;
        std::string loop;
        size_t reports;
    } cases[] = {
        {"two scenes without a step", "a: SetMode 7\nSetMode 12\nJump a\n", 2},
        {"a fourth choice and a scene without a step",
         "a: BeginChoice\nAddChoice a, \"1\"\nAddChoice a, \"2\"\nAddChoice a, \"3\"\nAddChoice a, \"4\"\n"
         "SetMode 7\nJump a\n",
         2},
        {"three computed jumps with no offset for their selectors", switches, 3},
    };
    // These two values make each table jump in the third case find no usable offset.
    engine().m_pickedEntry = 0; // no selection
    engine().m_searchSpot = 20; // past the last spot
    for (const auto& c : cases) {
        boxes().clear();
        Start(c.loop);
        for (int i = 0; i < 60; ++i)
            Frame();
        EXPECT_EQ(boxes().size(), c.reports) << c.what;
    }
}

// Layers 2 and 9 are allocated here so the test can show the jump frees them and clears their
// pointers. The name records for layers 0 and 4 are emptied, while layer 1 and the character slot
// records are kept.
TEST_F(ScriptFlow, JumpScriptLoadsTheOtherScriptAndClearsThePictureRecords) {
    WriteScript("second.s", "SetVar 2, 22\nExitToMenu\n");
    Start("SetVar 1, 11\nJumpScript \"second.s\"\nSetVar 3, 33\n");
    std::strcpy(game().layerPictureNames[0], "bmp\\x.bmp");
    std::strcpy(game().layerPictureNames[1], "bmp\\bg.bmp");
    std::strcpy(game().layerPictureNames[4], "bmp\\x.bmp");
    std::strcpy(game().charBasePictureNames[14], "chara\\c.bmp");
    game().charSlotX[14] = 300;
    game().charSlotShown[14] = 1;
    game().charSlotPicture[14] = 3;
    g_Layers[2] = new CDIB32();
    g_Layers[9] = new CDIB32();
    RunUntilWait();
    EXPECT_EQ(engine().m_vars[1], 11);
    EXPECT_EQ(engine().m_vars[2], 22);
    // The script ends at the JumpScript, so this SetVar in the first script never runs.
    EXPECT_EQ(engine().m_vars[3], 0);
    EXPECT_STREQ(game().scriptName, "second.s");
    EXPECT_EQ(game().layerPictureNames[0][0], '\0');
    EXPECT_STREQ(game().layerPictureNames[1], "bmp\\bg.bmp") << "its picture is still shown";
    EXPECT_EQ(game().layerPictureNames[4][0], '\0');
    // The characters drawn into layer 1 stay on the screen with it, and so do their records.
    EXPECT_STREQ(game().charBasePictureNames[14], "chara\\c.bmp");
    EXPECT_EQ(game().charSlotX[14], 300);
    EXPECT_EQ(game().charSlotShown[14], 1);
    EXPECT_EQ(game().charSlotPicture[14], 3);
    EXPECT_EQ(g_Layers[2], nullptr);
    EXPECT_EQ(g_Layers[9], nullptr);
}

// In a replay, the jump is consumed without loading, so the following SetVar runs. The script name
// stays the fixture's, and ExitToMenu returns to the replay.
TEST_F(ScriptFlow, JumpScriptInAReplayLoadsNothingAndGoesOn) {
    Start("JumpScript \"second.s\"\nSetVar 3, 33\nExitToMenu\n");
    engine().m_inReplay = 1;
    RunUntilWait();
    EXPECT_EQ(engine().m_vars[3], 33);
    EXPECT_STREQ(game().scriptName, "test.s");
    EXPECT_EQ(game().scene, kSceneReplay);
}

// Five frames show that the missing file is reported only once and that the story moves to the
// title without running the next command.
TEST_F(ScriptFlow, JumpScriptToAMissingFileEndsTheStoryWithOneMessage) {
    Start("JumpScript \"missing.s\"\nSetVar 3, 33\n");
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(game().scene, kSceneTitleMenu);
    EXPECT_EQ(engine().m_vars[3], 0);
}

// SetVar takes 8 bytes, so the resume point of 8 is the BeginChoice. The lengths are byte counts
// of the stored text: 3 for "Yes" and 2 for the two-byte word. The `yes` label is where the Choice
// leaves the offset, and `no` is one 4-byte ExitToMenu further on.
TEST_F(ScriptChoices, BuildsTheListAndHandsOverToTheChoiceScene) {
    Start("SetVar 1, 1\n"
          "BeginChoice\n"
          "AddChoice yes, \"Yes\"\n"
          "AddChoice no, \"\xE5\x90\xA6\"\n"
          "Choice 5\n"
          "yes: ExitToMenu\n"
          "no: ExitToMenu\n");
    Frame();
    Frame();
    EXPECT_EQ(engine().SaveOffset(), 8u); // the resume point is the start of the list
    EXPECT_EQ(RunUntilWait(), kSceneChoice);
    EXPECT_EQ(engine().m_choiceCount, 2);
    EXPECT_STREQ(engine().m_choiceText[0], "Yes");
    EXPECT_STREQ(engine().m_choiceText[1], "\xB7\xF1");
    EXPECT_EQ(engine().m_choiceLen[0], 3);
    EXPECT_EQ(engine().m_choiceLen[1], 2);
    EXPECT_EQ(engine().m_choiceJump[0], engine().ScriptOffset());
    EXPECT_EQ(engine().m_choiceJump[1], engine().ScriptOffset() + 4);
    EXPECT_EQ(engine().m_choiceSet, 5);
}

// The second BeginChoice empties slot 1 (null text, length 0), so only "c" remains and the count
// is 1.
TEST_F(ScriptChoices, ANewListClearsTheOldOne) {
    Start("BeginChoice\nAddChoice end, \"a\"\nAddChoice end, \"b\"\nBeginChoice\nAddChoice end, \"c\"\n"
          "end: ExitToMenu\n");
    RunUntilWait();
    EXPECT_EQ(engine().m_choiceCount, 1);
    EXPECT_STREQ(engine().m_choiceText[0], "c");
    EXPECT_EQ(engine().m_choiceText[1], nullptr);
    EXPECT_EQ(engine().m_choiceLen[1], 0);
}

// The list keeps at most three entries. The fourth is reported once, and the script goes on to the
// SetVar.
TEST_F(ScriptChoices, AFourthChoiceIsDroppedAndReported) {
    Start("BeginChoice\nAddChoice end, \"a\"\nAddChoice end, \"b\"\nAddChoice end, \"c\"\n"
          "AddChoice end, \"d\"\nSetVar 1, 1\nend: ExitToMenu\n");
    RunUntilWait();
    EXPECT_EQ(engine().m_choiceCount, 3);
    EXPECT_STREQ(engine().m_choiceText[2], "c");
    EXPECT_EQ(engine().m_vars[1], 1);
    EXPECT_EQ(boxes().size(), 1u);
}

// The indices 20, -1 and 28 are out of range and change nothing. JumpIfFlagB 3 is taken and
// JumpIfFlagB 4 is not, so variable 1 is set and variable 2 stays 0.
TEST_F(ScriptStoryFlags, SetsReplayAndEndingFlagsWithinTheirSets) {
    Start("SetFlagA 4\nSetFlagB 3\nSetFlagA 20\nSetFlagB -1\nSetFlagB 28\n"
          "JumpIfFlagB 3, yes\nExitToMenu\nyes: SetVar 1, 1\nJumpIfFlagB 4, no\nExitToMenu\n"
          "no: SetVar 2, 1\nExitToMenu\n");
    // A copy of the whole block, so that each byte can be compared after the run.
    SystemData before = g_SystemData;
    RunUntilWait();
    const auto* bytes = reinterpret_cast<const uint8_t*>(&g_SystemData);
    EXPECT_EQ(bytes[0x3CC], 1);
    EXPECT_EQ(bytes[0x3DF], 1);
    EXPECT_EQ(engine().m_vars[1], 1);
    EXPECT_EQ(engine().m_vars[2], 0);
    // Nothing else of the block changed (the out-of-range indices were dropped).
    const auto* old = reinterpret_cast<const uint8_t*>(&before);
    int changed = 0;
    for (size_t i = 0; i < sizeof(SystemData); ++i)
        changed += bytes[i] != old[i];
    EXPECT_EQ(changed, 2);
}

// The file is removed first, so its presence afterwards shows that the command itself saved. The
// file holds exactly the block, with the setting at byte 0x1A.
TEST_F(ScriptStoryFlags, ApplySettingWritesTheByteAndSavesAtOnce) {
    Start("ApplySetting 7\nExitToMenu\n");
    std::filesystem::remove(kestrel::test::ScriptTestFolder() / "save" / "Config.dat");
    Frame();
    EXPECT_EQ(g_SystemData.scriptSetting, 7);
    std::ifstream in(kestrel::test::ScriptTestFolder() / "save" / "Config.dat", std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), kSystemDataSize);
    EXPECT_EQ(file[0x1A], 7);
    EXPECT_EQ(std::memcmp(file.data(), &g_SystemData, kSystemDataSize), 0);
}

// WaitClick changes the scene to the click wait and consumes only its 4-byte command.
TEST_F(ScriptStoryFlags, WaitClickHandsOverToTheClickWait) {
    Start("WaitClick\nExitToMenu\n");
    Frame();
    EXPECT_EQ(game().scene, kSceneWaitClick);
    EXPECT_EQ(engine().ScriptOffset(), 4u);
}
