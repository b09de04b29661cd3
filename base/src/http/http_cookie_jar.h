#pragma once

#include <array>
#include <memory>
#include <mutex>

#include <curl/curl.h>

namespace base {

// An in-memory cookie store that the transfers of one client share and no
// other client sees; nothing of it is ever written to a file.
class CookieJar {
 public:
  static std::unique_ptr<CookieJar> make();
  ~CookieJar();
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  CURLSH* share() const { return share_; }

 private:
  CookieJar() = default;
  static void lock(CURL* easy, curl_lock_data data, curl_lock_access access, void* user);
  static void unlock(CURL* easy, curl_lock_data data, void* user);

  CURLSH* share_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
};

}  // namespace base
