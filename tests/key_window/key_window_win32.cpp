// A window that logs every keyboard message it gets, decoded into the plug-ins' keyboard callback
// arguments, one line each to the file named on its command line, and paints a box of a known
// colour, so that a test can check both the message loop's keys and the window's picture.
// Esc closes it with exit status 0; 2 means the log could not be opened.
//   key_window.exe LOG_FILE
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "host_emulator/window_key_messages.h"
#include "tests/key_window/key_window.h"

namespace {

namespace kw = tarquel::key_window;

FILE* keyLog = nullptr;

COLORREF ToColorRef(kw::Colour c) { return RGB(c.red, c.green, c.blue); }

const char* MessageName(UINT message) {
  switch (message) {
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP: return "WM_SYSKEYUP";
    default: return "?";
  }
}

void LogKey(UINT message, WPARAM wParam, LPARAM lParam) {
  const tarquel::emu::KeyMessage m = tarquel::emu::DecodeKeyMessage(wParam, lParam);
  std::fprintf(keyLog, "%s key=%u repeats=%u scan=0x%02X extended=%d alt=%d was_down=%d up=%d\n", MessageName(message),
               static_cast<unsigned>(m.key), static_cast<unsigned>(m.repeats), static_cast<unsigned>(m.scanCode),
               static_cast<int>(m.extended), static_cast<int>(m.altHeld), static_cast<int>(m.previouslyDown),
               static_cast<int>(m.released));
  // Line by line, so that a test that gives up on the window still sees how far it got.
  std::fflush(keyLog);
}

void OnKeyDown(HWND window, WPARAM wParam, LPARAM lParam) {
  LogKey(WM_KEYDOWN, wParam, lParam);
  if (wParam == VK_ESCAPE) DestroyWindow(window);
}

void OnPaint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  const RECT box = {kw::kBoxLeft, kw::kBoxTop, kw::kBoxRight, kw::kBoxBottom};
  HBRUSH brush = CreateSolidBrush(ToColorRef(kw::kBoxColour));
  FillRect(dc, &box, brush);
  DeleteObject(brush);
  EndPaint(window, &paint);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      OnKeyDown(window, wParam, lParam);
      return 0;
    case WM_KEYUP:
      LogKey(message, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      LogKey(message, wParam, lParam);
      break;  // the system's own Alt keys (Alt+F4, the window menu) still work
    case WM_PAINT:
      OnPaint(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  if (__argc != 2) return 2;
  keyLog = std::fopen(__argv[1], "w");
  if (keyLog == nullptr) return 2;

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = CreateSolidBrush(ToColorRef(kw::kBackground));
  windowClass.lpszClassName = "TarquelKeyWindow";
  if (RegisterClassA(&windowClass) == 0) return 1;

  // The client area is what the test looks at: the frame goes around it.
  RECT frame = {0, 0, kw::kClientWidth, kw::kClientHeight};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowA(windowClass.lpszClassName, kw::kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG message;
  BOOL got;
  while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  std::fclose(keyLog);
  return got == 0 ? static_cast<int>(message.wParam) : 1;
}
