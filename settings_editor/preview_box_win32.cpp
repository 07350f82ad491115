// The game screen as the settings give it: drawn by the screen renderer, the clock dragged by the
// mouse or moved by the arrow keys (a tenth of a percent; with Shift, a whole one).
#include "settings_editor/preview_box_win32.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "settings_editor/editor_messages_win32.h"
#include "shared/screen_renderer/screen_picture.h"

namespace tarquel::editor {

namespace {

struct PreviewState {
  std::vector<screen::ScreenLine> lines;
  int clockLine = -1;
  screen::ScreenImage image;
  std::vector<unsigned char> pixels;  // the image as a bottom-up-free DIB wants it: BGR rows, 4-byte aligned
  // While the clock is dragged: where in its line the mouse took hold, in pixels from the line's
  // own corner, unrounded, so that the clock moves exactly as far as the mouse.
  struct Grip {
    double x, y;
  };
  std::optional<Grip> grip;
};

// Each box's state, by its window: made with the window, dropped with it.
std::unordered_map<HWND, PreviewState>& States() {
  static std::unordered_map<HWND, PreviewState> states;
  return states;
}

PreviewState& State(HWND preview) { return States().at(preview); }

SIZE ClientSize(HWND preview) {
  RECT area;
  GetClientRect(preview, &area);
  return {area.right, area.bottom};
}

// The clock line's box in fractions of the screen, when there is a clock that has one.
std::optional<screen::ScreenBox> ClockLineBox(HWND preview) {
  const PreviewState& state = State(preview);
  if (state.clockLine < 0 || state.clockLine >= static_cast<int>(state.lines.size())) return std::nullopt;
  return screen::LineBox(state.lines[static_cast<size_t>(state.clockLine)]);
}

// The same in the preview's pixels, every pixel it touches.
std::optional<RECT> ClockBox(HWND preview) {
  const std::optional<screen::ScreenBox> box = ClockLineBox(preview);
  if (!box) return std::nullopt;
  const SIZE size = ClientSize(preview);
  return RECT{static_cast<LONG>(std::floor(box->left * size.cx)), static_cast<LONG>(std::floor(box->top * size.cy)),
              static_cast<LONG>(std::ceil(box->right * size.cx)), static_cast<LONG>(std::ceil(box->bottom * size.cy))};
}

LRESULT OnCreate(HWND preview) {
  States().try_emplace(preview);
  return 0;
}

LRESULT OnDestroy(HWND preview) {
  States().erase(preview);
  return 0;
}

LRESULT OnPaint(HWND preview) {
  PAINTSTRUCT paint;
  HDC canvas = BeginPaint(preview, &paint);
  PreviewState& state = State(preview);
  const SIZE size = ClientSize(preview);
  screen::RenderScreen(state.lines, size.cx, size.cy, state.image);
  const int stride = (size.cx * 3 + 3) & ~3;
  state.pixels.assign(static_cast<size_t>(stride) * size.cy, 0);
  for (int y = 0; y < size.cy; ++y) {
    for (int x = 0; x < size.cx; ++x) {
      const unsigned char* rgb = &state.image.rgb[(static_cast<size_t>(y) * size.cx + x) * 3];
      unsigned char* bgr = &state.pixels[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
      bgr[0] = rgb[2];
      bgr[1] = rgb[1];
      bgr[2] = rgb[0];
    }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.cx;
  info.bmiHeader.biHeight = -size.cy;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(canvas, 0, 0, size.cx, size.cy, 0, 0, 0, size.cy, state.pixels.data(), &info, DIB_RGB_COLORS);
  if (GetFocus() == preview) {
    if (const std::optional<RECT> box = ClockBox(preview)) {
      RECT around = *box;
      InflateRect(&around, 3, 3);
      DrawFocusRect(canvas, &around);
    }
  }
  EndPaint(preview, &paint);
  return 0;
}

LRESULT OnMouseDown(HWND preview, LPARAM lParam) {
  SetFocus(preview);
  const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  const std::optional<RECT> box = ClockBox(preview);
  if (!box || !PtInRect(&*box, at)) return 0;
  const screen::ScreenBox line = *ClockLineBox(preview);
  const SIZE size = ClientSize(preview);
  State(preview).grip = PreviewState::Grip{at.x - line.left * size.cx, at.y - line.top * size.cy};
  SetCapture(preview);
  return 0;
}

LRESULT OnMouseMove(HWND preview, LPARAM lParam) {
  const PreviewState& state = State(preview);
  if (!state.grip) {
    const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    const std::optional<RECT> box = ClockBox(preview);
    SetCursor(LoadCursorW(nullptr, box && PtInRect(&*box, at) ? IDC_SIZEALL : IDC_ARROW));
    return 0;
  }
  const SIZE size = ClientSize(preview);
  const double left = static_cast<short>(LOWORD(lParam)) - state.grip->x;
  const double top = static_cast<short>(HIWORD(lParam)) - state.grip->y;
  const auto tenths = [](double at, LONG across) {
    return static_cast<LPARAM>(std::lround(std::clamp(at / across, 0.0, 1.0) * 1000));
  };
  SendMessageW(GetParent(preview), kClockDragged, static_cast<WPARAM>(tenths(left, size.cx)), tenths(top, size.cy));
  return 0;
}

LRESULT OnMouseUp(HWND preview) {
  if (State(preview).grip) {
    State(preview).grip.reset();
    ReleaseCapture();
  }
  return 0;
}

LRESULT OnCaptureLost(HWND preview) {
  State(preview).grip.reset();
  return 0;
}

LRESULT OnKeyDown(HWND preview, WPARAM key) {
  const int step = (GetKeyState(VK_SHIFT) & 0x8000) != 0 ? 10 : 1;
  int across = 0, down = 0;
  switch (key) {
    case VK_LEFT: across = -step; break;
    case VK_RIGHT: across = step; break;
    case VK_UP: down = -step; break;
    case VK_DOWN: down = step; break;
    default: return DefWindowProcW(preview, WM_KEYDOWN, key, 0);
  }
  SendMessageW(GetParent(preview), kClockNudged, static_cast<WPARAM>(across), static_cast<LPARAM>(down));
  return 0;
}

LRESULT OnFocusChange(HWND preview) {
  InvalidateRect(preview, nullptr, FALSE);
  return 0;
}

// Nothing to erase: the picture covers every pixel, and erasing first would flicker as it is dragged.
LRESULT OnEraseBackground() { return TRUE; }

LRESULT CALLBACK PreviewProcedure(HWND preview, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return OnCreate(preview);
    case WM_DESTROY: return OnDestroy(preview);
    case WM_PAINT: return OnPaint(preview);
    case WM_ERASEBKGND: return OnEraseBackground();
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: return OnMouseDown(preview, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(preview, lParam);
    case WM_LBUTTONUP: return OnMouseUp(preview);
    case WM_CAPTURECHANGED: return OnCaptureLost(preview);
    case WM_KEYDOWN: return OnKeyDown(preview, wParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return OnFocusChange(preview);
    default: return DefWindowProcW(preview, message, wParam, lParam);
  }
}

}  // namespace

void RegisterPreviewBox(HINSTANCE instance) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = PreviewProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kPreviewBoxClass;
  RegisterClassW(&windowClass);
}

void SetPreviewLines(HWND preview, std::vector<screen::ScreenLine> lines, int clockLine) {
  PreviewState& state = State(preview);
  state.lines = std::move(lines);
  state.clockLine = clockLine;
  InvalidateRect(preview, nullptr, FALSE);
}

}  // namespace tarquel::editor
