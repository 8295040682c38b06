/*
 * Picks this process's base once, on the first call, and builds on it a text's hash, folded in
 * byte by byte through extend, and the base's powers.
 */
#include "Quillmere/core/rolling_hash.h"

#include <chrono>

namespace quillmere {

namespace hash61 {

std::uint64_t base() {
  static const std::uint64_t picked = [] {
    std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    x ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&x));
    x += 0x9E3779B97F4A7C15ull;  // splitmix64
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    // Lands in [257, kMod - 258], above every digit c + 1 (at most 256) that extend adds.
    return 257 + x % (kMod - 514);
  }();
  return picked;
}

std::uint64_t of(std::string_view text) {
  const std::uint64_t b = base();
  std::uint64_t hash = 0;
  for (char c : text) hash = extend(hash, b, static_cast<unsigned char>(c));
  return hash;
}

std::uint64_t power(std::uint64_t exponent) {
  std::uint64_t result = 1;
  // Square and multiply: exponent 5 (binary 101) multiplies in b and b^4.
  for (std::uint64_t b = base(); exponent != 0; exponent >>= 1, b = mul(b, b)) {
    if (exponent & 1) result = mul(result, b);
  }
  return result;
}

}  // namespace hash61

}  // namespace quillmere
