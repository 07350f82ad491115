// Live play in a window of its own: the game screen as the plug-ins draw it on the left, the
// world, the keys and what each line reads on the right. One window procedure with a small
// handler per message, a plain message loop that runs the frames between messages, and painting
// only in WM_PAINT. Keyboard messages reach the plug-ins as the game's script host decodes them,
// on the frame loop's thread between frames, as in the game.
#include <windows.h>

#include <string>
#include <vector>

#include "host_emulator/colour_tokens.h"
#include "host_emulator/key_names.h"
#include "host_emulator/live_views.h"
#include "host_emulator/window_key_messages.h"
#include "screen_renderer/screen_picture.h"

namespace tarquel::emu {

namespace {

// Class name registered in PlayInWindow and passed to CreateWindowExW; the two must match.
constexpr wchar_t kWindowClass[] = L"TarquelEmulatorWindow";
// Screen and panel sizes come from shared window constants, so the client area is screen width
// plus panel width by screen height.
constexpr int kScreenWidth = kWindowScreenWidth;
constexpr int kScreenHeight = kWindowScreenHeight;
constexpr int kPanelWidth = kWindowPanelWidth;
constexpr int kPanelMargin = 12;
constexpr COLORREF kPanelBackground = RGB(22, 26, 33);
constexpr COLORREF kPanelText = RGB(200, 204, 210);
constexpr COLORREF kPanelHeading = RGB(240, 240, 240);

// Maps a colour run's name to the screen renderer's RGB for it, so the panel matches the game
// screen; any other name, the empty one included, gives white.
COLORREF ColourOf(const std::string& name) {
  screen::TextColour colour = screen::TextColour::White;
  if (name == "green")
    colour = screen::TextColour::Green;
  else if (name == "yellow")
    colour = screen::TextColour::Yellow;
  else if (name == "red")
    colour = screen::TextColour::Red;
  const screen::RgbColour rgb = screen::TextColourRgb(colour);
  return RGB(rgb.r, rgb.g, rgb.b);
}

// Widens byte by byte with no code-page conversion: each char becomes one wchar_t of the same
// value.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Pads to two digits for the clock: 7 gives "07", 12 gives "12".
std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// Holds what outlives a single message: the play, and the rendered screen and pixel buffer, both
// reused on every paint so their storage is kept. The window procedure finds it through the
// window's user data.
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
      // Returning nonzero tells Windows the background is erased, so nothing clears the window
      // between paints and it does not flicker.
      case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
      // Posts WM_QUIT, which ends PlayInWindow's message loop.
      case WM_DESTROY: PostQuitMessage(0); return 0;
      default: return DefWindowProcW(window, message, wParam, lParam);
    }
  }

 private:
  // Every key goes to the plug-ins. Alt's keys are not handed on to the system, whose menu mode
  // would swallow the keys after a lone Alt; Alt+F4 still closes the window.
  LRESULT OnKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    play_.Key(DecodeKeyMessage(wParam, lParam));
    // Since system keys never reach DefWindowProcW, Alt+F4 would not close the window by itself;
    // the close is posted here, after the plug-ins have seen the key.
    if (message == WM_SYSKEYDOWN && wParam == VK_F4) PostMessageW(window, WM_CLOSE, 0, 0);
    // A key can end the play; destroying the window then leads, through WM_DESTROY, to the WM_QUIT
    // that stops the loop.
    if (play_.Over()) DestroyWindow(window);
    // The panel lists the keys given to the plug-ins, so every key repaints; FALSE because
    // painting covers every pixel.
    InvalidateRect(window, nullptr, FALSE);
    return 0;
  }

  LRESULT OnPaint(HWND window) {
    PAINTSTRUCT paint;
    HDC target = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // Drawn off the window first, so that a frame never shows half painted.
    HDC canvas = CreateCompatibleDC(target);
    // Made compatible with the window's DC, not with canvas: a new memory DC holds a monochrome
    // bitmap and would give a monochrome picture.
    HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
    // The old bitmap is put back before the new one is deleted; a bitmap still selected into a DC
    // cannot be deleted.
    HGDIOBJ previous = SelectObject(canvas, bitmap);
    PaintScreen(canvas);
    PaintPanel(canvas, RECT{kScreenWidth, 0, client.right, client.bottom});
    BitBlt(target, 0, 0, client.right, client.bottom, canvas, 0, 0, SRCCOPY);
    SelectObject(canvas, previous);
    DeleteObject(bitmap);
    DeleteDC(canvas);
    EndPaint(window, &paint);
    return 0;
  }

  void PaintScreen(HDC canvas) {
    std::vector<screen::ScreenLine> lines;
    // Only scaleY reaches the renderer as the line's size; scaleX and the edge arguments are not
    // drawn.
    for (const DrawnText& text : play_.View().texts)
      lines.push_back({text.text, text.scaleY, text.centred, text.x, text.y});
    screen::RenderScreen(lines, kScreenWidth, kScreenHeight, image_);
    // A device-independent bitmap wants blue, green, red, and rows of whole 32-bit words.
    const int stride = (kScreenWidth * 3 + 3) & ~3;
    pixels_.resize(static_cast<size_t>(stride) * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y) {
      const unsigned char* from = &image_.rgb[static_cast<size_t>(y) * kScreenWidth * 3];
      unsigned char* to = &pixels_[static_cast<size_t>(y) * stride];
      for (int x = 0; x < kScreenWidth; ++x) {
        // The renderer writes red, green, blue; the bytes are swapped into blue, green, red.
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

    const LiveView& view = play_.View();
    const GameWorld& world = view.world;
    line("The world", kPanelHeading);
    line(std::string("Player: ") + (world.inVehicle ? "in vehicle " + std::to_string(world.vehicle) : "on foot"));
    line(std::string("Vehicle: ") + (world.vehicleStopped ? "stopped" : "moving"));
    line(std::string("Trailer: ") + (world.trailerAttached ? "hitched, " + std::to_string(world.trailer) +
                                                                 (world.trailerStopped ? ", stopped" : ", moving")
                                                           : "none"));
    line("Game clock: " + TwoDigits(world.clockHours) + ":" + TwoDigits(world.clockMinutes));
    std::string lights;
    for (int32_t vehicle : view.brakeLights) lights += " " + std::to_string(vehicle);
    line("Brake lights set:" + (lights.empty() ? std::string(" none") : lights));
    top += lineHeight / 2;

    line("On the screen", kPanelHeading);
    if (view.texts.empty()) line("(nothing drawn)");
    for (const DrawnText& text : view.texts) {
      int x = left;
      // The runs of one drawn text sit side by side, each placed after the measured width of the
      // one before, in its token's colour.
      for (const ColouredRun& run : ColourRuns(text.text)) {
        SetTextColor(canvas, ColourOf(run.colour));
        const std::wstring wide = Wide(run.text);
        TextOutW(canvas, x, top, wide.c_str(), static_cast<int>(wide.size()));
        SIZE size{};
        GetTextExtentPoint32W(canvas, wide.c_str(), static_cast<int>(wide.size()), &size);
        x += size.cx;
      }
      top += lineHeight;
      char place[128];
      // Positions are fractions of the screen, shown as percentages: x 0.89 gives "89.0 % across".
      snprintf(place, sizeof place, "  at %.1f %% across, %.1f %% down, scale %.2g%s", text.x * 100.0, text.y * 100.0,
               static_cast<double>(text.scaleY), text.centred != 0 ? ", centred" : "");
      line(place);
    }
    top += lineHeight / 2;

    line("Keys", kPanelHeading);
    for (const WorldKey& key : WorldKeys()) line(std::string(key.label) + "    " + key.does);
    line("Esc  quit");
    line("Every key reaches the plug-ins too: their");
    line("hot keys are Page Up and F12 unless set otherwise.");
    top += lineHeight / 2;

    line("Keys given to the plug-ins", kPanelHeading);
    for (const std::string& key : view.recentKeys) line(key);
    SelectObject(canvas, font);
  }

  LivePlay& play_;
  screen::ScreenImage image_;
  std::vector<unsigned char> pixels_;
};

// WM_NCCREATE carries the WindowView passed to CreateWindowExW, stored here in the window's user
// data; messages arriving before it find a null pointer and go to DefWindowProcW.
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
  // AdjustWindowRect grows the rectangle by this style's caption and borders, so the client area,
  // not the whole window, is screen plus panel wide.
  RECT frame{0, 0, kScreenWidth + kPanelWidth, kScreenHeight};
  AdjustWindowRect(&frame, style, FALSE);
  // The view lives on this stack frame, which outlasts the window: the window is destroyed before
  // returning.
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
  // Each turn drains every pending message, then runs a frame if one is due and sleeps until the
  // next frame or any input.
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
    // The timeout is UntilNextFrame's count taken as milliseconds; QS_ALLINPUT ends the wait early
    // for any message, so keys are not held back to the next frame.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(play.UntilNextFrame().count()), QS_ALLINPUT);
  }
  // The window may already be gone, destroyed through a key or closing; when the play ended in a
  // frame it still exists.
  if (IsWindow(window)) DestroyWindow(window);
  return 0;
}

}  // namespace tarquel::emu
