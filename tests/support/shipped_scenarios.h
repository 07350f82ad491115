// The scenario files in scenarios/, played in this process as tarquel-emulator plays them.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "emulator/scenarios/scenario_player.h"
#include "tests/support/files.h"

namespace tarquel::test {

const std::filesystem::path kScenarios = std::filesystem::path(TARQUEL_SOURCE_DIR) / "scenarios";

inline emu::Scenario ShippedScenario(const std::string& name) {
  return emu::ParseScenario(ReadFileBytes(kScenarios / name));
}

// Plays scenarios/<name> with `plugins` in `folder`, keeping all the host saw for the test to read.
inline int PlayShippedScenario(const std::string& name, const std::vector<std::filesystem::path>& plugins,
                               const emu::GameFolder& folder, std::ostream& out, std::ostream& problems,
                               bool trace = false) {
  const emu::Scenario scenario = ShippedScenario(name);
  const emu::ScenarioCast cast{plugins, &folder};
  emu::CheckScenario(scenario, cast);
  return emu::PlayScenario(scenario, cast, out, problems, trace, emu::Host::Keep::Everything);
}

}  // namespace tarquel::test
