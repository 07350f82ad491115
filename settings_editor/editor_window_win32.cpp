// The editor's window: both plug-ins' settings, their preview and the checker's warnings.
//
// One window procedure with one handler per message, as every window of ours. The settings live
// in EditorSettings' terms (editor_settings.h): what the plug-ins read at opening (`read`), what
// the player has set since (`wanted`); the window shows them and hands every action to them. The
// warnings are the checker's, for the files as saving would leave them, checked a moment after
// the last change so that a drag stays smooth.
#include "settings_editor/editor_window_win32.h"

#include <ctime>
#include <string>
#include <vector>

#include "settings_editor/editor_messages_win32.h"
#include "settings_editor/editor_settings.h"
#include "settings_editor/editor_text_win32.h"
#include "settings_editor/hot_key_box_win32.h"
#include "settings_editor/preview_box_win32.h"
#include "shared/keys/key_names.h"

namespace tarquel::editor {

namespace {

namespace fs = std::filesystem;

enum Control : int {
  kFolderLabel = 100,
  kPreviewLabel,
  kPreview,
  kShowGameClock,
  kShowRealClock,
  kShowNoClock,
  kNoticeOn,
  kNoticeOff,
  kNoNotice,
  kClockGroup,
  kClockKeyLabel,
  kClockKey,
  kXLabel,
  kX,
  kXUnit,
  kYLabel,
  kY,
  kYUnit,
  kClockHint,
  kHaltGlimmerGroup,
  kHaltGlimmerKeyLabel,
  kHaltGlimmerKey,
  kEnableAtStart,
  kWarningsLabel,
  kWarnings,
  kStatus,
  kSave,
  kClose = IDCANCEL,  // Esc, through the dialog keys, is the Close button
};

constexpr UINT_PTR kCheckTimer = 1;
constexpr UINT kCheckDelayMs = 150;
constexpr int kClientWidth = 960;
constexpr int kClientHeight = 600;
// The preview, 16:9.
constexpr int kPreviewLeft = 12, kPreviewTop = 56, kPreviewWidth = 640, kPreviewHeight = 360;
constexpr wchar_t kWindowClass[] = L"TarquelSettingsEditor";
constexpr check::ClockTime kPreviewGameTime{7, 5};

std::wstring WindowText(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string KeyWords(uint32_t code) {
  const keys::KeyInfo key = keys::DescribeKey(code);
  return key.naming == keys::KeyNaming::None ? key.name : key.name + " (" + std::to_string(code) + ")";
}

check::ClockTime LocalTimeNow() {
  const time_t now = time(nullptr);
  struct tm local {};
  if (localtime_s(&local, &now) != 0) return {};
  return {local.tm_hour, local.tm_min};
}

// Everything the window keeps.
struct Editor {
  fs::path folder;
  SettingsValues read;         // what the plug-ins read from the files now
  SettingsValues wanted;       // what the player has set
  check::FolderReport report;  // the checker's, for the files as saving would leave them
  check::ClockShown clockShown = check::ClockShown::GameClock;
  check::NoticeShown noticeShown = check::NoticeShown::Nothing;
  bool fillingFields = false;  // the window is writing the fields itself: no player's change
  HACCEL keys = nullptr;
  HFONT font = nullptr;

  bool Unsaved() const { return !(wanted == read); }
};

Editor& State(HWND window) { return *reinterpret_cast<Editor*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

HWND Item(HWND window, int id) { return GetDlgItem(window, id); }

HWND Make(HWND window, const wchar_t* kind, const wchar_t* text, DWORD style, int id, int x, int y, int width,
          int height, DWORD extended = 0) {
  HWND control = CreateWindowExW(extended, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(State(window).font), TRUE);
  return control;
}

// The controls, in the order Tab visits them.
void MakeControls(HWND window) {
  const Editor& editor = State(window);
  Make(window, L"STATIC", (L"Game folder: " + editor.folder.wstring()).c_str(), SS_LEFT | SS_PATHELLIPSIS, kFolderLabel,
       12, 10, kClientWidth - 24, 18);
  Make(window, L"STATIC", L"Pre&view: drag the clock, or move it with the arrow keys (with Shift, 1 % a step)", SS_LEFT,
       kPreviewLabel, kPreviewLeft, 36, kPreviewWidth, 18);
  Make(window, kPreviewBoxClass, L"", WS_TABSTOP, kPreview, kPreviewLeft, kPreviewTop, kPreviewWidth, kPreviewHeight);
  const int row = kPreviewTop + kPreviewHeight + 10;
  Make(window, L"BUTTON", L"&Game clock", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kShowGameClock, 12, row, 110, 20);
  Make(window, L"BUTTON", L"&Real clock", BS_AUTORADIOBUTTON, kShowRealClock, 124, row, 100, 20);
  Make(window, L"BUTTON", L"&No clock", BS_AUTORADIOBUTTON, kShowNoClock, 226, row, 90, 20);
  Make(window, L"BUTTON", L"HaltGlimmer O&N", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, kNoticeOn, 340, row, 120, 20);
  Make(window, L"BUTTON", L"HaltGlimmer O&FF", BS_AUTORADIOBUTTON, kNoticeOff, 462, row, 120, 20);
  Make(window, L"BUTTON", L"No no&tice", BS_AUTORADIOBUTTON, kNoNotice, 584, row, 80, 20);

  const int left = kPreviewLeft + kPreviewWidth + 16, width = kClientWidth - left - 12;
  Make(window, L"BUTTON", L"Tarquel Clock", BS_GROUPBOX | WS_GROUP, kClockGroup, left, 36, width, 148);
  Make(window, L"STATIC", L"Hot &key:", SS_LEFT, kClockKeyLabel, left + 12, 62, 70, 18);
  Make(window, kHotKeyBoxClass, L"", WS_TABSTOP, kClockKey, left + 90, 58, width - 102, 24);
  Make(window, L"STATIC", L"&X across:", SS_LEFT, kXLabel, left + 12, 98, 70, 18);
  Make(window, L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, kX, left + 90, 94, 70, 22, WS_EX_CLIENTEDGE);
  Make(window, L"STATIC", L"%", SS_LEFT, kXUnit, left + 164, 98, 20, 18);
  Make(window, L"STATIC", L"&Y down:", SS_LEFT, kYLabel, left + 12, 128, 70, 18);
  Make(window, L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, kY, left + 90, 124, 70, 22, WS_EX_CLIENTEDGE);
  Make(window, L"STATIC", L"%", SS_LEFT, kYUnit, left + 164, 128, 20, 18);
  Make(window, L"STATIC", L"of the screen, to its top-left corner", SS_LEFT, kClockHint, left + 12, 156, width - 24,
       18);

  Make(window, L"BUTTON", L"Tarquel HaltGlimmer", BS_GROUPBOX | WS_GROUP, kHaltGlimmerGroup, left, 194, width, 90);
  Make(window, L"STATIC", L"Hot k&ey:", SS_LEFT, kHaltGlimmerKeyLabel, left + 12, 220, 70, 18);
  Make(window, kHotKeyBoxClass, L"", WS_TABSTOP, kHaltGlimmerKey, left + 90, 216, width - 102, 24);
  Make(window, L"BUTTON", L"On &at the game's start", BS_AUTOCHECKBOX | WS_TABSTOP, kEnableAtStart, left + 12, 252,
       width - 24, 20);

  Make(window, L"STATIC", L"&Warnings, as tarquel-check gives them:", SS_LEFT, kWarningsLabel, left, 294, width, 18);
  Make(window, L"EDIT", L"", ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_TABSTOP, kWarnings, left, 314, width, 226,
       WS_EX_CLIENTEDGE);

  Make(window, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, kStatus, 12, kClientHeight - 76, kPreviewWidth, 64);
  Make(window, L"BUTTON", L"&Save", BS_PUSHBUTTON | WS_TABSTOP, kSave, kClientWidth - 204, kClientHeight - 40, 90, 28);
  Make(window, L"BUTTON", L"&Close", BS_PUSHBUTTON | WS_TABSTOP, kClose, kClientWidth - 102, kClientHeight - 40, 90,
       28);
}

void SetStatus(HWND window, const std::string& text) { SetWindowTextW(Item(window, kStatus), Wide(text).c_str()); }

void UpdateTitle(HWND window) {
  const Editor& editor = State(window);
  const std::wstring title =
      (editor.Unsaved() ? L"*" : L"") + std::wstring(kEditorTitle) + L" - " + editor.folder.wstring();
  SetWindowTextW(window, title.c_str());
}

// What the preview shows: the wanted place at once, the rest as last checked.
void UpdatePreview(HWND window) {
  const Editor& editor = State(window);
  check::FolderReport shown = editor.report;
  shown.clockX = static_cast<float>(PercentValue(editor.wanted.xCoord)) * 0.01f;
  shown.clockY = static_cast<float>(PercentValue(editor.wanted.yCoord)) * 0.01f;
  const std::vector<screen::ScreenLine> lines =
      check::PreviewScreen(shown, editor.clockShown, editor.noticeShown, kPreviewGameTime, LocalTimeNow());
  SetPreviewLines(Item(window, kPreview), lines, editor.clockShown == check::ClockShown::Nothing ? -1 : 0);
}

void FillFields(HWND window) {
  Editor& editor = State(window);
  editor.fillingFields = true;
  SetHotKeyBoxKey(Item(window, kClockKey), editor.wanted.switchClockKey);
  SetHotKeyBoxKey(Item(window, kHaltGlimmerKey), editor.wanted.disableKey);
  SetWindowTextW(Item(window, kX), Wide(editor.wanted.xCoord).c_str());
  SetWindowTextW(Item(window, kY), Wide(editor.wanted.yCoord).c_str());
  const int32_t start = editor.wanted.enableAtStart;
  SendMessageW(Item(window, kEnableAtStart), BM_SETCHECK,
               start == 1 ? BST_CHECKED : (start == 0 ? BST_UNCHECKED : BST_INDETERMINATE), 0);
  editor.fillingFields = false;
}

void ShowWarnings(HWND window) {
  const check::FolderReport& report = State(window).report;
  std::string text;
  auto add = [&](const std::string& whose, const std::vector<check::Warning>& warnings) {
    for (const check::Warning& warning : warnings)
      text += (text.empty() ? "" : "\r\n\r\n") + (whose.empty() ? "" : whose + ": ") + warning.text;
  };
  if (!report.folderProblem.empty()) text = "The folder cannot be checked: " + report.folderProblem;
  add("", report.warnings);
  add(report.clock.plugin, report.clock.warnings);
  add(report.haltGlimmer.plugin, report.haltGlimmer.warnings);
  if (text.empty()) text = "No warnings: the plug-ins will do what these settings say.";
  SetWindowTextW(Item(window, kWarnings), Wide(text).c_str());
}

// The checker's look at the files as saving would leave them.
void Check(HWND window) {
  Editor& editor = State(window);
  KillTimer(window, kCheckTimer);
  editor.report = check::CheckGameFolder(editor.folder, PendingFiles(editor.folder, editor.read, editor.wanted));
  ShowWarnings(window);
  UpdatePreview(window);
}

// After any change the player makes.
void Changed(HWND window) {
  UpdateTitle(window);
  UpdatePreview(window);
  SetTimer(window, kCheckTimer, kCheckDelayMs, nullptr);
}

std::string ReadBackWords(const SettingsValues& values) {
  return "Tarquel Clock's key " + KeyWords(values.switchClockKey) + ", the clock at " + values.xCoord +
         " % across and " + values.yCoord + " % down; Tarquel HaltGlimmer's key " + KeyWords(values.disableKey) +
         (values.enableAtStart == 1 ? ", on" : ", off") + " at the game's start.";
}

// Writes what changed; true when everything is saved.
bool Save(HWND window) {
  Editor& editor = State(window);
  if (!editor.Unsaved()) {
    SetStatus(window, "Nothing to save: the files hold these settings already.");
    return true;
  }
  const std::pair<const char*, std::vector<profile::SettingValue>> files[] = {
      {kClockFile, ClockChanges(editor.read, editor.wanted)},
      {kHaltGlimmerFile, HaltGlimmerChanges(editor.read, editor.wanted)}};
  for (const auto& [file, changes] : files) {
    if (changes.empty()) continue;
    const FileBytes now = ReadFileBytes(editor.folder / file);
    Problem problem = now.problem;
    if (!problem)
      problem =
          profile::SaveSettingsFile(editor.folder / file, profile::WriteSettings(now.bytes.value_or(""), changes));
    if (problem) {
      const std::wstring message =
          Wide(*problem + "\n\nNothing of it was saved; your settings are still here to save.");
      MessageBoxW(window, message.c_str(), kEditorTitle, MB_OK | MB_ICONWARNING);
      SetStatus(window, "Not saved: " + *problem);
      return false;
    }
  }
  // Read back through the system's own profile functions, as the plug-ins will read the files.
  editor.report = check::CheckGameFolder(editor.folder);
  editor.read = ValuesRead(editor.report);
  if (editor.read == editor.wanted) {
    SetStatus(window, "Saved. Read back as the plug-ins will read it: " + ReadBackWords(editor.read));
  } else {
    SetStatus(window,
              "Saved, but the plug-ins will read something else: " + ReadBackWords(editor.read) + " See the warnings.");
  }
  UpdateTitle(window);
  ShowWarnings(window);
  UpdatePreview(window);
  return editor.read == editor.wanted;
}

// --- the messages ---

LRESULT OnCreate(HWND window, const CREATESTRUCTW& create) {
  auto* editor = new Editor;
  editor->folder = *static_cast<const fs::path*>(create.lpCreateParams);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  editor->font = CreateFontIndirectW(&metrics.lfMessageFont);
  ACCEL save{FCONTROL | FVIRTKEY, 'S', kSave};
  editor->keys = CreateAcceleratorTableW(&save, 1);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(editor));
  MakeControls(window);
  editor->report = check::CheckGameFolder(editor->folder);
  editor->read = editor->wanted = ValuesRead(editor->report);
  FillFields(window);
  SendMessageW(Item(window, kShowGameClock), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(Item(window, kNoNotice), BM_SETCHECK, BST_CHECKED, 0);
  ShowWarnings(window);
  UpdatePreview(window);
  UpdateTitle(window);
  SetStatus(window, "Set a hot key by clicking its box and pressing the key. Save with Ctrl+S.");
  return 0;
}

LRESULT OnHotKeyPressed(HWND window, int box, uint32_t code) {
  Editor& editor = State(window);
  if (const Problem problem = CanStoreHotKey(code)) {
    SetStatus(window, "Not taken: " + *problem + ".");
    return 0;
  }
  (box == kClockKey ? editor.wanted.switchClockKey : editor.wanted.disableKey) = code;
  SetHotKeyBoxKey(Item(window, box), code);
  SetStatus(window, (box == kClockKey ? "Tarquel Clock's" : "Tarquel HaltGlimmer's") + std::string(" hot key: ") +
                        KeyWords(code) + ".");
  Changed(window);
  return 0;
}

void SetPlace(HWND window, const std::string& x, const std::string& y) {
  Editor& editor = State(window);
  editor.wanted.xCoord = x;
  editor.wanted.yCoord = y;
  editor.fillingFields = true;
  SetWindowTextW(Item(window, kX), Wide(x).c_str());
  SetWindowTextW(Item(window, kY), Wide(y).c_str());
  editor.fillingFields = false;
  Changed(window);
}

LRESULT OnClockDragged(HWND window, WPARAM xTenths, LPARAM yTenths) {
  SetPlace(window, PercentAt(static_cast<double>(xTenths), 1000), PercentAt(static_cast<double>(yTenths), 1000));
  return 0;
}

LRESULT OnClockNudged(HWND window, WPARAM across, LPARAM down) {
  const Editor& editor = State(window);
  SetPlace(window, NudgedPercent(editor.wanted.xCoord, static_cast<int>(static_cast<INT_PTR>(across))),
           NudgedPercent(editor.wanted.yCoord, static_cast<int>(down)));
  return 0;
}

void OnPlaceTyped(HWND window, int field) {
  Editor& editor = State(window);
  if (editor.fillingFields) return;
  const std::string text = Narrow(WindowText(Item(window, field)));
  if (const Problem problem = CheckPercentText(text, field == kX ? Axis::X : Axis::Y)) {
    SetStatus(window, "Not taken: " + *problem + ".");
    return;
  }
  (field == kX ? editor.wanted.xCoord : editor.wanted.yCoord) = text;
  SetStatus(window, "");
  Changed(window);
}

// A field left with a text it did not take shows again the place in use, the one saving writes,
// so that it never shows what will not be saved.
void OnPlaceLeft(HWND window, int field) {
  Editor& editor = State(window);
  const std::string text = Narrow(WindowText(Item(window, field)));
  const Problem problem = CheckPercentText(text, field == kX ? Axis::X : Axis::Y);
  if (!problem) return;
  const std::string& kept = field == kX ? editor.wanted.xCoord : editor.wanted.yCoord;
  editor.fillingFields = true;
  SetWindowTextW(Item(window, field), Wide(kept).c_str());
  editor.fillingFields = false;
  SetStatus(window, "Not taken: " + *problem + ". It stays " + kept + " %.");
}

void OnStartClicked(HWND window) {
  Editor& editor = State(window);
  editor.wanted.enableAtStart = SendMessageW(Item(window, kEnableAtStart), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  Changed(window);
}

LRESULT OnCommand(HWND window, int id, int notification) {
  Editor& editor = State(window);
  switch (id) {
    case kX:
    case kY:
      if (notification == EN_CHANGE) OnPlaceTyped(window, id);
      if (notification == EN_KILLFOCUS) OnPlaceLeft(window, id);
      break;
    case kEnableAtStart: OnStartClicked(window); break;
    case kShowGameClock:
      editor.clockShown = check::ClockShown::GameClock;
      UpdatePreview(window);
      break;
    case kShowRealClock:
      editor.clockShown = check::ClockShown::RealClock;
      UpdatePreview(window);
      break;
    case kShowNoClock:
      editor.clockShown = check::ClockShown::Nothing;
      UpdatePreview(window);
      break;
    case kNoticeOn:
      editor.noticeShown = check::NoticeShown::On;
      UpdatePreview(window);
      break;
    case kNoticeOff:
      editor.noticeShown = check::NoticeShown::Off;
      UpdatePreview(window);
      break;
    case kNoNotice:
      editor.noticeShown = check::NoticeShown::Nothing;
      UpdatePreview(window);
      break;
    case kSave: Save(window); break;
    case kClose: PostMessageW(window, WM_CLOSE, 0, 0); break;
    default: break;
  }
  return 0;
}

// The dialog keys move the focus for a label's mnemonic by asking the window for the label, then for
// the control after it. Only a dialog box's own procedure answers that, and this window is none:
// without this, Alt with a label's letter would go nowhere.
LRESULT OnNextControl(HWND window, WPARAM which, LPARAM named) {
  HWND control = LOWORD(named) != 0 ? reinterpret_cast<HWND>(which) : GetNextDlgTabItem(window, GetFocus(), which != 0);
  if (control == nullptr) return 0;
  // A field reached from the keyboard is taken whole, ready to be typed over, as in a dialog box.
  if ((SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) SendMessageW(control, EM_SETSEL, 0, -1);
  SetFocus(control);
  return 0;
}

LRESULT OnTimer(HWND window, UINT_PTR timer) {
  if (timer == kCheckTimer) Check(window);
  return 0;
}

LRESULT OnClose(HWND window) {
  if (State(window).Unsaved()) {
    const int answer = MessageBoxW(window, L"Save the changed settings before closing?", kEditorTitle,
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL || (answer == IDYES && !Save(window))) return 0;
  }
  // The window goes with the process: destroying it first would only cost time (under Wine with
  // no window manager, 2 s), and nothing of it needs putting away.
  PostQuitMessage(0);
  return 0;
}

LRESULT OnDestroy(HWND window) {
  Editor* editor = &State(window);
  DestroyAcceleratorTable(editor->keys);
  DeleteObject(editor->font);
  delete editor;
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  PostQuitMessage(0);
  return 0;
}

LRESULT CALLBACK EditorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return OnCreate(window, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_COMMAND: return OnCommand(window, LOWORD(wParam), HIWORD(wParam));
    case kHotKeyPressed: return OnHotKeyPressed(window, static_cast<int>(wParam), static_cast<uint32_t>(lParam));
    case kClockDragged: return OnClockDragged(window, wParam, lParam);
    case kClockNudged: return OnClockNudged(window, wParam, lParam);
    case WM_NEXTDLGCTL: return OnNextControl(window, wParam, lParam);
    case WM_TIMER: return OnTimer(window, wParam);
    case WM_CLOSE: return OnClose(window);
    case WM_DESTROY: return OnDestroy(window);
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

HWND OpenEditorWindow(HINSTANCE instance, const fs::path& folder, int show) {
  RegisterHotKeyBox(instance);
  RegisterPreviewBox(instance);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = EditorProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRect(&frame, style, FALSE);
  HWND window = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, kEditorTitle, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                                const_cast<fs::path*>(&folder));
  if (window == nullptr) return nullptr;
  ShowWindow(window, show);
  UpdateWindow(window);
  SetFocus(GetDlgItem(window, kClockKey));
  return window;
}

bool HandleEditorKeys(HWND window, MSG& message) {
  if (GetWindowLongPtrW(window, GWLP_USERDATA) == 0) return false;
  wchar_t focusClass[64] = {};
  GetClassNameW(GetFocus(), focusClass, 64);
  const bool takingKey = std::wstring(focusClass) == kHotKeyBoxClass;
  // Ctrl+S saves wherever the keyboard is: a player saves right after pressing a hot key. A box
  // saw the Ctrl go down, and is told that it was the window's.
  if (TranslateAcceleratorW(window, State(window).keys, &message)) {
    if (takingKey) SendMessageW(GetFocus(), WM_CANCELMODE, 0, 0);
    return true;
  }
  // Alt with a letter is no mnemonic in a box: the dialog keys would take the letter's WM_SYSCHAR
  // for one whatever the box says it wants, so it goes to the box, which drops it.
  if (takingKey && message.message == WM_SYSCHAR) return false;
  return IsDialogMessageW(window, &message) != FALSE;
}

}  // namespace tarquel::editor
