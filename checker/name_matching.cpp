// Names a player may have meant: the same but for case, or a slip of the keyboard away.
#include "checker/checks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "shared/text/plain_text.h"

namespace tarquel::check {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return text::SameName(n, name); });
}

bool CloseName(const std::string& written, const std::string& real) {
  if (text::SameName(written, real)) return false;
  const size_t limit = real.size() >= 6 ? 2 : 1;
  return text::EditDistance(written, real) <= limit;
}

}  // namespace tarquel::check
