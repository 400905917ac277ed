#pragma once
// The web content built into the executable: a static perfect-hash map from
// asset key to Brotli-compressed bytes, plus the content-security-policy
// hashes of inline scripts and styles. The data lives in static storage (a
// source generated at build time), so a table is a small view that is cheap
// to copy and safe to read from any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/perfect_hash.h"

namespace mirel::assets {

struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> compressed;  // one complete Brotli stream
};

enum class CspHashKind { script, style };

struct CspHash {
  CspHashKind kind;
  std::string_view hash;  // e.g. "sha256-..."
  friend bool operator==(const CspHash&, const CspHash&) = default;
};

struct PageHashes {
  std::string_view key;  // asset key of an HTML page
  std::span<const CspHash> hashes;
};

struct TableData {
  PerfectHashIndex assets_index;
  std::span<const AssetEntry> assets;  // in slot order
  std::span<const CspHash> global_hashes;
  PerfectHashIndex pages_index;
  std::span<const PageHashes> pages;  // in slot order
};

// Turns a path into an asset key: a leading "/" when the path has no root;
// "/" and "\" both separate segments, repeated separators count as one, "."
// segments drop out and ".." stays; a drive ("C:") or share ("//server/share")
// prefix goes first as written.
std::string asset_key(std::string_view path);

// Brotli-decompresses a complete stream; nothing when the stream is malformed,
// truncated or followed by stray bytes.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream);

class AssetTable {
 public:
  AssetTable() = default;  // no assets, no hashes
  explicit AssetTable(const TableData& data) : data_(data) {}

  // The decompressed bytes of the asset whose key equals asset_key(path)
  // exactly (byte for byte, case-sensitive), in a fresh buffer; nothing when
  // there is no such asset or its stream does not decompress.
  std::optional<std::vector<std::uint8_t>> get(std::string_view path) const;

  // Every entry with its stored (compressed) bytes, in table order.
  std::span<const AssetEntry> entries() const { return data_.assets; }

  // The global hashes, then those recorded for the page `key`.
  std::vector<CspHash> csp_hashes(std::string_view key) const;

  const TableData& data() const { return data_; }

 private:
  TableData data_{};
};

// The table generated at build time from the frontend folder.
AssetTable embedded_asset_table();

}  // namespace mirel::assets
