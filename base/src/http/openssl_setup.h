#pragma once

namespace base {

// Makes OpenSSL's one-time set-up, and checks it, before libcurl starts and
// before the engine's thread first uses it: the default library context, the
// library's own start with libcurl's options, the random generator, one
// digest and one TLS context made and dropped. libcurl does not check its
// start, and a part of it that failed (for want of memory) would leave every
// later use with a half-made library. False: OpenSSL cannot be used.
bool prepare_openssl();

}  // namespace base
