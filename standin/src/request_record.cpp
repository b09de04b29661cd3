/*
 * Turns a request of the server library into a RecordedRequest. The target is split into path and
 * raw query, the headers are copied without the entries the library added, and a multipart body is
 * also parsed into parts with the boundary named in its Content-Type.
 */
#include "request_record.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "multipart.h"
#include "urlencoded.h"

namespace standin {
namespace {

// Entries the server library adds to a request's headers itself.
constexpr std::array<std::string_view, 4> kConnectionEntries = {"REMOTE_ADDR", "REMOTE_PORT",
                                                                "LOCAL_ADDR", "LOCAL_PORT"};

bool added_by_server(std::string_view name) {
  return std::ranges::find(kConnectionEntries, name) != kConnectionEntries.end();
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

// Only the start is compared, since parameters such as the boundary follow the type.
bool is_multipart(const httplib::Request& request) {
  return lower(request.get_header_value("Content-Type")).starts_with("multipart/form-data");
}

RecordedRequest record_request(const httplib::Request& request, std::string body) {
  RecordedRequest record;
  record.method = request.method;
  const std::string_view target = request.target;
  // The first "?" splits: `/a?b=1?c` gives the path `/a` and the raw query `b=1?c`. Without one,
  // substr takes the whole target and the raw query stays empty.
  const std::size_t question = target.find('?');
  record.path = std::string(target.substr(0, question));
  if (question != std::string_view::npos)
    record.raw_query = std::string(target.substr(question + 1));
  record.query = decode_urlencoded(record.raw_query);

  for (const auto& [name, value] : request.headers) {
    if (added_by_server(name)) continue;
    record.headers.emplace_back(name, value);
    // Several Cookie headers become one string, `a=1` and `b=2` giving `a=1; b=2`, while
    // record.headers keeps them apart.
    if (lower(name) == "cookie") {
      if (!record.cookie.empty()) record.cookie += "; ";
      record.cookie += value;
    }
  }

  if (is_multipart(request)) {
    const auto boundary = header_parameter(request.get_header_value("Content-Type"), "boundary");
    if (boundary) record.parts = parse_multipart(body, *boundary);
  }
  // Moved last, because the multipart parsing above still reads it.
  record.body = std::move(body);
  return record;
}

}  // namespace standin
