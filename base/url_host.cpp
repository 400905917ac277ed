// Host parsing: domains, IPv4 and IPv6 addresses, and opaque hosts.
#include <optional>

#include "base/percent.h"
#include "base/url.h"
#include "base/url_detail.h"
#include "base/utf8.h"

namespace mirel::url {

using detail::fail;

namespace {

// The bytes that make any host invalid. Opaque hosts are checked against this set alone, and bytes
// of 0x80 and above never match it.
bool is_forbidden_host_byte(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// The domain set adds the remaining C0 controls, '%' and DEL. It is applied to the output of
// domain_to_ascii, so a '%' that is still there after percent-decoding gets the domain refused.
bool is_forbidden_domain_byte(unsigned char c) {
  return is_forbidden_host_byte(c) || c < 0x20 || c == '%' || c == 0x7F;
}

// Parts above this are out of range whatever their position, so digits past it
// only need checking, not accumulating.
constexpr std::uint64_t kIpv4Saturation = std::uint64_t{1} << 40;

// The prefix picks the radix: "0x" or "0X" gives hex, and a leading '0' on a part of two or more
// bytes gives octal ("010" is 8). A bare "0" stays decimal. "0x" alone leaves nothing to read and
// gives 0. An empty part, a non-digit, or a digit at or above the radix gives nullopt.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  unsigned radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    radix = 16;
  } else if (s.size() >= 2 && s[0] == '0') {
    s.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char ch : s) {
    unsigned digit;
    if (ch >= '0' && ch <= '9') digit = static_cast<unsigned>(ch - '0');
    else if (ch >= 'a' && ch <= 'f') digit = static_cast<unsigned>(ch - 'a' + 10);
    else if (ch >= 'A' && ch <= 'F') digit = static_cast<unsigned>(ch - 'A' + 10);
    else return std::nullopt;
    if (digit >= radix) return std::nullopt;
    // Once the value reaches 2^40 it stops growing, but later digits are still validated. Before
    // that cutoff the value is below 2^40, so one more step stays below 2^45 and cannot overflow
    // 64 bits.
    if (value < kIpv4Saturation) value = value * radix + digit;
  }
  return value;
}

// The last dot-separated part, ignoring one trailing empty part.
bool ends_in_number(std::string_view s) {
  // Exactly one trailing dot is ignored: for "1.2.3." the last part is "3". For "a.." the last
  // part is empty, which gives false.
  if (!s.empty() && s.back() == '.') {
    if (s.size() == 1) return false;  // a lone "." has a single, empty part
    s.remove_suffix(1);
  }
  const auto dot = s.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? s : s.substr(dot + 1);
  if (last.empty()) return false;
  bool digits = true;
  for (char ch : last) digits = digits && detail::is_ascii_digit(ch);
  if (digits) return true;
  // Otherwise the part must parse in its own radix: "0x1f" counts, and "abc" does not.
  return parse_ipv4_number(last).has_value();
}

Result<std::uint32_t, ParseError> parse_ipv4(std::string_view s) {
  std::uint64_t numbers[4];
  std::size_t count = 0;
  // One trailing dot is dropped, but a lone "." is kept as it is.
  if (!s.empty() && s.back() == '.' && s.size() > 1) s.remove_suffix(1);
  std::size_t start = 0;
  while (true) {
    const auto dot = s.find('.', start);
    const std::string_view part = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // The count is checked before a part is parsed, so a fifth part fails here. An empty part, as
    // in "1..2", fails at the next check.
    if (count == 4) return fail("IPv4-too-many-parts", "an IPv4 address has at most four parts");
    const auto n = parse_ipv4_number(part);
    if (!n) return fail("IPv4-non-numeric-part", "an IPv4 address part is not a number");
    numbers[count++] = *n;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // Every part but the last must fit in one byte.
  for (std::size_t i = 0; i + 1 < count; ++i)
    if (numbers[i] > 255) return fail("IPv4-out-of-range-part", "an IPv4 address part is above 255");
  // The last part fills all the bytes the earlier parts leave free, so the limit is 256^(5-count):
  // 2^32 for one part and 256 for four. This also covers saturated values, since 2^40 is above
  // every limit.
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - count));
  if (numbers[count - 1] >= limit) return fail("IPv4-out-of-range-part", "the IPv4 address is too large");
  std::uint64_t address = numbers[count - 1];
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

// The pieces are filled left to right. `compress` records the piece index where "::" appeared, and
// the pieces read after it are moved to the end once the loop is done.
Result<std::array<std::uint16_t, 8>, ParseError> parse_ipv6(std::string_view s) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const std::size_t n = s.size();
  auto at = [&](std::size_t i) -> int { return i < n ? static_cast<unsigned char>(s[i]) : -1; };

  // A leading "::" takes up piece 0 and sets compress to 1. So "::1" stores the 1 in piece 1, and
  // the move at the end takes it to piece 7.
  if (at(p) == ':') {
    if (at(p + 1) != ':') return fail("IPv6-invalid-compression", "an IPv6 address starts with a single \":\"");
    p += 2;
    compress = ++piece;
  }
  while (at(p) != -1) {
    if (piece == 8) return fail("IPv6-too-many-pieces", "an IPv6 address has more than eight pieces");
    if (at(p) == ':') {
      if (compress) return fail("IPv6-multiple-compression", "an IPv6 address has more than one \"::\"");
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // At most four hex digits make one piece. A fifth digit, as in "12345::", is left unread and
    // then fails as an invalid code point.
    while (length < 4 && detail::is_ascii_hex(at(p))) {
      const int c = at(p);
      value = value * 0x10 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
      ++p;
      ++length;
    }
    // A '.' means the digits just read start a dotted IPv4 tail. The position is moved back by
    // their length so the digits are read again as decimal.
    if (at(p) == '.') {
      if (length == 0) return fail("IPv4-in-IPv6-invalid-code-point", "an embedded IPv4 address starts with \".\"");
      p -= length;
      // The embedded IPv4 tail needs two pieces, so it must begin at piece 6 or earlier.
      if (piece > 6) return fail("IPv4-in-IPv6-too-many-pieces", "no room for an embedded IPv4 address");
      int numbers_seen = 0;
      while (at(p) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          // A dot is accepted only between numbers, so there are at most three dots and no
          // trailing dot.
          if (at(p) == '.' && numbers_seen < 4) ++p;
          else return fail("IPv4-in-IPv6-invalid-code-point", "an embedded IPv4 address is malformed");
        }
        if (!detail::is_ascii_digit(at(p)))
          return fail("IPv4-in-IPv6-invalid-code-point", "an embedded IPv4 address part is not a number");
        while (detail::is_ascii_digit(at(p))) {
          const int number = at(p) - '0';
          if (ipv4_piece == -1) ipv4_piece = number;
          else if (ipv4_piece == 0)
            return fail("IPv4-in-IPv6-invalid-code-point", "an embedded IPv4 address part has a leading zero");
          else ipv4_piece = ipv4_piece * 10 + number;
          if (ipv4_piece > 255) return fail("IPv4-in-IPv6-out-of-range-part", "an embedded IPv4 address part is above 255");
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return fail("IPv4-in-IPv6-too-few-parts", "an embedded IPv4 address has fewer than four parts");
      // The tail has already stored its two pieces, so the store below is skipped.
      break;
    } else if (at(p) == ':') {
      // A ':' after a piece is taken here. A second ':' straight after it is seen at the top of
      // the next turn as "::".
      ++p;
      if (at(p) == -1) return fail("IPv6-invalid-code-point", "an IPv6 address ends with a single \":\"");
    } else if (at(p) != -1) {
      return fail("IPv6-invalid-code-point", "an IPv6 address holds a character that does not belong there");
    }
    address[piece] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  // The pieces after the "::" are swapped to the end, last first. For "1::2", piece 0 is 1,
  // compress is 2, and the 2 sits at piece 2. One swap moves it to piece 7, giving
  // 1:0:0:0:0:0:0:2.
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return fail("IPv6-too-few-pieces", "an IPv6 address without \"::\" has fewer than eight pieces");
  }
  return address;
}

// An opaque host is checked only for forbidden bytes, so '%' and the other C0 controls are
// accepted. It is then percent-encoded byte by byte with the C0-control set, so 0x01 becomes "%01"
// and each byte of a non-ASCII character becomes its own %XX.
Result<Host, ParseError> parse_opaque_host(std::string_view input) {
  for (unsigned char c : input)
    if (is_forbidden_host_byte(c)) return fail("host-invalid-code-point", "the host holds a forbidden character");
  Host host;
  host.type = input.empty() ? HostType::empty : HostType::opaque;
  host.text.reserve(input.size());
  for (unsigned char c : input) detail::append_encoded(host.text, c, detail::EncodeSet::c0_control);
  return host;
}

}  // namespace

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int i = 3; i >= 0; --i) {
    out += std::to_string((address >> (8 * i)) & 0xFF);
    if (i != 0) out.push_back('.');
  }
  return out;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces becomes "::".
  int compress = -1, best = 1;
  // `best` starts at 1, so a lone zero piece is never compressed. Because the comparison is
  // strict, the first of several equally long runs wins. For [1,0,0,2,0,0,0,3] the run at index 4
  // wins, and the output is "1:0:0:2::3".
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  std::string out;
  static constexpr char kHex[] = "0123456789abcdef";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      // At index 0 there is no colon before it, so two are written; elsewhere the separator
      // written after the previous piece supplies the first one. All zeros gives "::", and
      // [1,0,0,0,0,0,0,0] gives "1::".
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    const unsigned v = address[i];
    bool started = false;
    // The value is written in lower-case hex without leading zeros, but always with at least one
    // digit.
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned nibble = (v >> shift) & 0xF;
      if (nibble != 0 || started || shift == 0) {
        out.push_back(kHex[nibble]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  return out;
}

Result<std::string, ParseError> domain_to_ascii(std::string_view domain) {
  std::string result;
  bool ascii = true;
  for (unsigned char c : domain) ascii = ascii && c < 0x80;
  // ASCII domains never reach the IDNA converter. Only non-ASCII input pays for UTS 46 processing.
  if (ascii) {
    // For ASCII input the mapping step is only lower-casing; labels that
    // already carry an "xn--" prefix are taken as they are.
    result.resize(domain.size());
    for (std::size_t i = 0; i < domain.size(); ++i) result[i] = detail::ascii_lower(domain[i]);
  } else {
    auto converted = detail::idna_to_ascii(domain);
    if (!converted) return Err<ParseError>{converted.error()};
    result = std::move(*converted);
  }
  // Both paths end in the same checks, so a domain that maps to nothing, or that holds a forbidden
  // byte after conversion, is refused whichever path it took.
  if (result.empty()) return fail("domain-to-ASCII", "the domain is empty");
  for (unsigned char c : result)
    if (is_forbidden_domain_byte(c)) return fail("domain-invalid-code-point", "the domain holds a forbidden character");
  return result;
}

Result<Host, ParseError> parse_host(std::string_view input, bool is_opaque) {
  // A bracketed host must be an IPv6 address. "[" alone fails here, and "[]" fails in parse_ipv6
  // with too few pieces.
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return fail("IPv6-unclosed", "\"[\" without a closing \"]\"");
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return Err<ParseError>{address.error()};
    Host host;
    host.type = HostType::ipv6;
    host.text = std::string("[").append(serialize_ipv6(*address)).append("]");
    return host;
  }
  // Opaque hosts skip percent-decoding, IDNA and the IPv4 check.
  if (is_opaque) return parse_opaque_host(input);
  if (input.empty()) return fail("host-missing", "the host is empty");

  // The host is decoded only when it holds a '%'. `decoded` owns the decoded text for as long as
  // the `domain` view is used.
  std::string decoded;
  const std::string_view domain =
      input.find('%') == std::string_view::npos ? input : std::string_view(decoded = percent_decode(input));
  // Decoded bytes may form invalid UTF-8, so such text goes through utf8_decode_lossy before
  // domain_to_ascii.
  auto ascii = utf8_is_valid(domain) ? domain_to_ascii(domain) : domain_to_ascii(utf8_decode_lossy(domain));
  if (!ascii) return Err<ParseError>{ascii.error()};
  Host host;
  if (ends_in_number(*ascii)) {
    auto address = parse_ipv4(*ascii);
    if (!address) return Err<ParseError>{address.error()};
    host.type = HostType::ipv4;
    host.text = serialize_ipv4(*address);
    return host;
  }
  host.type = HostType::domain;
  host.text = std::move(*ascii);
  return host;
}

}  // namespace mirel::url
