/*
 * Reads and resets this process's memory figures through Linux's /proc, and loads files whole; a
 * file that cannot be opened gives -1, false or empty text.
 */
#include "process_status.h"

#include <array>
#include <cstdio>

namespace bench {

long status_kb(const char* field) {
  std::FILE* file = std::fopen("/proc/self/status", "r");
  if (file == nullptr) return -1;
  long value = -1;
  std::array<char, 256> line{};
  const std::string pattern = std::string(field) + ": %ld kB";
  while (std::fgets(line.data(), line.size(), file) != nullptr) {
    // A line of another field does not match and leaves value at -1.
    if (std::sscanf(line.data(), pattern.c_str(), &value) == 1) break;
  }
  std::fclose(file);
  return value;
}

bool reset_peak_resident() {
  std::FILE* file = std::fopen("/proc/self/clear_refs", "w");
  if (file == nullptr) return false;
  const bool written = std::fputs("5", file) >= 0;
  // The write is buffered, so the kernel's refusal may surface only in fclose, which stands first
  // so that it runs even after a failed fputs.
  return std::fclose(file) == 0 && written;
}

std::string read_file(const char* path) {
  std::string text;
  if (std::FILE* file = std::fopen(path, "rb")) {
    std::array<char, 4096> buffer{};
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
      text.append(buffer.data(), got);
    }
    std::fclose(file);
  }
  return text;
}

}  // namespace bench
