// The HTTP client of the fuzz build: the same interface as base's, without
// the network. Each request takes the next canned answer, so the shell and
// both clients run whole and fast on answers chosen by the fuzz input.

#include <cstddef>
#include <future>
#include <mutex>
#include <string_view>
#include <utility>

#include "base/form_encoding.h"
#include "base/http_client.h"
#include "canned_answers.h"

namespace fuzz {
namespace {

std::mutex g_mutex;
std::deque<CannedAnswer> g_answers;

base::HttpResult next_answer() {
  std::lock_guard lock(g_mutex);
  if (g_answers.empty()) return base::fail(base::HttpError{"no canned answer left"});
  CannedAnswer answer = std::move(g_answers.front());
  g_answers.pop_front();
  if (answer.fails) return base::fail(base::HttpError{"canned transport failure"});
  return base::HttpResponse{.status = answer.status,
                            .content_type = std::move(answer.content_type),
                            .body = std::move(answer.body)};
}

std::future<base::HttpResult> answered(base::HttpResult result) {
  std::promise<base::HttpResult> promise;
  promise.set_value(std::move(result));
  return promise.get_future();
}

}  // namespace

void set_canned_answers(std::deque<CannedAnswer> answers) {
  std::lock_guard lock(g_mutex);
  g_answers = std::move(answers);
}

}  // namespace fuzz

namespace base {

class HttpClient::Impl {};

Result<HttpClient, HttpError> HttpClient::create(HttpClientOptions /*options*/) {
  return HttpClient(std::make_shared<Impl>());
}

std::future<HttpResult> HttpClient::get(std::string url, QueryPairs query) const {
  // The query is still encoded, as the real client does, to run that code too.
  if (!query.empty()) url += '?' + form_urlencode(query);
  return fuzz::answered(fuzz::next_answer());
}

std::future<HttpResult> HttpClient::get_streamed(std::string url, QueryPairs query,
                                                 std::shared_ptr<BodySink> sink) const {
  if (!query.empty()) url += '?' + form_urlencode(query);
  HttpResult answer = fuzz::next_answer();
  if (!answer || answer->body.empty()) return fuzz::answered(std::move(answer));
  // Pieces of an odd size, so that cuts fall inside characters and tags.
  constexpr std::size_t kPiece = 509;
  const std::string_view body = answer->body;
  sink->begin(answer->status, answer->content_type);
  for (std::size_t at = 0; at < body.size(); at += kPiece) sink->piece(body.substr(at, kPiece));
  answer->body.clear();
  return fuzz::answered(std::move(answer));
}

std::future<HttpResult> HttpClient::get_headers(std::string /*url*/) const {
  HttpResult answer = fuzz::next_answer();
  if (answer) answer->body.clear();
  return fuzz::answered(std::move(answer));
}

std::future<HttpResult> HttpClient::post_multipart(std::string /*url*/,
                                                   std::vector<FormPart> /*parts*/) const {
  return fuzz::answered(fuzz::next_answer());
}

}  // namespace base
