// The basic URL parser: a state machine over the input's bytes. Non-ASCII
// code points only ever meet percent-encoding, where every byte of their UTF-8
// form is encoded, or the host parser, which sees the whole host at once; so
// walking bytes gives the same result as walking code points.
#include <cstddef>

#include "base/url.h"
#include "base/url_detail.h"
#include "base/utf8.h"

namespace mirel::url {

namespace {

using detail::append_encoded;
using detail::ascii_lower;
using detail::EncodeSet;
using detail::fail;
using detail::is_ascii_alpha;
using detail::is_ascii_digit;

// Bytes are read as unsigned char (0 to 255), so -1 can never be confused with input.
constexpr int kEof = -1;

// The states of the basic URL parser. A state re-reads the current byte in the next state by
// stepping p_ back by one before the loop's increment.
enum class State {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

// Either '|' or ':' after the letter makes a drive letter. Only ':' makes the normalised form.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

// The drive letter must end the text or be followed by '/', '\\', '?' or '#'. "C:x" does not
// count.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// `lower` must already be lower case; only `a` is folded.
bool iequals_ascii(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != lower[i]) return false;
  return true;
}

bool is_single_dot(std::string_view s) { return s == "." || iequals_ascii(s, "%2e"); }

// Percent-encoded dots count in any case mix, so "%2E%2e" is a double dot.
bool is_double_dot(std::string_view s) {
  return s == ".." || iequals_ascii(s, ".%2e") || iequals_ascii(s, "%2e.") || iequals_ascii(s, "%2e%2e");
}

void shorten_path(Url& url) {
  if (url.scheme == "file" && url.path.size() == 1 && is_normalized_windows_drive_letter(url.path[0])) return;
  if (!url.path.empty()) url.path.pop_back();
}

bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// Leading and trailing C0 controls and spaces are cut, tabs and newlines
// anywhere are dropped, and invalid UTF-8 is read as U+FFFD. The copy is made
// only when something has to change.
std::string_view clean_input(std::string_view input, std::string& storage) {
  // Every byte up to 0x20 is cut from both ends, which covers the C0 controls and space.
  std::size_t begin = 0, end = input.size();
  while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
  std::string_view s = input.substr(begin, end - begin);
  bool has_tab_or_newline = false;
  bool ascii = true;
  for (char c : s) {
    has_tab_or_newline = has_tab_or_newline || is_tab_or_newline(c);
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  }
  // The UTF-8 check is skipped when every byte is ASCII.
  const bool valid = ascii || utf8_is_valid(s);
  if (!has_tab_or_newline && valid) return s;
  // The returned view may point into `storage`, so the caller must keep `storage` alive while the
  // view is in use.
  storage = valid ? std::string(s) : utf8_decode_lossy(s);
  std::erase_if(storage, is_tab_or_newline);
  return storage;
}

// A Parser is used once. run() moves the cursor p_ through in_ and builds url_, and that field is
// then moved out.
class Parser {
 public:
  // The length is kept signed because states set p_ to -1 or step it back, and the loop's
  // increment then brings it to the byte to re-read.
  Parser(std::string_view input, const Url* base) : in_(input), n_(static_cast<std::ptrdiff_t>(input.size())), base_(base) {}

  Result<Url, ParseError> run();

 private:
  // The text after the current position ("remaining" in the standard).
  std::string_view remaining() const {
    return p_ + 1 < n_ ? in_.substr(static_cast<std::size_t>(p_ + 1)) : std::string_view();
  }
  std::string_view from_here() const {
    return p_ < n_ ? in_.substr(static_cast<std::size_t>(p_)) : std::string_view();
  }
  // Appends the current byte, and the bytes after it that need no encoding
  // and end nothing, to `out`; leaves the position on the last byte taken.
  // Equivalent to taking them one at a time, only faster.
  template <class IsStop>
  void append_run(std::string& out, EncodeSet set, IsStop is_stop) {
    // Callers handle their stop bytes before calling, so j stays at p_ only when the current byte
    // needs encoding. That byte is then encoded alone. Otherwise the run is copied and p_ is left
    // on its last byte, so the loop's increment lands on the first byte not taken. For the path
    // "ab c", "ab" is copied in one step and the space becomes "%20" on the next turn.
    std::ptrdiff_t j = p_;
    while (j < n_) {
      const auto b = static_cast<unsigned char>(in_[static_cast<std::size_t>(j)]);
      if (detail::in_encode_set(b, set) || is_stop(b)) break;
      ++j;
    }
    if (j == p_) {
      append_encoded(out, static_cast<unsigned char>(in_[static_cast<std::size_t>(p_)]), set);
    } else {
      out.append(in_.substr(static_cast<std::size_t>(p_), static_cast<std::size_t>(j - p_)));
      p_ = j - 1;
    }
  }
  // The bytes from `from` up to, but not including, the current byte.
  std::string_view segment(std::ptrdiff_t from) const {
    return in_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(p_ - from));
  }
  bool remaining_starts_with(char c) const { return p_ + 1 < n_ && in_[static_cast<std::size_t>(p_ + 1)] == c; }
  // Every scheme change goes through here so that special_ always matches the scheme.
  void set_scheme(std::string scheme) {
    url_.scheme = std::move(scheme);
    special_ = is_special_scheme(url_.scheme);
  }
  void copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host_type = base_->host_type;
    url_.host = base_->host;
    url_.port = base_->port;
  }
  // The host is parsed as opaque when the scheme is not special. With drop_localhost, which file
  // hosts use, "localhost" becomes the empty host. On failure the error goes to `*error` and url_
  // is left unchanged.
  bool set_host(std::string_view text, bool drop_localhost, ParseError* error) {
    auto host = parse_host(text, !special_);
    if (!host) {
      *error = host.error();
      return false;
    }
    if (drop_localhost && host->type == HostType::domain && host->text == "localhost") {
      url_.host_type = HostType::empty;
      url_.host.clear();
    } else {
      url_.host_type = host->type;
      url_.host = std::move(host->text);
    }
    return true;
  }

  std::string_view in_;
  std::ptrdiff_t n_;
  const Url* base_;
  // The current byte's index; it ranges from -1 (just after a rewind) to n_ (end of input).
  std::ptrdiff_t p_ = 0;
  Url url_;
  bool special_ = false;
};

Result<Url, ParseError> Parser::run() {
  State state = State::scheme_start;
  std::string buffer;
  // at_sign_seen and password_token_seen hold the userinfo progress across '@' signs.
  // inside_brackets stops the ':' of an IPv6 address from starting the port.
  bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
  std::ptrdiff_t segment_start = -1;  // where the current userinfo or host text begins

  for (;;) {
    // Each turn handles one byte, or the end of input as kEof, in the current state.
    const int c = p_ < n_ ? static_cast<unsigned char>(in_[static_cast<std::size_t>(p_)]) : kEof;
    switch (state) {
      // If the first byte is not a letter, there is no scheme; the byte is read again in
      // no_scheme.
      case State::scheme_start:
        if (is_ascii_alpha(c)) {
          buffer.push_back(ascii_lower(static_cast<char>(c)));
          state = State::scheme;
        } else {
          state = State::no_scheme;
          --p_;
        }
        break;

      case State::scheme:
        if (detail::is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer.push_back(ascii_lower(static_cast<char>(c)));
        } else if (c == ':') {
          // buffer is cleared after the move because the port, file host and path states use it
          // again.
          set_scheme(std::move(buffer));
          buffer.clear();
          if (url_.scheme == "file") {
            state = State::file;
          } else if (special_ && base_ != nullptr && base_->scheme == url_.scheme) {
            state = State::special_relative_or_authority;
          } else if (special_) {
            state = State::special_authority_slashes;
          } else if (remaining_starts_with('/')) {
            state = State::path_or_authority;
            ++p_;
          } else {
            url_.opaque_path = true;
            url_.path.assign(1, std::string());
            state = State::opaque_path;
          }
        } else {
          // Not a scheme after all: read the input again as a relative reference.
          buffer.clear();
          state = State::no_scheme;
          // Setting p_ to -1 restarts the input from byte 0 after the loop's increment.
          p_ = -1;
        }
        break;

      case State::no_scheme:
        // A relative reference fails without a base, and also with an opaque-path base unless it
        // is a fragment alone. With base "mailto:x" and input "#y", the result keeps the base's
        // path and query and takes the new fragment.
        if (base_ == nullptr || (base_->opaque_path && c != '#'))
          return fail("missing-scheme-non-relative-URL", "a relative reference needs a base URL that can take one");
        if (base_->opaque_path) {
          set_scheme(base_->scheme);
          url_.opaque_path = true;
          url_.path = base_->path;
          // An opaque path is always held as exactly one element.
          if (url_.path.empty()) url_.path.emplace_back();
          url_.query = base_->query;
          url_.fragment = std::string();
          state = State::fragment;
        } else if (base_->scheme != "file") {
          state = State::relative;
          --p_;
        } else {
          state = State::file;
          --p_;
        }
        break;

      case State::special_relative_or_authority:
        if (c == '/' && remaining_starts_with('/')) {
          state = State::special_authority_ignore_slashes;
          ++p_;
        } else {
          state = State::relative;
          --p_;
        }
        break;

      case State::path_or_authority:
        if (c == '/') {
          state = State::authority;
        } else {
          state = State::path;
          --p_;
        }
        break;

      // Reached only when base_ is non-null. At kEof the URL is the base without its fragment. '?'
      // keeps the path and replaces the query. Any other byte drops the base's last segment: base
      // path /a/b with input "c" gives /a/c.
      case State::relative:
        set_scheme(base_->scheme);
        if (c == '/' || (special_ && c == '\\')) {
          state = State::relative_slash;
        } else {
          copy_authority_from_base();
          url_.path = base_->path;
          url_.query = base_->query;
          if (c == '?') {
            url_.query = std::string();
            state = State::query;
          } else if (c == '#') {
            url_.fragment = std::string();
            state = State::fragment;
          } else if (c != kEof) {
            url_.query.reset();
            shorten_path(url_);
            state = State::path;
            --p_;
          }
        }
        break;

      case State::relative_slash:
        if (special_ && (c == '/' || c == '\\')) {
          state = State::special_authority_ignore_slashes;
        } else if (c == '/') {
          state = State::authority;
        } else {
          copy_authority_from_base();
          state = State::path;
          --p_;
        }
        break;

      // A "//" is consumed if present; otherwise the current byte is read again. For "http:h", the
      // host becomes h.
      case State::special_authority_slashes:
        if (c == '/' && remaining_starts_with('/')) {
          ++p_;
        } else {
          --p_;
        }
        state = State::special_authority_ignore_slashes;
        break;

      case State::special_authority_ignore_slashes:
        if (c != '/' && c != '\\') {
          state = State::authority;
          --p_;
        }
        break;

      case State::authority: {
        // The authority and host are read as slices of the input: their bytes
        // are taken as they are until a delimiter decides what they were.
        if (segment_start < 0) segment_start = p_;
        const bool ends = c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\');
        // Each '@' encodes the text since the previous one as userinfo. The first ':' splits
        // username from password, and later colons are encoded. So "user:pa:ss@h" gives the
        // password "pa%3Ass". A previous '@' is added back as "%40", so "a@b@h" gives the username
        // "a%40b".
        if (c == '@') {
          // Only the last "@" ends the userinfo: earlier ones belong to it.
          if (at_sign_seen) (password_token_seen ? url_.password : url_.username) += "%40";
          at_sign_seen = true;
          for (unsigned char b : segment(segment_start)) {
            if (b == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            append_encoded(password_token_seen ? url_.password : url_.username, b, EncodeSet::userinfo);
          }
          segment_start = p_ + 1;
        } else if (ends) {
          if (at_sign_seen && p_ == segment_start) return fail("host-missing", "credentials are followed by no host");
          // Read the text since the last "@" again, this time as the host.
          p_ = segment_start - 1;
          state = State::host;
        } else {
          // Bytes that cannot end the userinfo or the authority are skipped in one step. ':' is
          // not among them, since only '@' decides whether a ':' belonged to userinfo.
          std::ptrdiff_t j = p_ + 1;
          while (j < n_) {
            const char b = in_[static_cast<std::size_t>(j)];
            if (b == '@' || b == '/' || b == '?' || b == '#' || (special_ && b == '\\')) break;
            ++j;
          }
          p_ = j - 1;
        }
        break;
      }

      case State::host:
        if (c == ':' && !inside_brackets) {
          if (p_ == segment_start) return fail("host-missing", "a port is given without a host");
          ParseError error;
          if (!set_host(segment(segment_start), false, &error)) return Err<ParseError>{std::move(error)};
          state = State::port;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\')) {
          if (special_ && p_ == segment_start) return fail("host-missing", "the URL's scheme requires a host");
          ParseError error;
          if (!set_host(segment(segment_start), false, &error)) return Err<ParseError>{std::move(error)};
          // The delimiter is read again by path_start.
          --p_;
          state = State::path_start;
        } else if (c == '[') {
          inside_brackets = true;
        } else if (c == ']') {
          inside_brackets = false;
        } else {
          // Runs up to the next byte that path_start, the port or the brackets care about are
          // skipped.
          std::ptrdiff_t j = p_ + 1;
          while (j < n_) {
            const char b = in_[static_cast<std::size_t>(j)];
            if (b == ':' || b == '[' || b == ']' || b == '/' || b == '?' || b == '#' || (special_ && b == '\\')) break;
            ++j;
          }
          p_ = j - 1;
        }
        break;

      case State::port:
        if (is_ascii_digit(c)) {
          buffer.push_back(static_cast<char>(c));
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\')) {
          // The range is checked after each digit, so no digit string can overflow. "h:0080" on
          // http gives 80, which is the default, so the port is left absent. "h:" with no digits
          // sets no port.
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (char d : buffer) {
              port = port * 10 + static_cast<std::uint32_t>(d - '0');
              if (port > 65535) return fail("port-out-of-range", "the port is above 65535");
            }
            const auto default_value = default_port(url_.scheme);
            if (default_value && *default_value == port) {
              url_.port.reset();
            } else {
              url_.port = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
          }
          state = State::path_start;
          --p_;
        } else {
          return fail("port-invalid", "the port holds a character that is not a digit");
        }
        break;

      case State::file:
        set_scheme("file");
        url_.host_type = HostType::empty;
        url_.host.clear();
        if (c == '/' || c == '\\') {
          state = State::file_slash;
        } else if (base_ != nullptr && base_->scheme == "file") {
          url_.host_type = base_->host_type;
          url_.host = base_->host;
          url_.path = base_->path;
          url_.query = base_->query;
          if (c == '?') {
            url_.query = std::string();
            state = State::query;
          } else if (c == '#') {
            url_.fragment = std::string();
            state = State::fragment;
          } else if (c != kEof) {
            url_.query.reset();
            if (!starts_with_windows_drive_letter(from_here())) {
              shorten_path(url_);
            } else {
              url_.path.clear();
            }
            state = State::path;
            --p_;
          }
        } else {
          state = State::path;
          --p_;
        }
        break;

      case State::file_slash:
        if (c == '/' || c == '\\') {
          state = State::file_host;
        } else {
          if (base_ != nullptr && base_->scheme == "file") {
            url_.host_type = base_->host_type;
            url_.host = base_->host;
            if (!starts_with_windows_drive_letter(from_here()) && !base_->path.empty() &&
                is_normalized_windows_drive_letter(base_->path.front())) {
              url_.path.push_back(base_->path.front());
            }
          }
          state = State::path;
          --p_;
        }
        break;

      case State::file_host:
        // A '\\' ends the host whatever the scheme, since file is special.
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --p_;
          // In the drive-letter case buffer is not cleared, so the path state takes it as the
          // first segment.
          if (is_windows_drive_letter(buffer)) {
            // "file://C:/" names a drive, not a host; the buffer becomes the
            // first path segment.
            state = State::path;
          } else if (buffer.empty()) {
            url_.host_type = HostType::empty;
            url_.host.clear();
            state = State::path_start;
          } else {
            ParseError error;
            if (!set_host(buffer, true, &error)) return Err<ParseError>{std::move(error)};
            buffer.clear();
            state = State::path_start;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::path_start:
        // For special schemes a leading '/' or '\\' is consumed. For others, kEof here leaves the
        // path empty.
        if (special_) {
          state = State::path;
          if (c != '/' && c != '\\') --p_;
        } else if (c == '?') {
          url_.query = std::string();
          state = State::query;
        } else if (c == '#') {
          url_.fragment = std::string();
          state = State::fragment;
        } else if (c != kEof) {
          state = State::path;
          if (c != '/') --p_;
        }
        break;

      case State::path:
        if (c == kEof || c == '/' || (special_ && c == '\\') || c == '?' || c == '#') {
          const bool slash = c == '/' || (special_ && c == '\\');
          // ".." drops the last segment. When it is not followed by a slash, an empty segment is
          // added so the path keeps its trailing slash: "/a/b/.." gives "/a/", and "/a/../b" gives
          // "/b".
          if (is_double_dot(buffer)) {
            shorten_path(url_);
            if (!slash) url_.path.emplace_back();
          } else if (is_single_dot(buffer)) {
            if (!slash) url_.path.emplace_back();
          } else {
            // The first segment of a file path has "C|" normalised to "C:".
            if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer)) buffer[1] = ':';
            url_.path.push_back(std::move(buffer));
          }
          buffer.clear();
          if (c == '?') {
            url_.query = std::string();
            state = State::query;
          } else if (c == '#') {
            url_.fragment = std::string();
            state = State::fragment;
          }
        } else {
          // special_ is copied into the lambda by value.
          const bool special = special_;
          append_run(buffer, EncodeSet::path, [special](unsigned char b) {
            return b == '/' || b == '?' || b == '#' || (special && b == '\\');
          });
        }
        break;

      case State::opaque_path:
        if (c == '?') {
          url_.query = std::string();
          state = State::query;
        } else if (c == '#') {
          url_.fragment = std::string();
          state = State::fragment;
        } else if (c == ' ') {
          // A space right before the query or fragment is encoded so that it
          // survives their removal.
          const auto rest = remaining();
          url_.path.front() += (!rest.empty() && (rest.front() == '?' || rest.front() == '#')) ? "%20" : " ";
        } else if (c != kEof) {
          // Only C0 controls and bytes 0x7F and above are encoded in an opaque path.
          append_run(url_.path.front(), EncodeSet::c0_control,
                     [](unsigned char b) { return b == '?' || b == '#' || b == ' '; });
        }
        break;

      case State::query:
        if (c == '#') {
          url_.fragment = std::string();
          state = State::fragment;
        } else if (c != kEof) {
          // Special schemes also encode '\'' in the query.
          append_run(*url_.query, special_ ? EncodeSet::special_query : EncodeSet::query,
                     [](unsigned char b) { return b == '#'; });
        }
        break;

      case State::fragment:
        if (c != kEof) append_run(*url_.fragment, EncodeSet::fragment, [](unsigned char) { return false; });
        break;
    }
    // The loop ends only after a state has handled kEof without stepping back. A state that
    // rewinds at the end of input, such as host, makes the next state see kEof as well.
    if (p_ >= n_) break;
    ++p_;
  }
  return std::move(url_);
}

}  // namespace

Result<Url, ParseError> parse(std::string_view input, const Url* base) {
  // storage outlives run(), which returns a Url that owns its strings.
  std::string storage;
  const std::string_view cleaned = clean_input(input, storage);
  return Parser(cleaned, base).run();
}

}  // namespace mirel::url
