#include "route_answer.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace standin {
namespace {

constexpr int kFound = 302;

bool is_redirect_status(int status) { return status >= 300 && status < 400; }

// How many bytes of the body are sent before the connection is closed.
std::size_t bytes_sent(const Route& route) {
  switch (route.close) {
    case Route::Close::kAfterHeaders:
    case Route::Close::kHoldBody:
      return 0;
    case Route::Close::kAfterHalfBody:
      return route.body.size() / 2;
    case Route::Close::kNo:
    case Route::Close::kBeforeAnswer:
      break;
  }
  return route.body.size();
}

}  // namespace

std::optional<Route> find_route(const std::vector<Route>& routes, const RecordedRequest& request) {
  // The last route added wins. (A reverse loop: clang 14 cannot use
  // libstdc++'s std::views::reverse.)
  for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
    const Route& route = *it;
    const bool path_matches =
        route.path_prefix ? request.path.starts_with(route.path) : route.path == request.path;
    if (route.method == request.method && path_matches &&
        (!route.query || *route.query == request.raw_query)) {
      return route;
    }
  }
  return std::nullopt;
}

void take_responder_answer(Route& route, const RecordedRequest& request) {
  if (!route.respond) return;
  Answer made = route.respond(request);
  route.status = made.status;
  route.headers = std::move(made.headers);
  route.body = std::move(made.body);
  route.delay = made.delay;
}

void answer(const Route& route, httplib::Response& response, std::function<void()> hold) {
  response.status = route.status;
  if (route.redirect_to) {
    if (!is_redirect_status(route.status)) response.status = kFound;
    response.set_header("Location", *route.redirect_to);
  }

  if (!route.body.empty()) {
    // A provider rather than a plain body: the library would otherwise
    // compress text for clients that accept it, and a provider that stops
    // early is how the connection ends in the middle of an answer. The empty
    // Content-Type is a marker that finish_headers removes again.
    auto body = std::make_shared<const std::string>(route.body);
    const std::size_t limit = bytes_sent(route);
    const bool holds = route.close == Route::Close::kHoldBody;
    response.set_content_provider(
        body->size(), "",
        [body, limit, holds, hold = std::move(hold)](std::size_t offset, std::size_t length,
                                                     httplib::DataSink& sink) {
          if (holds) {
            hold();
            return false;
          }
          const std::size_t end = std::min(offset + length, limit);
          if (end > offset && !sink.write(body->data() + offset, end - offset)) return false;
          return end == offset + length;
        });
  }
  for (const auto& [name, value] : route.headers) response.set_header(name, value);
}

void finish_headers(httplib::Response& response) {
  auto [first, last] = response.headers.equal_range("Content-Type");
  while (first != last) {
    first = first->second.empty() ? response.headers.erase(first) : std::next(first);
  }
}

}  // namespace standin
