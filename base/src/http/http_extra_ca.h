#pragma once

#include <memory>
#include <string_view>

#include <curl/curl.h>

#include "base/http_client.h"

namespace base {

// CA certificates read once from PEM text, trusted by a transfer besides the
// platform's roots.
class ExtraCa {
 public:
  static Result<std::shared_ptr<const ExtraCa>, HttpError> parse(std::string_view pem);
  ~ExtraCa();
  ExtraCa(const ExtraCa&) = delete;
  ExtraCa& operator=(const ExtraCa&) = delete;

  // Makes every TLS connection of `easy` trust these certificates too; this
  // object must outlive the handle.
  void install(CURL* easy) const;

  struct Certs;

 private:
  explicit ExtraCa(std::unique_ptr<Certs> certs);
  std::unique_ptr<Certs> certs_;
};

}  // namespace base
