/*
 * Splits a multipart body into parts and reads single parameters out of header values.
 * parse_multipart walks the body from delimiter to delimiter with one position that moves forward,
 * and gives each header block to parse_part_headers. part_name then finds the part's name through
 * header_parameter, the same function that record_request uses to get the boundary. Nothing is
 * kept between calls.
 */
#include "multipart.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace standin {
namespace {

constexpr std::string_view kCrlf = "\r\n";

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Reads a quoted string starting after its opening quote; a backslash takes
// the next character as it is.
std::string read_quoted(std::string_view text, std::size_t& pos) {
  std::string out;
  while (pos < text.size() && text[pos] != '"') {
    if (text[pos] == '\\' && pos + 1 < text.size()) ++pos;
    out += text[pos++];
  }
  if (pos < text.size()) ++pos;  // the closing quote
  return out;
}

// Lines without a colon are skipped. The first colon splits a line, so `X: a:b` gives the value
// `a:b`.
Pairs parse_part_headers(std::string_view block) {
  Pairs headers;
  while (!block.empty()) {
    const std::size_t end = block.find(kCrlf);
    const std::string_view line = block.substr(0, end);
    // On the last line `end` is npos, and npos + 2 would wrap round to 1 and read the block again
    // from its second character.
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + kCrlf.size());
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    headers.emplace_back(std::string(trim(line.substr(0, colon))),
                         std::string(trim(line.substr(colon + 1))));
  }
  return headers;
}

std::string part_name(const Pairs& headers) {
  const auto disposition = find_header(headers, "Content-Disposition");
  return disposition ? header_parameter(*disposition, "name").value_or("") : "";
}

}  // namespace

// Moves from one ";" to the next, so the text before the first is not taken for a parameter. In
// `form-data; name="a;b"; x=1` read_quoted takes `a;b` whole, and the search for the next ";"
// starts after the closing quote.
std::optional<std::string> header_parameter(std::string_view value, std::string_view name) {
  std::size_t pos = value.find(';');
  while (pos != std::string_view::npos && pos < value.size()) {
    ++pos;  // the ";"
    const std::size_t stop = value.find_first_of("=;", pos);
    // With `stop` at npos the count is merely too large, and substr cuts it at the end of the
    // text.
    const std::string_view key = trim(value.substr(pos, stop - pos));
    if (stop == std::string_view::npos || value[stop] == ';') {
      pos = stop;
      continue;
    }
    pos = stop + 1;
    while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t')) ++pos;
    std::string parameter;
    if (pos < value.size() && value[pos] == '"') {
      ++pos;
      parameter = read_quoted(value, pos);
      pos = value.find(';', pos);
    } else {
      const std::size_t end = value.find(';', pos);
      parameter = std::string(trim(value.substr(pos, end - pos)));
      pos = end;
    }
    if (same_name(key, name)) return parameter;
  }
  return std::nullopt;
}

std::vector<Part> parse_multipart(std::string_view body, std::string_view boundary) {
  std::vector<Part> parts;
  if (boundary.empty()) return parts;
  const std::string delimiter = "--" + std::string(boundary);
  const std::string next_delimiter = std::string(kCrlf) + delimiter;

  // A delimiter at the very start has no CRLF before it; anywhere else it must follow one, and the
  // text ahead of it is skipped.
  std::size_t pos = body.starts_with(delimiter) ? 0 : body.find(next_delimiter);
  if (pos == std::string_view::npos) return parts;
  // The second search steps over that CRLF. With boundary `x` and a body starting `intro\r\n--x`,
  // pos goes from 5 to 7, then past the delimiter to 10.
  pos = body.find(delimiter, pos) + delimiter.size();

  while (true) {
    if (body.substr(pos, 2) == "--") break;  // the closing delimiter
    while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
    if (body.substr(pos, kCrlf.size()) != kCrlf) break;
    pos += kCrlf.size();

    std::string_view header_block;
    if (body.substr(pos, kCrlf.size()) == kCrlf) {
      pos += kCrlf.size();  // a part without headers
    } else {
      const std::size_t end = body.find("\r\n\r\n", pos);
      if (end == std::string_view::npos) break;
      header_block = body.substr(pos, end - pos);
      pos = end + 4;
    }
    // The CRLF before a delimiter belongs to the delimiter, so `a\r\n\r\n--x` yields the content
    // `a\r\n`. A part with no delimiter after it is dropped.
    const std::size_t content_end = body.find(next_delimiter, pos);
    if (content_end == std::string_view::npos) break;

    Part part;
    part.headers = parse_part_headers(header_block);
    part.name = part_name(part.headers);
    part.content = std::string(body.substr(pos, content_end - pos));
    parts.push_back(std::move(part));
    pos = content_end + next_delimiter.size();
  }
  return parts;
}

}  // namespace standin
