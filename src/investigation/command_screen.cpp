// The command screen (scene 61), the free action of the investigation part: a column of up to five
// commands over the picture of the place (the map, the search, up to three keyword commands and the
// end command), the panel of the five keyword categories, and the scrolling list of the keywords
// known in a category; a keyword starts its script. The message window's button bar stays live.
#include <cstring>

#include "app/game_main.h"
#include "app/input.h"
#include "graphics/dib32.h"
#include "graphics/surfaces.h"
#include "investigation/invest_clock.h"
#include "investigation/invest_list.h"
#include "investigation/invest_redraw.h"
#include "investigation/invest_screen.h"
#include "platform/clock.h"
#include "scene/message_text.h"
#include "scene/sequence_surfaces.h"
#include "screens/system_data.h"
#include "script/script_mng.h"

using namespace kestrel::sequence;
using namespace kestrel::invest;

namespace {

// "※　自由行动　※": the current text while the screen is up (a save made here shows it).
constexpr char kCaption[] = "\xA1\xF9\xA1\xA1\xD7\xD4\xD3\xC9\xD0\xD0\xB6\xAF\xA1\xA1\xA1\xF9";
// The click of a step back and of the end dialog's right-click No.
constexpr char kStepBackClick[] = "sys_g004.ogg";

// Layer slots of the screen's pictures, filled by LoadPictures. Leaving through the end dialog
// empties these slots together with slots 3 and 4.
constexpr int kCommandSlot = 9;
constexpr int kTalkSlot = 2;
constexpr int kDialogSlot = 5;
constexpr int kBackdropSlot = 6;

// Rows are numbered 1..5 in hover and pick values; 0 means no row. A row whose variant equals
// kEndVariant opens the end dialog instead of the category panel.
constexpr int kRows = 5;
constexpr int kEndVariant = 13;
// command.bmp: the panel, the row looks and the hover mark.
constexpr int kColumnX = 907;
constexpr int kColumnY = 30;
constexpr int kColumnW = 116;
constexpr int kColumnH = 260;
constexpr int kMarkSrcX = 116;
constexpr int kMarkSrcY = 72;
constexpr int kMarkW = 50;
constexpr int kMarkH = 30;
// talk.bmp: the category panel and its buttons.
constexpr int kTalkX = 795;
constexpr int kTalkY = 124;
constexpr int kTalkW = 112;
constexpr int kTalkH = 213;
constexpr int kCategoryW = 40;
constexpr int kCategoryH = 20;
constexpr int kCategoryMarkW = 49;
constexpr int kCategoryMarkH = 27;
// Copied into the engine's m_categoryRects. Each rectangle is kCategoryW by kCategoryH and is
// hit-tested in the category step.
constexpr RECT kCategoryRects[5] = {{832, 149, 872, 169},
                                    {832, 184, 872, 204},
                                    {832, 223, 872, 243},
                                    {832, 261, 872, 281},
                                    {832, 295, 872, 315}};
// The end dialog's buttons.
constexpr RECT kYesNo[2] = {{398, 295, 503, 340}, {519, 295, 624, 340}};

// Indexed by category minus one, as are kKeywordScripts.
constexpr const char* kStripPictures[5] = {"system\\key_chara.bmp", "system\\key_matter.bmp",
                                           "system\\key_article.bmp", "system\\key_gossip.bmp",
                                           "system\\key_anothe.bmp"};
// Used in the list step with the investigation area and the picked keyword's list id.
constexpr const char* kKeywordScripts[5] = {"f%02d_p%03d.s", "f%02d_i%03d.s", "f%02d_t%03d.s",
                                            "f%02d_g%03d.s", "f%02d_o%03d.s"};

// The variant of command row `row` (1..5).
uint8_t Variant(const CScriptMng& e, int row) {
    // m_commandParams is read at index row, 1..5; index 0 belongs to no row.
    return e.m_commandParams[row];
}

// Rows are 40 pixels apart. Row 0 is 940,66..988,90 and row 4 is 940,226..988,250.
RECT RowRect(int i) {
    return RECT{940, 66 + 40 * i, 988, 90 + 40 * i};
}

// Restores the area, then draws the panel, the hover mark and the rows on top. Rows 1 and 2 are
// always drawn, and whether their variant is 0 picks the source column (116 or 164). Rows 3..5 are
// drawn only when they have a variant v, taking the 22-pixel strip at y 22*(v-1); variant 13 reads
// y 264.
void DrawColumn(CScriptMng& e, uint8_t markRow) {
    CDIB32* sheet = g_Layers[kCommandSlot];
    RestoreArea(kColumnX, kColumnY, kColumnW, kColumnH);
    CDIB32::BltAlpha(g_ScreenSurface, kColumnX, kColumnY, sheet, 0, 0, kColumnW, kColumnH);
    // markRow 0, or a row without a variant, draws no mark.
    if (markRow >= 1 && markRow <= kRows && Variant(e, markRow) != 0)
        CDIB32::BltAlpha(g_ScreenSurface, e.m_commandRects[markRow - 1].left,
                         e.m_commandRects[markRow - 1].top, sheet, kMarkSrcX, kMarkSrcY, kMarkW, kMarkH);
    for (int i = 0; i < kRows; ++i) {
        const uint8_t v = Variant(e, i + 1);
        if (i < 2)
            CDIB32::BltAlpha(g_ScreenSurface, 940, 66 + 40 * i, sheet, v == 0 ? 116 : 164, 24 * i, 48, 24);
        else if (v != 0)
            CDIB32::BltAlpha(g_ScreenSurface, 937, 66 + 40 * i, sheet, 212, 22 * (v - 1), 54, 22);
    }
}

// m_keywordCounts is refreshed from m_keywordKnown in the category step and in
// RedrawCommandScreen.
bool CategoryKnown(const CScriptMng& e, int category) {
    return category >= 1 && category <= 5 && e.m_keywordCounts[category - 1] != 0;
}

// The mark is drawn 4 pixels left of the hovered button and before the buttons, so the buttons
// cover it. Each button reads x 152 when known and 112 when not, at y 20*(c-1).
void DrawCategories(CScriptMng& e, uint8_t markCategory) {
    CDIB32* sheet = g_Layers[kTalkSlot];
    RestoreArea(kTalkX, kTalkY, kTalkW, kTalkH);
    CDIB32::BltAlpha(g_ScreenSurface, kTalkX, kTalkY, sheet, 0, 0, kTalkW, kTalkH);
    if (CategoryKnown(e, markCategory)) {
        const RECT& r = e.m_categoryRects[markCategory - 1];
        CDIB32::BltAlpha(g_ScreenSurface, r.left - 4, r.top, sheet, 112, 100, kCategoryMarkW, kCategoryMarkH);
    }
    for (int c = 1; c <= 5; ++c) {
        const RECT& r = e.m_categoryRects[c - 1];
        CDIB32::BltAlpha(g_ScreenSurface, r.left, r.top, sheet, CategoryKnown(e, c) ? 152 : 112,
                         kCategoryH * (c - 1), kCategoryW, kCategoryH);
    }
}

// The screen as the end dialog found it, which the ways out of the investigation (talk start, op
// 166) free.
CDIB32*& DialogSnapshot() {
    // Returns a reference so ReplaceSurface can swap or free the surface in place.
    return g_pScriptUiSurfaces[kUiDialogSnapshot];
}

// The end dialog over the snapshot: backdrop and box at `level`, the box `drop` pixels above its
// place.
void DrawDialog(int level, int drop) {
    // Each call starts from the snapshot, so the fades do not build up across frames. Level 128
    // opening gives a box drop of 128*36/256 = 18, so the box is drawn at kBoxY-18.
    CopyWhole(g_ScreenSurface, DialogSnapshot());
    const auto l = static_cast<uint16_t>(level);
    CDIB32::BltAlphaFade(g_ScreenSurface, 0, 0, g_Layers[kBackdropSlot], 0, 0, kScreenWidth, kScreenHeight,
                         l);
    CDIB32::BltAlphaFade(g_ScreenSurface, kBoxX, kBoxY - 36 + drop, g_Layers[kDialogSlot], 0, 0, kBoxW, kBoxH,
                         l);
}

void LoadPictures() {
    SetLayer(kCommandSlot, NewPicture("system\\command.bmp"));
    SetLayer(kTalkSlot, NewPicture("system\\talk.bmp"));
    LoadListPanel();
    SetLayer(kDialogSlot, NewPicture("system\\free_exit.bmp"));
    SetLayer(kBackdropSlot, NewPicture("system\\freame_base.bmp"));
}

// The list of the picked category (empty for none).
void OpenCategoryList(CScriptMng& e) {
    // m_keywordKnown is passed per category; any other kind opens an empty list.
    const int kind = e.m_pickedKind;
    if (kind >= 1 && kind <= 5)
        OpenList(e, kStripPictures[kind - 1], &e.m_keywordKnown[kind - 1]);
    else
        OpenList(e, nullptr, nullptr);
}

} // namespace

// Rebuilds the whole screen from the engine's state: row and category rectangles, the column with
// the picked row marked, fresh keyword counts, the categories with the picked one marked, and the
// picked category's list.
void kestrel::invest::RedrawCommandScreen(CScriptMng& e) {
    if (g_Layers[kCommandSlot] == nullptr)
        LoadPictures(); // a game loaded inside a keyword script comes back here first
    for (int i = 0; i < kRows; ++i)
        e.m_commandRects[i] = RowRect(i);
    std::memcpy(e.m_categoryRects, kCategoryRects, sizeof kCategoryRects);
    DrawColumn(e, e.m_pickedCommand);
    for (int c = 0; c < kKeywordCategories; ++c)
        e.m_keywordCounts[c] = KnownKeywordCount(e.m_keywordKnown[c]);
    DrawCategories(e, e.m_pickedKind);
    OpenCategoryList(e);
    if (e.m_investActive != 0)
        e.DrawTimeGauge(g_ScreenSurface);
}

// A state machine on m_investStep. Steps 0..3 set up the column, read it and leave for the map or
// the search. Steps 5..6 run the category panel and 10..11 the keyword list. Steps 20, 26, 21, 22
// and 23 run the end dialog's opening, keyboard glide, answer, closing and outcome. Returns true
// in every case.
bool CScriptMng::ModeCommand() {
    const uint32_t now = timeGetTime();
    MouseState* mouse = g_pMouse != nullptr ? g_pMouse->GetState() : nullptr;

    // When HiddenPanelsStep takes the frame, nothing else in this step runs.
    if (HiddenPanelsStep(*this))
        return true;
    // The bar is served through step 20 and not while the dialog is being answered or closed. Its
    // hover is allowed only while no row is hovered in the column steps.
    if (m_investStep <= 20 && !ServeWindowBar(*this, m_hoverRow == 0 && m_investStep <= 2, kSceneCommand))
        return true; // a button of the bar opened another screen

    switch (m_investStep) {
        case 0:
            // The field is zeroed first so that nothing from an earlier text follows the caption.
            std::memset(m_plainText, 0, sizeof m_plainText);
            std::memcpy(m_plainText, kCaption, sizeof kCaption);
            LoadPictures();
            std::memcpy(m_categoryRects, kCategoryRects, sizeof kCategoryRects);
            // Coming back from the map with m_gaugeInMapCopy set, the gauge is already on the
            // screen and is not drawn again; the flag is then cleared.
            if (m_investActive != 0 && m_gaugeInMapCopy == 0)
                DrawTimeGauge(g_ScreenSurface);
            m_gaugeInMapCopy = 0;
            m_investStep = 1;
            break;
        case 1:
            // Rows 1 and 2 always count toward m_commandCount; rows 3..5 count only with a
            // variant.
            m_hoverRow = m_prevHoverRow = 0;
            m_commandCount = 0;
            m_pickedCommand = m_pickedEntry = m_pickedKind = 0;
            for (int i = 0; i < kRows; ++i) {
                m_commandRects[i] = RowRect(i);
                if (i < 2 || Variant(*this, i + 1) != 0)
                    ++m_commandCount;
            }
            DrawColumn(*this, 0);
            m_investStep = 2;
            break;
        case 2: {
            // A right click hides the panels only when rightClickMode is set; otherwise it is
            // cleared at the end of the frame.
            if (mouse != nullptr && mouse->right != 0 && g_SystemData.rightClickMode != 0) {
                HidePanels(*this);
                break;
            }
            // Every row with a variant can be chosen (also one below an absent row).
            m_prevHoverRow = m_hoverRow;
            m_hoverRow = HoverColumn(mouse, m_commandRects, kRows,
                                     [this](int row) { return Variant(*this, row) != 0; });
            if (m_hoverRow != m_prevHoverRow)
                DrawColumn(*this, m_hoverRow);
            if (m_hoverRow != 0 && mouse != nullptr && mouse->left != 0) {
                // The click is consumed here so that no later code in this frame sees it.
                mouse->left = 0;
                Click("sys_a002.ogg");
                // Row 2 goes to the search and row 1 to the map, both by way of step 3. Rows 3..5
                // open the end dialog for variant 13 and the category panel otherwise.
                if (m_hoverRow <= 2) {
                    m_investStep = 3;
                } else {
                    m_pickedCommand = m_hoverRow;
                    m_pickedEntry = Variant(*this, m_hoverRow);
                    if (m_pickedEntry == kEndVariant) {
                        // The snapshot is taken before the dialog appears; the dialog's drawing
                        // and the final restore use it.
                        ReplaceSurface(DialogSnapshot(), NewScreenCopy());
                        m_hoverFlag = m_prevHoverFlag = 0;
                        m_stepTime = now;
                        m_investStep = 20;
                    } else {
                        m_investStep = 5;
                    }
                }
            }
            break;
        }
        case 3:
            // The search starts from layer 0 shown. The map instead records whether the gauge goes
            // with it, which step 0 reads on return.
            if (m_hoverRow == 2)
                Show(g_Layers[0]);
            else
                m_gaugeInMapCopy = m_investActive;
            m_investStep = 0;
            DropInput();
            SetScene(m_hoverRow == 2 ? kSceneSearch : kSceneMap);
            break;
        case 5:
            m_pickedKind = 0;
            for (int c = 0; c < kKeywordCategories; ++c)
                m_keywordCounts[c] = KnownKeywordCount(m_keywordKnown[c]);
            DrawCategories(*this, 0);
            m_hoverRow = m_prevHoverRow = 0;
            m_investStep = 6;
            break;
        case 6: {
            m_prevHoverRow = m_hoverRow;
            m_hoverRow =
                HoverColumn(mouse, m_categoryRects, 5, [this](int c) { return CategoryKnown(*this, c); });
            if (m_hoverRow != m_prevHoverRow)
                DrawCategories(*this, m_hoverRow);
            if (m_hoverRow != 0 && mouse != nullptr && mouse->left != 0) {
                mouse->left = 0;
                Click("sys_a002.ogg");
                // The list count is reset so that the list step opens on the new category.
                m_listCount = 0;
                m_pickedKind = m_hoverRow;
                m_investStep = 10;
            } else if (mouse != nullptr && mouse->right != 0) {
                // A right click outside this step's own paths steps back, returning to step 1.
                StepBack(*this, *mouse, kTalkX, kTalkY, kTalkW, kTalkH, 1, kStepBackClick);
            }
            break;
        }
        case 10:
            OpenCategoryList(*this);
            m_hoverRow = m_prevHoverRow = 0;
            m_investStep = 11;
            break;
        case 11: {
            const int row = ListInput(*this, mouse);
            if (row != 0 && mouse != nullptr) {
                mouse->left = 0;
                Click("sys_a002.ogg");
                // Example: with scroll 3 and row 2, index is 4. The index must lie below
                // m_listCount, or the click does nothing.
                const int index = m_listScroll + row - 1;
                const int kind = m_pickedKind;
                if (kind < 1 || kind > 5 || index < 0 || index >= m_listCount)
                    break;
                // A missing script leaves the step at 11 with the list still shown.
                if (!LoadScriptNamed(*this, kKeywordScripts[kind - 1], m_investArea, m_listIds[index]))
                    break; // the script is missing: the list stays
                // The script starts with an empty window over the screen as it stands.
                CDIB32::Blt(g_ScreenSurface, 0, 448, g_Layers[0], 0, 448, kScreenWidth, kScreenHeight - 448);
                PrepareStyle0Window();
                DrawMsgWindowBand(g_ScreenSurface);
                DropInput();
                m_hoverRow = m_prevHoverRow = 0;
                SetScene(kSceneScript);
            } else if (mouse != nullptr && mouse->right != 0) {
                StepBackFromList(*this, *mouse, 5, kStepBackClick);
            }
            break;
        }
        case 20: {
            // While the level is under 255 and neither Ctrl nor effect skipping is active, the
            // dialog fades in. Otherwise it is drawn once at full level with a drop of 36.
            const uint32_t level = Level(now - m_stepTime, 255, kDialogMs);
            if (level < 255 && !CtrlHeld() && m_skipEffects == 0) {
                DrawDialog(static_cast<int>(level), static_cast<int>(level * 36 / 256));
                break;
            }
            DrawDialog(255, 36);
            m_hoverFlag = m_prevHoverFlag = 0;
            // In keyboard mode the pointer first glides to Yes in step 26, then answering starts
            // in step 21.
            if (g_SystemData.keyboardMode != 0) {
                StartGlide(*this, kYesNo[0], now);
                m_investStep = 26;
                break;
            }
            m_investStep = 21;
            break;
        }
        case 26:
            if (DialogGlideStep(*this, now))
                m_investStep = 21;
            break;
        case 21: {
            if (DialogHover(*this, mouse, kYesNo)) {
                DrawDialog(255, 36);
                if (m_hoverFlag != 0)
                    CDIB32::BltAlpha(g_ScreenSurface, kYesNo[m_hoverFlag - 1].left,
                                     kYesNo[m_hoverFlag - 1].top, g_Layers[kDialogSlot],
                                     kButtonW * (m_hoverFlag - 1), kHoveredLookY, kButtonW, kButtonH);
            }
            if (DialogAnswered(*this, mouse, now, kStepBackClick))
                m_investStep = 22;
            break;
        }
        case 22: {
            const uint32_t elapsed = now - m_stepTime;
            const uint32_t level = Level(elapsed, 255, kDialogMs);
            if (level < 255 && !CtrlHeld() && m_skipEffects == 0) {
                // The closing fades the dialog out and drops the box further. Level 128 gives
                // alpha 127 and a drop of 18, so the box sits 54 pixels below the opening offset.
                const auto drop = static_cast<int32_t>(level * 36 / 256);
                DrawDialog(static_cast<int>(255 - level), 36 + drop);
                DrawPressedButton(g_Layers[kDialogSlot], kYesNo, m_hoverFlag, drop, elapsed);
                break;
            }
            // At the end of the closing the screen returns to exactly the snapshot.
            CopyWhole(g_ScreenSurface, DialogSnapshot());
            m_investStep = 23;
            break;
        }
        case 23:
            // Only Yes (flag 1), with the room script found, leaves the investigation. No, or a
            // missing room script, frees the snapshot and goes back to the column at step 1.
            if (m_hoverFlag == 1 && LoadScriptNamed(*this, "f%02d_room.s", m_investArea)) {
                // Layer 0 takes the snapshot before the snapshot and the screen's layers are
                // freed.
                CopyWhole(g_Layers[0], DialogSnapshot());
                for (int slot : {2, 3, 4, 5, 6, 9})
                    SetLayer(slot, nullptr);
                ReplaceSurface(DialogSnapshot(), nullptr);
                m_investStep = 0;
                m_investActive = 0;
                DropInput();
                SetScene(kSceneScript);
                break;
            }
            ReplaceSurface(DialogSnapshot(), nullptr);
            m_investStep = 1;
            break;
        default:
            break;
    }
    // A right click that nothing took is not kept for a later step.
    ClearRightButton();
    return true;
}
