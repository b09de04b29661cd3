#include "http_cancel.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "base/http_client.h"

namespace base {

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<CURLM*> multis;
  std::atomic<std::uint64_t> cancels{0};
};

// Never destroyed, so that clients living until exit may still unregister.
Registry& registry() {
  static auto* instance = new Registry;
  return *instance;
}

}  // namespace

std::uint64_t cancel_count() { return registry().cancels.load(); }

void watch_for_cancel(CURLM* multi) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.multis.push_back(multi);
}

void stop_watching_for_cancel(CURLM* multi) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::erase(r.multis, multi);
}

void cancel_all_requests() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.cancels.fetch_add(1);
  // Wakes each worker out of its wait at once; it then ends the requests
  // started before this count.
  for (CURLM* multi : r.multis) curl_multi_wakeup(multi);
}

}  // namespace base
