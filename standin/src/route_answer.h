#pragma once

#include <optional>
#include <vector>

#include <httplib.h>

#include "standin/server.h"

namespace standin {

// The route added last among those matching the request's method, path (or
// path prefix) and, where the route asks for one, raw query.
std::optional<Route> find_route(const std::vector<Route>& routes, const RecordedRequest& request);

// Puts what the route's responder, if it has one, answers to the request in
// place of the route's scripted status, headers, body and delay.
void take_responder_answer(Route& route, const RecordedRequest& request);

// Status, headers and body of a route's answer; a body is sent with its full
// Content-Length, then cut short where the route closes the connection.
// `hold` returns when a held body may end, with the connection.
void answer(const Route& route, httplib::Response& response, std::function<void()> hold);

// Runs after the server library added its own headers: takes back the
// Content-Type it would otherwise give a route that has none.
void finish_headers(httplib::Response& response);

}  // namespace standin
