// Scenario files read line by line into the steps to play.
#include "emulator/scenarios/scenario_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>

#include "shared/keys/key_message.h"
#include "shared/keys/key_names.h"
#include "shared/text/plain_text.h"

namespace tarquel::emu {

using text::Lower;

namespace {

// A word of the scenario quoted in a message: escaped and cut, whatever bytes it holds.
std::string Quoted(std::string_view word) { return text::Quoted(text::Escaped(word)); }

// Takes a plain char, so TimeOfDay can pass it straight to ranges::all_of.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// This is 86,400,000 ms. MoveTo checks every time against it, so now_ always fits the uint32_t
// atMs.
constexpr uint64_t kLongestScenarioMs = 24ull * 60 * 60 * 1000;
// Enough for an hour with a step every few frames; a repeat that asks for more is a mistake.
constexpr size_t kMostSteps = 200'000;
// The repeat count is capped separately from the step total, which Repeat checks after
// multiplying.
constexpr uint32_t kMostRepeats = 1'000'000;

// Quoted in the error for an unknown first word.
const char kStepList[] =
    "load, unload, settings, no settings, press, release, tap, on foot, in vehicle, vehicle stopped, vehicle moving, "
    "trailer hitched, trailer unhitched, trailer stopped, trailer moving, trailer query flag, game clock, real clock, "
    "tick starts at, run, repeat, expect";

std::string_view Trim(std::string_view text) {
  // Besides spaces and tabs, this also strips CR and LF left on a line, and VT and FF.
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// Splits on spaces and tabs only, and runs of blanks give no empty words. Each word is a view into
// `text`, which RestOfLine relies on to recover the original spacing.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Joins the words from `from` up to, but not including, `to`, with single spaces; `to` is clamped
// to the word count, so the default takes the rest.
std::string Join(const std::vector<std::string_view>& words, size_t from, size_t to = SIZE_MAX) {
  std::string joined;
  for (size_t i = from; i < std::min(to, words.size()); ++i)
    joined += (joined.empty() ? "" : " ") + std::string(words[i]);
  return joined;
}

// "2.5s", "500ms": milliseconds; nothing for anything else.
std::optional<uint64_t> ParseDuration(std::string_view word, std::string& why) {
  // Example: for "2.5s", digits is 1 and fractionEnd is 3, giving whole "2", fraction "5" and unit
  // "s", so the result is 2000 + 5*100 = 2500. The unit is compared lowercased, so "2S" reads too.
  size_t digits = 0;
  while (digits < word.size() && std::isdigit(static_cast<unsigned char>(word[digits]))) ++digits;
  size_t fractionEnd = digits;
  if (fractionEnd < word.size() && word[fractionEnd] == '.') {
    ++fractionEnd;
    while (fractionEnd < word.size() && std::isdigit(static_cast<unsigned char>(word[fractionEnd]))) ++fractionEnd;
  }
  const std::string_view whole = word.substr(0, digits);
  const std::string_view fraction = fractionEnd > digits ? word.substr(digits + 1, fractionEnd - digits - 1) : "";
  const std::string unit = Lower(word.substr(fractionEnd));
  // Refuses a word with no leading digits (".5s") and any unit other than ms or s, including a
  // bare number ("500").
  if (whole.empty() || (unit != "ms" && unit != "s")) {
    why = Quoted(word) + " is not a time: write it as 2.5s or 2500ms";
    return std::nullopt;
  }
  // More digits than a day has milliseconds is out of range anyway; stop before they overflow.
  if (whole.size() > 12) {
    why = Quoted(word) + " is longer than a scenario may last, 24 hours";
    return std::nullopt;
  }
  uint64_t value = 0;
  // At most 12 digits reach here, so from_chars cannot overflow uint64_t.
  std::from_chars(whole.data(), whole.data() + whole.size(), value);
  if (unit == "ms") {
    // A dot alone already makes fractionEnd greater than digits, so both "1.5ms" and "1.ms" are
    // refused.
    if (fractionEnd > digits) {
      why = Quoted(word) + " is finer than a millisecond";
      return std::nullopt;
    }
    return value;
  }
  value *= 1000;
  // Digits after the third must be zeros: "1.2500s" gives 1250, while "1.2501s" is refused. "1.s"
  // gives 1000.
  for (size_t i = 0; i < fraction.size(); ++i) {
    const uint64_t digit = static_cast<uint64_t>(fraction[i] - '0');
    if (i >= 3) {
      if (digit != 0) {
        why = Quoted(word) + " is finer than a millisecond";
        return std::nullopt;
      }
      continue;
    }
    value += digit * (i == 0 ? 100 : i == 1 ? 10 : 1);
  }
  return value;
}

// A plug-in's name as a step writes it: the rest of the line, quotes optional. It names a file in
// asi/, so it must stay a plain file name.
std::string PluginNameIn(const std::vector<std::string_view>& words, size_t from, int line) {
  std::string name = Join(words, from);
  // One pair of surrounding quotes is stripped, so a quoted "My Plug" gives My Plug. A lone quote
  // stays and is refused below.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  if (name.empty()) throw ScenarioError(line, "which plug-in? Name it, as in \"load Tarquel Clock\"");
  // The refused characters are those that cannot appear in a plain file name, plus control bytes,
  // so the name stays inside asi/.
  const bool plain = std::ranges::none_of(name, [](char c) {
    return c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|' ||
           static_cast<unsigned char>(c) < 0x20;
  });
  if (!plain || name == "." || name == "..")
    throw ScenarioError(line, Quoted(name) + " is not a plug-in's name: a name has no / \\ : * ? \" < > |");
  return name;
}

// What a line does, as far as finding the end of a block needs to know.
enum class Opens { Nothing, Settings, Repeat, End };

class Parser {
 public:
  // LF, CR or CR LF each end a line. Because start may equal the size, text that ends with a line
  // end gives a last empty line, and empty text gives one empty line, so indexes plus one are the
  // editor's line numbers.
  explicit Parser(std::string_view text) {
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = start;
      while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
      lines_.push_back(text.substr(start, end - start));
      if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
      start = end + 1;
    }
  }

  Scenario Parse() {
    ParseLines(0, lines_.size(), false);
    // endMs is wherever the last step or run left the time, so a trailing "run 2s" lengthens the
    // scenario without adding a step.
    scenario_.endMs = static_cast<uint32_t>(now_);
    scenario_.expectations =
        static_cast<size_t>(std::ranges::count(scenario_.steps, ScenarioStep::Kind::Expect, &ScenarioStep::kind));
    return std::move(scenario_);
  }

 private:
  // The line's words after its time, if it has one; the time itself goes to `time`.
  struct Timed {
    std::vector<std::string_view> words;
    std::optional<uint64_t> at;     // "at"
    std::optional<uint64_t> after;  // "after"
  };

  // Only a first word "at" or "after" is read as a time. The colon may be attached ("at 3s: tap
  // A") or stand as its own word ("at 3s : tap A").
  Timed SplitTime(std::string_view text, int line) const {
    Timed timed;
    timed.words = Words(text);
    if (timed.words.empty()) return timed;
    const std::string first = Lower(timed.words[0]);
    if (first != "at" && first != "after") return timed;
    if (timed.words.size() < 2) throw ScenarioError(line, first + " when? Write it as \"" + first + " 2.5s\"");
    std::string_view time = timed.words[1];
    size_t rest = 2;
    if (time.ends_with(':'))
      time.remove_suffix(1);
    else if (timed.words.size() > 2 && timed.words[2] == ":")
      rest = 3;
    std::string why;
    const std::optional<uint64_t> ms = ParseDuration(time, why);
    if (!ms) throw ScenarioError(line, why);
    (first == "at" ? timed.at : timed.after) = *ms;
    timed.words.erase(timed.words.begin(), timed.words.begin() + static_cast<std::ptrdiff_t>(rest));
    return timed;
  }

  Opens WhatOpens(size_t index) const {
    // Classifies a line only for matching blocks. A line whose time cannot be read counts as
    // nothing here, and ParseLines reports its error when it reaches that line. "end" counts only
    // as the sole word after any time.
    const std::string_view text = Trim(lines_[index]);
    if (text.empty() || text.front() == '#') return Opens::Nothing;
    std::vector<std::string_view> words;
    try {
      words = SplitTime(text, 0).words;
    } catch (const ScenarioError&) {
      return Opens::Nothing;
    }
    if (words.empty()) return Opens::Nothing;
    const std::string first = Lower(words[0]);
    if (first == "settings") return Opens::Settings;
    if (first == "repeat") return Opens::Repeat;
    if (first == "end" && words.size() == 1) return Opens::End;
    return Opens::Nothing;
  }

  // The line of the "end" that closes the block opened at `opener`, skipping settings' contents
  // and the blocks inside it.
  size_t BlockEnd(size_t opener, size_t limit, Opens kind) const {
    size_t i = opener + 1;
    // Settings content is never read as steps, so only a line that trims to "end" (any case)
    // closes it; a "repeat" line inside it is content.
    if (kind == Opens::Settings) {
      for (; i < limit; ++i)
        if (Lower(Trim(lines_[i])) == "end") return i;
    } else {
      for (; i < limit; ++i) {
        const Opens opens = WhatOpens(i);
        if (opens == Opens::End) return i;
        // Nested blocks are skipped whole so their "end" is not taken for this block's; an
        // unclosed inner block throws from the inner call with the inner opener's line.
        if (opens == Opens::Settings || opens == Opens::Repeat) {
          i = BlockEnd(i, limit, opens);
          if (i == limit) break;
        }
      }
    }
    const char* what = kind == Opens::Settings ? "these settings" : "this repeat";
    throw ScenarioError(LineNumber(opener), std::string("no line \"end\" closes ") + what);
  }

  static int LineNumber(size_t index) { return static_cast<int>(index) + 1; }

  void ParseLines(size_t begin, size_t end, bool inRepeat) {
    // `end` is an exclusive line index; inside a repeat it is the repeat's closing line.
    for (size_t i = begin; i < end; ++i) {
      const int line = LineNumber(i);
      const std::string_view text = Trim(lines_[i]);
      if (text.empty() || text.front() == '#') continue;
      Timed timed = SplitTime(text, line);
      if (timed.at) {
        // A repeat's body is read from 0 ms and then shifted, so an absolute time would mean
        // nothing there.
        if (inRepeat) throw ScenarioError(line, "a repeated step takes an \"after\" time, not \"at\"");
        // "at" times must not go back: after "at 5s", a later "at 3s" is refused.
        if (*timed.at < now_)
          throw ScenarioError(line, "at " + Milliseconds(*timed.at) + " comes before " + Milliseconds(now_) +
                                        ", which the steps above have reached");
        MoveTo(*timed.at, line);
      }
      // "after" counts from now_, the time the previous step or run reached.
      if (timed.after) MoveTo(now_ + *timed.after, line);
      const std::vector<std::string_view>& words = timed.words;
      if (words.empty())
        throw ScenarioError(line,
                            "a time alone is no step: write the step after it, as in \"at 3s tap F12\", or let "
                            "time pass with \"run 3s\"");
      const std::string first = Lower(words[0]);
      if (first == "settings") {
        const size_t close = BlockEnd(i, end, Opens::Settings);
        std::string content;
        // Content lines are taken untrimmed, exactly as written, each followed by CR LF, so a file
        // written on any platform gets the same bytes.
        for (size_t k = i + 1; k < close; ++k) content += std::string(lines_[k]) + "\r\n";
        ScenarioStep& step = Add(ScenarioStep::Kind::Settings, line, words);
        step.plugin = PluginNameIn(words, 1, line);
        step.content = std::move(content);
        const size_t count = close - i - 1;
        step.what = "settings " + step.plugin + " (" + std::to_string(count) + (count == 1 ? " line)" : " lines)");
        // Skips the content and the closing "end", which are not steps.
        i = close;
      } else if (first == "repeat") {
        const size_t close = BlockEnd(i, end, Opens::Repeat);
        ExpectWords(words, 2, line, "repeat 10");
        uint32_t times = 0;
        const auto [ptr, error] = std::from_chars(words[1].data(), words[1].data() + words[1].size(), times);
        // from_chars must consume the whole word, so "10x", "0", "-1" and counts above the cap are
        // refused.
        if (error != std::errc() || ptr != words[1].data() + words[1].size() || times == 0 || times > kMostRepeats)
          throw ScenarioError(line,
                              Quoted(words[1]) + " is not a number of times from 1 to " + std::to_string(kMostRepeats));
        Repeat(i + 1, close, times, line);
        i = close;
      } else if (first == "end") {
        throw ScenarioError(line, "\"end\" closes nothing here");
      } else {
        ParseStep(words, line);
      }
    }
  }

  // The steps between `begin` and `end`, read once from 0 ms, then laid out `times` times one
  // after the other from now.
  void Repeat(size_t begin, size_t end, uint32_t times, int line) {
    const uint64_t start = now_;
    // The outer steps are set aside so the body parses into an empty list from 0 ms. Its own steps
    // then count from zero against kMostSteps, and nested repeats save and restore the same way.
    std::vector<ScenarioStep> outer = std::move(scenario_.steps);
    scenario_.steps.clear();
    now_ = 0;
    ParseLines(begin, end, true);
    std::vector<ScenarioStep> body = std::move(scenario_.steps);
    // The body's length includes any trailing run, so "repeat 3" around "run 500ms" lasts 1500 ms.
    const uint64_t length = now_;
    scenario_.steps = std::move(outer);
    now_ = start;
    // Checked before any copy, in 64 bits, so a large count fails cleanly.
    if (scenario_.steps.size() + body.size() * uint64_t{times} > kMostSteps)
      throw ScenarioError(line,
                          "more than " + std::to_string(kMostSteps) + " steps, with the repeats; repeat fewer times");
    MoveTo(start + length * times, line);
    for (uint32_t k = 0; k < times; ++k) {
      // Example: starting at 1000 ms, a body of "after 500ms tap A" has length 500, so the taps
      // land at 1500, 2000 and 2500 ms and now_ ends at 2500.
      for (const ScenarioStep& step : body) {
        scenario_.steps.push_back(step);
        scenario_.steps.back().atMs = static_cast<uint32_t>(start + length * k + step.atMs);
      }
    }
  }

  void ParseStep(const std::vector<std::string_view>& words, int line) {
    const std::string first = Lower(words[0]);
    const std::string second = words.size() > 1 ? Lower(words[1]) : "";
    if (first == "load" || first == "unload") {
      ScenarioStep& step = Add(first == "load" ? ScenarioStep::Kind::Load : ScenarioStep::Kind::Unload, line, words);
      step.plugin = PluginNameIn(words, 1, line);
      step.what = first + " " + step.plugin;
      // Any load marks the scenario as loading itself, which turns off the automatic loads; an
      // unload alone does not.
      if (first == "load") scenario_.loadsItself = true;
    } else if (first == "no" && second == "settings") {
      ScenarioStep& step = Add(ScenarioStep::Kind::NoSettings, line, words);
      step.plugin = PluginNameIn(words, 2, line);
    } else if (first == "press" || first == "release" || first == "tap") {
      ParseKeys(first, words, line);
    } else if (first == "run") {
      ExpectWords(words, 2, line, "run 2s");
      std::string why;
      const std::optional<uint64_t> ms = ParseDuration(words[1], why);
      if (!ms) throw ScenarioError(line, why);
      // "run" only moves time forward and adds no step.
      MoveTo(now_ + *ms, line);
    } else if (first == "game" && second == "clock") {
      ExpectWords(words, 3, line, "game clock 07:05");
      const std::string what = Lower(words[2]);
      // "stops" and "runs" are taken before the HH:MM form, so they are never parsed as times.
      if (what == "stops")
        AddWorld(WorldChange::GameClockStops, 0, line, words);
      else if (what == "runs")
        AddWorld(WorldChange::GameClockRuns, 0, line, words);
      else
        AddWorld(WorldChange::GameClock, ClockTime(words[2], line), line, words);
    } else if (first == "real" && second == "clock") {
      ExpectWords(words, 3, line, "real clock 23:58");
      Add(ScenarioStep::Kind::RealClock, line, words).value = ClockTime(words[2], line);
    } else if (first == "tick" && second == "starts") {
      TickStartsAt(words, line);
    } else if (first == "expect") {
      ParseExpectation(words, line);
    } else if (first == "trailer" && second == "query") {
      if (words.size() < 3 || Lower(words[2]) != "flag")
        throw ScenarioError(line, "write the trailer query's flag as \"trailer query flag 0\"");
      ExpectWords(words, 4, line, "trailer query flag 0");
      int32_t flag = 0;
      const std::string_view number = words[3];
      // The flag is signed, so "-1" is accepted, and the whole word must be a number.
      const auto [ptr, error] = std::from_chars(number.data(), number.data() + number.size(), flag);
      if (error != std::errc() || ptr != number.data() + number.size())
        throw ScenarioError(line, Quoted(number) + " is not a whole number for the trailer query's flag");
      AddWorld(WorldChange::TrailerQueryFlag, flag, line, words);
    } else {
      static const struct {
        const char* first;
        const char* second;
        WorldChange change;
      } kChanges[] = {
          {"on", "foot", WorldChange::OnFoot},
          {"in", "vehicle", WorldChange::InVehicle},
          {"vehicle", "stopped", WorldChange::VehicleStopped},
          {"vehicle", "moving", WorldChange::VehicleMoving},
          {"trailer", "hitched", WorldChange::TrailerHitched},
          {"trailer", "unhitched", WorldChange::TrailerUnhitched},
          {"trailer", "stopped", WorldChange::TrailerStopped},
          {"trailer", "moving", WorldChange::TrailerMoving},
      };
      // Matched on the first two words; ExpectWords then refuses any extra words, as in "on foot
      // now".
      for (const auto& known : kChanges) {
        if (first != known.first || second != known.second) continue;
        ExpectWords(words, 2, line, std::string(known.first) + " " + known.second);
        AddWorld(known.change, 0, line, words);
        return;
      }
      throw ScenarioError(line, "no step " + Quoted(Join(words, 0)) + "; the steps are " + kStepList);
    }
  }

  // The rest of the line from words[from] on, as written, inner spaces kept.
  static std::string_view RestOfLine(const std::vector<std::string_view>& words, size_t from) {
    if (from >= words.size()) return {};
    const char* begin = words[from].data();
    // The view spans from the first chosen word to the end of the last, so inner spaces and tabs
    // stay as written; this is valid only because every word points into the same line.
    return {begin, static_cast<size_t>(words.back().data() + words.back().size() - begin)};
  }

  void ParseExpectation(const std::vector<std::string_view>& words, int line) {
    static const struct {
      std::vector<const char*> words;
      Expectation expectation;
      bool takesText;
    } kExpectations[] = {
        {{"shown"}, Expectation::Shown, true},
        {{"not", "shown"}, Expectation::NotShown, true},
        {{"nothing", "shown"}, Expectation::NothingShown, false},
        {{"brake", "lights", "on", "vehicle"}, Expectation::VehicleLights, false},
        {{"brake", "lights", "on", "trailer"}, Expectation::TrailerLights, false},
        {{"no", "brake", "lights"}, Expectation::NoLights, false},
    };
    for (const auto& known : kExpectations) {
      const size_t count = known.words.size();
      // Entries longer than the line cannot match, so "expect brake" alone falls through to the
      // error below.
      if (words.size() < 1 + count) continue;
      bool matches = true;
      for (size_t k = 0; k < count && matches; ++k) matches = Lower(words[1 + k]) == known.words[k];
      if (!matches) continue;
      // The expected text is kept as written, including inner spacing and case.
      const std::string_view text = RestOfLine(words, 1 + count);
      if (known.takesText && text.empty())
        throw ScenarioError(line, "expect " + Join(words, 1) + " what? Write it as \"expect " + Join(words, 1) +
                                      " Game Clock: 07:05\"");
      if (!known.takesText && !text.empty())
        throw ScenarioError(line, "unexpected " + Quoted(text) + " after \"expect " + Join(words, 1, 1 + count) + "\"");
      ScenarioStep& step = Add(ScenarioStep::Kind::Expect, line, words);
      step.expectation = known.expectation;
      step.text = std::string(text);
      step.what = "expect " + Join(words, 1, 1 + count) + (text.empty() ? "" : " " + std::string(text));
      return;
    }
    throw ScenarioError(line,
                        "no expectation " + Quoted(Join(words, 0)) +
                            "; write expect shown TEXT, expect not shown TEXT, expect nothing shown, expect brake "
                            "lights on vehicle, expect brake lights on trailer or expect no brake lights");
  }

  void TickStartsAt(const std::vector<std::string_view>& words, int line) {
    if (words.size() < 3 || Lower(words[2]) != "at") throw ScenarioError(line, "write it as \"tick starts at 0\"");
    ExpectWords(words, 4, line, "tick starts at 0");
    // Only settings may come before it: every other step happens at some tick.
    const bool stepsBefore = std::ranges::any_of(scenario_.steps, [](const ScenarioStep& step) {
      return step.kind != ScenarioStep::Kind::Settings && step.kind != ScenarioStep::Kind::NoSettings;
    });
    if (stepsBefore || now_ > 0 || scenario_.startTick)
      throw ScenarioError(line, "the tick can only be set once, at 0 ms, before anything loads");
    uint32_t tick = 0;
    const std::string_view number = words[3];
    const auto [ptr, error] = std::from_chars(number.data(), number.data() + number.size(), tick);
    if (error != std::errc() || ptr != number.data() + number.size())
      throw ScenarioError(line, Quoted(number) + " is not a tick from 0 to 4294967295");
    scenario_.startTick = tick;
  }

  // A key's code as a step names it: "code 33" or "33" for a code, a name ("PageUp", "digit 1")
  // for a key. A lone digit is refused, as the digit's key and the code of that number differ.
  static uint32_t KeyCode(std::string_view name, const std::string& action, int line) {
    // Examples: "33" and "code 33" give 33, "digit 5" gives 0x35, and "PageUp" is looked up by
    // name.
    const std::string lower = Lower(name);
    const bool explicitCode = lower.starts_with("code ");
    const std::string_view number = explicitCode ? Trim(name.substr(5)) : name;
    const bool numeric = !number.empty() && std::ranges::all_of(number, [](char c) {
      return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+';
    }) && std::isdigit(static_cast<unsigned char>(number.back()));
    // A word of digits and signs that ends in a digit reads as a code; the sign check then refuses
    // forms such as "-5".
    if (explicitCode || numeric) {
      if (number.front() == '-' || number.front() == '+')
        throw ScenarioError(line, Quoted(number) + " is not a key code: codes go from 0 to 4294967295, no sign");
      uint32_t value = 0;
      const auto [ptr, error] = std::from_chars(number.data(), number.data() + number.size(), value);
      if (error != std::errc() || ptr != number.data() + number.size())
        throw ScenarioError(line, Quoted(number) + " is not a key code: codes go from 0 to 4294967295");
      // A lone digit is ambiguous, so it is refused; the message offers both readings, for example
      // code 0x35 for the key "digit 5".
      if (!explicitCode && number.size() == 1)
        throw ScenarioError(line, Quoted(number) + " could be the digit key or the code " + std::string(number) +
                                      ": write \"" + action + " digit " + std::string(number) +
                                      "\" for the key (code " + std::to_string(0x30 + value) + "), or \"" + action +
                                      " code " + std::string(number) + "\" for the code");
      return value;
    }
    if (lower.starts_with("digit ")) {
      const std::string_view digit = Trim(name.substr(6));
      if (digit.size() == 1 && std::isdigit(static_cast<unsigned char>(digit[0])))
        return 0x30 + static_cast<uint32_t>(digit[0] - '0');
    }
    // Names that map to the digit keys 0x30 to 0x39 are refused, so digits can only be written as
    // "digit N".
    if (const std::optional<uint32_t> code = keys::KeyCodeByName(std::string(name));
        code && !(*code >= 0x30 && *code <= 0x39))
      return *code;
    throw ScenarioError(line, Quoted(name) + " is not a key's name or code (PageUp, F12, A, digit 1, 33, ...)");
  }

  void ParseKeys(const std::string& action, std::vector<std::string_view> words, int line) {
    bool alt = false;
    // "with Alt" is recognised only as the last two words; words is a copy, so the resize does not
    // touch the caller's list.
    if (words.size() >= 3 && Lower(words[words.size() - 2]) == "with") {
      if (Lower(words.back()) != "alt")
        throw ScenarioError(line, "only Alt can be held with a key: \"" + action + " F12 with Alt\"");
      alt = true;
      words.resize(words.size() - 2);
    }
    if (words.size() < 2)
      throw ScenarioError(line, "which key? Write it as \"" + action + " PageUp\" or \"" + action + " 33\"");
    const std::string name = Join(words, 1);
    const keys::KeyTap tap = keys::TypedKey(KeyCode(name, action, line), alt);
    ScenarioStep& step = Add(ScenarioStep::Kind::Keys, line, words);
    // A press sends only the press message, a release only the release message, and a tap sends
    // both, press first.
    if (action != "release") step.keys.push_back(tap.press);
    if (action != "press") step.keys.push_back(tap.release);
    step.what = action + " " + name + (alt ? " with Alt" : "");
  }

  int32_t ClockTime(std::string_view text, int line) const {
    const std::optional<int32_t> minutes = TimeOfDay(text);
    if (!minutes) throw ScenarioError(line, Quoted(text) + " is not a time of day from 00:00 to 23:59");
    return *minutes;
  }

  static void ExpectWords(const std::vector<std::string_view>& words, size_t count, int line,
                          const std::string& example) {
    // Demands exactly `count` words; the example in the message shows the expected form.
    if (words.size() > count)
      throw ScenarioError(line, "unexpected " + Quoted(Join(words, count)) + " after \"" + example + "\"");
    if (words.size() < count) throw ScenarioError(line, "write it as \"" + example + "\"");
  }

  ScenarioStep& Add(ScenarioStep::Kind kind, int line, const std::vector<std::string_view>& words) {
    // The cap is applied per Add, so it also limits a repeat's body and any top-level list.
    if (scenario_.steps.size() >= kMostSteps)
      throw ScenarioError(line, "more than " + std::to_string(kMostSteps) + " steps: a scenario holds at most " +
                                    std::to_string(kMostSteps));
    ScenarioStep& step = scenario_.steps.emplace_back();
    step.kind = kind;
    // Each step takes the current time; steps with no time of their own share the time of the step
    // before.
    step.atMs = static_cast<uint32_t>(now_);
    step.line = line;
    step.what = Join(words, 0);
    return step;
  }

  void AddWorld(WorldChange change, int32_t value, int line, const std::vector<std::string_view>& words) {
    ScenarioStep& step = Add(ScenarioStep::Kind::World, line, words);
    step.change = change;
    step.value = value;
  }

  void MoveTo(uint64_t ms, int line) {
    // Every move of time goes through here, so no step or end time can pass 24 hours.
    if (ms > kLongestScenarioMs) throw ScenarioError(line, "the scenario would last longer than 24 hours");
    now_ = ms;
  }

  static std::string Milliseconds(uint64_t ms) { return std::to_string(ms) + "ms"; }

  std::vector<std::string_view> lines_;
  Scenario scenario_;
  uint64_t now_ = 0;
};

}  // namespace

std::optional<int32_t> TimeOfDay(std::string_view text) {
  const size_t colon = text.find(':');
  // Requires one or two hour digits and exactly two minute digits: "7:05" and "07:05" read, while
  // "007:05" and "07:5" do not.
  if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() - colon != 3) return std::nullopt;
  if (!std::ranges::all_of(text.substr(0, colon), IsDigit) || !std::ranges::all_of(text.substr(colon + 1), IsDigit))
    return std::nullopt;
  int hours = 0, minutes = 0;
  std::from_chars(text.data(), text.data() + colon, hours);
  std::from_chars(text.data() + colon + 1, text.data() + text.size(), minutes);
  if (hours > 23 || minutes > 59) return std::nullopt;
  // Example: 07:05 gives 7*60+5 = 425 minutes since midnight.
  return hours * 60 + minutes;
}

Scenario ParseScenario(std::string_view text) {
  // By its byte-order mark, or, without one, by the zero byte beside its first character.
  const bool utf16 = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
                     (text.size() >= 2 && (text[0] == '\0') != (text[1] == '\0'));
  if (utf16) throw ScenarioError(1, "the file is UTF-16 text; save it as UTF-8 (or ASCII) and play it again");
  // An editor's UTF-8 byte-order mark is no part of the first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return Parser(text).Parse();
}

}  // namespace tarquel::emu
