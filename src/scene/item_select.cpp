// The item selection (scene 69): the player's items in a grid of 24 cells over the picture; the
// pick is kept in m_itemSelResult (1..24) for the script to test.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/game_main.h"
#include "app/input.h"
#include "graphics/dib32.h"
#include "graphics/sin_table.h"
#include "graphics/surfaces.h"
#include "platform/clock.h"
#include "scene/choice_window.h"
#include "scene/message_text.h"
#include "scene/select_cells.h"
#include "screens/screen_object.h"
#include "screens/system_data.h"
#include "script/script_mng.h"

namespace {

// "※　物品选择　※", the marker of the plain copy while the items are offered.
constexpr char kItemMarker[] = "\xA1\xF9\xA1\xA1\xCE\xEF\xC6\xB7\xD1\xA1\xD4\xF1\xA1\xA1\xA1\xF9";
constexpr int kItemCount = 24;
// The highlight cell of "system\item_sel.bmp" and its size; it is drawn 6 pixels up and left of
// the item cell.
constexpr int kHighlightX = 114;
constexpr int kHighlightY = 350;
constexpr int kHighlightW = 114;
constexpr int kHighlightH = 81;
constexpr kestrel::select::CellFrame kHighlight{kHighlightX, kHighlightY, kHighlightW, kHighlightH, 6};
// Length of the flash after a pick. Step 2 maps the elapsed time onto 0..255 over this span: 450
// ms gives 127, 900 ms gives 255, and 904 ms gives 256, which ends the flash.
constexpr uint32_t kFlashMs = 900;

// Ownership of the new surface passes to the caller, which hands it to ReplaceSurface.
CDIB32* NewLayer(const char* name) {
    CDIB32* s = new CDIB32();
    s->Load(name);
    return s;
}

} // namespace

// Called once per frame and always returns true. Step 0 builds the grid, step 1 waits for a pick,
// step 2 flashes the picked cell, and any later step ends the selection.
bool CScriptMng::ModeItemSelect() {
    const uint32_t now = timeGetTime();
    MouseState* mouse = g_pMouse != nullptr ? g_pMouse->GetState() : nullptr;
    switch (m_msgStep) {
        case 0: {
            // The buffer is zeroed before the marker is copied, so no bytes of an earlier message
            // remain behind the marker's terminator.
            std::memset(m_plainText, 0, sizeof m_plainText);
            std::memcpy(m_plainText, kItemMarker, sizeof kItemMarker);
            // Layer 1 becomes a snapshot of the screen with the item panel and the owned items
            // drawn on it. Later frames restore the plain grid from this layer.
            CDIB32* copy = new CDIB32();
            copy->Create(m_hWnd, kScreenWidth, kScreenHeight, 24);
            CDIB32::Blt(copy, 0, 0, g_ScreenSurface, 0, 0, kScreenWidth, kScreenHeight);
            ReplaceSurface(g_Layers[1], copy);
            ReplaceSurface(g_Layers[2], NewLayer("system\\item_sel.bmp"));
            CDIB32::BltAlpha(g_Layers[1], 146, 89, g_Layers[2], 0, 0, 733, 349);
            for (int i = 0; i < kItemCount; ++i) {
                // Cell i sits in column i%6 and row i/6. For example, i=7 lies at left 174+115=289
                // and top 107+84=191, and its rect is 102 by 69.
                const int left = 174 + (i % 6) * 115;
                const int top = 107 + (i / 6) * 84;
                m_itemRects[i] = RECT{left, top, left + 102, top + 69};
                // Every cell gets a rect, owned or not. Only cells with a nonzero m_table157 entry
                // load a picture, named from i+1; i=7 loads item_08.bmp.
                if (m_table157[i] == 0)
                    continue;
                char name[32];
                std::snprintf(name, sizeof name, "system\\item_%02d.bmp", i + 1);
                ReplaceSurface(g_Layers[3], NewLayer(name));
                CDIB32::Blt(g_Layers[1], left, top, g_Layers[3], 0, 0, g_Layers[3]->GetWidth(),
                            g_Layers[3]->GetHeight());
            }
            CDIB32::Blt(g_ScreenSurface, 0, 0, g_Layers[1], 0, 0, kScreenWidth, kScreenHeight);
            // The result stays 0 until a pick is made. The hover values are 1-based, like the
            // result.
            m_itemSelResult = 0;
            m_hoverItem = 0;
            m_prevHoverItem = 0;
            m_msgStep = 1;
            break;
        }
        case 1: {
            // Buttons are tracked only while no item cell is under the pointer.
            if (m_hoverItem == 0) {
                ScreenRightClick();
                m_prevHoverButton = m_hoverButton;
                m_hoverButton = SelectionButtonAt();
            }
            // When the hiding helper reports the window hidden, this frame does nothing more.
            if (InteractiveWindowHiding(*this))
                break;
            kestrel::select::TrackCellHover(*this, mouse, kItemCount, m_table157, kHighlight);
            // The picked cell's 1-based number is stored. Clearing left means the same click is
            // not read again.
            if (m_hoverItem != 0 && mouse != nullptr && mouse->left != 0) {
                m_itemSelResult = m_hoverItem;
                mouse->left = 0;
                screens::PlayClickSound("se\\sys_t001.ogg");
                // m_itemStamp1 times the whole flash, while m_itemStamp2 restarts with each 300 ms
                // pulse.
                m_itemStamp1 = now;
                m_itemStamp2 = now;
                m_msgStep = 2;
                break;
            }
            ScreenButtonInput(m_hoverButton);
            // Each frame restores only the strip from y 438 down before the band and buttons are
            // drawn again.
            CDIB32::Blt(g_ScreenSurface, 0, 438, g_Layers[0], 0, 438, kScreenWidth, kScreenHeight - 438);
            if (HasBottomWindow())
                DrawMsgWindowBand(g_ScreenSurface);
            DrawSelectionButton(m_hoverButton);
            ScreenButtonAction(m_hoverButton);
            DrawAutoSkipIndicator();
            break;
        }
        case 2: {
            const uint32_t a = (now - m_itemStamp1) * 255 / kFlashMs;
            // Over each 300 ms the angle sweeps 0..179; at 150 ms it is 90, which gives level 255.
            // Past 179 it wraps to 0 and the pulse restarts.
            uint32_t angle = (now - m_itemStamp2) * 180 / 300;
            if (angle > 179) {
                angle = 0;
                m_itemStamp2 = now;
            }
            const bool ctrl = g_pKeyboard != nullptr && g_pKeyboard->ctrl != 0;
            const int i = m_itemSelResult - 1;
            // Ctrl, the skip-effects option, or a result outside 1..24 skips straight to the plain
            // grid.
            if (a < 256 && !ctrl && m_skipEffects == 0 && i >= 0 && i < kItemCount) {
                const RECT& r = m_itemRects[i];
                kestrel::select::RestoreCell(r, kHighlight);
                const uint16_t level =
                    static_cast<uint16_t>(std::lround(255.0 * SinDeg(static_cast<int32_t>(angle))));
                CDIB32::BltAlphaFade(g_ScreenSurface, r.left - 6, r.top - 6, g_Layers[2], kHighlightX,
                                     kHighlightY, kHighlightW, kHighlightH, level);
                break;
            }
            // The flash is over: the grid without the highlight.
            CDIB32::Blt(g_ScreenSurface, 0, 0, g_Layers[1], 0, 0, kScreenWidth, kScreenHeight);
            // Step 3 falls to the default case, which hands the mouse to EndSelection.
            m_msgStep = 3;
            break;
        }
        default:
            kestrel::select::EndSelection(*this, mouse);
            break;
    }
    return true;
}
