/*
 * Holds cookies in a vector that both main calls search and trim. receive() parses a Set-Cookie
 * value, checks its domain against the URL, replaces the cookie it supersedes and then applies the
 * limits; cookie_header() drops what has expired and joins what matches the URL. Each takes a
 * Moment, whose rising sequence orders events that fall within one second.
 */
#include "cookie_store.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "cookie_clock.h"
#include "set_cookie.h"

namespace base {
namespace {

// As an expiry, kEarliest is never later than the clock, so the cookie goes at the next eviction.
constexpr CookieTime kEarliest = std::numeric_limits<CookieTime>::min();
constexpr CookieTime kLatest = std::numeric_limits<CookieTime>::max();

bool is_ip_address(std::string_view host) {
  if (host.starts_with('[')) return true;
  return !host.empty() && host.find_first_not_of("0123456789.") == std::string_view::npos;
}

// Section 5.1.3.
bool domain_matches(std::string_view string, std::string_view domain) {
  if (string == domain) return true;
  return string.size() > domain.size() && string.ends_with(domain) &&
         string[string.size() - domain.size() - 1] == '.' && !is_ip_address(string);
}

// Section 5.1.4.
std::string default_path(std::string_view uri_path) {
  if (uri_path.empty() || uri_path.front() != '/') return "/";
  // "/docs/a.html" and "/docs/" both give "/docs", while "/a" gives "/".
  const auto last = uri_path.rfind('/');
  if (last == 0) return "/";
  return std::string(uri_path.substr(0, last));
}

bool path_matches(std::string_view request_path, std::string_view cookie_path) {
  if (request_path == cookie_path) return true;
  if (!request_path.starts_with(cookie_path)) return false;
  // The request path is the longer one here, so the index is in range. "/docs" matches "/docs/a"
  // but not "/docsearch".
  return cookie_path.ends_with('/') || request_path[cookie_path.size()] == '/';
}

// A dot with a label on either side: without one the domain could be a
// public suffix, such as "com", for all that this store can tell.
bool has_inner_dot(std::string_view domain) {
  // The first and last characters are not searched, so neither ".com" nor "com." counts as having
  // an inner dot.
  return domain.size() >= 3 && domain.substr(1, domain.size() - 2).find('.') != std::string::npos;
}

CookieTime expiry_of(const SetCookie& parsed, CookieTime now) {
  // Max-Age wins over Expires; without either the cookie lasts as long as
  // the store.
  if (parsed.max_age) {
    if (*parsed.max_age <= 0) return kEarliest;
    // Compared by subtraction, because the sum itself could overflow: 10 seconds before kLatest, a
    // Max-Age of 60 gives kLatest.
    return now > kLatest - *parsed.max_age ? kLatest : now + *parsed.max_age;
  }
  if (parsed.expires) return *parsed.expires;
  return kLatest;
}

}  // namespace

CookieStore::CookieStore(Clock clock) : clock_(std::move(clock)) {
  if (!clock_) clock_ = &cookie_clock_now;
}

CookieStore::Moment CookieStore::now() { return Moment{clock_(), ++sequence_}; }

void CookieStore::receive(std::string_view set_cookie, const CookieUrl& url) {
  auto parsed = parse_set_cookie(set_cookie);
  if (!parsed || parsed->size > kMaxCookieSize) return;
  const Moment moment = now();

  std::string domain = parsed->domain.value_or("");
  if (!domain.empty() && !has_inner_dot(domain)) {
    if (domain != url.host) return;
    // From here on an empty domain stands for a host-only cookie.
    domain.clear();
  }
  Cookie cookie{.name = std::move(parsed->name),
                .value = std::move(parsed->value),
                .expiry = expiry_of(*parsed, moment.time),
                .creation = moment,
                .last_access = moment,
                .secure = parsed->secure,
                .http_only = parsed->http_only};
  if (domain.empty()) {
    cookie.host_only = true;
    cookie.domain = url.host;
  } else {
    if (!domain_matches(url.host, domain)) return;
    cookie.domain = std::move(domain);
  }
  cookie.path = parsed->path ? std::move(*parsed->path) : default_path(url.path);

  // A cookie of the same name, domain and path gives way, and hands on its
  // creation time.
  const auto old = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& held) {
    return held.name == cookie.name && held.domain == cookie.domain && held.path == cookie.path;
  });
  if (old != cookies_.end()) {
    // Keeps the cookie's place in the header among those with equally long paths.
    cookie.creation = old->creation;
    cookies_.erase(old);
  }
  // Copied, since the cookie is moved away next and the count below still needs its domain.
  const std::string new_domain = cookie.domain;
  cookies_.push_back(std::move(cookie));

  // Comes before the counts, so that expired cookies do not push out live ones. It also completes
  // a deletion: a cookie with Max-Age=0 has just replaced the old one and now goes itself.
  evict_expired(moment.time);
  const auto in_domain = [&](const Cookie& held) { return held.domain == new_domain; };
  if (static_cast<std::size_t>(std::count_if(cookies_.begin(), cookies_.end(), in_domain)) >
      kMaxCookiesPerDomain) {
    // One eviction is enough, as a call adds at most one cookie.
    evict_oldest(in_domain);
  }
  if (cookies_.size() > kMaxCookies) evict_oldest([](const Cookie&) { return true; });
}

std::string CookieStore::cookie_header(const CookieUrl& url) {
  const Moment moment = now();
  evict_expired(moment.time);
  // These pointers stay valid because cookies_ neither grows nor shrinks until the header is
  // built.
  std::vector<Cookie*> sent;
  for (Cookie& cookie : cookies_) {
    const bool host =
        cookie.host_only ? url.host == cookie.domain : domain_matches(url.host, cookie.domain);
    if (host && path_matches(url.path, cookie.path) && (!cookie.secure || url.secure)) {
      sent.push_back(&cookie);
    }
  }
  // Longer paths first, then the earlier made.
  std::sort(sent.begin(), sent.end(), [](const Cookie* a, const Cookie* b) {
    if (a->path.size() != b->path.size()) return a->path.size() > b->path.size();
    return a->creation < b->creation;
  });
  std::string header;
  for (Cookie* cookie : sent) {
    cookie->last_access = moment;
    if (!header.empty()) header += "; ";
    header += cookie->name;
    header += '=';
    header += cookie->value;
  }
  return header;
}

void CookieStore::evict_expired(CookieTime now) {
  // An expiry equal to now is already past: at 100, a cookie expiring at 100 goes and one expiring
  // at 101 stays.
  std::erase_if(cookies_, [now](const Cookie& cookie) { return cookie.expiry <= now; });
}

void CookieStore::evict_oldest(const std::function<bool(const Cookie&)>& in) {
  auto oldest = cookies_.end();
  for (auto it = cookies_.begin(); it != cookies_.end(); ++it) {
    // Cookies sent in one header share a Moment; the strict comparison then picks the one nearest
    // the front.
    if (in(*it) && (oldest == cookies_.end() || it->last_access < oldest->last_access)) {
      oldest = it;
    }
  }
  if (oldest != cookies_.end()) cookies_.erase(oldest);
}

}  // namespace base
