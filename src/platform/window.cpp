/*
 * Keeps one process-wide table of windows, a message queue, held key and button state, and
 * deferred destroy, paint and quit requests, and serves them in the style of a Win32 message loop.
 * Events polled from the backend are appended to the queue, and PeekMessage hands them out one at
 * a time; once the queue is empty it makes up Destroy, Paint and Quit messages from the flags.
 * DispatchMessage passes each message to its window's procedure and frees the window after
 * Destroy. SetBackend must run before CreateMainWindow. The other free functions forward to the
 * window's surface only while the window is alive.
 */
#include "platform/window.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/text_codec.h"

// Handles are pointers to this struct, made with new in CreateMainWindow and deleted in Forget.
struct PlatformWindow {
    plat::WindowProc proc = nullptr;
    std::unique_ptr<plat::WindowSurface> surface;
    // Goes false only in DispatchMessage of a Destroy, just before the window is freed.
    bool alive = true;
    // Set by DestroyWindow; PeekMessage turns it into exactly one Destroy message.
    bool destroyRequested = false;
    bool paintRequested = false;
};

namespace plat {
namespace {

// Shared by every function here through S().
struct State {
    Backend* backend = nullptr;
    std::vector<PlatformWindow*> windows;
    std::deque<Message> queue;
    bool quitRequested = false;
    int quitCode = 0;
    // Indexed by Key; values at or past Key::Count are never stored.
    std::array<bool, static_cast<size_t>(Key::Count)> keys{};
    // Indexed by MouseButton modulo 3, so any button value stays in bounds.
    std::array<bool, 3> buttons{};
    // Presses taken since the pump last ran dry: their releases wait for the next turn, so that a
    // press and its release queued together are both seen by a frame.
    std::array<bool, static_cast<size_t>(Key::Count)> keysPressedThisTurn{};
    std::array<bool, 3> buttonsPressedThisTurn{};
};

State& S() {
    static State state;
    return state;
}

// Handles are checked by searching the list, so null or already freed handles are refused instead
// of dereferenced.
bool Known(HWND hwnd) {
    auto& w = S().windows;
    return hwnd && std::find(w.begin(), w.end(), hwnd) != w.end();
}

// Queued messages for the window are dropped before the delete, so none can later be dispatched to
// freed memory.
void Forget(HWND hwnd) {
    auto& w = S().windows;
    w.erase(std::remove(w.begin(), w.end(), hwnd), w.end());
    auto& q = S().queue;
    q.erase(std::remove_if(q.begin(), q.end(), [hwnd](const Message& m) { return m.hwnd == hwnd; }), q.end());
    delete hwnd;
}

// Updates what IsKeyHeld and IsButtonHeld report, using the messages as PeekMessage hands them
// out.
void TrackHeldState(const Message& m) {
    auto& s = S();
    switch (m.msg) {
        case Msg::KeyDown:
        case Msg::SysKeyDown:
            if (m.key < Key::Count)
                s.keys[static_cast<size_t>(m.key)] = true;
            break;
        case Msg::KeyUp:
        case Msg::SysKeyUp:
            if (m.key < Key::Count)
                s.keys[static_cast<size_t>(m.key)] = false;
            break;
        case Msg::ButtonDown:
            s.buttons[static_cast<size_t>(m.button) % 3] = true;
            break;
        case Msg::ButtonUp:
            s.buttons[static_cast<size_t>(m.button) % 3] = false;
            break;
        case Msg::Activate:
            if (m.code == 0) { // keys released while the focus was elsewhere never arrive
                s.keys.fill(false);
                s.buttons.fill(false);
            }
            break;
        default:
            break;
    }
}

void NoteTurnEnded() {
    S().keysPressedThisTurn.fill(false);
    S().buttonsPressedThisTurn.fill(false);
}

// Marks a press so that a release of the same key or button later in this turn is held back.
void NotePress(const Message& m) {
    auto& s = S();
    if ((m.msg == Msg::KeyDown || m.msg == Msg::SysKeyDown) && m.key < Key::Count)
        s.keysPressedThisTurn[static_cast<size_t>(m.key)] = true;
    else if (m.msg == Msg::ButtonDown)
        s.buttonsPressedThisTurn[static_cast<size_t>(m.button) % 3] = true;
}

// A release whose press was taken in this turn of the pump.
bool ReleasesAPressOfThisTurn(const Message& m) {
    // Example: KeyDown Space and KeyUp Space arrive in one poll. PeekMessage returns the press and
    // marks Space; the next call sees the release, clears the marks and returns false without
    // popping it; the call after that delivers the release.
    auto& s = S();
    if ((m.msg == Msg::KeyUp || m.msg == Msg::SysKeyUp) && m.key < Key::Count)
        return s.keysPressedThisTurn[static_cast<size_t>(m.key)];
    if (m.msg == Msg::ButtonUp)
        return s.buttonsPressedThisTurn[static_cast<size_t>(m.button) % 3];
    return false;
}

// Posts a move to where the pointer stands over each window, as a desktop does for the window that
// comes back under a still pointer when a box goes away.
void ReportPointer() {
    // Only live windows whose surface reports the pointer inside the client area get a MouseMove.
    for (HWND w : S().windows) {
        int x = 0, y = 0;
        if (w->alive && w->surface->GetPointer(x, y)) {
            Message m;
            m.hwnd = w;
            m.msg = Msg::MouseMove;
            m.x = x;
            m.y = y;
            S().queue.push_back(m);
        }
    }
}

// Nothing is polled until a backend is set and a window exists; events without a handle go to the
// first window created.
void PullBackendEvents() {
    auto& s = S();
    if (!s.backend || s.windows.empty())
        return;
    std::vector<Message> events;
    s.backend->PollEvents(events);
    for (auto& e : events) {
        if (!e.hwnd)
            e.hwnd = s.windows.front();
        s.queue.push_back(e);
    }
}

} // namespace

// Keeps each id at most once in checked_.
void Dialog::SetCheck(int id, bool checked) {
    auto it = std::find(checked_.begin(), checked_.end(), id);
    if (checked && it == checked_.end())
        checked_.push_back(id);
    else if (!checked && it != checked_.end())
        checked_.erase(it);
}

bool Dialog::IsChecked(int id) const {
    return std::find(checked_.begin(), checked_.end(), id) != checked_.end();
}

// Returns the index of the first control with this id; negative ids and unknown ids give -1.
int Dialog::IndexOf(int id) const {
    if (id < 0)
        return -1;
    for (size_t i = 0; i < tmpl_.controls.size(); ++i)
        if (tmpl_.controls[i].id == id)
            return static_cast<int>(i);
    return -1;
}

std::string Dialog::ItemText(int id) const {
    const int index = IndexOf(id);
    // texts_ runs parallel to the template's controls, one string per control.
    return index < 0 ? std::string() : texts_[index];
}

void Dialog::SetItemText(int id, std::string_view utf8) {
    const int index = IndexOf(id);
    if (index < 0)
        return;
    // Edit text goes through InsertText, so the limit and the newline and tab filter apply to it
    // as well.
    texts_[index].clear();
    if (tmpl_.controls[index].kind == ControlKind::Edit)
        InsertText(id, utf8);
    else
        texts_[index] = std::string(utf8);
}

void Dialog::InsertText(int id, std::string_view utf8) {
    const int index = IndexOf(id);
    if (index < 0 || tmpl_.controls[index].kind != ControlKind::Edit)
        return;
    // The limit counts bytes of the converted game text, not UTF-8 bytes; zero or less means no
    // limit.
    const int limit = tmpl_.controls[index].textLimit;
    std::string& text = texts_[index];
    size_t stored = text_codec::Utf8ToGameTextLossy(text).size();
    for (size_t i = 0; i < utf8.size();) {
        // One UTF-8 character (a stray byte alone).
        const auto lead = static_cast<uint8_t>(utf8[i]);
        // Length from the lead byte: for example 0xE2 gives 3, and a lone continuation byte such
        // as 0x80 gives 1. The min below shortens a character that is cut off at the end of the
        // input.
        size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        n = std::min(n, utf8.size() - i);
        const std::string_view one = utf8.substr(i, n);
        i += n;
        if (one[0] == '\r' || one[0] == '\n' || one[0] == '\t')
            continue;
        const size_t bytes = text_codec::Utf8ToGameTextLossy(one).size();
        // Stops at the first character that does not fit. With limit 10, stored 9 and a character
        // that converts to 2 bytes, insertion ends there, even if later characters would fit.
        if (limit > 0 && stored + bytes > static_cast<size_t>(limit))
            break;
        text.append(one);
        stored += bytes;
    }
}

void Dialog::DeleteLastChar(int id) {
    const int index = IndexOf(id);
    if (index < 0 || tmpl_.controls[index].kind != ControlKind::Edit)
        return;
    std::string& text = texts_[index];
    // Pops continuation bytes (10xxxxxx) until a lead byte goes. For "é", stored as C3 A9, A9 is
    // popped, then C3, and the loop stops.
    while (!text.empty()) {
        const auto last = static_cast<uint8_t>(text.back());
        text.pop_back();
        if ((last & 0xC0) != 0x80)
            break; // the character's first byte is gone: the whole character is
    }
}

void Dialog::Init() {
    if (proc_)
        proc_(*this, DialogMsg::InitDialog, 0);
}

// Only radio and push buttons reach the procedure; the result is the procedure's answer. Clicks
// after the dialog has ended are refused.
bool Dialog::Click(int id) {
    int index = IndexOf(id);
    if (index < 0 || ended_)
        return false;
    const auto& controls = tmpl_.controls;
    if (controls[index].kind == ControlKind::RadioButton) {
        // The group runs from its first button up to the next button that starts a group.
        int first = index;
        // Example: controls Push, Radio(groupStart), Radio, Radio(groupStart). Clicking index 2
        // walks back to 1 and checks 1 and 2 (only 2 set), then stops at 3 because it starts a new
        // group.
        while (first > 0 && !controls[first].groupStart &&
               controls[first - 1].kind == ControlKind::RadioButton)
            --first;
        for (size_t i = first; i < controls.size() && controls[i].kind == ControlKind::RadioButton; ++i) {
            if (i != static_cast<size_t>(first) && controls[i].groupStart)
                break;
            SetCheck(controls[i].id, static_cast<int>(i) == index);
        }
    } else if (controls[index].kind != ControlKind::PushButton &&
               controls[index].kind != ControlKind::DefPushButton) {
        return false;
    }
    return proc_ && proc_(*this, DialogMsg::Command, id);
}

void SetBackend(Backend* backend) {
    auto& s = S();
    s.backend = backend;
    // Clearing the backend resets the queue, the quit flag and the held state. The window list is
    // left as it is.
    if (!backend) {
        s.queue.clear();
        s.quitRequested = false;
        s.keys.fill(false);
        s.buttons.fill(false);
        NoteTurnEnded();
    }
}

Backend* GetBackend() {
    return S().backend;
}

HWND CreateMainWindow(const WindowDesc& desc, WindowProc proc) {
    auto& s = S();
    if (!s.backend || !proc)
        return nullptr;
    auto surface = s.backend->OpenWindow(desc);
    if (!surface)
        return nullptr;
    auto* hwnd = new PlatformWindow;
    hwnd->proc = proc;
    hwnd->surface = std::move(surface);
    // The window is registered before Create, so the procedure can already use the handle with
    // SendMessage or PostMessage. A -1 answer undoes the registration.
    s.windows.push_back(hwnd);
    Message create;
    create.hwnd = hwnd;
    create.msg = Msg::Create;
    if (proc(hwnd, create) == -1) {
        Forget(hwnd);
        return nullptr;
    }
    return hwnd;
}

void DestroyWindow(HWND hwnd) {
    // Only a flag; the Destroy message comes out of a later PeekMessage, after the queued
    // messages.
    if (Known(hwnd) && hwnd->alive)
        hwnd->destroyRequested = true;
}

bool IsWindow(HWND hwnd) {
    return Known(hwnd) && hwnd->alive;
}

void InvalidateWindow(HWND hwnd) {
    if (Known(hwnd))
        hwnd->paintRequested = true;
}

// Posts to any known window, even one already destroyed; DispatchMessage then ignores it.
void PostMessage(HWND hwnd, const Message& msg) {
    if (!Known(hwnd))
        return;
    Message m = msg;
    m.hwnd = hwnd;
    S().queue.push_back(m);
}

// Runs the procedure at once, bypassing the queue and the held-state tracking.
intptr_t SendMessage(HWND hwnd, const Message& msg) {
    if (!Known(hwnd) || !hwnd->alive || !hwnd->proc)
        return 0;
    Message m = msg;
    m.hwnd = hwnd;
    return hwnd->proc(hwnd, m);
}

void PostQuitMessage(int code) {
    S().quitRequested = true;
    S().quitCode = code;
}

// Each call returns at most one message, in this order: queued input, then one Destroy, then one
// Paint, then Quit. Returning false ends the turn and clears the press marks.
bool PeekMessage(Message& out) {
    auto& s = S();
    PullBackendEvents();
    if (!s.queue.empty()) {
        if (ReleasesAPressOfThisTurn(s.queue.front())) {
            // The turn ends here (a frame runs) and the release comes in the next one.
            NoteTurnEnded();
            return false;
        }
        out = s.queue.front();
        s.queue.pop_front();
        TrackHeldState(out);
        NotePress(out);
        return true;
    }
    for (HWND w : s.windows) {
        if (w->alive && w->destroyRequested) {
            out = Message{};
            out.hwnd = w;
            out.msg = Msg::Destroy;
            w->destroyRequested = false;
            return true;
        }
    }
    for (HWND w : s.windows) {
        if (w->alive && w->paintRequested) {
            out = Message{};
            out.hwnd = w;
            out.msg = Msg::Paint;
            w->paintRequested = false;
            return true;
        }
    }
    if (s.quitRequested) {
        out = Message{};
        out.msg = Msg::Quit;
        out.code = s.quitCode;
        s.quitRequested = false;
        return true;
    }
    NoteTurnEnded();
    return false;
}

intptr_t DispatchMessage(const Message& msg) {
    HWND hwnd = msg.hwnd;
    if (!Known(hwnd) || !hwnd->alive)
        return 0;
    intptr_t result = hwnd->proc ? hwnd->proc(hwnd, msg) : 0;
    // The procedure sees Destroy while the window still exists; afterwards the handle is freed and
    // Known rejects it.
    if (msg.msg == Msg::Destroy) {
        hwnd->alive = false;
        Forget(hwnd);
    }
    return result;
}

bool IsKeyHeld(Key key) {
    return key < Key::Count && S().keys[static_cast<size_t>(key)];
}

bool IsButtonHeld(MouseButton button) {
    return S().buttons[static_cast<size_t>(button) % 3];
}

void Present(HWND hwnd, const uint32_t* pixels, int width, int height, int pitch, const RECT& dest,
             ChangedRows changed) {
    if (IsWindow(hwnd) && pixels && width > 0 && height > 0)
        hwnd->surface->Present(pixels, width, height, pitch, dest, changed);
}

bool SetFullScreen(HWND hwnd, bool on) {
    return IsWindow(hwnd) && hwnd->surface->SetFullScreen(on);
}

bool IsFullScreen(HWND hwnd) {
    return IsWindow(hwnd) && hwnd->surface->IsFullScreen();
}

void RaiseWindow(HWND hwnd) {
    if (IsWindow(hwnd))
        hwnd->surface->Raise();
}

void ShowCursor(HWND hwnd, bool shown) {
    if (IsWindow(hwnd))
        hwnd->surface->ShowCursor(shown);
}

void WarpCursor(HWND hwnd, int x, int y) {
    if (IsWindow(hwnd))
        hwnd->surface->WarpCursor(x, y);
}

void SetCursorImage(HWND hwnd, const CursorImage* image) {
    if (IsWindow(hwnd))
        hwnd->surface->SetCursorImage(image);
}

void GetClientSize(HWND hwnd, int& width, int& height) {
    // Both sizes are zero when the handle is not a live window.
    width = height = 0;
    if (IsWindow(hwnd))
        hwnd->surface->GetClientSize(width, height);
}

void GetDesktopSize(HWND hwnd, int& width, int& height) {
    width = height = 0;
    if (IsWindow(hwnd))
        hwnd->surface->GetDesktopSize(width, height);
}

int MessageBox(HWND owner, std::string_view text, std::string_view caption, BoxButtons buttons,
               BoxIcon icon) {
    // Without a backend the text goes to stderr and the answer is always kIdOk.
    if (!S().backend) {
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data());
        return kIdOk;
    }
    const int answer = S().backend->MessageBox(Known(owner) ? owner : nullptr, text, caption, buttons, icon);
    // Moves of the pointer made while the box was open may not reach the window, so its current
    // position is posted.
    ReportPointer();
    return answer;
}

int MessageBox(const Dialog& owner, std::string_view text, std::string_view caption, BoxButtons buttons,
               BoxIcon icon) {
    // Without a backend this falls back to the stderr path above.
    if (!S().backend)
        return MessageBox(nullptr, text, caption, buttons, icon);
    return S().backend->MessageBox(owner, text, caption, buttons, icon);
}

int DialogBox(const DialogTemplate& tmpl, DialogProc proc) {
    // -1 without a backend; otherwise the backend's result, followed by a pointer report as for
    // boxes.
    if (!S().backend)
        return -1;
    Dialog dialog(tmpl, proc);
    const int result = S().backend->RunDialog(dialog);
    ReportPointer();
    return result;
}

} // namespace plat
