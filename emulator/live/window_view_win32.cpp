// Live play in a window of its own, in the shape of the classic window program.
//
// Live play in a window of its own: the game screen as the plug-ins draw it on the left, the
// world, the keys and what each line reads on the right. One window procedure with a small
// handler per message, a plain message loop that runs the frames between messages, and painting
// only in WM_PAINT. Keyboard messages reach the plug-ins as the game's script host decodes them,
// on the frame loop's thread between frames, as in the game.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "emulator/live/live_views.h"
#include "emulator/live/world_panel.h"
#include "shared/keys/window_key_messages.h"
#include "shared/screen_renderer/colour_tokens.h"
#include "shared/screen_renderer/screen_picture.h"

namespace tarquel::emu {

namespace {

constexpr wchar_t kWindowClass[] = L"TarquelEmulatorWindow";
constexpr int kScreenWidth = kWindowScreenWidth;
constexpr int kScreenHeight = kWindowScreenHeight;
constexpr int kPanelWidth = kWindowPanelWidth;
constexpr int kPanelMargin = 12;
constexpr COLORREF kPanelBackground = RGB(22, 26, 33);
constexpr COLORREF kPanelText = RGB(200, 204, 210);
constexpr COLORREF kPanelHeading = RGB(240, 240, 240);

// The widest a panel's label column grows before a longer label just takes a gap after it.
constexpr int kLabelColumn = 120;

COLORREF ColourOf(screen::TextColour colour) {
  const screen::RgbColour rgb = screen::TextColourRgb(colour);
  return RGB(rgb.r, rgb.g, rgb.b);
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class WindowView {
 public:
  explicit WindowView(LivePlay& play) : play_(play) {}

  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP: return OnKey(window, message, wParam, lParam);
      case WM_PAINT: return OnPaint(window);
      case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
      case WM_CLOSE: return OnClose();
      case WM_DESTROY: PostQuitMessage(0); return 0;
      default: return DefWindowProcW(window, message, wParam, lParam);
    }
  }

 private:
  // Every key goes to the plug-ins. Alt's keys are not handed on to the system, whose menu mode
  // would swallow the keys after a lone Alt; Alt+F4 still closes the window.
  LRESULT OnKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    play_.Key(keys::DecodeKeyMessage(wParam, lParam));
    if (message == WM_SYSKEYDOWN && wParam == VK_F4) PostMessageW(window, WM_CLOSE, 0, 0);
    InvalidateRect(window, nullptr, FALSE);
    return 0;
  }

  // Closing ends the play and leaves the window to go with the process (see PlayInWindow).
  static LRESULT OnClose() {
    PostQuitMessage(0);
    return 0;
  }

  LRESULT OnPaint(HWND window) {
    PAINTSTRUCT paint;
    HDC target = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // Drawn off the window first, so that a frame never shows half painted.
    HDC canvas = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
    HGDIOBJ previous = SelectObject(canvas, bitmap);
    PaintScreen(canvas);
    PaintBelowScreen(canvas, RECT{0, kScreenHeight, kScreenWidth, client.bottom});
    PaintPanel(canvas, RECT{kScreenWidth, 0, client.right, client.bottom});
    BitBlt(target, 0, 0, client.right, client.bottom, canvas, 0, 0, SRCCOPY);
    SelectObject(canvas, previous);
    DeleteObject(bitmap);
    DeleteDC(canvas);
    EndPaint(window, &paint);
    return 0;
  }

  void PaintScreen(HDC canvas) {
    screen::RenderScreen(play_.View().texts, kScreenWidth, kScreenHeight, image_);
    // A device-independent bitmap wants blue, green, red, and rows of whole 32-bit words.
    const int stride = (kScreenWidth * 3 + 3) & ~3;
    pixels_.resize(static_cast<size_t>(stride) * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y) {
      const unsigned char* from = &image_.rgb[static_cast<size_t>(y) * kScreenWidth * 3];
      unsigned char* to = &pixels_[static_cast<size_t>(y) * stride];
      for (size_t x = 0; x < kScreenWidth; ++x) {
        to[x * 3] = from[x * 3 + 2];
        to[x * 3 + 1] = from[x * 3 + 1];
        to[x * 3 + 2] = from[x * 3];
      }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kScreenWidth;
    info.bmiHeader.biHeight = -kScreenHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(canvas, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0, kScreenHeight, pixels_.data(), &info,
                      DIB_RGB_COLORS);
  }

  // The band under the screen, where the panel runs longer than the screen, in the panel's colour.
  static void PaintBelowScreen(HDC canvas, RECT area) {
    HBRUSH background = CreateSolidBrush(kPanelBackground);
    FillRect(canvas, &area, background);
    DeleteObject(background);
  }

  void PaintPanel(HDC canvas, RECT area) {
    HBRUSH background = CreateSolidBrush(kPanelBackground);
    FillRect(canvas, &area, background);
    DeleteObject(background);
    HGDIOBJ font = SelectObject(canvas, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(canvas, TRANSPARENT);
    TEXTMETRICW metrics;
    GetTextMetricsW(canvas, &metrics);
    const int lineHeight = metrics.tmHeight + 2;
    const int left = area.left + kPanelMargin;
    int top = kPanelMargin;
    auto line = [&](const std::string& text, COLORREF colour = kPanelText) {
      SetTextColor(canvas, colour);
      const std::wstring wide = Wide(text);
      TextOutW(canvas, left, top, wide.c_str(), static_cast<int>(wide.size()));
      top += lineHeight;
    };

    auto width = [&](const std::string& text) {
      const std::wstring wide = Wide(text);
      SIZE size{};
      GetTextExtentPoint32W(canvas, wide.c_str(), static_cast<int>(wide.size()), &size);
      return static_cast<int>(size.cx);
    };

    const LiveView& view = play_.View();
    const std::vector<PanelLine> panel = WorldPanel(view);
    int column = 0;
    for (size_t i = 0; i < panel.size(); ++i) {
      const PanelLine& row = panel[i];
      if (row.heading) {
        if (i > 0) top += lineHeight / 2;
        line(row.label, kPanelHeading);
        // The labels of a section share a column, as wide as its widest label up to kLabelColumn.
        column = 0;
        for (size_t k = i + 1; k < panel.size() && !panel[k].heading; ++k)
          column = std::max(column, std::min(width(panel[k].label), kLabelColumn));
        continue;
      }
      SetTextColor(canvas, kPanelText);
      const std::wstring label = Wide(row.label), value = Wide(row.value);
      TextOutW(canvas, left, top, label.c_str(), static_cast<int>(label.size()));
      const int at = row.label.empty() ? left : left + std::max(column, width(row.label)) + 8;
      TextOutW(canvas, at, top, value.c_str(), static_cast<int>(value.size()));
      top += lineHeight;
    }
    top += lineHeight / 2;
    PaintScreenLines(canvas, view, left, area.right - kPanelMargin, top, lineHeight);
    SelectObject(canvas, font);
  }

  // What each line on the screen reads, in its colours, and where it lands.
  static void PaintScreenLines(HDC canvas, const LiveView& view, int left, int right, int& top, int lineHeight) {
    SetTextColor(canvas, kPanelHeading);
    const std::wstring heading = L"On the screen";
    TextOutW(canvas, left, top, heading.c_str(), static_cast<int>(heading.size()));
    top += lineHeight;
    if (view.texts.empty()) {
      SetTextColor(canvas, kPanelText);
      const std::wstring nothing = L"(nothing drawn)";
      TextOutW(canvas, left, top, nothing.c_str(), static_cast<int>(nothing.size()));
      top += lineHeight;
    }
    for (const screen::ScreenLine& text : view.texts) {
      int x = left;
      for (const screen::ColouredRun& run : screen::ColourRuns(text.text)) {
        SetTextColor(canvas, ColourOf(run.colour));
        const std::wstring wide = Wide(run.text);
        TextOutW(canvas, x, top, wide.c_str(), static_cast<int>(wide.size()));
        SIZE size{};
        GetTextExtentPoint32W(canvas, wide.c_str(), static_cast<int>(wide.size()), &size);
        x += size.cx;
      }
      top += lineHeight;
      SetTextColor(canvas, kPanelText);
      // Where it lands, wrapped at spaces to the panel's width.
      const std::wstring place = Wide(screen::LegendOf(text).place);
      size_t at = 0;
      while (at < place.size()) {
        size_t end = place.size();
        SIZE size{};
        while (GetTextExtentPoint32W(canvas, place.c_str() + at, static_cast<int>(end - at), &size) &&
               left + 12 + size.cx > right) {
          const size_t space = place.rfind(L' ', end - 1);
          if (space == std::wstring::npos || space <= at) break;
          end = space;
        }
        TextOutW(canvas, left + 12, top, place.c_str() + at, static_cast<int>(end - at));
        top += lineHeight;
        at = end + 1;
      }
    }
  }

  LivePlay& play_;
  screen::ScreenImage image_;
  std::vector<unsigned char> pixels_;
};

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* view = reinterpret_cast<WindowView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return view != nullptr ? view->Handle(window, message, wParam, lParam)
                         : DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// The window goes with the process; nothing to put back.
void AbandonView() {}

int PlayInWindow(LivePlay& play, std::ostream& problems) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame{0, 0, kScreenWidth + kPanelWidth, kWindowHeight};
  AdjustWindowRect(&frame, style, FALSE);
  WindowView view(play);
  const std::wstring title = Wide(kWindowTitle);
  HWND window = CreateWindowExW(0, kWindowClass, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, &view);
  if (window == nullptr) {
    problems << "tarquel-emulator: cannot open a window here (is there a display?); the Linux build plays in the "
                "terminal\n";
    return 2;
  }
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);

  MSG message;
  bool closed = false;
  while (!closed && !play.Over()) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        closed = true;
        break;
      }
      DispatchMessageW(&message);
    }
    if (closed || play.Over()) break;
    if (play.RunDueFrame()) InvalidateRect(window, nullptr, FALSE);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(play.UntilNextFrame().count()), QS_ALLINPUT);
  }
  // The window goes when the process ends, moments later, rather than now: under Wine, hiding a
  // window (as destroying it does) waits up to 2 s for the window manager to confirm, and without
  // one (a virtual display, a bare X server) every close took those 2 s. Nothing reaches the view
  // from here on.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return 0;
}

}  // namespace tarquel::emu
