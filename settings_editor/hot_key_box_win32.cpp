// A box that takes a hot key by its press, as the script host hands keys to the plug-ins.
//
// The plug-ins receive the virtual-key code of every key message the game's window gets, system
// key messages included: F10, and keys pressed with Alt, come as WM_SYSKEYDOWN. So the box takes
// the code of a WM_KEYDOWN or WM_SYSKEYDOWN, whatever else is held. Shift, Ctrl and Alt are keys of
// their own too, but one is taken only when it comes up with no other key pressed meanwhile: held
// for another key (Alt+X gives X) or for the window's keys (Shift+Tab, Ctrl+S), it is no choice of
// the player's. Tab and Esc keep their work in the window (the next control, closing), and Alt+F4
// still closes it.
#include "settings_editor/hot_key_box_win32.h"

#include <string>
#include <unordered_map>

#include "settings_editor/editor_messages_win32.h"
#include "settings_editor/editor_text_win32.h"
#include "shared/keys/key_names.h"

namespace tarquel::editor {

namespace {

struct BoxState {
  uint32_t code = 0;
  WPARAM modifierAlone = 0;  // Shift, Ctrl or Alt, down with no other key since: taken as it comes up
  HFONT font = nullptr;      // the window's, as for every control; the system's until it is given
};

// Each box's state, by its window: made with the window, dropped with it.
std::unordered_map<HWND, BoxState>& States() {
  static std::unordered_map<HWND, BoxState> states;
  return states;
}

BoxState& State(HWND box) { return States().at(box); }

// The window's own keys, which the box leaves to the window.
bool WindowsKey(WPARAM key, bool altHeld) { return key == VK_TAB || key == VK_ESCAPE || (altHeld && key == VK_F4); }

LRESULT OnCreate(HWND box) {
  States().try_emplace(box);
  return 0;
}

LRESULT OnDestroy(HWND box) {
  States().erase(box);
  return 0;
}

LRESULT OnGetDlgCode(LPARAM lParam) {
  const MSG* message = reinterpret_cast<const MSG*>(lParam);
  if (message == nullptr) return DLGC_WANTALLKEYS;
  const bool altHeld = (GetKeyState(VK_MENU) & 0x8000) != 0;
  const bool keyDown = message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN;
  if (keyDown && WindowsKey(message->wParam, altHeld)) return 0;
  // Every other key message is the box's: Alt with a letter is a key here, not a mnemonic for
  // another control.
  return DLGC_WANTMESSAGE;
}

bool Modifier(WPARAM key) { return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU; }

void Take(HWND box, WPARAM key) {
  SendMessageW(GetParent(box), kHotKeyPressed, static_cast<WPARAM>(GetDlgCtrlID(box)), static_cast<LPARAM>(key));
}

LRESULT OnKeyDown(HWND box, WPARAM key, LPARAM lParam) {
  const bool altHeld = (lParam & (1 << 29)) != 0;
  BoxState& state = State(box);
  if (altHeld && key == VK_F4) {
    PostMessageW(GetAncestor(box, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
  }
  if (WindowsKey(key, altHeld)) return 0;
  if (Modifier(key)) {
    state.modifierAlone = key;
    return 0;
  }
  state.modifierAlone = 0;
  Take(box, key);
  return 0;
}

LRESULT OnKeyUp(HWND box, WPARAM key) {
  BoxState& state = State(box);
  if (key == state.modifierAlone) Take(box, key);
  state.modifierAlone = 0;
  return 0;
}

// Another key went to the window meanwhile (Ctrl+S), or the box lost the keyboard: the modifier
// held was no key of the player's choosing.
LRESULT OnCancelMode(HWND box) {
  State(box).modifierAlone = 0;
  return 0;
}

LRESULT OnPaint(HWND box) {
  PAINTSTRUCT paint;
  HDC canvas = BeginPaint(box, &paint);
  RECT area;
  GetClientRect(box, &area);
  const bool focused = GetFocus() == box;
  FillRect(canvas, &area, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  DrawEdge(canvas, &area, EDGE_SUNKEN, BF_RECT);
  const HGDIOBJ font =
      SelectObject(canvas, State(box).font != nullptr ? State(box).font : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(canvas, TRANSPARENT);
  SetTextColor(canvas, GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const keys::KeyInfo key = keys::DescribeKey(State(box).code);
  const std::wstring text =
      focused
          ? L"Press a key..."
          : Wide(key.name + (key.naming == keys::KeyNaming::None ? "" : " (" + std::to_string(State(box).code) + ")"));
  RECT inside = area;
  InflateRect(&inside, -4, 0);
  DrawTextW(canvas, text.c_str(), static_cast<int>(text.size()), &inside, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (focused) DrawFocusRect(canvas, &inside);
  SelectObject(canvas, font);
  EndPaint(box, &paint);
  return 0;
}

LRESULT OnSetFont(HWND box, WPARAM font, LPARAM redraw) {
  State(box).font = reinterpret_cast<HFONT>(font);
  if (redraw != 0) InvalidateRect(box, nullptr, TRUE);
  return 0;
}

LRESULT OnGetFont(HWND box) { return reinterpret_cast<LRESULT>(State(box).font); }

LRESULT OnFocusChange(HWND box) {
  State(box).modifierAlone = 0;
  InvalidateRect(box, nullptr, TRUE);
  return 0;
}

LRESULT OnMouseDown(HWND box) {
  SetFocus(box);
  return 0;
}

LRESULT CALLBACK HotKeyBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return OnCreate(box);
    case WM_DESTROY: return OnDestroy(box);
    case WM_GETDLGCODE: return OnGetDlgCode(lParam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return OnKeyDown(box, wParam, lParam);
    // Taken whole: the system's own handling of Alt and F10 would enter the window's menu.
    case WM_KEYUP:
    case WM_SYSKEYUP: return OnKeyUp(box, wParam);
    case WM_SYSCHAR: return 0;
    case WM_CANCELMODE: return OnCancelMode(box);
    case WM_PAINT: return OnPaint(box);
    case WM_SETFONT: return OnSetFont(box, wParam, lParam);
    case WM_GETFONT: return OnGetFont(box);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return OnFocusChange(box);
    case WM_LBUTTONDOWN: return OnMouseDown(box);
    default: return DefWindowProcW(box, message, wParam, lParam);
  }
}

}  // namespace

void RegisterHotKeyBox(HINSTANCE instance) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = HotKeyBoxProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
  windowClass.lpszClassName = kHotKeyBoxClass;
  RegisterClassW(&windowClass);
}

void SetHotKeyBoxKey(HWND box, uint32_t code) {
  State(box).code = code;
  InvalidateRect(box, nullptr, TRUE);
}

}  // namespace tarquel::editor
