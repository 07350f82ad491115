// TEMPORARY SHIM until the renderer branch lands
#pragma once
#include <optional>
#include <string>
#include "settings_checker/key_names.h"
namespace tarquel::emu {
struct ScanCode { uint8_t code = 0; bool extended = false; };
inline std::optional<uint32_t> KeyCodeByName(const std::string& text) { return check::KeyCodeByName(text); }
using check::DescribeKey;
inline std::optional<ScanCode> StandardScanCode(uint32_t) { return std::nullopt; }
}
