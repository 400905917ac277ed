#pragma once
// The hash-and-displace scheme shared by the build-time generator and the
// look-up in the program. Header-only and free of project dependencies so that
// the generator, built for the build machine, can include it on its own.
//
// A key hashes, under a 64-bit hash key chosen by the generator, to a bucket
// and two values f1, f2. Each bucket has a displacement pair (d1, d2), and the
// key's slot is (f2 + d1 * f1 + d2) mod slots. The generator picks the hash
// key and the pairs so that every key of the map has a slot of its own.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace mirel::assets {

struct Displacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

struct PerfectHashIndex {
  std::uint64_t hash_key = 0;
  std::span<const Displacement> displacements;  // one per bucket
};

struct KeyHash {
  std::uint32_t bucket_hash;
  std::uint32_t f1;
  std::uint32_t f2;
};

namespace detail {
constexpr std::uint64_t mix64(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return x;
}
}  // namespace detail

constexpr KeyHash hash_key(std::string_view key, std::uint64_t hash_key) {
  std::uint64_t h = 0xCBF29CE484222325ull ^ detail::mix64(hash_key);
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ull;
  }
  std::uint64_t a = detail::mix64(h ^ key.size());
  std::uint64_t b = detail::mix64(a ^ 0x9E3779B97F4A7C15ull);
  return {static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)};
}

constexpr std::size_t displaced_slot(const KeyHash& h, const Displacement& d, std::size_t slots) {
  // (2^32 - 1)^2 + 2 * (2^32 - 1) is 2^64 - 1: the sum cannot wrap.
  std::uint64_t v = std::uint64_t{h.f2} + std::uint64_t{d.d1} * h.f1 + d.d2;
  return static_cast<std::size_t>(v % slots);
}

// The one slot `key` can occupy; `slots` and the number of buckets must be > 0.
constexpr std::size_t slot_of(const PerfectHashIndex& index, std::string_view key, std::size_t slots) {
  KeyHash h = hash_key(key, index.hash_key);
  const Displacement& d = index.displacements[h.bucket_hash % index.displacements.size()];
  return displaced_slot(h, d, slots);
}

}  // namespace mirel::assets
