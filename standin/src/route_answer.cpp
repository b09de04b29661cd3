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

SharedRoute find_route(const std::vector<SharedRoute>& routes, const RecordedRequest& request) {
  // The last route added wins. (A reverse loop: clang 14 cannot use
  // libstdc++'s std::views::reverse.)
  for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
    const Route& route = **it;
    const bool path_matches =
        route.path_prefix ? request.path.starts_with(route.path) : route.path == request.path;
    if (route.method == request.method && path_matches &&
        (!route.query || *route.query == request.raw_query)) {
      return *it;
    }
  }
  return nullptr;
}

SharedRoute take_responder_answer(SharedRoute route, const RecordedRequest& request) {
  if (!route->respond) return route;
  Answer made = route->respond(request);
  auto answered = std::make_shared<Route>(*route);
  answered->status = made.status;
  answered->headers = std::move(made.headers);
  answered->body = std::move(made.body);
  answered->delay = made.delay;
  return answered;
}

void answer(const SharedRoute& shared, httplib::Response& response, std::function<void()> hold) {
  const Route& route = *shared;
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
    const std::size_t limit = bytes_sent(route);
    const bool holds = route.close == Route::Close::kHoldBody;
    response.set_content_provider(
        route.body.size(), "",
        [shared, limit, holds, hold = std::move(hold)](std::size_t offset, std::size_t length,
                                                       httplib::DataSink& sink) {
          if (holds) {
            hold();
            return false;
          }
          const std::size_t end = std::min(offset + length, limit);
          if (end > offset && !sink.write(shared->body.data() + offset, end - offset)) {
            return false;
          }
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
