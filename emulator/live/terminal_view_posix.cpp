// Live play in the terminal, drawn and read with ncurses.
//
// Live play in the terminal, drawn and read with ncurses: the screen as a grid of coloured cells
// with what each line reads under it, and beside it the world and the keys. A terminal reports
// key presses only, so each typed key reaches the plug-ins as a press and at once a release.
#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/live/live_views.h"
#include "emulator/live/world_panel.h"
#include "shared/keys/key_message.h"
#include "shared/screen_renderer/colour_tokens.h"
#include "shared/screen_renderer/screen_picture.h"

namespace tarquel::emu {

namespace {

constexpr int kPanelWidth = 44;
constexpr int kSmallestColumns = 80, kSmallestRows = 24;
constexpr int kEscapeDelayMs = 25;

// Colour pairs: the screen's cells by text colour, the same colours as letters, and the
// screen's own background.
constexpr short kCellPair = 1;    // + TextColour
constexpr short kLetterPair = 5;  // + TextColour
constexpr short kScreenPair = 9;

short CursesColour(screen::TextColour colour) {
  switch (colour) {
    case screen::TextColour::Green: return COLOR_GREEN;
    case screen::TextColour::Yellow: return COLOR_YELLOW;
    case screen::TextColour::Red: return COLOR_RED;
    case screen::TextColour::White: break;
  }
  return COLOR_WHITE;
}

// The virtual-key code of a key as ncurses reads it, on a US keyboard; nothing for what no key
// of ours sends.
std::optional<uint32_t> VirtualKey(int key) {
  if (key >= 'a' && key <= 'z') return static_cast<uint32_t>(key - 'a' + 'A');
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return static_cast<uint32_t>(key);
  if (key >= KEY_F(1) && key <= KEY_F(24)) return static_cast<uint32_t>(0x70 + key - KEY_F(1));
  switch (key) {
    case KEY_PPAGE: return 0x21;
    case KEY_NPAGE: return 0x22;
    case KEY_END: return 0x23;
    case KEY_HOME: return 0x24;
    case KEY_LEFT: return 0x25;
    case KEY_UP: return 0x26;
    case KEY_RIGHT: return 0x27;
    case KEY_DOWN: return 0x28;
    case KEY_IC: return 0x2D;
    case KEY_DC: return 0x2E;
    case KEY_BACKSPACE:
    case 127:
    case 8: return 0x08;
    case '\t': return 0x09;
    case '\n':
    case '\r':
    case KEY_ENTER: return 0x0D;
    case 27: return 0x1B;
    case ' ': return 0x20;
    case ';':
    case ':': return 0xBA;
    case '=':
    case '+': return 0xBB;
    case ',':
    case '<': return 0xBC;
    case '-':
    case '_': return 0xBD;
    case '.':
    case '>': return 0xBE;
    case '/':
    case '?': return 0xBF;
    case '`':
    case '~': return 0xC0;
    case '[':
    case '{': return 0xDB;
    case '\\':
    case '|': return 0xDC;
    case ']':
    case '}': return 0xDD;
    case '\'':
    case '"': return 0xDE;
    default: return std::nullopt;
  }
}

// A typed key as the plug-ins get it: a press, then at once a release.
void Type(LivePlay& play, uint32_t key, bool alt) {
  const keys::KeyTap tap = keys::TypedKey(key, alt);
  play.Key(tap.press);
  play.Key(tap.release);
}

// Reads what the terminal has typed, without waiting: Esc alone, or Alt with a key (which a
// terminal sends as Esc and the key).
void ReadKeys(LivePlay& play, int first) {
  int key = first;
  while (key != ERR && !play.Over()) {
    bool alt = false;
    if (key == 27) {
      nodelay(stdscr, TRUE);
      const int next = getch();
      if (next != ERR) {
        alt = true;
        key = next;
      }
    }
    if (key != KEY_RESIZE) {
      if (const std::optional<uint32_t> code = VirtualKey(key)) Type(play, *code, alt);
    }
    nodelay(stdscr, TRUE);
    key = getch();
  }
}

std::string Fit(std::string text, int width) {
  if (width <= 0) return {};
  if (static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(width));
  return text;
}

void Put(int row, int column, const std::string& text, int width) {
  mvaddnstr(row, column, Fit(text, width).c_str(), width);
}

// `text` in lines of at most `width` columns, broken at spaces only; nothing when a word is wider
// than that or the lines are more than `rows`.
std::optional<std::vector<std::string>> WordWrapped(const std::string& text, int width, int rows) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (static_cast<int>(word.size()) > width) return std::nullopt;
    if (!lines.empty() && static_cast<int>(lines.back().size() + 1 + word.size()) <= width)
      lines.back() += " " + word;
    else
      lines.push_back(word);
  }
  if (static_cast<int>(lines.size()) > rows) return std::nullopt;
  return lines;
}

// The widest a panel's label column grows before a longer label just takes one space after it.
constexpr size_t kLabelColumn = 10;

class TerminalView {
 public:
  explicit TerminalView(LivePlay& play) : play_(play) {}

  void Draw() {
    erase();
    int columns = 0, rows = 0;
    getmaxyx(stdscr, rows, columns);
    if (columns < kSmallestColumns || rows < kSmallestRows) {
      DrawTooSmall(columns, rows);
      refresh();
      return;
    }
    const LiveView& view = play_.View();
    std::string title = "Tarquel emulator:";
    for (const std::string& plugin : view.plugins) title += " " + plugin + (&plugin == &view.plugins.back() ? "" : ",");
    Put(0, 0, title, columns);

    // The screen: 16:9 in cells about twice as high as wide.
    const int gridColumns = std::max(16, columns - kPanelWidth - 3);
    int gridRows = std::max(4, (gridColumns * 9 + 16) / 32);
    gridRows = std::min(gridRows, rows - 10);
    DrawScreen(1, 0, gridColumns, gridRows, view);
    DrawLegend(gridRows + 3, 0, gridColumns + 2, rows - (gridRows + 3), view);
    DrawPanel(1, gridColumns + 3, columns - gridColumns - 3, view);
    refresh();
  }

 private:
  // What the view needs, in as many whole words as the terminal has room for: the longest of the
  // sayings that fits.
  static void DrawTooSmall(int columns, int rows) {
    const std::string needed = std::to_string(kSmallestColumns) + "x" + std::to_string(kSmallestRows);
    const std::string sayings[] = {
        "The terminal is too small for live play: make it at least " + std::to_string(kSmallestColumns) +
            " columns by " + std::to_string(kSmallestRows) + " rows (it is " + std::to_string(columns) + " by " +
            std::to_string(rows) + "). Esc quits.",
        "Too small: live play needs " + needed + ". Esc quits.",
        "Needs " + needed,
        needed,
    };
    for (const std::string& saying : sayings) {
      if (const std::optional<std::vector<std::string>> lines = WordWrapped(saying, columns, rows)) {
        for (size_t row = 0; row < lines->size(); ++row) Put(static_cast<int>(row), 0, (*lines)[row], columns);
        return;
      }
    }
  }

  void DrawScreen(int top, int left, int gridColumns, int gridRows, const LiveView& view) {
    const screen::CellGrid grid = screen::ScreenCells(view.texts, gridColumns, gridRows);
    // Plain ASCII for the border: every terminal and every capture of one shows it alike.
    const std::string border = "+" + std::string(static_cast<size_t>(gridColumns), '-') + "+";
    mvaddstr(top, left, border.c_str());
    for (int r = 0; r < gridRows; ++r) {
      mvaddch(top + 1 + r, left, '|');
      for (int c = 0; c < gridColumns; ++c) {
        const int cell = grid.At(c, r);
        const short pair = cell == screen::CellGrid::kNoText ? kScreenPair : static_cast<short>(kCellPair + cell);
        attron(COLOR_PAIR(pair));
        mvaddch(top + 1 + r, left + 1 + c, ' ');
        attroff(COLOR_PAIR(pair));
      }
      mvaddch(top + 1 + r, left + gridColumns + 1, '|');
    }
    mvaddstr(top + gridRows + 1, left, border.c_str());
  }

  // What each line on the screen reads, in its colours, and where it lands.
  void DrawLegend(int top, int left, int width, int height, const LiveView& view) {
    int row = top;
    if (view.texts.empty() && height > 0) Put(row++, left, "(nothing drawn)", width);
    for (const screen::ScreenLine& text : view.texts) {
      if (row >= top + height) break;
      move(row, left);
      int used = 0;
      for (const screen::ColouredRun& run : screen::ColourRuns(text.text)) {
        const short pair = static_cast<short>(kLetterPair + static_cast<int>(run.colour));
        attron(COLOR_PAIR(pair) | A_BOLD);
        const std::string part = Fit(run.text, width - used);
        addnstr(part.c_str(), static_cast<int>(part.size()));
        used += static_cast<int>(part.size());
        attroff(COLOR_PAIR(pair) | A_BOLD);
      }
      ++row;
      // Where it lands, wrapped at spaces.
      std::string rest = screen::LegendOf(text).place;
      const size_t fits = static_cast<size_t>(std::max(width - 2, 1));
      while (!rest.empty() && row < top + height) {
        size_t cut = rest.size() <= fits ? rest.size() : rest.rfind(' ', fits);
        if (cut == std::string::npos || cut == 0) cut = std::min(fits, rest.size());
        Put(row++, left + 2, rest.substr(0, cut), width - 2);
        rest.erase(0, std::min(rest.size(), cut + 1));
      }
    }
  }

  void DrawPanel(int top, int left, int width, const LiveView& view) {
    const std::vector<PanelLine> panel = WorldPanel(view);
    int row = top;
    size_t column = 0;
    for (size_t i = 0; i < panel.size(); ++i) {
      const PanelLine& line = panel[i];
      if (line.heading) {
        if (i > 0) ++row;
        attron(A_BOLD);
        Put(row++, left, line.label, width);
        attroff(A_BOLD);
        // The labels of a section share a column, as wide as its widest label up to kLabelColumn.
        column = 0;
        for (size_t k = i + 1; k < panel.size() && !panel[k].heading; ++k)
          column = std::max(column, std::min(panel[k].label.size(), kLabelColumn));
        continue;
      }
      std::string text = " " + line.label;
      if (!line.label.empty()) text += std::string(column + 1 - std::min(column, line.label.size()), ' ');
      Put(row++, left, text + line.value, width);
    }
  }

  LivePlay& play_;
};

// ncurses for as long as it lasts, and the terminal as it was afterwards. newterm, not initscr,
// which would end the program with a message of its own where there is no terminal.
class Curses {
 public:
  // The terminal is ncurses's now, for AbandonView.
  static inline std::atomic<bool> active{false};

  Curses() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return;
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) return;
    set_term(screen_);
    active = true;
    // Esc quits, and ncurses holds a lone Esc back that long in case a key's escape sequence
    // follows: 1 s by default, or ESCDELAY from the environment, which newterm reads and which
    // overrides a delay set before it. A terminal sends a sequence's bytes together.
    set_escdelay(kEscapeDelayMs);
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    curs_set(0);
    if (has_colors()) {
      start_color();
      use_default_colors();
      for (int c = 0; c < screen::kTextColourCount; ++c) {
        const short colour = CursesColour(static_cast<screen::TextColour>(c));
        init_pair(static_cast<short>(kCellPair + c), COLOR_BLACK, colour);
        init_pair(static_cast<short>(kLetterPair + c), colour, -1);
      }
      init_pair(kScreenPair, COLOR_WHITE, COLOR_BLUE);
    }
  }
  ~Curses() {
    if (screen_ == nullptr) return;
    active = false;
    endwin();
    delscreen(screen_);
  }
  bool Started() const { return screen_ != nullptr; }

 private:
  SCREEN* screen_ = nullptr;
};

}  // namespace

// The view's thread is stuck in a plug-in's script, never inside ncurses, when this is called.
void AbandonView() {
  if (Curses::active) endwin();
}

int PlayInTerminal(LivePlay& play, std::ostream& problems) {
  Curses curses;
  if (!curses.Started()) {
    problems << "tarquel-emulator: play needs a terminal it can draw in (its input and output a terminal, "
                "TERM set); run plays a scenario without one\n";
    return 2;
  }
  TerminalView view(play);
  view.Draw();
  while (!play.Over()) {
    timeout(static_cast<int>(play.UntilNextFrame().count()));
    const int key = getch();
    if (key != ERR) ReadKeys(play, key);
    if (play.RunDueFrame()) view.Draw();
  }
  return 0;
}

}  // namespace tarquel::emu
