// The report as text for a console, ending with a line that sums it up.
#include "checker/checks.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "shared/screen_renderer/text_wrap.h"

namespace tarquel::check {

using screen::WriteWrapped;

namespace {

// Continuation lines are indented four more spaces, so each warning stands out as one block.
void WriteWarnings(std::ostream& out, const std::vector<Warning>& warnings, const std::string& indent) {
  for (const Warning& warning : warnings)
    WriteWrapped(out, "warning (" + warning.kind + "): " + warning.text, indent, indent + "    ");
}

void WritePlugin(std::ostream& out, const PluginReport& report) {
  out << report.plugin << "\n";
  // An uninstalled plug-in lists only its warnings. This matters because copies found elsewhere
  // still add to the count.
  if (!report.installed) {
    out << "  not installed here: neither " << report.asiFile << " nor " << report.settings << " is in this folder\n";
    // What is found elsewhere is still told, and counted in the total.
    WriteWarnings(out, report.warnings, "  ");
    return;
  }
  out << "  " << report.asiFile << ": "
      << (report.asiPresent           ? "here"
          : report.asiFoundAt.empty() ? "not here"
                                      : "not here, but in " + report.asiFoundAt)
      << "\n";
  out << "  " << report.settings << ": " << report.fileState << "\n";
  for (const SettingReading& reading : report.readings) {
    std::string line = "    " + reading.name;
    // The name column is padded to 20 characters, with at least one space. For example, "
    // XCoord" at 10 characters becomes 20, while a name of 20 or more characters is followed by
    // one space.
    line.resize(std::max<size_t>(line.size() + 1, 20), ' ');
    line += reading.value;
    // The value column is padded the same way, up to column 32.
    line.resize(std::max<size_t>(line.size() + 1, 32), ' ');
    out << line << reading.source << "\n";
    for (const std::string& detail : reading.details)
      WriteWrapped(out, detail, std::string(20, ' '), std::string(22, ' '));
  }
  WriteWarnings(out, report.warnings, "  ");
}

}  // namespace

size_t FolderReport::WarningCount() const {
  // Counts the folder's warnings and both plug-ins' warnings.
  return warnings.size() + clock.warnings.size() + haltGlimmer.warnings.size();
}

int FolderReport::ExitStatus() const {
  // A problem with the folder or an unreadable settings file gives 2 however many warnings there
  // are.
  if (!folderProblem.empty() || clock.unreadable || haltGlimmer.unreadable) return 2;
  return WarningCount() > 0 ? 1 : 0;
}

void WriteReport(std::ostream& out, const FolderReport& report) {
  out << "Game folder: " << report.folder << "\n";
  if (!report.folderProblem.empty()) {
    out << "  cannot be checked: " << report.folderProblem << "\n";
    out << "\nNot checked.\n";
    return;
  }
  out << "\n";
  if (!report.scriptHost.empty()) {
    out << "What loads the plug-ins\n";
    WriteWrapped(out, "ScriptHookV.dll: " + report.scriptHost, "  ", "    ");
    WriteWrapped(out, "ASI loader: " + report.asiLoader, "  ", "    ");
    out << "\n";
  }
  WritePlugin(out, report.clock);
  out << "\n";
  WritePlugin(out, report.haltGlimmer);
  if (!report.warnings.empty()) {
    out << "\n";
    WriteWarnings(out, report.warnings, "");
  }
  out << "\n";
  const size_t count = report.WarningCount();
  // The summary follows ExitStatus, so an unreadable file is named even when there are warnings
  // too.
  if (report.ExitStatus() == 2) {
    out << "A settings file cannot be read";
    if (count > 0) out << "; " << count << (count == 1 ? " warning" : " warnings");
    out << ".\n";
  } else if (count == 0) {
    out << "No warnings: the plug-ins will do what these settings say.\n";
  } else {
    out << count << (count == 1 ? " warning.\n" : " warnings.\n");
  }
}

}  // namespace tarquel::check
