/*
 * Folds text for name matching and escapes it for XML and JSON, byte by byte, so that letters
 * beyond ASCII pass through unchanged.
 */
#include "sample_network_text.h"

#include <cstdio>

namespace demo {

std::string ascii_folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // A plain range test depends on no locale and leaves the bytes of multi-byte letters alone.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string xml_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Only the value is escaped; the name goes in as it is and must be a valid attribute name.
std::string xml_attribute(std::string_view name, std::string_view value) {
  // Not "literal" + string: gcc 12 at -O3 (the Windows build) warns of an overlap there.
  return std::string(" ").append(name) + "=\"" + xml_escaped(value) + "\"";
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace demo
