// The choice scene (17): up to three panels over the picture, picked with the mouse, the wheel or
// the cursor keys; the pick goes into the backlog and the taken-choices record of the system data,
// and the script continues at the chosen target.
#include <cmath>
#include <cstring>
#include <string>

#include "app/game_main.h"
#include "app/input.h"
#include "graphics/dib32.h"
#include "graphics/glyph_font.h"
#include "graphics/pixel_effects.h"
#include "graphics/sin_table.h"
#include "graphics/surfaces.h"
#include "platform/clock.h"
#include "scene/choice_window.h"
#include "scene/cursor_glide.h"
#include "scene/message_text.h"
#include "screens/screen_object.h"
#include "screens/system_data.h"
#include "script/script_mng.h"

namespace {

// "※　选择支　※", the marker of the plain copy while a choice is offered.
constexpr char kChoiceMarker[] = "\xA1\xF9\xA1\xA1\xD1\xA1\xD4\xF1\xD6\xA7\xA1\xA1\xA1\xF9";
// The two markers wrap the picked choice's text in the row that step 2 pushes to the backlog.
constexpr char kRowOpen[] = "\xA1\xF9\xA1\xA1";  // "※　"
constexpr char kRowClose[] = "\xA1\xA1\xA1\xF9"; // "　※"

// Panels are 504 x 67 and start 76 rows apart, leaving 9 rows between neighbours. Each panel spans
// x 256 to 760.
constexpr int kPanelX = 256;
constexpr int kPanelW = 504;
constexpr int kPanelH = 67;
constexpr int kPanelStep = 76;
// An untaken choice is always drawn in kTextColour. A choice found in the taken record is drawn in
// kTakenColour, or in kTakenHoverColour while hovered.
constexpr uint32_t kTextColour = 0xFFFFFF;
constexpr uint32_t kTakenColour = 0x00B0FF;
constexpr uint32_t kTakenHoverColour = 0x0044FF;
// The record holds three slots per choice set, at index set * 3 + i. An index at or beyond this
// size is neither read nor written.
constexpr int kTakenRecordSize = sizeof(SystemData::takenChoices);

// One sparkle over the hovered panel: position inside the panel, size in pixels, drift, speed and
// phase in degrees (0..179).
struct Sparkle {
    int16_t x, y;
    uint16_t size;
    int16_t drift, speed;
    uint32_t phase;
};
// One pool of sparkles serves whichever panel is hovered. Step 0 re-creates all of them for each
// new choice.
constexpr int kSparkleCount = 128;
Sparkle g_Sparkles[kSparkleCount];
uint32_t g_SparkleSeed = 1;

// The screen as it was before the panels, kept while the scene runs.
CDIB32* g_ChoiceSaved = nullptr;

// A linear congruential step that returns bits 16..30 of the seed, so results lie in 0..32767. The
// seed stays at 1 until step 0 seeds it with the clock.
uint32_t NextRandom() {
    g_SparkleSeed = g_SparkleSeed * 1103515245u + 12345u;
    return (g_SparkleSeed >> 16) & 0x7FFF;
}

// Sets size 1..16, drift -16..15 and speed 1..3. Position and phase are left to the caller.
void NewSparkle(Sparkle& s) {
    s.size = static_cast<uint16_t>(NextRandom() % 16 + 1);
    s.drift = static_cast<int16_t>(static_cast<int>(NextRandom() % 32) - 16);
    s.speed = static_cast<int16_t>(NextRandom() % 3 + 1);
}

// For example, set 2 and choice 1 read slot 7. A slot beyond the record counts as not taken.
bool Taken(uint8_t set, int i) {
    const int at = set * 3 + i;
    return at < kTakenRecordSize && g_SystemData.takenChoices[at] != 0;
}

// Returns null when there is no mouse object, and every caller checks for that.
MouseState* Mouse() {
    return g_pMouse != nullptr ? g_pMouse->GetState() : nullptr;
}

void ClearLeftClick() {
    if (MouseState* m = Mouse())
        m->left = 0;
}

// Draws choice i's text, two bytes at a time.
void DrawChoiceText(CDIB32* surface, const CScriptMng& s, int i, uint32_t colour) {
    // The text is centred on x 524 by assuming 12 pixels per byte pair. A 10-byte text therefore
    // starts at 524 - 5 * 12 = 464. Each pair is drawn separately, and x advances by whatever
    // DrawString returns.
    if (g_GlyphFont == nullptr || s.m_choiceText[i] == nullptr)
        return;
    const char* text = s.m_choiceText[i];
    const size_t length = std::strlen(text);
    int32_t x = 524 - static_cast<int32_t>(length / 2) * 12;
    const int32_t y = s.m_choiceTop + 22 + kPanelStep * i;
    for (size_t at = 0; at < length; at += 2) {
        // An odd trailing byte is drawn on its own, followed by a terminator.
        char pair[3] = {text[at], at + 1 < length ? text[at + 1] : '\0', '\0'};
        x += g_GlyphFont->DrawString(surface, x, y, pair, colour);
    }
}

// Restores panel i from the saved screen and draws it in its normal state.
void DrawPanelNormal(CScriptMng& s, int i) {
    // The panel is first restored from the copy saved in step 0, so that the hovered frame and
    // sparkles vanish before the plain panel (row 0 of the panel picture) is blended over it.
    const RECT& r = s.m_choiceRects[i];
    CDIB32::Blt(g_ScreenSurface, r.left, r.top, g_ChoiceSaved, r.left, r.top, kPanelW, kPanelH);
    CDIB32::BltAlpha(g_ScreenSurface, r.left, r.top, g_pScriptUiSurfaces[kUiSelectBase], 0, 0, kPanelW,
                     kPanelH);
    DrawChoiceText(g_ScreenSurface, s, i, Taken(s.m_choiceSet, i) ? kTakenColour : kTextColour);
}

// Moves the cursor to a point of the picture (game coordinates).
void MoveCursor(HWND hwnd, int32_t x, int32_t y) {
    // Besides moving the system pointer, the function writes the game-coordinate point into the
    // mouse state. This lets this frame's logic and the next hit test see the new position without
    // waiting for a pointer message.
    if (hwnd != nullptr)
        CursorToWindowPoint(hwnd, ScaleToScreenX(x), ScaleToScreenY(y));
    if (MouseState* m = Mouse()) {
        m->x = x;
        m->y = y;
    }
}

} // namespace

// Returns true when it has used the frame, and the caller then skips its own input handling. While
// the window is hidden, any click or Space shows it again. Otherwise Space, or a right click (when
// the right-click mode is on and the style is not 2), saves the screen and shows layer 0 alone.
// With no such input it returns false.
bool InteractiveWindowHiding(CScriptMng& s) {
    MouseState* mouse = Mouse();
    const bool left = mouse != nullptr && mouse->left != 0;
    const bool right = mouse != nullptr && mouse->right != 0;
    const bool key = g_pKeyboard != nullptr && g_pKeyboard->space != 0;
    if (s.m_windowHidden != 0) {
        if (left || right || key) {
            if (mouse != nullptr)
                mouse->left = mouse->right = 0;
            if (g_pKeyboard != nullptr)
                g_pKeyboard->space = 0;
            // Brings back the screen saved when hiding, then releases the saved copy.
            CDIB32::Blt(g_ScreenSurface, 0, 0, g_SavedScreenSurface, 0, 0, kScreenWidth, kScreenHeight);
            ReplaceSurface(g_SavedScreenSurface, nullptr);
            s.m_screenRect = RECT{0, 0, kScreenWidth, kScreenHeight};
            s.m_windowHidden = 0;
            s.m_redrawWindow = 1;
        }
        // True even without input, so that nothing else reacts while the window is hidden.
        return true;
    }
    // The caption band has no window that a right click could hide.
    const bool rightHides = s.m_windowStyle != 2 && right && g_SystemData.rightClickMode != 0;
    if (!key && !rightHides)
        return false;
    if (rightHides) {
        // mouse is not null here, because rightHides needs right, which needs a mouse.
        mouse->right = 0;
        PlayWindowClick();
    }
    // The copy is taken before layer 0 covers the screen, so that unhiding can bring back the
    // panels and text.
    CDIB32* saved = new CDIB32();
    if (saved->Create(s.m_hWnd, kScreenWidth, kScreenHeight, 24)) {
        CDIB32::Blt(saved, 0, 0, g_ScreenSurface, 0, 0, kScreenWidth, kScreenHeight);
        ReplaceSurface(g_SavedScreenSurface, saved);
    } else {
        delete saved;
    }
    CDIB32::Blt(g_ScreenSurface, 0, 0, g_Layers[0], 0, 0, kScreenWidth, kScreenHeight);
    s.m_screenRect = RECT{0, 0, kScreenWidth, kScreenHeight};
    s.m_windowHidden = 1;
    s.m_redrawWindow = 0;
    if (g_pKeyboard != nullptr)
        g_pKeyboard->space = 0;
    return true;
}

bool CScriptMng::DrawChoiceButtons(CDIB32* surface) {
    // An odd count starts the panels 67 rows higher. One choice gets top 90, two get 157, and
    // three get 90, which places the three panels at 90, 166 and 242.
    m_choiceTop = static_cast<int16_t>(157 - (m_choiceCount % 2) * 67);
    for (int i = 0; i < m_choiceCount && i < kChoiceMax; ++i) {
        const int top = m_choiceTop + kPanelStep * i;
        m_choiceRects[i] = RECT{kPanelX, top, kPanelX + kPanelW, top + kPanelH};
        CDIB32::BltAlpha(g_ScreenSurface, kPanelX, top, g_pScriptUiSurfaces[kUiSelectBase], 0, 0, kPanelW,
                         kPanelH);
        DrawChoiceText(surface, *this, i, Taken(m_choiceSet, i) ? kTakenColour : kTextColour);
    }
    return true;
}

// The steps run in this order: 0 saves the screen and draws the panels; 6 glides the cursor to the
// first panel in keyboard mode; 1 offers the panels; 2 commits the pick; any other value returns
// to the script scene.
bool CScriptMng::ModeChoice() {
    const uint32_t now = timeGetTime();
    MouseState* mouse = Mouse();
    switch (m_msgStep) {
        case 0: {
            if (g_GlyphFont != nullptr)
                g_GlyphFont->SetFont(24, 0);
            std::memset(m_plainText, 0, sizeof m_plainText);
            std::memcpy(m_plainText, kChoiceMarker, sizeof kChoiceMarker);
            g_SparkleSeed = now;
            for (int i = 0; i < kSparkleCount; ++i) {
                Sparkle& p = g_Sparkles[i];
                // Gives each sparkle a start at x 0..479, y 0..59 and phase 0..89.
                const uint32_t r = now * NextRandom() * static_cast<uint32_t>(i + 1);
                p.x = static_cast<int16_t>(r % 480);
                p.y = static_cast<int16_t>((r >> 8) % 60);
                NewSparkle(p);
                p.phase = (r >> 4) % 90;
            }
            // Releases any copy left from an earlier choice before saving the current screen.
            delete g_ChoiceSaved;
            g_ChoiceSaved = new CDIB32();
            g_ChoiceSaved->Create(m_hWnd, kScreenWidth, kScreenHeight, 24);
            CDIB32::Blt(g_ChoiceSaved, 0, 0, g_ScreenSurface, 0, 0, kScreenWidth, kScreenHeight);
            DrawChoiceButtons(g_ScreenSurface);
            m_choiceHover = 0;
            m_choicePrevHover = 0;
            m_hoverButton = 0;
            m_choiceStamp = now;
            // Without keyboard mode, or with no choices, the step goes straight to offering.
            // Otherwise the cursor glides to the first panel first.
            if (g_SystemData.keyboardMode == 0 || m_choiceCount == 0) {
                m_msgStep = 1;
                break;
            }
            kestrel::sequence::StartGlide(*this, m_choiceRects[0], now);
            m_msgStep = 6;
            break;
        }
        case 6: {
            // GlideStep returns false while the glide is still running, so the step stays at 6.
            if (!kestrel::sequence::GlideStep(*this, now))
                break;
            // The hit test of the next step finds the panel the cursor now stands on.
            if (mouse != nullptr) {
                const RECT& r = m_choiceRects[0];
                mouse->x = (r.left + r.right) / 2;
                mouse->y = (r.top + r.bottom) / 2;
            }
            m_choiceStamp = now;
            ClearLeftClick();
            m_msgStep = 1;
            break;
        }
        case 1: {
            // The button bar's hover is tested only while no panel is hovered.
            if (m_choiceHover == 0) {
                ScreenRightClick();
                m_prevHoverButton = m_hoverButton;
                m_hoverButton = SelectionButtonAt();
            }
            if (InteractiveWindowHiding(*this))
                break;
            uint8_t hover = 0;
            // Hover is 1-based, and 0 means no panel. The first panel that contains the pointer
            // wins.
            for (int i = 0; mouse != nullptr && i < m_choiceCount && i < kChoiceMax; ++i) {
                const RECT& r = m_choiceRects[i];
                if (mouse->x >= r.left && mouse->x < r.right && mouse->y >= r.top && mouse->y < r.bottom) {
                    hover = static_cast<uint8_t>(i + 1);
                    break;
                }
            }
            const bool up = (g_pKeyboard != nullptr && g_pKeyboard->up != 0) ||
                            (g_pMouse != nullptr && g_pMouse->wheel == 0xFF);
            const bool down = (g_pKeyboard != nullptr && g_pKeyboard->down != 0) ||
                              (g_pMouse != nullptr && g_pMouse->wheel == 1);
            if ((up || down) && m_choiceCount > 0) {
                const bool wheel = g_pMouse != nullptr && g_pMouse->wheel != 0;
                const uint8_t base = hover;
                // The selection wraps around. With three choices, up goes from none to 1 and from
                // 1 to 3; down goes from none to 3 and from 3 to 1.
                if (up)
                    hover = base <= 1 ? (base == 0 ? 1 : m_choiceCount) : static_cast<uint8_t>(base - 1);
                else
                    hover = base == 0 ? m_choiceCount
                                      : (base >= m_choiceCount ? 1 : static_cast<uint8_t>(base + 1));
                if (wheel)
                    Sleep(300);
                const RECT& r = m_choiceRects[hover - 1];
                // The pointer is put inside the chosen panel, so that next frame's hit test finds
                // the same panel.
                MoveCursor(m_hWnd, (r.left + r.right) / 2, r.top + 30);
                if (g_pKeyboard != nullptr) {
                    g_pKeyboard->up = 0;
                    g_pKeyboard->down = 0;
                }
                if (g_pMouse != nullptr)
                    g_pMouse->wheel = 0;
            }
            m_choicePrevHover = m_choiceHover;
            m_choiceHover = hover;
            // The panel that lost the hover is redrawn plain once, on the frame the hover leaves
            // it.
            if (m_choiceHover != m_choicePrevHover && m_choicePrevHover != 0)
                DrawPanelNormal(*this, m_choicePrevHover - 1);
            // The hovered panel is animated only when more than 54 ms have passed since the last
            // update.
            if (m_choiceHover != 0 && now - m_choiceStamp > 54) {
                m_choiceStamp = now;
                const int i = m_choiceHover - 1;
                const RECT& r = m_choiceRects[i];
                for (Sparkle& p : g_Sparkles) {
                    // Each tick, a sparkle moves down one row and its phase grows by its speed,
                    // going back to 0 past 179. A sparkle that leaves x 15..489 or passes y 54
                    // restarts at y 0 with x 10..479.
                    p.y = static_cast<int16_t>(p.y + 1);
                    p.phase += static_cast<uint32_t>(p.speed);
                    if (p.phase > 179)
                        p.phase = 0;
                    if (p.x < 15 || p.y > 54 || p.x > 489) {
                        p.x = static_cast<int16_t>(NextRandom() % 470 + 10);
                        p.y = 0;
                        NewSparkle(p);
                        p.phase = 0;
                    }
                }
                // The hovered look uses the panel picture's second row (y 67), which is blended
                // over the restored area and then drawn again with BltScreen at 255.
                CDIB32::Blt(g_ScreenSurface, r.left, r.top, g_ChoiceSaved, r.left, r.top, kPanelW, kPanelH);
                CDIB32* panels = g_pScriptUiSurfaces[kUiSelectBase];
                CDIB32::BltAlpha(g_ScreenSurface, r.left, r.top, panels, 0, kPanelH, kPanelW, kPanelH);
                BltScreen(g_ScreenSurface, static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), panels,
                          0, kPanelH, kPanelW, kPanelH, 255);
                for (const Sparkle& p : g_Sparkles) {
                    // The opacity follows sin(phase), so a sparkle fades in from 0, reaches 255 at
                    // phase 90, and fades out by 179.
                    const uint16_t level =
                        static_cast<uint16_t>(std::lround(255.0 * SinDeg(static_cast<int32_t>(p.phase))));
                    CDIB32::BltAlphaFadeEx(g_ScreenSurface, r.left + p.x, r.top + p.y, p.size, p.size,
                                           g_pScriptUiSurfaces[kUiSelectPanels], 219, 1, 50, 72, level);
                }
                DrawChoiceText(g_ScreenSurface, *this, i,
                               Taken(m_choiceSet, i) ? kTakenHoverColour : kTextColour);
            }
            // A left click on a hovered panel commits it. The click is cleared so nothing else
            // acts on it.
            if (m_choiceHover != 0 && mouse != nullptr && mouse->left != 0) {
                mouse->left = 0;
                if (g_SystemData.seOff == 0)
                    screens::PlayClickSound("se\\sys_a002.ogg");
                m_msgStep = 2;
            }
            // The button bar over the window band.
            ScreenButtonInput(m_hoverButton);
            // Each frame, everything from row 416 down is rebuilt from layer 0 and the bottom
            // window, so that the bar's hover drawing does not pile up.
            CDIB32::Blt(g_ScreenSurface, 0, 416, g_Layers[0], 0, 416, kScreenWidth, kScreenHeight - 416);
            if (HasBottomWindow())
                DrawMsgWindowBand(g_ScreenSurface);
            DrawSelectionButton(m_hoverButton);
            ScreenButtonAction(m_hoverButton);
            DrawAutoSkipIndicator();
            break;
        }
        case 2: {
            if (g_GlyphFont != nullptr)
                g_GlyphFont->SetFont(24, 0);
            const int i = m_choiceHover - 1;
            // Step 2 can be reached with no valid hover, and then it returns to step 1.
            if (i < 0 || i >= m_choiceCount || i >= kChoiceMax) {
                m_msgStep = 1; // no panel was picked: keep offering
                break;
            }
            std::string row = kRowOpen;
            row += m_choiceText[i] != nullptr ? m_choiceText[i] : "";
            row += kRowClose;
            if (g_pGameMain != nullptr)
                g_pGameMain->PushBacklog(row.c_str(), "", "");
            // The script jumps only when the target lies inside the loaded script. Otherwise it
            // continues where it stood.
            if (m_pScriptBase != nullptr && m_choiceJump[i] < m_scriptSize) {
                m_pScriptPtr = m_pScriptBase + m_choiceJump[i];
                m_pScriptSave = m_pScriptPtr;
            }
            // A set beyond the record (sets 0..99) is not recorded.
            if (m_choiceSet * 3 + i < kTakenRecordSize)
                g_SystemData.takenChoices[m_choiceSet * 3 + i] = 1;
            m_screenRect = RECT{0, 0, kScreenWidth, kScreenHeight};
            m_redrawWindow = 0;
            // Layer 0 replaces the panels, and the saved copy is released because it is no longer
            // needed.
            CDIB32::Blt(g_ScreenSurface, 0, 0, g_Layers[0], 0, 0, kScreenWidth, kScreenHeight);
            delete g_ChoiceSaved;
            g_ChoiceSaved = nullptr;
            m_msgStep = 3;
            break;
        }
        default:
            // Clearing the left click keeps it from also advancing the script. Resetting the step
            // makes the next choice start again at step 0.
            ClearLeftClick();
            SetScene(kSceneScript);
            m_msgStep = 0;
            break;
    }
    return true;
}
