#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/utf8.h"

// Vector paths for x86-64 compilers that can target a CPU feature per
// function; chosen at run time, with a portable path everywhere else.
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define BASE_UTF8_SIMD 1
#else
#define BASE_UTF8_SIMD 0
#endif

namespace base {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Length of the well-formed sequence that starts with a non-ASCII byte at
// `p`, or 0 when it is malformed.
std::size_t sequence_length(const unsigned char* p, std::size_t available) {
  const unsigned lead = p[0];
  auto is_continuation = [](unsigned byte) { return (byte & 0xC0) == 0x80; };
  if (lead < 0xE0) {
    if (lead < 0xC2 || available < 2 || !is_continuation(p[1])) return 0;
    return 2;
  }
  if (lead < 0xF0) {
    if (available < 3) return 0;
    const unsigned second = p[1];
    const bool second_ok = lead == 0xE0   ? second >= 0xA0 && second <= 0xBF
                           : lead == 0xED ? second >= 0x80 && second <= 0x9F
                                          : is_continuation(second);
    if (!second_ok || !is_continuation(p[2])) return 0;
    return 3;
  }
  if (lead < 0xF5) {
    if (available < 4) return 0;
    const unsigned second = p[1];
    const bool second_ok = lead == 0xF0   ? second >= 0x90 && second <= 0xBF
                           : lead == 0xF4 ? second >= 0x80 && second <= 0x8F
                                          : is_continuation(second);
    if (!second_ok || !is_continuation(p[2]) || !is_continuation(p[3])) return 0;
    return 4;
  }
  return 0;
}

// Skips ASCII eight bytes at a time, then checks each sequence by its lead.
bool is_valid_utf8_scalar(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  while (true) {
    if constexpr (std::endian::native == std::endian::little) {
      while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & kHighBits) {
          i += static_cast<std::size_t>(std::countr_zero(word & kHighBits)) / 8;
          break;
        }
        i += 8;
      }
    }
    while (i < n && p[i] < 0x80) ++i;
    if (i >= n) return true;
    do {
      const std::size_t length = sequence_length(p + i, n - i);
      if (length == 0) return false;
      i += length;
    } while (i < n && p[i] >= 0x80);
  }
}

#if BASE_UTF8_SIMD

// The lookup-table check of Keiser and Lemire ("Validating UTF-8 in less than
// one instruction per byte"): the high and low nibble of each byte and the
// high nibble of the byte after it each select a set of possible errors; a
// byte pair is malformed when all three sets share one. A separate test
// checks that the third and fourth bytes of long sequences are continuations.
constexpr std::uint8_t kTooShort = 1 << 0;
constexpr std::uint8_t kTooLong = 1 << 1;
constexpr std::uint8_t kOverlong3 = 1 << 2;
constexpr std::uint8_t kTooLarge = 1 << 3;
constexpr std::uint8_t kSurrogate = 1 << 4;
constexpr std::uint8_t kOverlong2 = 1 << 5;
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
constexpr std::uint8_t kOverlong4 = 1 << 6;
constexpr std::uint8_t kTwoContinuations = 1 << 7;
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoContinuations;
constexpr std::uint8_t kLarge = kCarry | kTooLarge | kTooLarge1000;
constexpr std::uint8_t kContinuation = kTooLong | kOverlong2 | kTwoContinuations;

using Nibbles = std::array<std::uint8_t, 16>;

// Indexed by the high nibble of the first byte of a pair.
constexpr Nibbles kFirstHigh = {kTooLong,
                                kTooLong,
                                kTooLong,
                                kTooLong,
                                kTooLong,
                                kTooLong,
                                kTooLong,
                                kTooLong,
                                kTwoContinuations,
                                kTwoContinuations,
                                kTwoContinuations,
                                kTwoContinuations,
                                kTooShort | kOverlong2,
                                kTooShort,
                                kTooShort | kOverlong3 | kSurrogate,
                                kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
// Indexed by the low nibble of the first byte.
constexpr Nibbles kFirstLow = {kCarry | kOverlong3 | kOverlong2 | kOverlong4,
                               kCarry | kOverlong2,
                               kCarry,
                               kCarry,
                               kCarry | kTooLarge,
                               kLarge,
                               kLarge,
                               kLarge,
                               kLarge,
                               kLarge,
                               kLarge,
                               kLarge,
                               kLarge,
                               kLarge | kSurrogate,
                               kLarge,
                               kLarge};
// Indexed by the high nibble of the second byte.
constexpr Nibbles kSecondHigh = {kTooShort,
                                 kTooShort,
                                 kTooShort,
                                 kTooShort,
                                 kTooShort,
                                 kTooShort,
                                 kTooShort,
                                 kTooShort,
                                 kContinuation | kOverlong3 | kTooLarge1000 | kOverlong4,
                                 kContinuation | kOverlong3 | kTooLarge,
                                 kContinuation | kSurrogate | kTooLarge,
                                 kContinuation | kSurrogate | kTooLarge,
                                 kTooShort,
                                 kTooShort,
                                 kTooShort,
                                 kTooShort};
// A block whose last bytes exceed these ends inside a sequence.
constexpr std::array<std::uint8_t, 32> kIncompleteLimit = [] {
  std::array<std::uint8_t, 32> limit{};
  for (auto& byte : limit) byte = 0xFF;
  limit[29] = 0xF0 - 1;
  limit[30] = 0xE0 - 1;
  limit[31] = 0xC0 - 1;
  return limit;
}();

#define BASE_TARGET_SSSE3 __attribute__((target("ssse3")))

BASE_TARGET_SSSE3 __m128i load16(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

class Ssse3Checker {
 public:
  BASE_TARGET_SSSE3 Ssse3Checker()
      : first_high_(load16(kFirstHigh.data())),
        first_low_(load16(kFirstLow.data())),
        second_high_(load16(kSecondHigh.data())),
        limit_(load16(kIncompleteLimit.data() + 16)),
        error_(_mm_setzero_si128()),
        previous_(_mm_setzero_si128()),
        previous_incomplete_(_mm_setzero_si128()) {}

  BASE_TARGET_SSSE3 void check_block(const unsigned char* p) {
    const __m128i a = load16(p);
    const __m128i b = load16(p + 16);
    const __m128i c = load16(p + 32);
    const __m128i d = load16(p + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) {
      // All ASCII: only a sequence left open by the block before can fail.
      error_ = _mm_or_si128(error_, previous_incomplete_);
      previous_ = d;
      previous_incomplete_ = _mm_setzero_si128();
      return;
    }
    check(a);
    check(b);
    check(c);
    check(d);
    previous_incomplete_ = _mm_subs_epu8(d, limit_);
  }

  BASE_TARGET_SSSE3 bool valid() const {
    const __m128i error = _mm_or_si128(error_, previous_incomplete_);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) == 0xFFFF;
  }

 private:
  BASE_TARGET_SSSE3 static __m128i high_nibble(__m128i v) {
    return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
  }

  BASE_TARGET_SSSE3 void check(__m128i input) {
    const __m128i prev1 = _mm_alignr_epi8(input, previous_, 15);
    const __m128i low = _mm_and_si128(prev1, _mm_set1_epi8(0x0F));
    const __m128i special =
        _mm_and_si128(_mm_and_si128(_mm_shuffle_epi8(first_high_, high_nibble(prev1)),
                                    _mm_shuffle_epi8(first_low_, low)),
                      _mm_shuffle_epi8(second_high_, high_nibble(input)));
    // Only a byte two after a 111_____ lead or three after a 1111____ lead
    // keeps its high bit here: it must be a continuation.
    const __m128i third = _mm_subs_epu8(_mm_alignr_epi8(input, previous_, 14),
                                        _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(input, previous_, 13),
                                         _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m128i must_continue =
        _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
    error_ = _mm_or_si128(error_, _mm_xor_si128(must_continue, special));
    previous_ = input;
  }

  __m128i first_high_;
  __m128i first_low_;
  __m128i second_high_;
  __m128i limit_;
  __m128i error_;
  __m128i previous_;
  __m128i previous_incomplete_;
};

#define BASE_TARGET_AVX2 __attribute__((target("avx2")))

BASE_TARGET_AVX2 __m256i load32(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

BASE_TARGET_AVX2 __m256i both_lanes(const Nibbles& table) {
  return _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

// The same check as above, 32 bytes at a time.
class Avx2Checker {
 public:
  BASE_TARGET_AVX2 Avx2Checker()
      : first_high_(both_lanes(kFirstHigh)),
        first_low_(both_lanes(kFirstLow)),
        second_high_(both_lanes(kSecondHigh)),
        limit_(load32(kIncompleteLimit.data())),
        error_(_mm256_setzero_si256()),
        previous_(_mm256_setzero_si256()),
        previous_incomplete_(_mm256_setzero_si256()) {}

  BASE_TARGET_AVX2 void check_block(const unsigned char* p) {
    const __m256i a = load32(p);
    const __m256i b = load32(p + 32);
    if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) == 0) {
      error_ = _mm256_or_si256(error_, previous_incomplete_);
      previous_ = b;
      previous_incomplete_ = _mm256_setzero_si256();
      return;
    }
    check(a);
    check(b);
    previous_incomplete_ = _mm256_subs_epu8(b, limit_);
  }

  BASE_TARGET_AVX2 bool valid() const {
    const __m256i error = _mm256_or_si256(error_, previous_incomplete_);
    return _mm256_testz_si256(error, error) != 0;
  }

 private:
  BASE_TARGET_AVX2 static __m256i high_nibble(__m256i v) {
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
  }

  // The input shifted by `n` bytes, the gap filled from the previous block.
  template <int n>
  BASE_TARGET_AVX2 __m256i prev(__m256i input) const {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous_, input, 0x21), 16 - n);
  }

  BASE_TARGET_AVX2 void check(__m256i input) {
    const __m256i prev1 = prev<1>(input);
    const __m256i low = _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F));
    const __m256i special =
        _mm256_and_si256(_mm256_and_si256(_mm256_shuffle_epi8(first_high_, high_nibble(prev1)),
                                          _mm256_shuffle_epi8(first_low_, low)),
                         _mm256_shuffle_epi8(second_high_, high_nibble(input)));
    const __m256i third =
        _mm256_subs_epu8(prev<2>(input), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m256i fourth =
        _mm256_subs_epu8(prev<3>(input), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m256i must_continue =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
    error_ = _mm256_or_si256(error_, _mm256_xor_si256(must_continue, special));
    previous_ = input;
  }

  __m256i first_high_;
  __m256i first_low_;
  __m256i second_high_;
  __m256i limit_;
  __m256i error_;
  __m256i previous_;
  __m256i previous_incomplete_;
};

// Runs the checker over 64-byte blocks. The tail is checked padded with NUL
// bytes: ASCII, so a sequence cut off by the end shows up as too short.
// Inlined into each caller so that it runs with that caller's CPU features.
template <class Checker>
[[gnu::always_inline]] inline bool run_checker(Checker& checker, const unsigned char* p,
                                               std::size_t n) {
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) checker.check_block(p + i);
  if (i < n) {
    unsigned char tail[64] = {};
    std::memcpy(tail, p + i, n - i);
    checker.check_block(tail);
  }
  return checker.valid();
}

BASE_TARGET_SSSE3 bool is_valid_utf8_ssse3(const unsigned char* p, std::size_t n) {
  Ssse3Checker checker;
  return run_checker(checker, p, n);
}

BASE_TARGET_AVX2 bool is_valid_utf8_avx2(const unsigned char* p, std::size_t n) {
  Avx2Checker checker;
  return run_checker(checker, p, n);
}

enum class SimdLevel { kNone, kSsse3, kAvx2 };

SimdLevel simd_level() {
  static const SimdLevel level = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return SimdLevel::kAvx2;
    if (__builtin_cpu_supports("ssse3")) return SimdLevel::kSsse3;
    return SimdLevel::kNone;
  }();
  return level;
}

#endif

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
#if BASE_UTF8_SIMD
  switch (simd_level()) {
    case SimdLevel::kAvx2:
      return is_valid_utf8_avx2(p, bytes.size());
    case SimdLevel::kSsse3:
      return is_valid_utf8_ssse3(p, bytes.size());
    case SimdLevel::kNone:
      break;
  }
#endif
  return is_valid_utf8_scalar(p, bytes.size());
}

}  // namespace base
