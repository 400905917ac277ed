// Build-time generator: turns the frontend folder into the source of the
// embedded asset table, and the icon PNGs into the source of the embedded
// icon images. Runs on the build machine, also when the program itself is
// cross-compiled, so it depends only on the standard library, libbrotlienc
// and the header-only hash of the asset table.
//
//   mirel-asset-gen table --dir <folder> --function <name> --out <file.cpp>
//   mirel-asset-gen icons --out <file.cpp> <size>=<png file>...

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/perfect_hash.h"

namespace fs = std::filesystem;
using mirel::assets::Displacement;

namespace {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure("cannot open " + path.string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Failure("cannot read " + path.string());
  return bytes;
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw Failure("cannot write " + path.string());
}

std::vector<std::uint8_t> brotli_compress(const std::vector<std::uint8_t>& in) {
  // The smallest window that still spans the whole file compresses as well as
  // a larger one, and spares every decompression the larger ring buffer.
  int window = BROTLI_MIN_WINDOW_BITS;
  while (window < BROTLI_MAX_WINDOW_BITS && (std::size_t{1} << window) - 16 < in.size()) ++window;
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(in.size()) + 16);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, window, BROTLI_MODE_GENERIC, in.size(), in.data(),
                             &size, out.data()))
    throw Failure("brotli compression failed");
  out.resize(size);
  return out;
}

// A C++ string literal for arbitrary bytes. Octal escapes take at most three
// digits, so unlike hex escapes they cannot swallow a following character.
std::string string_literal(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 std::string_view("/._-+ ,;:=@()[]{}~!$&'*").find(static_cast<char>(c)) != std::string_view::npos;
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  out += "\"";
  return out;
}

void byte_array(std::ostringstream& os, std::string_view name, const std::vector<std::uint8_t>& bytes) {
  os << "constexpr std::uint8_t " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) os << "\n   ";
    char buf[8];
    std::snprintf(buf, sizeof buf, " 0x%02x,", bytes[i]);
    os << buf;
  }
  os << "\n};\n";
}

struct Placement {
  std::uint64_t hash_key;
  std::vector<Displacement> displacements;
  std::vector<std::size_t> slot_of_key;  // key index -> slot
};

// Hash-and-displace: buckets of about four keys, the largest placed first,
// each trying displacement pairs until all its keys land in free slots. A hash
// key that leaves some bucket without a pair is replaced by the next one; the
// sequence of candidates is fixed, so the output is reproducible.
std::optional<Placement> place_with(const std::vector<std::string>& keys, std::uint64_t hash_key) {
  const std::size_t n = keys.size();
  const std::size_t buckets = std::max<std::size_t>(1, (n + 3) / 4);
  std::vector<mirel::assets::KeyHash> hashes;
  std::vector<std::vector<std::size_t>> members(buckets);
  for (std::size_t i = 0; i < n; ++i) {
    hashes.push_back(mirel::assets::hash_key(keys[i], hash_key));
    members[hashes.back().bucket_hash % buckets].push_back(i);
  }
  std::vector<std::size_t> order(buckets);
  for (std::size_t b = 0; b < buckets; ++b) order[b] = b;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return members[a].size() > members[b].size(); });

  Placement p{hash_key, std::vector<Displacement>(buckets, Displacement{0, 0}), std::vector<std::size_t>(n)};
  std::vector<bool> taken(n, false);
  const std::uint32_t limit = static_cast<std::uint32_t>(std::min<std::size_t>(n, 4096));
  for (std::size_t b : order) {
    if (members[b].empty()) continue;
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < limit && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < limit && !placed; ++d2) {
        std::vector<std::size_t> slots;
        bool ok = true;
        for (std::size_t k : members[b]) {
          std::size_t s = mirel::assets::displaced_slot(hashes[k], {d1, d2}, n);
          if (taken[s] || std::find(slots.begin(), slots.end(), s) != slots.end()) {
            ok = false;
            break;
          }
          slots.push_back(s);
        }
        if (!ok) continue;
        for (std::size_t j = 0; j < slots.size(); ++j) {
          taken[slots[j]] = true;
          p.slot_of_key[members[b][j]] = slots[j];
        }
        p.displacements[b] = {d1, d2};
        placed = true;
      }
    }
    if (!placed) return std::nullopt;
  }
  return p;
}

Placement place(const std::vector<std::string>& keys) {
  std::uint64_t candidate = 0x6D6972656C000001ull;
  for (int attempt = 0; attempt < 1000; ++attempt, candidate = mirel::assets::detail::mix64(candidate)) {
    if (auto p = place_with(keys, candidate)) return *p;
  }
  throw Failure("no perfect hash found for " + std::to_string(keys.size()) + " keys");
}

std::string hex64(std::uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%016llxull", static_cast<unsigned long long>(v));
  return buf;
}

bool is_identifier(std::string_view s) {
  if (s.empty()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (i > 0 && c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

int run_table(const fs::path& dir, const std::string& function, const fs::path& out) {
  if (!is_identifier(function)) throw Failure("not a function name: " + function);
  if (!fs::is_directory(dir)) throw Failure("not a folder: " + dir.string());

  // Keys of files under the folder: relative paths never carry a prefix, "."
  // segments or repeated separators, so "/" plus the generic path is the key.
  std::map<std::string, fs::path> files;
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::follow_directory_symlink);
       it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_regular_file()) continue;
    auto rel = fs::relative(it->path(), dir);
    auto u8 = rel.generic_u8string();
    std::string key(1, '/');
    key.append(u8.begin(), u8.end());
    files.emplace(std::move(key), it->path());
  }
  std::vector<std::string> keys;
  for (auto& [key, path] : files) keys.push_back(key);

  std::ostringstream os;
  os << "// Generated by mirel-asset-gen from the frontend folder; do not edit.\n"
        "#include \"assets/asset_table.h\"\n\n"
        "namespace mirel::assets {\nnamespace {\n\n";
  std::optional<Placement> placement;
  if (!keys.empty()) {
    placement = place(keys);
    std::vector<std::size_t> key_in_slot(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) key_in_slot[placement->slot_of_key[k]] = k;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      auto compressed = brotli_compress(read_file(files[keys[k]]));
      os << "// " << string_literal(keys[k]) << "\n";
      byte_array(os, "kAsset" + std::to_string(k), compressed);
    }
    os << "\nconstexpr AssetEntry kAssets[] = {\n";
    for (std::size_t slot = 0; slot < keys.size(); ++slot) {
      std::size_t k = key_in_slot[slot];
      os << "    {std::string_view(" << string_literal(keys[k]) << ", " << keys[k].size() << "), kAsset" << k
         << "},\n";
    }
    os << "};\n\nconstexpr Displacement kAssetDisplacements[] = {\n";
    for (auto& d : placement->displacements) os << "    {" << d.d1 << "u, " << d.d2 << "u},\n";
    os << "};\n\n";
  }
  os << "}  // namespace\n\n"
     << "AssetTable " << function << "() {\n"
     << "  static constexpr TableData data{\n";
  if (placement) {
    os << "      {" << hex64(placement->hash_key) << ", kAssetDisplacements},\n"
       << "      kAssets,\n";
  } else {
    os << "      {},\n      {},\n";
  }
  // Inline-script and inline-style hashes are only recorded for a content
  // security policy, and the program has none.
  os << "      {},\n      {},\n      {},\n  };\n  return AssetTable(data);\n}\n\n}  // namespace mirel::assets\n";
  write_file(out, os.str());
  return 0;
}

int run_icons(const fs::path& out, const std::vector<std::string>& pairs) {
  std::map<unsigned, fs::path> images;
  for (auto& pair : pairs) {
    auto eq = pair.find('=');
    if (eq == std::string::npos) throw Failure("expected <size>=<file>: " + pair);
    unsigned size = 0;
    try {
      size = static_cast<unsigned>(std::stoul(pair.substr(0, eq)));
    } catch (const std::exception&) {
      throw Failure("not a size: " + pair);
    }
    if (!images.emplace(size, pair.substr(eq + 1)).second) throw Failure("size given twice: " + pair);
  }
  std::ostringstream os;
  os << "// Generated by mirel-asset-gen from the icon images; do not edit.\n"
        "#include \"assets/icon_images.h\"\n\n"
        "namespace mirel::assets {\nnamespace {\n\n";
  for (auto& [size, path] : images) byte_array(os, "kIcon" + std::to_string(size), read_file(path));
  os << "\n}  // namespace\n\nstd::span<const std::uint8_t> icon_png(unsigned size) {\n  switch (size) {\n";
  for (auto& [size, path] : images) os << "    case " << size << ": return kIcon" << size << ";\n";
  os << "    default: return {};\n  }\n}\n\n}  // namespace mirel::assets\n";
  write_file(out, os.str());
  return 0;
}

int usage() {
  std::fputs(
      "usage: mirel-asset-gen table --dir <folder> --function <name> --out <file.cpp>\n"
      "       mirel-asset-gen icons --out <file.cpp> <size>=<png file>...\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 2) return usage();
    std::string mode = argv[1];
    std::map<std::string, std::string> options;
    std::vector<std::string> rest;
    for (int i = 2; i < argc; ++i) {
      std::string arg = argv[i];
      if (arg.rfind("--", 0) == 0) {
        if (i + 1 >= argc) return usage();
        options[arg] = argv[++i];
      } else {
        rest.push_back(arg);
      }
    }
    if (mode == "table" && options.size() == 3 && options.count("--dir") && options.count("--function") &&
        options.count("--out") && rest.empty())
      return run_table(fs::path(options["--dir"]), options["--function"], fs::path(options["--out"]));
    if (mode == "icons" && options.size() == 1 && options.count("--out"))
      return run_icons(fs::path(options["--out"]), rest);
    return usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mirel-asset-gen: %s\n", e.what());
    return 1;
  }
}
