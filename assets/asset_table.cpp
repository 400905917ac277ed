/*
 * Resolves paths to entries of the build-time asset table and inflates their Brotli bytes.
 * AssetTable::get turns a path into a key with asset_key and finds that key's one slot with
 * slot_of. It checks the stored key, then passes the compressed span to brotli_decompress, which
 * grows a fresh buffer until the single stream ends. csp_hashes looks up the page index the same
 * way.
 */
#include "assets/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace mirel::assets {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Length of a drive ("C:") or share ("\\server\share") prefix at the start of
// `path`, or 0.
std::size_t prefix_length(std::string_view path) {
  // A drive letter needs nothing after it, so "C:foo" gives 2. A share needs two separators, a
  // non-empty server, a separator and a non-empty share: "\\srv\share\x" gives 11, while "//srv",
  // "///x" and "//srv//x" give 0.
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') return 2;
  if (path.size() < 2 || !is_separator(path[0]) || !is_separator(path[1])) return 0;
  std::size_t server_end = 2;
  while (server_end < path.size() && !is_separator(path[server_end])) ++server_end;
  if (server_end == 2 || server_end == path.size()) return 0;
  std::size_t share_end = server_end + 1;
  while (share_end < path.size() && !is_separator(path[share_end])) ++share_end;
  if (share_end == server_end + 1) return 0;
  return share_end;
}

struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

}  // namespace

std::string asset_key(std::string_view path) {
  std::size_t prefix = prefix_length(path);
  std::string key(path.substr(0, prefix));
  std::string_view rest = path.substr(prefix);
  // The "/" after the prefix is always written, so an empty path becomes "/" and "C:\a\.\b"
  // becomes "C:/a/b"; later segments get a "/" only after the first.
  key.push_back('/');
  bool first = true;
  std::size_t i = 0;
  while (i < rest.size()) {
    if (is_separator(rest[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    std::string_view segment = rest.substr(i, end - i);
    i = end;
    if (segment == ".") continue;
    if (!first) key.push_back('/');
    key.append(segment);
    first = false;
  }
  return key;
}

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t> out;
  // The buffer starts at the input size, but at least 64 bytes, and doubles once the decoder fills
  // it: a 10-byte stream decodes into 64, then 128, then 256 bytes as needed. produced is re-read
  // from next_out because the decoder advances that pointer.
  out.resize(std::max<std::size_t>(stream.size(), 64));
  std::size_t produced = 0;
  const std::uint8_t* next_in = stream.data();
  std::size_t available_in = stream.size();
  for (;;) {
    if (produced == out.size()) out.resize(out.size() * 2);
    std::uint8_t* next_out = out.data() + produced;
    std::size_t available_out = out.size() - produced;
    BrotliDecoderResult r =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    produced = static_cast<std::size_t>(next_out - out.data());
    switch (r) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // A stored entry is exactly one stream; anything after it is damage.
        if (available_in != 0) return std::nullopt;
        out.resize(produced);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the stream ends early
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view path) const {
  // slot_of is reached only with a non-empty table and index. It names a slot for any key, so the
  // stored key is compared to tell a missing asset from a present one.
  if (data_.assets.empty() || data_.assets_index.displacements.empty()) return std::nullopt;
  std::string key = asset_key(path);
  const AssetEntry& entry = data_.assets[slot_of(data_.assets_index, key, data_.assets.size())];
  if (entry.key != key) return std::nullopt;
  return brotli_decompress(entry.compressed);
}

std::vector<CspHash> AssetTable::csp_hashes(std::string_view key) const {
  std::vector<CspHash> out(data_.global_hashes.begin(), data_.global_hashes.end());
  if (!data_.pages.empty() && !data_.pages_index.displacements.empty()) {
    const PageHashes& page = data_.pages[slot_of(data_.pages_index, key, data_.pages.size())];
    if (page.key == key) out.insert(out.end(), page.hashes.begin(), page.hashes.end());
  }
  return out;
}

}  // namespace mirel::assets
