#pragma once

#include <string>

#include <httplib.h>

#include "standin/server.h"

namespace standin {

// What a client sent, as the server saw it; `body` is the raw request body.
RecordedRequest record_request(const httplib::Request& request, std::string body);

// Whether the request's Content-Type is multipart/form-data, in any letter case.
bool is_multipart(const httplib::Request& request);

}  // namespace standin
