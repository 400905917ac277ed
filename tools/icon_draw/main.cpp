// The application icon: a rounded square with a vertical blue gradient, and
// on it a white shield carrying a blue dial ring with tick marks and a check
// mark. Every size is drawn from its own geometry, with edges placed on the
// pixel grid, so that small sizes stay sharp instead of being blurred
// reductions of the large one; the dial's finer parts are left out where
// they would only be noise.
//
// Coverage is computed by sampling each pixel on a 16 x 16 grid.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Vec {
  double x, y;
};

struct Rgb {
  double r, g, b;
};

constexpr Rgb kTop{0x80, 0x8B, 0xF7};
constexpr Rgb kBottom{0x58, 0x65, 0xF2};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kDial = kBottom;

// Geometry of one size, in pixels of that size.
struct Design {
  int size;
  double corner;       // radius of the square's corners
  double half_width;   // of the shield
  double top;          // y of the shield's top corners
  double peak;         // how far the middle of the top rises above them
  double bottom;       // y of the shield's point
  double straight;     // y where the straight sides end and the taper begins
  double dial_y;       // centre of the dial
  double ring_outer;   // 0: no ring
  double ring_width;
  int ticks;           // tick marks around the ring
  double tick_inner, tick_outer, tick_width;
  // Check mark: left end, knee and right end, relative to the dial centre.
  // At the small sizes the points sit on pixel centres and the arms run at
  // 45 degrees, which keeps them sharp.
  Vec check_left, check_knee, check_right;
  double check_width;
};

// The 256 design: a 68 x 94 shield in the middle of the square.
const std::vector<Design> kDesigns = {
    {256, 56.0, 34.0, 87.0, 6.0, 175.0, 124.0, 124.0, 19.0, 5.0, 24, 22.0, 26.0, 2.5,
     {-6.5, 0.5}, {-2.0, 5.0}, {7.0, -5.0}, 4.5},
    {128, 28.0, 17.0, 43.0, 3.0, 88.0, 62.0, 62.0, 9.5, 2.5, 16, 11.0, 13.0, 1.25,
     {-3.25, 0.25}, {-1.0, 2.5}, {3.5, -2.5}, 2.25},
    {64, 14.0, 12.0, 17.0, 2.0, 48.0, 30.0, 30.0, 6.5, 1.75, 12, 8.25, 10.0, 1.0,
     {-2.5, 0.0}, {-1.0, 1.5}, {2.5, -2.0}, 1.5},
    {48, 10.5, 9.0, 12.0, 1.0, 36.0, 22.0, 22.0, 6.0, 1.5, 0, 0, 0, 0,
     {-2.5, 0.0}, {-1.0, 1.5}, {2.5, -2.0}, 1.4},
    {32, 7.0, 8.0, 6.0, 0.0, 27.0, 14.0, 14.5, 5.5, 1.5, 0, 0, 0, 0,
     {-2.5, 0.0}, {-1.0, 1.5}, {2.5, -2.0}, 1.5},
    {24, 5.25, 6.0, 5.0, 0.0, 20.0, 12.0, 11.5, 0, 0, 0, 0, 0, 0,
     {-3.5, 0.0}, {-1.5, 2.0}, {3.5, -3.0}, 1.75},
    {16, 3.5, 5.0, 2.0, 0.0, 14.0, 8.0, 7.5, 0, 0, 0, 0, 0, 0,
     {-2.5, -0.5}, {-0.5, 1.5}, {3.5, -2.5}, 1.414},
};

Rgb mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

bool in_rounded_square(double x, double y, double size, double r) {
  if (x < 0 || y < 0 || x > size || y > size) return false;
  double cx = std::clamp(x, r, size - r);
  double cy = std::clamp(y, r, size - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

double segment_distance(Vec p, Vec a, Vec b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

Vec cubic(Vec a, Vec b, Vec c, Vec d, double t) {
  double u = 1 - t;
  return {u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
          u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y};
}

// The shield's outline as a polygon, clockwise from the top-left corner.
std::vector<Vec> shield_outline(const Design& d) {
  const double cx = d.size / 2.0;
  const double l = cx - d.half_width, r = cx + d.half_width;
  std::vector<Vec> pts;
  pts.push_back({l, d.top});
  pts.push_back({cx, d.top - d.peak});
  pts.push_back({r, d.top});
  pts.push_back({r, d.straight});
  const double taper = d.bottom - d.straight;
  const int steps = 64;
  for (int i = 1; i <= steps; ++i)
    pts.push_back(cubic({r, d.straight}, {r, d.straight + taper * 0.45}, {cx + d.half_width * 0.55, d.bottom - taper * 0.2},
                        {cx, d.bottom}, static_cast<double>(i) / steps));
  for (int i = steps - 1; i >= 0; --i)
    pts.push_back(cubic({l, d.straight}, {l, d.straight + taper * 0.45}, {cx - d.half_width * 0.55, d.bottom - taper * 0.2},
                        {cx, d.bottom}, static_cast<double>(i) / steps));
  return pts;
}

bool in_polygon(const std::vector<Vec>& poly, double x, double y) {
  bool inside = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec& a = poly[i];
    const Vec& b = poly[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// Straight dial parts (ticks and the two strokes of the check) as capsules.
struct Stroke {
  Vec a, b;
  double half_width;
};

std::vector<Stroke> dial_strokes(const Design& d) {
  const double cx = d.size / 2.0;
  std::vector<Stroke> strokes;
  for (int i = 0; i < d.ticks; ++i) {
    double angle = 2 * std::numbers::pi * i / d.ticks;
    double s = std::sin(angle), c = std::cos(angle);
    strokes.push_back({{cx + s * d.tick_inner, d.dial_y - c * d.tick_inner},
                       {cx + s * d.tick_outer, d.dial_y - c * d.tick_outer},
                       d.tick_width / 2});
  }
  auto at = [&](Vec v) { return Vec{cx + v.x, d.dial_y + v.y}; };
  strokes.push_back({at(d.check_left), at(d.check_knee), d.check_width / 2});
  strokes.push_back({at(d.check_knee), at(d.check_right), d.check_width / 2});
  return strokes;
}

struct Image {
  int size;
  std::vector<std::uint8_t> rgba;
};

Image draw(const Design& d) {
  const int n = 16;  // samples per axis
  const auto shield = shield_outline(d);
  const auto strokes = dial_strokes(d);
  const double cx = d.size / 2.0;
  Image img{d.size, std::vector<std::uint8_t>(static_cast<std::size_t>(d.size) * d.size * 4)};
  for (int py = 0; py < d.size; ++py) {
    for (int px = 0; px < d.size; ++px) {
      double r = 0, g = 0, b = 0, a = 0;  // premultiplied sums
      for (int sy = 0; sy < n; ++sy) {
        for (int sx = 0; sx < n; ++sx) {
          const double x = px + (sx + 0.5) / n;
          const double y = py + (sy + 0.5) / n;
          if (!in_rounded_square(x, y, d.size, d.corner)) continue;
          Rgb c = mix(kTop, kBottom, y / d.size);
          if (x >= cx - d.half_width && x <= cx + d.half_width && y >= d.top - d.peak && y <= d.bottom &&
              in_polygon(shield, x, y)) {
            c = kWhite;
            bool dial = false;
            if (d.ring_outer > 0) {
              double dist = std::hypot(x - cx, y - d.dial_y);
              dial = dist <= d.ring_outer && dist >= d.ring_outer - d.ring_width;
            }
            for (const auto& s : strokes)
              if (!dial && segment_distance({x, y}, s.a, s.b) <= s.half_width) dial = true;
            if (dial) c = kDial;
          }
          r += c.r;
          g += c.g;
          b += c.b;
          a += 1;
        }
      }
      auto* p = &img.rgba[(static_cast<std::size_t>(py) * d.size + px) * 4];
      if (a > 0) {
        p[0] = static_cast<std::uint8_t>(std::lround(r / a));
        p[1] = static_cast<std::uint8_t>(std::lround(g / a));
        p[2] = static_cast<std::uint8_t>(std::lround(b / a));
      }
      p[3] = static_cast<std::uint8_t>(std::lround(255.0 * a / (n * n)));
    }
  }
  return img;
}

// ---- PNG: IHDR, IDAT and IEND only; 8-bit RGBA, not interlaced.

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

std::uint8_t paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

std::vector<std::uint8_t> deflate(const std::vector<std::uint8_t>& raw) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("zlib");
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(raw.size())));
  z.next_in = const_cast<Bytef*>(raw.data());
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("zlib");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::vector<std::uint8_t> encode_png(const Image& img) {
  const std::size_t stride = static_cast<std::size_t>(img.size) * 4;
  // Each row gets the filter that leaves the smallest sum of magnitudes.
  std::vector<std::uint8_t> raw;
  std::vector<std::uint8_t> zero(stride, 0);
  for (int y = 0; y < img.size; ++y) {
    const std::uint8_t* row = &img.rgba[y * stride];
    const std::uint8_t* up = y ? &img.rgba[(y - 1) * stride] : zero.data();
    std::vector<std::uint8_t> best;
    long best_cost = -1;
    for (int f = 0; f < 5; ++f) {
      std::vector<std::uint8_t> line{static_cast<std::uint8_t>(f)};
      long cost = 0;
      for (std::size_t i = 0; i < stride; ++i) {
        int a = i >= 4 ? row[i - 4] : 0, b = up[i], c = i >= 4 ? up[i - 4] : 0;
        int pred = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : paeth(a, b, c);
        auto v = static_cast<std::uint8_t>(row[i] - pred);
        line.push_back(v);
        cost += v < 128 ? v : 256 - v;
      }
      if (best_cost < 0 || cost < best_cost) {
        best_cost = cost;
        best = std::move(line);
      }
    }
    raw.insert(raw.end(), best.begin(), best.end());
  }
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, static_cast<std::uint32_t>(img.size));
  put32(ihdr, static_cast<std::uint32_t>(img.size));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // depth, RGBA, deflate, adaptive filters, no interlace
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", deflate(raw));
  chunk(png, "IEND", {});
  return png;
}

// ---- Icon containers.

void put16le(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32le(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16le(out, static_cast<std::uint16_t>(v));
  put16le(out, static_cast<std::uint16_t>(v >> 16));
}

// Windows icon file: every image as a PNG entry, in the order given.
std::vector<std::uint8_t> encode_ico(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& images) {
  std::vector<std::uint8_t> out;
  put16le(out, 0);
  put16le(out, 1);
  put16le(out, static_cast<std::uint16_t>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const auto& [size, png] : images) {
    out.push_back(static_cast<std::uint8_t>(size == 256 ? 0 : size));
    out.push_back(static_cast<std::uint8_t>(size == 256 ? 0 : size));
    out.push_back(0);  // colour count
    out.push_back(0);  // reserved
    put16le(out, 1);   // planes
    put16le(out, 32);  // bits per pixel
    put32le(out, static_cast<std::uint32_t>(png.size()));
    put32le(out, offset);
    offset += static_cast<std::uint32_t>(png.size());
  }
  for (const auto& [size, png] : images) out.insert(out.end(), png.begin(), png.end());
  return out;
}

// macOS icon file with PNG entries.
std::vector<std::uint8_t> encode_icns(const std::vector<std::pair<const char*, std::vector<std::uint8_t>>>& entries) {
  std::vector<std::uint8_t> body;
  for (const auto& [type, png] : entries) {
    body.insert(body.end(), type, type + 4);
    put32(body, static_cast<std::uint32_t>(png.size() + 8));
    body.insert(body.end(), png.begin(), png.end());
  }
  std::vector<std::uint8_t> out = {'i', 'c', 'n', 's'};
  put32(out, static_cast<std::uint32_t>(body.size() + 8));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: mirel-icon-draw <output folder>\n", stderr);
    return 2;
  }
  try {
    const fs::path dir = argv[1];
    fs::create_directories(dir);
    std::map<int, std::vector<std::uint8_t>> png;
    for (const auto& d : kDesigns) {
      png[d.size] = encode_png(draw(d));
      write(dir / (std::to_string(d.size) + "x" + std::to_string(d.size) + ".png"), png[d.size]);
    }
    write(dir / "128x128@2x.png", png[256]);
    std::vector<std::pair<int, std::vector<std::uint8_t>>> ico;
    for (int size : {32, 16, 24, 48, 64, 256}) ico.emplace_back(size, png[size]);
    write(dir / "icon.ico", encode_ico(ico));
    write(dir / "icon.icns",
          encode_icns({{"icp4", png[16]}, {"icp5", png[32]}, {"icp6", png[64]}, {"ic07", png[128]}, {"ic08", png[256]}}));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mirel-icon-draw: %s\n", e.what());
    return 1;
  }
}
