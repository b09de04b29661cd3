#pragma once

#include <memory>
#include <vector>

#include <httplib.h>

#include "standin/server.h"

namespace standin {

// The route added last among those matching the request's method, path (or
// path prefix) and, where the route asks for one, raw query; null when none
// matches. Routes are shared, never copied: a body can be many megabytes.
using SharedRoute = std::shared_ptr<const Route>;
SharedRoute find_route(const std::vector<SharedRoute>& routes, const RecordedRequest& request);

// The route with what its responder, if it has one, answers to the request in
// place of its scripted status, headers, body and delay.
SharedRoute take_responder_answer(SharedRoute route, const RecordedRequest& request);

// Status, headers and body of a route's answer; a body is sent with its full
// Content-Length, then cut short where the route closes the connection.
// `hold` returns when a held body may end, with the connection.
void answer(const SharedRoute& route, httplib::Response& response, std::function<void()> hold);

// Runs after the server library added its own headers: takes back the
// Content-Type it would otherwise give a route that has none.
void finish_headers(httplib::Response& response);

}  // namespace standin
