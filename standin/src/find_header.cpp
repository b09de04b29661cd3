/*
 * Finds a header by name in any letter case; the first of several matches wins, and no match gives
 * nullopt.
 */
#include <algorithm>
#include <cctype>

#include "standin/server.h"

namespace standin {

std::optional<std::string> find_header(const Pairs& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (std::ranges::equal(key, name, [](unsigned char a, unsigned char b) {
          return std::tolower(a) == std::tolower(b);
        })) {
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace standin
