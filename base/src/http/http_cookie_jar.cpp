/*
 * Makes a libcurl share handle for cookies, guarded by one mutex for each kind of shared data.
 * libcurl gets the jar's address for its lock callbacks, so the jar must outlive the transfers
 * that use its share.
 */
#include "http_cookie_jar.h"

namespace base {

std::unique_ptr<CookieJar> CookieJar::make() {
  // Owned from the start, so that a failing return below also cleans up the share.
  std::unique_ptr<CookieJar> jar(new CookieJar);
  jar->share_ = curl_share_init();
  if (jar->share_ == nullptr) return nullptr;
  // libcurl calls the lock functions from whichever thread runs a transfer.
  if (curl_share_setopt(jar->share_, CURLSHOPT_LOCKFUNC, &CookieJar::lock) != CURLSHE_OK ||
      curl_share_setopt(jar->share_, CURLSHOPT_UNLOCKFUNC, &CookieJar::unlock) != CURLSHE_OK ||
      curl_share_setopt(jar->share_, CURLSHOPT_USERDATA, jar.get()) != CURLSHE_OK ||
      curl_share_setopt(jar->share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK) {
    return nullptr;
  }
  return jar;
}

CookieJar::~CookieJar() {
  // Runs while locks_ still exists, as libcurl's cleanup calls the lock functions too.
  if (share_ != nullptr) curl_share_cleanup(share_);
}

void CookieJar::lock(CURL* /*easy*/, curl_lock_data data, curl_lock_access /*access*/, void* user) {
  static_cast<CookieJar*>(user)->locks_[data].lock();
}

void CookieJar::unlock(CURL* /*easy*/, curl_lock_data data, void* user) {
  static_cast<CookieJar*>(user)->locks_[data].unlock();
}

}  // namespace base
