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

size_t EditDistance(const std::string& written, const std::string& real) {
  const std::string a = text::Lower(written), b = text::Lower(real);
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

bool CloseName(const std::string& written, const std::string& real) {
  if (text::SameName(written, real)) return false;
  const size_t limit = real.size() >= 6 ? 2 : 1;
  return EditDistance(written, real) <= limit;
}

}  // namespace tarquel::check
