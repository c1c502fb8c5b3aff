// Compile-time name handling: expanding name families (x_1..x_32, xy01..xy32) into a character
// pool, and an exact, case-sensitive lookup table (open addressing on an FNV-1a hash) whose cost
// does not depend on a name's position in the catalog.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "model/defs.hpp"

namespace qvsmrw {

// Digits of n in decimal, counting 0 as one digit: 7 gives 1, 32 gives 2, 100 gives 3.
constexpr std::size_t DecimalDigits(unsigned n) { return n < 10 ? 1 : 1 + DecimalDigits(n / 10); }

constexpr std::size_t NameCount(std::span<const NameRange> ranges) {
  std::size_t n = 0;
  // A plain entry adds one name, its prefix; a family adds last - first + 1 names, so 1..32 adds
  // 32.
  for (const auto& r : ranges) n += !r.family ? 1 : r.last - r.first + 1;
  return n;
}

// Zero-padding only lengthens: with prefix "xy" and width 2, n = 7 gives 4 ("xy07"), and n = 100
// gives 5 because three digits exceed the width.
constexpr std::size_t MemberLength(const NameRange& r, unsigned n) {
  std::size_t digits = DecimalDigits(n);
  return r.prefix.size() + (digits < r.width ? r.width : digits);
}

// Sums exactly the lengths PoolChars writes, so the pool array it sizes ends up completely filled.
constexpr std::size_t NameChars(std::span<const NameRange> ranges) {
  std::size_t n = 0;
  for (const auto& r : ranges) {
    if (!r.family) {
      n += r.prefix.size();
    } else {
      for (unsigned i = r.first; i <= r.last; ++i) n += MemberLength(r, i);
    }
  }
  return n;
}

// Writes prefix + n (zero-padded to width) at out; returns the length written.
constexpr std::size_t WriteMember(char* out, const NameRange& r, unsigned n) {
  std::size_t len = MemberLength(r, n);
  for (std::size_t i = 0; i < r.prefix.size(); ++i) out[i] = r.prefix[i];
  // Fills digits from the right end backwards; once n reaches 0 the remaining places get '0'. For
  // "xy", width 2, n = 7: position 3 gets '7', position 2 gets '0'.
  for (std::size_t i = len; i > r.prefix.size(); --i) {
    out[i - 1] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  return len;
}

template <std::size_t Chars>
constexpr std::array<char, Chars> PoolChars(std::span<const NameRange> ranges) {
  std::array<char, Chars> pool{};
  std::size_t at = 0;
  for (const auto& r : ranges) {
    if (!r.family) {
      for (char c : r.prefix) pool[at++] = c;
    } else {
      // Names are written back to back in range order, the same order NameCount and PoolViews
      // walk.
      for (unsigned i = r.first; i <= r.last; ++i) at += WriteMember(pool.data() + at, r, i);
    }
  }
  return pool;
}

template <std::size_t Count, std::size_t Chars>
constexpr std::array<std::string_view, Count> PoolViews(const std::array<char, Chars>& pool,
                                                        std::span<const NameRange> ranges) {
  std::array<std::string_view, Count> views{};
  std::size_t at = 0, k = 0;
  for (const auto& r : ranges) {
    if (!r.family) {
      // Repeats PoolChars' walk with the same lengths, so view k covers the k-th name written into
      // the pool.
      views[k++] = std::string_view(pool.data() + at, r.prefix.size());
      at += r.prefix.size();
    } else {
      for (unsigned i = r.first; i <= r.last; ++i) {
        std::size_t len = MemberLength(r, i);
        views[k++] = std::string_view(pool.data() + at, len);
        at += len;
      }
    }
  }
  return views;
}

constexpr std::uint32_t Fnv1a(std::string_view s) {
  // 32-bit FNV-1a: the standard offset basis and prime, with each byte XORed in before
  // multiplying.
  std::uint32_t h = 2166136261u;
  for (char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

constexpr std::size_t TableSize(std::size_t n) {
  // Gives the smallest power of two that is at least 8 and at least 2n. For n = 20, 8, 16 and 32
  // fall short of 40, so the result is 64. Being a power of two lets slot indices be reduced with
  // a mask, and at least half the slots stay empty.
  std::size_t size = 8;
  while (size < 2 * n) size *= 2;
  return size;
}

// Exact lookup of a name among `Count` names: the name's position, or -1.
template <std::size_t Count>
class NameIndex {
 public:
  static constexpr std::size_t kSlots = TableSize(Count);

  constexpr explicit NameIndex(const std::array<std::string_view, Count>& names) : names_(names) {
    for (auto& s : slots_) s = -1;
    for (std::size_t i = 0; i < Count; ++i) {
      // Linear probing: collisions move to the next slot, wrapping through the mask.
      std::size_t slot = Fnv1a(names[i]) & (kSlots - 1);
      while (slots_[slot] != -1) slot = (slot + 1) & (kSlots - 1);
      slots_[slot] = static_cast<std::int16_t>(i);
    }
  }

  // Follows the same probe chain as insertion and stops at the first empty slot. The empty slots
  // guaranteed by TableSize mean the loop always ends.
  constexpr int Find(std::string_view name) const {
    std::size_t slot = Fnv1a(name) & (kSlots - 1);
    while (slots_[slot] != -1) {
      if (names_[static_cast<std::size_t>(slots_[slot])] == name) return slots_[slot];
      slot = (slot + 1) & (kSlots - 1);
    }
    return -1;
  }

  // If a name appears twice, both copies share one probe chain and Find reaches the earlier one
  // first, so the later index fails this check.
  constexpr bool Unique() const {
    for (std::size_t i = 0; i < Count; ++i)
      if (Find(names_[i]) != static_cast<int>(i)) return false;
    return true;
  }

 private:
  std::array<std::string_view, Count> names_;
  // -1 marks an empty slot; any other value is a position in names_.
  std::array<std::int16_t, kSlots> slots_{};
};

// The names of a catalog list, expanded at compile time, with their lookup table.
template <const auto& Ranges>
struct ExpandedNames {
  // Every member is computed during compilation from one catalog array, which must be a constexpr
  // object with static storage because it is passed as a reference template argument.
  static constexpr std::size_t kCount = NameCount(Ranges);
  static constexpr std::size_t kChars = NameChars(Ranges);
  static constexpr std::array<char, kChars> kPool = PoolChars<kChars>(Ranges);
  static constexpr std::array<std::string_view, kCount> kNames = PoolViews<kCount, kChars>(kPool, Ranges);
  static constexpr NameIndex<kCount> kIndex{kNames};
  static_assert(kIndex.Unique(), "names of one kind must be unique");
};

}  // namespace qvsmrw
