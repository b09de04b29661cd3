#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cookie_date.h"

namespace base {

// What the cookie rules read of a request's URL.
struct CookieUrl {
  bool secure = false;  // https
  std::string host{};   // canonical: in lower case
  std::string path{};   // as sent, without the query; "/" at least
};

// A client's cookies, in memory, by the storage model and the Cookie header
// of RFC 6265 (sections 5.3 and 5.4). No public-suffix list is used: a
// Domain without a dot inside it stands for one, so it makes a host-only
// cookie when it is the host itself and is refused otherwise. Kept to the
// least that section 6.1 asks for: 4096 bytes a cookie, 50 cookies a domain,
// 3000 in all; the longest unused go first. Every call costs time linear in
// the cookies held (and a sort of those sent). Not thread-safe: the transfer
// engine's thread alone uses it.
class CookieStore {
 public:
  using Clock = std::function<CookieTime()>;
  static constexpr std::size_t kMaxCookieSize = 4096;
  static constexpr std::size_t kMaxCookiesPerDomain = 50;
  static constexpr std::size_t kMaxCookies = 3000;

  // The clock is read for every expiry; by default the system's, or the
  // one that tests set (cookie_clock.h).
  explicit CookieStore(Clock clock = {});

  // One Set-Cookie header's value, received with the answer to `url`.
  void receive(std::string_view set_cookie, const CookieUrl& url);
  // The Cookie header's value for a request to `url`, empty when no cookie
  // goes with it.
  std::string cookie_header(const CookieUrl& url);

  std::size_t size() const { return cookies_.size(); }

 private:
  // An order of events: the time, then the order of the calls.
  struct Moment {
    CookieTime time = 0;
    std::uint64_t sequence = 0;
    auto operator<=>(const Moment&) const = default;
  };
  struct Cookie {
    std::string name{};
    std::string value{};
    std::string domain{};
    std::string path{};
    CookieTime expiry = 0;
    Moment creation;
    Moment last_access;
    bool host_only = false;
    bool secure = false;
    bool http_only = false;
  };

  Moment now();
  void evict_expired(CookieTime now);
  // The cookie of `cookies_` among those `in` accepts that was used last longest ago.
  void evict_oldest(const std::function<bool(const Cookie&)>& in);

  Clock clock_;
  std::uint64_t sequence_ = 0;
  std::vector<Cookie> cookies_;
};

// The parts of a URL that the cookie rules read; nothing when it does not
// parse.
std::optional<CookieUrl> cookie_url(const std::string& url);

}  // namespace base
