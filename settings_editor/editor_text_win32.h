// Text between the editor's UTF-8 strings and the window's UTF-16 ones.
#pragma once

#include <string>

namespace tarquel::editor {

// UTF-8 as the window's controls take it, and back.
std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace tarquel::editor
