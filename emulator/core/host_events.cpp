// What the host records of the plug-ins, and how the trace writes each event.
#include "emulator/core/host_events.h"

#include "shared/text/plain_text.h"

namespace tarquel::emu {

using text::Quoted;

// Gives a phrase that reads after a verb in a message, such as "registered in DllMain (process
// attach)"; "?" is returned only for a value outside the five phases.
const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::Loading: return "during static initialisation";
    case Phase::Attaching: return "in DllMain (process attach)";
    case Phase::Running: return "while running";
    case Phase::Detaching: return "in DllMain (process detach)";
    case Phase::Unloaded: return "after unload";
  }
  return "?";
}

// Writes the request as a call a plug-in would make. String arguments go through Quoted, and
// profile reads add " -> " and what came back.
std::string DescribeEvent(const HostEvent& event) {
  switch (event.kind) {
    case EventKind::ScriptRegister: return "scriptRegister(module, ScriptEntry)";
    case EventKind::ScriptUnregister: return "scriptUnregister(ScriptEntry)";
    case EventKind::KeyboardRegister: return "keyboardHandlerRegister(KeyboardCallback)";
    case EventKind::KeyboardUnregister: return "keyboardHandlerUnregister(KeyboardCallback)";
    // For example, a waitMs of 250 gives "scriptWait(250)".
    case EventKind::Wait: return "scriptWait(" + std::to_string(event.waitMs) + ")";
    case EventKind::Native: return DescribeNativeCall(event.native);
    case EventKind::ProfileInt:
      return "GetPrivateProfileIntA(" + Quoted(event.section) + ", " + Quoted(event.key) + ", " +
             std::to_string(event.defaultInt) + ", " + Quoted(event.fileName) + ") -> " +
             std::to_string(event.resultInt);
    case EventKind::ProfileString:
      return "GetPrivateProfileStringA(" + Quoted(event.section) + ", " + Quoted(event.key) + ", " +
             Quoted(event.defaultText) + ", " + Quoted(event.fileName) + ") -> " + Quoted(event.resultText);
    case EventKind::Key: {
      const KeyMessage& m = event.keyMessage;
      // Tracing key 65 with released 0, scanCode 0, extended 0, altHeld 0, previouslyDown 1 and
      // repeats 1 gives "key pressed: 65, held".
      std::string text = std::string(m.released != 0 ? "key released: " : "key pressed: ") + std::to_string(m.key);
      if (m.scanCode != 0) text += ", scan " + HexText(m.scanCode);
      if (m.extended != 0) text += ", extended";
      if (m.altHeld != 0) text += ", with Alt";
      // Only a press can read ", held"; for a release, previouslyDown is not shown.
      if (m.released == 0 && m.previouslyDown != 0) text += ", held";
      // Any count other than 1 is shown, so a count of 0 appears too.
      if (m.repeats != 1) text += ", repeats " + std::to_string(m.repeats);
      return text;
    }
  }
  // Reached only for a kind outside the enum.
  return "?";
}

}  // namespace tarquel::emu
