// Compile-time name handling: expanding name families (x_1..x_32, xy01..xy32) into a character
// pool, and an exact, case-sensitive lookup table (open addressing on an FNV-1a hash) whose cost
// does not depend on a name's position in the catalog.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "model/defs.hpp"

namespace qvsmrw {

constexpr std::size_t DecimalDigits(unsigned n) { return n < 10 ? 1 : 1 + DecimalDigits(n / 10); }

constexpr std::size_t NameCount(std::span<const NameRange> ranges) {
  std::size_t n = 0;
  for (const auto& r : ranges) n += !r.family ? 1 : r.last - r.first + 1;
  return n;
}

constexpr std::size_t MemberLength(const NameRange& r, unsigned n) {
  std::size_t digits = DecimalDigits(n);
  return r.prefix.size() + (digits < r.width ? r.width : digits);
}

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

constexpr std::uint32_t Fnv1a(std::string_view s, std::uint32_t seed = 0) {
  std::uint32_t h = 2166136261u ^ seed;
  for (char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

// At most a quarter full, so probe runs stay short.
constexpr std::size_t TableSize(std::size_t n) {
  std::size_t size = 8;
  while (size < 4 * n) size *= 2;
  return size;
}

// Exact lookup of a name among `Count` names: the name's position, or -1. Each slot keeps its
// name's full hash, so passing another name's slot costs one integer comparison, and the hash
// seed is the one (of a few tried at compile time) with the shortest longest probe run: every
// name, wherever it stands in the catalog, is found after about the same work.
template <std::size_t Count>
class NameIndex {
 public:
  static constexpr std::size_t kSlots = TableSize(Count);
  static constexpr std::uint32_t kSeedsTried = 8;

  constexpr explicit NameIndex(const std::array<std::string_view, Count>& names) : names_(names) {
    std::size_t best = kSlots + 1;
    std::uint32_t best_seed = 0;
    for (std::uint32_t seed = 0; seed < kSeedsTried; ++seed) {
      Fill(seed * 0x9E3779B9u);
      if (std::size_t longest = LongestProbe(); longest < best) best = longest, best_seed = seed * 0x9E3779B9u;
    }
    Fill(best_seed);
  }

  constexpr int Find(std::string_view name) const {
    std::uint32_t h = Fnv1a(name, seed_);
    for (std::size_t slot = h & (kSlots - 1); slots_[slot].index != -1; slot = (slot + 1) & (kSlots - 1)) {
      const Slot& s = slots_[slot];
      if (s.hash == h && names_[static_cast<std::size_t>(s.index)] == name) return s.index;
    }
    return -1;
  }

  constexpr bool Unique() const {
    for (std::size_t i = 0; i < Count; ++i)
      if (Find(names_[i]) != static_cast<int>(i)) return false;
    return true;
  }

  // The most slots any name's lookup visits.
  constexpr std::size_t LongestProbe() const {
    std::size_t longest = 0;
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
      if (slots_[slot].index == -1) continue;
      std::size_t home = slots_[slot].hash & (kSlots - 1);
      std::size_t run = ((slot + kSlots - home) & (kSlots - 1)) + 1;
      if (run > longest) longest = run;
    }
    return longest;
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::int16_t index = -1;
  };

  constexpr void Fill(std::uint32_t seed) {
    seed_ = seed;
    for (auto& s : slots_) s = Slot{};
    for (std::size_t i = 0; i < Count; ++i) {
      std::uint32_t h = Fnv1a(names_[i], seed);
      std::size_t slot = h & (kSlots - 1);
      while (slots_[slot].index != -1) slot = (slot + 1) & (kSlots - 1);
      slots_[slot] = Slot{h, static_cast<std::int16_t>(i)};
    }
  }

  std::array<std::string_view, Count> names_;
  std::array<Slot, kSlots> slots_{};
  std::uint32_t seed_ = 0;
};

// The names of a catalog list, expanded at compile time, with their lookup table.
template <const auto& Ranges>
struct ExpandedNames {
  static constexpr std::size_t kCount = NameCount(Ranges);
  static constexpr std::size_t kChars = NameChars(Ranges);
  static constexpr std::array<char, kChars> kPool = PoolChars<kChars>(Ranges);
  static constexpr std::array<std::string_view, kCount> kNames = PoolViews<kCount, kChars>(kPool, Ranges);
  static constexpr NameIndex<kCount> kIndex{kNames};
  static_assert(kIndex.Unique(), "names of one kind must be unique");
  static_assert(kIndex.LongestProbe() <= 4, "lookups stay short");
};

// The names of a table's rows, in row order: each row's `name`, a plain name or a family.
template <class Row, std::size_t N>
constexpr std::array<NameRange, N> RowNames(const Row (&rows)[N]) {
  std::array<NameRange, N> names{};
  for (std::size_t i = 0; i < N; ++i) {
    if constexpr (std::is_same_v<decltype(rows[i].name), NameRange>) {
      names[i] = rows[i].name;
    } else {
      names[i] = Name(rows[i].name);
    }
  }
  return names;
}

}  // namespace qvsmrw
