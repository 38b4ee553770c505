/*
 * Runs one game frame at a time and keeps the backlog. Frame lazily creates the current scene's
 * object and runs one step for the scene: a scene object's Dispatch, or a CScriptMng mode chosen
 * by the scene number. After the step it clears the mouse wheel if the scene changed, deletes
 * every other scene's object, and runs PostFrame, which composes the message window, sleeps to
 * pace the frame and asks for a repaint. Scene objects live in globals that ForEachSceneObject
 * visits in one fixed order for creation and deletion. The backlog helpers copy text into fixed
 * rows without splitting a double-byte character.
 */
#include "app/game_main.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "app/display.h"
#include "app/input.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "screens/scene_objects.h"
#include "screens/system_data.h"
#include "script/script_mng.h"

// Frame checks this after the step and after the deletions; a step that leaves it null ends the
// frame at once.
CGameMain* g_pGameMain = nullptr;

namespace {

// The scene objects in the order in which they are created and deleted.
template <typename Fn>
void ForEachSceneObject(Fn&& fn) {
    fn(kSceneLogo, g_pTitleScene);
    fn(kSceneTitleMenu, g_pTitleMenuScene);
    fn(kSceneConfig, g_pConfigScene);
    fn(kSceneExit, g_pExitScene);
    fn(kSceneSystemMenu, g_pSystemMenuScene);
    fn(kSceneSave, g_pSaveLoadScene);
    fn(kSceneLoad, g_pLoadScene);
    fn(kSceneBacklog, g_pBacklogScene);
    fn(kSceneReplay, g_pReplayScene);
    fn(kSceneGallery, g_pGalleryScene);
    fn(kSceneMusic, g_pMusicScene);
    fn(kSceneCreditT, g_pCreditTScene);
    fn(kSceneCreditN, g_pCreditNScene);
    fn(kSceneCreditB, g_pCreditBScene);
    fn(kSceneOpeningMovie, g_pOpeningMovieScene);
    fn(kSceneStaffRollMovie, g_pStaffRollMovieScene);
    fn(kSceneNote, g_pNoteScene);
}

// With nothrow new, a failed allocation gives null; Step skips a null object, and CreateScene
// tries again on the next frame because the pointer stays null.
template <typename T>
T* MakeSceneObject(CGameMain&) {
    return new (std::nothrow) T();
}

// The movie file depends on the current scene: op.mpg in kSceneOpeningMovie, staffroll.mpg in any
// other. CreateScene fills only the pointer whose id equals the current scene, so the file matches
// the pointer being filled.
template <>
CMovieScene* MakeSceneObject<CMovieScene>(CGameMain& game) {
    const char* name = game.scene == kSceneOpeningMovie ? "op.mpg" : "staffroll.mpg";
    return new (std::nothrow) CMovieScene(game.hWnd, game.hInstance, name, 0);
}

// The global is cleared before the delete, so nothing reached from the destructor finds the object
// through it while it is being destroyed.
template <typename T>
void DeleteSceneObject(T*& object) {
    T* doomed = object;
    object = nullptr;
    delete doomed;
}

template <typename T>
void Step(T* object, HWND hwnd) {
    if (object)
        object->Dispatch(hwnd);
}

// Gives the message modes an empty string, never null, when there is no engine or no text.
const char* CurrentMessageText() {
    return (g_pScriptMng && g_pScriptMng->m_pMsgText) ? g_pScriptMng->m_pMsgText : "";
}

// The message-window button under the pointer, as the message scene's hit test left it.
uint8_t HoveredWindowButton() {
    // 0 when there is no engine.
    return g_pScriptMng ? g_pScriptMng->m_hoverButton : 0;
}

// True while messages are being skipped: Ctrl held, skip-all, or SKIP over a message already read.
bool SkippingMessages() {
    // The Ctrl test needs both input objects. The later lines dereference g_pScriptMng without a
    // check; PostFrame calls this only after it has checked for an engine.
    if (g_pMouse && g_pKeyboard && g_pKeyboard->ctrl)
        return true;
    if (g_pScriptMng->m_skipAll)
        return true;
    return g_pScriptMng->m_skipRead && IsMessageRead(g_pScriptMng->m_msgId);
}

// The script engine's steps that take nothing from the frame, by their scene.
constexpr struct {
    SceneId scene;
    ScriptStep step;
} kScriptSteps[] = {
    {kSceneChoice, &CScriptMng::ModeChoice},
    {kSceneWindowFade, &CScriptMng::ModeWindowFade},
    {kSceneEyeScreen, &CScriptMng::ModeEyeScreen},
    {kSceneVoiceWait, &CScriptMng::ModeVoiceWait},
    {kSceneScreenEffect, &CScriptMng::ModeScreenEffect},
    {kScenePictureSequence, &CScriptMng::ModePictureSequence},
    {kSceneColorTransition, &CScriptMng::ModeColorTransition},
    {kSceneTransition37, &CScriptMng::ModeTransition37},
    {kSceneSpriteAnim, &CScriptMng::ModeSpriteAnim},
    {kSceneTransition39, &CScriptMng::ModeTransition39},
    {kSceneNop40, &CScriptMng::ModeNop40},
    {kSceneTransition41, &CScriptMng::ModeTransition41},
    {kSceneNop42, &CScriptMng::ModeNop42},
    {kSceneEyeSequence, &CScriptMng::ModeEyeSequence},
    {kSceneAnnScreen, &CScriptMng::ModeAnnScreen},
    {kSceneWaitClick, &CScriptMng::ModeWaitClick},
    {kSceneWaitVoice, &CScriptMng::ModeWaitVoice},
    {kSceneStopVoice, &CScriptMng::ModeStopVoice},
    {kSceneClickWait, &CScriptMng::ModeClickWait},
    {kSceneFrameZoom, &CScriptMng::ModeFrameZoom},
    {kSceneFlash, &CScriptMng::ModeFlash},
    {kSceneWaitSe, &CScriptMng::ModeWaitSe},
    {kSceneMap, &CScriptMng::ModeMap},
    {kSceneCommand, &CScriptMng::ModeCommand},
    {kSceneLegwork, &CScriptMng::ModeLegwork},
    {kSceneTalkStart, &CScriptMng::ModeTalkStart},
    {kSceneLegworkEnd, &CScriptMng::ModeLegworkEnd},
    {kSceneCharSelect, &CScriptMng::ModeCharSelect},
    {kSceneKeywordList, &CScriptMng::ModeKeywordList},
    {kSceneSearch, &CScriptMng::ModeSearch},
    {kSceneItemSelect, &CScriptMng::ModeItemSelect},
    {kSceneSearchInventory, &CScriptMng::ModeSearchInventory},
};

} // namespace

// Linear scan; the first matching row wins. Scenes handled by Frame's own cases (script, message,
// transition, quake, speaker line) are not in the table and give null here.
ScriptStep ScriptStepOf(SceneId scene) {
    for (const auto& row : kScriptSteps)
        if (row.scene == scene)
            return row.step;
    return nullptr;
}

// Example with size 3 and src "a" followed by a double-byte pair: 'a' is copied (n=1); at the lead
// byte n+2=3 is not below 3, so the loop stops and dst is "a" plus two zeros. With size 4 the pair
// fits and n ends at 3.
void CopyGameText(char* dst, size_t size, const char* src) {
    if (!dst || size == 0)
        return;
    size_t n = 0;
    if (src) {
        // n + 1 < size keeps one byte for the terminator.
        while (src[n] != '\0' && n + 1 < size) {
            auto b = static_cast<uint8_t>(src[n]);
            if (b >= 0x81 && b <= 0xFE) {
                // A double-byte character goes whole or not at all.
                if (src[n + 1] == '\0' || n + 2 >= size)
                    break;
                dst[n] = src[n];
                dst[n + 1] = src[n + 1];
                n += 2;
            } else {
                dst[n] = src[n];
                ++n;
            }
        }
    }
    // Zeros the whole rest of the field, not just one terminator, so a row holds no leftover bytes
    // from an earlier entry.
    std::memset(dst + n, 0, size - n);
}

// CopyGameText stops before a lead byte that is the last byte of src. strlen(dst) gives the stop
// point n, and when src[n] is that final byte and n+1 < size, it is copied back; dst[n+1] is
// already zero. Example with size 8 and src "ab" plus a lone lead byte: "ab" is copied, n=2,
// src[3] is the end, so dst[2] gets the lead byte. With size 3 and src "abc", n=2 but 3 < 3 fails,
// so 'c' stays out.
void CopyMessageText(char* dst, size_t size, const char* src) {
    CopyGameText(dst, size, src);
    if (!dst || !src || size == 0)
        return;
    const size_t n = std::strlen(dst);
    if (src[n] != '\0' && src[n + 1] == '\0' && n + 1 < size)
        dst[n] = src[n];
}

CGameMain::CGameMain(HWND hwnd, HINSTANCE hinstance) : hWnd(hwnd), hInstance(hinstance) {
    // Timer resolution is already 1 ms here; nothing to ask of the system.
}

// The engine goes first, with the global cleared before its delete, and the scene objects after
// it.
CGameMain::~CGameMain() {
    CScriptMng* engine = g_pScriptMng;
    g_pScriptMng = nullptr;
    delete engine;
    DeleteScenes();
}

bool CGameMain::Frame() {
    CreateScene();
    // Records the scene that ran the step, so a scene change made by the step can be detected
    // afterwards.
    const SceneId stepped = scene;
    HWND hwnd = hWnd;
    CScriptMng* s = g_pScriptMng;
    // Scenes with a scene object only dispatch to it. Every other scene goes to the script engine,
    // and does nothing while no engine exists.
    switch (scene) {
        case kSceneLogo:
            Step(g_pTitleScene, hwnd);
            break;
        case kSceneTitleMenu:
            Step(g_pTitleMenuScene, hwnd);
            break;
        case kSceneBacklog:
            Step(g_pBacklogScene, hwnd);
            break;
        case kSceneExit:
            Step(g_pExitScene, hwnd);
            break;
        case kSceneConfig:
            Step(g_pConfigScene, hwnd);
            break;
        case kSceneSave:
            Step(g_pSaveLoadScene, hwnd);
            break;
        case kSceneLoad:
            Step(g_pLoadScene, hwnd);
            break;
        case kSceneReplay:
            Step(g_pReplayScene, hwnd);
            break;
        case kSceneGallery:
            Step(g_pGalleryScene, hwnd);
            break;
        case kSceneMusic:
            Step(g_pMusicScene, hwnd);
            break;
        case kSceneOpeningMovie:
            Step(g_pOpeningMovieScene, hwnd);
            break;
        case kSceneCreditT:
            Step(g_pCreditTScene, hwnd);
            break;
        case kSceneCreditN:
            Step(g_pCreditNScene, hwnd);
            break;
        case kSceneCreditB:
            Step(g_pCreditBScene, hwnd);
            break;
        case kSceneStaffRollMovie:
            Step(g_pStaffRollMovieScene, hwnd);
            break;
        case kSceneSystemMenu:
            Step(g_pSystemMenuScene, hwnd);
            break;
        case kSceneNote:
            Step(g_pNoteScene, hwnd);
            break;
        default:
            if (s) {
                switch (scene) {
                    case kSceneScript:
                        s->RunScript();
                        break;
                    case kSceneMessage:
                        // Style 2 and style 1 have their own modes; any other value uses style 0.
                        if (s->m_windowStyle == 2)
                            s->ModeMessageStyle2(CurrentMessageText());
                        else if (s->m_windowStyle == 1)
                            s->ModeMessageStyle1(CurrentMessageText());
                        else
                            s->ModeMessageStyle0(CurrentMessageText());
                        break;
                    case kSceneTransition:
                        // The transition and quake modes take the kind and time that the engine
                        // stored for the effect.
                        s->ModeTransition(s->m_modeKind, s->m_modeTime);
                        break;
                    case kSceneQuake:
                        s->ModeQuake(s->m_modeKind, s->m_modeTime);
                        break;
                    case kSceneSpeakerLine:
                        s->ModeSpeakerLine(CurrentMessageText());
                        break;
                    default:
                        // A scene that is neither a case here nor a table row runs an empty frame.
                        if (const ScriptStep step = ScriptStepOf(scene))
                            (s->*step)();
                        break; // otherwise no step
                }
            }
            break;
    }
    if (!g_pGameMain)
        return true;
    // A wheel turn belongs to the scene it was made in: one that this scene did not take ends with it,
    // so that it cannot move the selection of the screen that comes next.
    auto dropWheelOfAnotherScene = [&] {
        if (scene != stepped && g_pMouse)
            g_pMouse->wheel = 0;
    };
    dropWheelOfAnotherScene();
    // The search screens' cursor picture never outlives them, whichever way they were left.
    if (scene != kSceneSearch && scene != kSceneSearchInventory && FileCursorShown())
        SetArrowCursor(hwnd);
    // When the step changed the scene, this deletes the old scene's object. The new scene's object
    // is created by CreateScene at the start of the next frame.
    DeleteInactiveScenes();
    if (!g_pGameMain)
        return true;
    PostFrame();
    // The post-frame pass's button bar can leave the scene too (a button pressed during a window fade).
    if (g_pGameMain)
        dropWheelOfAnotherScene();
    // Always true, including when the frame ended early.
    return true;
}

// Only the pointer whose id equals the current scene can be filled, so at most one object is made.
// T comes from the pointer's own type, which selects the CMovieScene specialization for movie
// pointers.
bool CGameMain::CreateScene() {
    ForEachSceneObject([this](SceneId id, auto*& object) {
        using T = std::remove_reference_t<decltype(*object)>;
        if (scene == id && !object)
            object = MakeSceneObject<T>(*this);
    });
    return true;
}

// Deletion follows the same fixed order as creation. The current scene's object is kept.
bool CGameMain::DeleteInactiveScenes() {
    ForEachSceneObject([this](SceneId id, auto*& object) {
        if (scene != id && object)
            DeleteSceneObject(object);
    });
    return true;
}

void CGameMain::DeleteScenes() {
    ForEachSceneObject([](SceneId, auto*& object) {
        if (object)
            DeleteSceneObject(object);
    });
}

// Frame calls this only while g_pGameMain is set; the check here also stops when there is no
// engine. Message-type scenes feed the window's button bar and compose the message scene. Movies
// sleep 1 ms, script and frame-zoom scenes do not sleep, and every other scene sleeps 8 ms.
void CGameMain::PostFrame() {
    CScriptMng* s = g_pScriptMng;
    if (!g_pGameMain || !s)
        return;
    switch (scene) {
        case kSceneTransition:
        case kSceneScreenEffect:
        case kSceneTransition39:
        case kSceneNop40:
            s->ComposeMsgScene();
            break;
        case kSceneSpriteAnim:
            s->MsgWndButtonInput(HoveredWindowButton(), 0);
            s->DrawSpriteAnimFrame();
            break;
        case kSceneWindowFade:
        case kSceneWaitSe:
            s->MsgWndButtonInput(HoveredWindowButton(), 0);
            s->ComposeMsgScene();
            break;
        case kSceneMessage:
        case kSceneClickWait:
            s->MsgWndButtonInput(HoveredWindowButton(), 0);
            s->ComposeMsgScene();
            // While messages are being skipped, the message and click-wait scenes run without the
            // 8 ms pause.
            if (!SkippingMessages())
                Sleep(8);
            break;
        case kSceneOpeningMovie:
        case kSceneStaffRollMovie:
            Sleep(1);
            break;
        case kSceneScript:
            s->MsgWndButtonInput(HoveredWindowButton(), 0);
            break;
        case kSceneFrameZoom:
            break;
        default:
            Sleep(8);
            break;
    }
    // The repaint covers the screen rectangle; an empty one (a movie holds the picture) repaints nothing.
    const bool emptyRect = fullRect.right <= fullRect.left || fullRect.bottom <= fullRect.top;
    // The opening movie never asks for a repaint; the staff-roll movie does, as long as the
    // rectangle is not empty.
    if (scene != kSceneOpeningMovie && !emptyRect)
        plat::InvalidateWindow(hWnd);
}

// spriteMotion holds nine tables indexed by slot, so each slot is cleared in each table.
void CGameMain::ClearSpriteRecords() {
    for (int slot = 0; slot < kSpriteSlotCount; ++slot) {
        std::memset(spritePictureNames[slot], 0, sizeof spritePictureNames[slot]);
        for (auto& table : spriteMotion)
            table[slot] = 0;
        spriteValueA[slot] = 0;
        spriteValueB[slot] = 0;
        spriteStartTime[slot] = 0;
    }
}

uint32_t CGameMain::PrepareBacklogRow() {
    if (backlogCount > kBacklogMax) // a count restored from a damaged record
        backlogCount = kBacklogMax;
    // memmove is needed because the source and destination rows overlap. Rows 250..255 of the
    // tables are never used as entries.
    if (backlogCount == kBacklogMax) {
        std::memmove(backlogText[0], backlogText[1], sizeof backlogText[0] * (kBacklogMax - 1));
        std::memmove(backlogSpeaker[0], backlogSpeaker[1], sizeof backlogSpeaker[0] * (kBacklogMax - 1));
        std::memmove(backlogVoice[0], backlogVoice[1], sizeof backlogVoice[0] * (kBacklogMax - 1));
        --backlogCount;
    }
    uint32_t row = backlogCount;
    // All three fields of the row are cleared, because a dropped entry's bytes may still sit in
    // this row after the shift.
    std::memset(backlogText[row], 0, sizeof backlogText[row]);
    std::memset(backlogSpeaker[row], 0, sizeof backlogSpeaker[row]);
    std::memset(backlogVoice[row], 0, sizeof backlogVoice[row]);
    return row;
}

void CGameMain::PushBacklog(const char* text, const char* speaker, const char* voice) {
    uint32_t row = PrepareBacklogRow();
    CopyMessageText(backlogText[row], sizeof backlogText[row], text);
    CopyGameText(backlogSpeaker[row], sizeof backlogSpeaker[row], speaker);
    CopyGameText(backlogVoice[row], sizeof backlogVoice[row], voice);
    // The count goes up only after all three fields of the row are written.
    backlogCount = row + 1;
}
