#ifndef QUILLMERE_CORE_ROLLING_HASH_H_
#define QUILLMERE_CORE_ROLLING_HASH_H_

#include <cstdint>
#include <string_view>

namespace quillmere {

// Polynomial hashes modulo 2^61-1. The base is picked anew in every process,
// so no text can be made to collide on purpose; a hit is compared byte for
// byte all the same, so a collision costs time, never a wrong result.
namespace hash61 {

inline constexpr std::uint64_t kMod = (std::uint64_t{1} << 61) - 1;

// The arithmetic runs once per byte of the lines searched: inline.
inline std::uint64_t mul(std::uint64_t a, std::uint64_t b) {
  __extension__ typedef unsigned __int128 Wide;
  const Wide product = static_cast<Wide>(a) * b;
  const std::uint64_t sum =
      (static_cast<std::uint64_t>(product) & kMod) + static_cast<std::uint64_t>(product >> 61);
  return sum >= kMod ? sum - kMod : sum;
}

inline std::uint64_t add(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum >= kMod ? sum - kMod : sum;
}

inline std::uint64_t sub(std::uint64_t a, std::uint64_t b) { return a >= b ? a - b : a + kMod - b; }

// The hash of a text that `hash` is the hash of, followed by `c`.
inline std::uint64_t extend(std::uint64_t hash, std::uint64_t base, unsigned char c) {
  return add(mul(hash, base), c + 1u);
}

// This process's base.
std::uint64_t base();

std::uint64_t of(std::string_view text);

// The base to the power `exponent`: what the hash of a text is multiplied by
// when `exponent` more bytes follow it.
std::uint64_t power(std::uint64_t exponent);

}  // namespace hash61

}  // namespace quillmere

#endif  // QUILLMERE_CORE_ROLLING_HASH_H_
