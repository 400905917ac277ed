/*
 * Compiles a URL pattern constructor string, without groups, modifiers, relative patterns or
 * non-ASCII text, into eight components and matches parsed URLs against them. A lenient
 * tokenization feeds ConstructorParser, which splits the text into component strings.
 * compile_pattern then strips separators, clears default ports and compiles each component with a
 * strict tokenization and its canonicalising encoder; an absent component becomes one wildcard.
 * Each compiled component is a list of fixed, segment and any pieces, and matches() needs every
 * component to match its URL value whole.
 */
#include "acl/url_pattern.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "base/result.h"

namespace mirel::acl {
namespace {

// Component order, shared by the parser's result array, the compiled array and the URL values in
// matches().
enum Comp { kProtocol, kUsername, kPassword, kHostname, kPort, kPathname, kSearch, kHash, kCount };

struct Refused {
  std::string why;
};

// ---------------------------------------------------------------- tokens

enum class Tok { chr, escaped, invalid, name, asterisk, modifier, end };

// index is a byte offset into the input, used to slice component text back out as written, escapes
// included.
struct Token {
  Tok type;
  std::size_t index;  // where it starts in the input
  std::string value;
};

bool is_name_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// The standard's tokenizer, for ASCII input without groups. In lenient mode
// (the constructor string) a tokenizing error becomes an "invalid" token;
// in strict mode (a component) it refuses the pattern.
Result<std::vector<Token>, Refused> tokenize(std::string_view in, bool lenient) {
  std::vector<Token> out;
  std::size_t i = 0;
  // Strict mode returns the reason; lenient mode records the bytes from i to next as an invalid
  // token, advances i and returns nothing so the loop goes on.
  auto fail = [&](std::size_t next, const char* why) -> std::optional<Refused> {
    if (!lenient) return Refused{why};
    out.push_back({Tok::invalid, i, std::string(in.substr(i, next - i))});
    i = next;
    return std::nullopt;
  };
  while (i < in.size()) {
    char c = in[i];
    // Group syntax is refused even in lenient mode.
    if (c == '(' || c == '{' || c == '}') return Err(Refused{"groups are not supported"});
    if (c == '*') {
      out.push_back({Tok::asterisk, i, "*"});
      ++i;
    } else if (c == '+' || c == '?') {
      out.push_back({Tok::modifier, i, std::string(1, c)});
      ++i;
    } else if (c == '\\') {
      if (i + 1 == in.size()) {
        if (auto r = fail(i + 1, "trailing escape")) return Err(*r);
        continue;
      }
      // The escaped character itself is the value, so "\:" yields an escaped ":".
      out.push_back({Tok::escaped, i, std::string(1, in[i + 1])});
      i += 2;
    } else if (c == ':') {
      std::size_t j = i + 1;
      if (j < in.size() && is_name_start(in[j])) {
        ++j;
        while (j < in.size() && is_name_char(in[j])) ++j;
      }
      if (j == i + 1) {
        if (auto r = fail(i + 1, "\":\" without a name")) return Err(*r);
        continue;
      }
      out.push_back({Tok::name, i, std::string(in.substr(i + 1, j - i - 1))});
      i = j;
    } else {
      out.push_back({Tok::chr, i, std::string(1, c)});
      ++i;
    }
  }
  // The end token sits at the input length, so component text sliced up to it reaches the last
  // byte.
  out.push_back({Tok::end, in.size(), ""});
  return out;
}

// ------------------------------------------------------ canonicalisation

using Encoder = Result<std::string, Refused> (*)(std::string_view);

std::string strip_tabs_and_newlines(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

bool is_c0_or_del(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Hex is uppercase and "%" itself is never encoded, so escapes already written pass through; with
// the path set, "a b" becomes "a%20b".
std::string percent_encode(std::string_view s, std::string_view set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (is_c0_or_del(c) || set.find(ch) != std::string_view::npos) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

// The URL standard's percent-encode sets, beyond C0 controls and DEL.
constexpr std::string_view kFragmentSet = " \"<>`";
constexpr std::string_view kQuerySet = " \"#<>";
constexpr std::string_view kPathSet = " \"#<>?^`{}";
constexpr std::string_view kUserinfoSet = " \"#<>?^`{}/:;=@[\\]|";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'f'); }

// An empty text stays empty; "HTTP" becomes "http"; "1http" or "ht_tp" is refused.
Result<std::string, Refused> encode_protocol(std::string_view raw) {
  std::string s = strip_tabs_and_newlines(raw);
  if (s.empty()) return s;
  if (!is_alpha(s[0])) return Err(Refused{"scheme text must start with a letter"});
  for (char& c : s) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.')
      return Err(Refused{"invalid character in scheme"});
    c = lower(c);
  }
  return s;
}

Result<std::string, Refused> encode_userinfo(std::string_view raw) {
  return percent_encode(strip_tabs_and_newlines(raw), kUserinfoSet);
}

// True when the host parser would read the text as an IPv4 address: its
// last label (after one trailing dot) is decimal, or hexadecimal with "0x".
bool ends_in_a_number(std::string_view s) {
  if (!s.empty() && s.back() == '.') s.remove_suffix(1);
  if (s.empty()) return false;
  auto dot = s.rfind('.');
  std::string_view last = dot == std::string_view::npos ? s : s.substr(dot + 1);
  if (last.empty()) return false;
  if (std::all_of(last.begin(), last.end(), is_digit)) return true;
  // "0x" alone counts, since the hex check then runs over no characters.
  if (last.size() >= 2 && last[0] == '0' && lower(last[1]) == 'x')
    return std::all_of(last.begin() + 2, last.end(), is_hex);
  return false;
}

bool is_canonical_ipv4(std::string_view s) {
  int parts = 0;
  std::size_t i = 0;
  while (true) {
    std::size_t j = i;
    while (j < s.size() && is_digit(s[j])) ++j;
    std::string_view part = s.substr(i, j - i);
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
    if (std::stoi(std::string(part)) > 255) return false;
    ++parts;
    if (j == s.size()) break;
    if (s[j] != '.') return false;
    i = j + 1;
  }
  return parts == 4;
}

// Lowercases, refuses any label starting "xn--", and refuses numeric hosts unless canonical IPv4:
// "Example.COM" becomes "example.com", "1.2.3" is refused.
Result<std::string, Refused> encode_hostname(std::string_view raw) {
  std::string s = strip_tabs_and_newlines(raw);
  for (char& c : s) {
    if (!is_alpha(c) && !is_digit(c) && c != '-' && c != '_' && c != '.')
      return Err(Refused{"hostname text outside letters, digits, \"-\", \"_\" and \".\""});
    c = lower(c);
  }
  std::size_t start = 0;
  // After a trailing dot start equals the size; compare then sees no text, and the missing dot
  // ends the loop.
  while (start <= s.size()) {
    std::size_t dot = s.find('.', start);
    if (s.compare(start, 4, "xn--") == 0) return Err(Refused{"\"xn--\" labels are not supported"});
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (ends_in_a_number(s) && !is_canonical_ipv4(s))
    return Err(Refused{"numeric host that is not a canonical IPv4 address"});
  return s;
}

// Only hex digits, brackets and colons are allowed, lowercased; no address syntax is checked.
Result<std::string, Refused> encode_ipv6_hostname(std::string_view raw) {
  std::string s = strip_tabs_and_newlines(raw);
  for (char& c : s) {
    if (!is_hex(c) && c != '[' && c != ']' && c != ':') return Err(Refused{"invalid character in IPv6 host"});
    c = lower(c);
  }
  return s;
}

// Leading zeros are dropped, so "080" becomes "80" and "000" becomes "0"; the length check keeps
// stol in range before "65536" is refused.
Result<std::string, Refused> encode_port(std::string_view raw) {
  std::string s = strip_tabs_and_newlines(raw);
  if (s.empty()) return s;
  if (!std::all_of(s.begin(), s.end(), is_digit)) return Err(Refused{"port text must be decimal digits"});
  std::size_t first = s.find_first_not_of('0');
  std::string digits = first == std::string::npos ? "0" : s.substr(first);
  if (digits.size() > 5 || std::stol(digits) > 65535) return Err(Refused{"port out of range"});
  return digits;
}

bool is_single_dot(std::string_view b) { return b == "." || b == "%2e" || b == "%2E"; }
// The double form is compared lowercased, so ".%2E" and "%2E%2e" count too.
bool is_double_dot(std::string_view b) {
  if (b == "..") return true;
  std::string l;
  for (char c : b) l += lower(c);
  return l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// The path parser of the URL standard run from its path-start state on a
// URL without scheme or host: dot segments resolve within the text given.
Result<std::string, Refused> encode_pathname(std::string_view raw) {
  std::string s = strip_tabs_and_newlines(raw);
  if (s.empty()) return s;
  if (s.find('\\') != std::string::npos) return Err(Refused{"\"\\\" in a pathname is not supported"});
  bool leading_slash = s[0] == '/';
  // Without a leading slash the text is parsed behind "/-" and the first two output bytes are cut
  // again: "a/./b" parses as "/-a/./b", keeps segments "-a" and "b", and returns "a/b".
  std::string modified = leading_slash ? s : "/-" + s;
  std::vector<std::string> path;
  std::string buffer;
  for (std::size_t i = 1; i <= modified.size(); ++i) {
    bool eof = i == modified.size();
    if (eof || modified[i] == '/') {
      // ".." drops the previous segment and, at the end, leaves an empty one: "/a/.." gives "/".
      if (is_double_dot(buffer)) {
        if (!path.empty()) path.pop_back();
        if (eof) path.emplace_back();
      } else if (is_single_dot(buffer)) {
        if (eof) path.emplace_back();
      } else {
        path.push_back(buffer);
      }
      buffer.clear();
    } else {
      // Dots and "%" are not in the path set, so the buffer the dot checks see keeps them as
      // written.
      buffer += percent_encode(std::string_view(&modified[i], 1), kPathSet);
    }
  }
  std::string out;
  for (auto& seg : path) out += "/" + seg;
  // min keeps an output shorter than two bytes from throwing: "a/.." yields "/" and then "".
  if (!leading_slash) out = out.substr(std::min<std::size_t>(2, out.size()));
  return out;
}

Result<std::string, Refused> encode_opaque_pathname(std::string_view raw) {
  std::string s = strip_tabs_and_newlines(raw);
  // Only C0 controls and DEL are encoded here.
  if (s.find(' ') != std::string::npos) return Err(Refused{"space in an opaque pathname is not supported"});
  return percent_encode(s, "");
}

Result<std::string, Refused> encode_search(std::string_view raw) {
  std::string s = strip_tabs_and_newlines(raw);
  if (s.find('\'') != std::string::npos) return Err(Refused{"\"'\" in the search is not supported"});
  return percent_encode(s, kQuerySet);
}

Result<std::string, Refused> encode_hash(std::string_view raw) {
  return percent_encode(strip_tabs_and_newlines(raw), kFragmentSet);
}

// ------------------------------------------------------ component compile

struct Options {
  // A character a named segment cannot cross: "." in hostnames, "/" in hierarchical paths, none
  // elsewhere.
  char delimiter = 0;
  // A character kept as its own fixed piece when it directly precedes a name or wildcard, instead
  // of joining the canonicalised text.
  char prefix = 0;
};

using Component = UrlPattern::Component;
using Piece = UrlPattern::Piece;

// Fixed characters gather in pending and are canonicalised together when a name, wildcard or the
// end forces a flush, so each run of fixed text becomes one fixed piece. For the path "/users/:id"
// the pieces are fixed "/users", fixed "/" and a segment. A repeated name is refused, as is a name
// or wildcard followed by a modifier or "*".
Result<Component, Refused> compile(std::string_view pattern, Encoder encode, Options options) {
  auto tokens = tokenize(pattern, false);
  if (!tokens) return Err(tokens.error());
  const std::vector<Token>& t = *tokens;
  Component out;
  out.delimiter = options.delimiter;
  std::string pending;
  std::set<std::string, std::less<>> names;
  std::size_t i = 0;
  auto take = [&](Tok type) -> const Token* {
    if (i < t.size() && t[i].type == type) return &t[i++];
    return nullptr;
  };
  auto flush = [&]() -> std::optional<Refused> {
    if (pending.empty()) return std::nullopt;
    auto encoded = encode(pending);
    pending.clear();
    if (!encoded) return encoded.error();
    out.pieces.push_back({Piece::Kind::fixed, std::move(*encoded)});
    return std::nullopt;
  };
  while (i < t.size()) {
    const Token* chr = take(Tok::chr);
    const Token* name = take(Tok::name);
    // After a name, "*" is not taken here; the modifier check below refuses it.
    const Token* wild = name ? nullptr : take(Tok::asterisk);
    if (name || wild) {
      std::string prefix = chr ? chr->value : "";
      // Only the component's prefix character ("/" in a hierarchical path)
      // stays outside the fixed text; anything else is canonicalised with it.
      if (!prefix.empty() && (options.prefix == 0 || prefix[0] != options.prefix)) {
        pending += prefix;
        prefix.clear();
      }
      if (auto r = flush()) return Err(*r);
      if (take(Tok::modifier) || take(Tok::asterisk)) return Err(Refused{"modifiers are not supported"});
      if (!prefix.empty()) out.pieces.push_back({Piece::Kind::fixed, prefix});
      if (name) {
        if (!names.insert(name->value).second) return Err(Refused{"duplicate group name"});
        out.pieces.push_back({Piece::Kind::segment, ""});
      } else {
        out.pieces.push_back({Piece::Kind::any, ""});
      }
      continue;
    }
    const Token* fixed = chr ? chr : take(Tok::escaped);
    if (fixed) {
      pending += fixed->value;
      continue;
    }
    if (auto r = flush()) return Err(*r);
    // Any other token ends compilation: "a?" flushes "a" and is then refused at the "?" modifier.
    if (!take(Tok::end)) return Err(Refused{"unexpected \"" + t[i].value + "\""});
  }
  return out;
}

// A single any piece with no delimiter: matches every text, the empty one included.
Component wildcard() { return Component{{{Piece::Kind::any, ""}}, 0}; }

// Whether the component matches the whole of the text. Reachable positions
// are carried piece by piece, so the cost stays polynomial for any pattern.
bool component_matches(const Component& c, std::string_view s) {
  // reach[p] is set when the pieces so far can consume exactly the first p bytes; matching
  // succeeds when the whole text is consumed.
  std::vector<char> reach(s.size() + 1, 0), next(s.size() + 1, 0);
  reach[0] = 1;
  for (const Piece& p : c.pieces) {
    std::fill(next.begin(), next.end(), 0);
    bool any_reached = false;
    switch (p.kind) {
      case Piece::Kind::fixed:
        for (std::size_t pos = 0; pos + p.text.size() <= s.size(); ++pos)
          if (reach[pos] && s.compare(pos, p.text.size(), p.text) == 0) next[pos + p.text.size()] = any_reached = 1;
        break;
      case Piece::Kind::any: {
        bool on = false;
        for (std::size_t pos = 0; pos <= s.size(); ++pos) {
          on = on || reach[pos];
          next[pos] = on;
        }
        any_reached = on;
        break;
      }
      // A segment consumes one or more bytes from a reached position and stops at the delimiter:
      // with "." on "ab.c" from position 0, positions 1 and 2 are reached, 3 and 4 are not.
      case Piece::Kind::segment: {
        bool active = false;
        for (std::size_t pos = 1; pos <= s.size(); ++pos) {
          if (c.delimiter != 0 && s[pos - 1] == c.delimiter) {
            active = false;
          } else if (reach[pos - 1]) {
            active = true;
          }
          next[pos] = active;
          any_reached = any_reached || active;
        }
        break;
      }
    }
    // No position is reachable, so no later piece can match.
    if (!any_reached) return false;
    reach.swap(next);
  }
  // With no pieces only the empty text matches.
  return reach[s.size()] != 0;
}

// Scheme names with the default ports that compile_pattern clears; "file" has no default port.
constexpr std::pair<std::string_view, std::string_view> kSpecialSchemes[] = {
    {"ftp", "21"}, {"file", ""}, {"http", "80"}, {"https", "443"}, {"ws", "80"}, {"wss", "443"}};

// True when the protocol component could match any special scheme, so "*" or "http*" counts as
// special.
bool matches_special_scheme(const Component& protocol) {
  return std::any_of(std::begin(kSpecialSchemes), std::end(kSpecialSchemes),
                     [&](const auto& s) { return component_matches(protocol, s.first); });
}

// ------------------------------------------------- constructor string

enum class State { init, protocol, authority, username, password, hostname, port, pathname, search, hash, done };

// States without a component of their own (init, authority, done) give -1.
int component_of(State s) {
  switch (s) {
    case State::protocol: return kProtocol;
    case State::username: return kUsername;
    case State::password: return kPassword;
    case State::hostname: return kHostname;
    case State::port: return kPort;
    case State::pathname: return kPathname;
    case State::search: return kSearch;
    case State::hash: return kHash;
    default: return -1;
  }
}

// Splits the token list into component texts by walking states. start_ is the first token of the
// component being read; change_state records the text from there to the current token, and
// rewind_and_set re-reads from start_ under a new state once a later separator shows what that
// text was.
class ConstructorParser {
 public:
  ConstructorParser(std::string_view input, std::vector<Token> tokens) : input_(input), tokens_(std::move(tokens)) {}

  Result<std::array<std::optional<std::string>, kCount>, Refused> parse() {
    while (index_ < tokens_.size()) {
      increment_ = 1;
      if (tokens_[index_].type == Tok::end) {
        if (state_ == State::init) {
          // No scheme anywhere: a relative pattern, which needs a base URL.
          return Err(Refused{"relative patterns are not supported"});
        }
        if (state_ == State::authority) {
          rewind_and_set(State::hostname);
          index_ += increment_;
          continue;
        }
        change_state(State::done, 0);
        break;
      }
      if (auto r = step()) return Err(*r);
      index_ += increment_;
    }
    // A hostname without a port means no port, matched as empty text, not a wildcard.
    if (result_[kHostname] && !result_[kPort]) result_[kPort] = "";
    return result_;
  }

 private:
  std::optional<Refused> step() {
    switch (state_) {
      case State::init:
        // The first ":" marks a scheme; everything read so far is re-read as the protocol.
        if (is_char(index_, ':')) rewind_and_set(State::protocol);
        break;
      case State::protocol:
        if (is_char(index_, ':')) {
          auto protocol = compile(component_text(), encode_protocol, {});
          if (!protocol) return protocol.error();
          special_ = matches_special_scheme(*protocol);
          State next = State::pathname;
          std::size_t skip = 1;
          if (is_char(index_ + 1, '/') && is_char(index_ + 2, '/')) {
            next = State::authority;
            skip = 3;
          } else if (special_) {
            next = State::authority;
          }
          change_state(next, skip);
        }
        break;
      case State::authority:
        // A "@" shows the text so far held user information, so it is re-read as the username.
        if (is_char(index_, '@')) {
          rewind_and_set(State::username);
        } else if (is_char(index_, '/') || is_search_prefix() || is_char(index_, '#')) {
          rewind_and_set(State::hostname);
        }
        break;
      case State::username:
        if (is_char(index_, ':')) {
          change_state(State::password, 1);
        } else if (is_char(index_, '@')) {
          change_state(State::hostname, 1);
        }
        break;
      case State::password:
        if (is_char(index_, '@')) change_state(State::hostname, 1);
        break;
      case State::hostname:
        // Brackets are counted so that the colons of an IPv6 literal do not start the port.
        if (is_char(index_, '[')) {
          ++ipv6_depth_;
        } else if (is_char(index_, ']')) {
          --ipv6_depth_;
        } else if (is_char(index_, ':') && ipv6_depth_ == 0) {
          change_state(State::port, 1);
        } else if (is_char(index_, '/')) {
          // Skip 0: the "/" belongs to the pathname.
          change_state(State::pathname, 0);
        } else if (is_search_prefix()) {
          change_state(State::search, 1);
        } else if (is_char(index_, '#')) {
          change_state(State::hash, 1);
        }
        break;
      case State::port:
        if (is_char(index_, '/')) {
          change_state(State::pathname, 0);
        } else if (is_search_prefix()) {
          change_state(State::search, 1);
        } else if (is_char(index_, '#')) {
          change_state(State::hash, 1);
        }
        break;
      case State::pathname:
        if (is_search_prefix()) {
          change_state(State::search, 1);
        } else if (is_char(index_, '#')) {
          change_state(State::hash, 1);
        }
        break;
      case State::search:
        if (is_char(index_, '#')) change_state(State::hash, 1);
        break;
      case State::hash:
      case State::done:
        break;
    }
    return std::nullopt;
  }

  // Look-ahead past the last token reads the end token.
  const Token& safe(std::size_t i) const { return i < tokens_.size() ? tokens_[i] : tokens_.back(); }

  // A separator counts whether written plainly or escaped, but not when the
  // tokenizer made it part of a name or a modifier.
  bool is_char(std::size_t i, char c) const {
    const Token& t = safe(i);
    return t.value.size() == 1 && t.value[0] == c &&
           (t.type == Tok::chr || t.type == Tok::escaped || t.type == Tok::invalid);
  }

  // "?" starts the search unless it modifies the name or wildcard before it.
  bool is_search_prefix() const {
    if (is_char(index_, '?')) return true;
    // A lenient "?" is always a modifier token. After a plain character it starts the search, as
    // in "/a?x", while in "/:id?" it modifies the name and stays in the pathname.
    if (tokens_[index_].value != "?") return false;
    if (index_ == 0) return true;
    Tok prev = tokens_[index_ - 1].type;
    return prev != Tok::name && prev != Tok::asterisk;
  }

  std::string component_text() const {
    // Slices the input by token offsets, so escapes and names come out exactly as written.
    std::size_t from = safe(start_).index;
    return std::string(input_.substr(from, tokens_[index_].index - from));
  }

  void rewind_and_set(State s) {
    index_ = start_;
    increment_ = 0;
    state_ = s;
  }

  void change_state(State next, std::size_t skip) {
    // Besides recording the component being left, fills components the jump passed over with empty
    // text, so they must be empty rather than wildcards. For "foo:/a#b", protocol "foo" is
    // recorded and hostname set to "" on entering the pathname. Leaving the pathname "/a" sets
    // search to "", and the end records hash "b"; username and password stay wildcards.
    int comp = component_of(state_);
    if (comp >= 0) result_[comp] = component_text();
    if (state_ != State::init && next != State::done) {
      bool before_host = state_ == State::protocol || state_ == State::authority || state_ == State::username ||
                         state_ == State::password;
      bool before_path = before_host || state_ == State::hostname || state_ == State::port;
      if (before_host && (next == State::port || next == State::pathname || next == State::search ||
                          next == State::hash) && !result_[kHostname])
        result_[kHostname] = "";
      if (before_path && (next == State::search || next == State::hash) && !result_[kPathname])
        result_[kPathname] = special_ ? "/" : "";
      if ((before_path || state_ == State::pathname) && next == State::hash && !result_[kSearch])
        result_[kSearch] = "";
    }
    state_ = next;
    // The skip steps over the separator; zeroing increment_ keeps parse() from moving again.
    index_ += skip;
    start_ = index_;
    increment_ = 0;
  }

  std::string_view input_;
  std::vector<Token> tokens_;
  std::array<std::optional<std::string>, kCount> result_;
  std::size_t start_ = 0;
  std::size_t index_ = 0;
  // How far parse() advances after a step; zeroed whenever a step has already placed index_.
  std::size_t increment_ = 1;
  int ipv6_depth_ = 0;
  bool special_ = false;
  State state_ = State::init;
};

bool looks_like_ipv6(std::string_view hostname) {
  // A leading "[", written plainly or escaped, selects the IPv6 encoder.
  return hostname.size() >= 2 && (hostname[0] == '[' || hostname.substr(0, 2) == "\\[");
}

using Components = std::array<Component, kCount>;

Result<Components, Refused> compile_pattern(std::string_view pattern) {
  // Refused before tokenizing, so every later step may treat the text as single bytes.
  if (std::any_of(pattern.begin(), pattern.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return Err(Refused{"non-ASCII characters are not supported"});
  auto tokens = tokenize(pattern, true);
  if (!tokens) return Err(tokens.error());
  auto parsed = ConstructorParser(pattern, std::move(*tokens)).parse();
  if (!parsed) return Err(parsed.error());
  auto& parts = *parsed;
  if (!parts[kProtocol]) return Err(Refused{"relative patterns are not supported"});

  // The standard's processing of the parts as pattern text: separators
  // that the parser leaves in place are dropped.
  if (parts[kProtocol]->ends_with(':')) parts[kProtocol]->pop_back();
  if (parts[kSearch] && parts[kSearch]->starts_with('?')) parts[kSearch]->erase(0, 1);
  if (parts[kHash] && parts[kHash]->starts_with('#')) parts[kHash]->erase(0, 1);
  // The default port of a special scheme is no port.
  for (const auto& [scheme, port] : kSpecialSchemes)
    if (*parts[kProtocol] == scheme && parts[kPort] && *parts[kPort] == port && !port.empty()) parts[kPort] = "";

  // An absent component becomes one wildcard that still carries the component's delimiter.
  auto build = [&](int c, Encoder encode, Options options) -> Result<Component, Refused> {
    if (!parts[c]) {
      Component any = wildcard();
      any.delimiter = options.delimiter;
      return any;
    }
    return compile(*parts[c], encode, options);
  };

  auto protocol = build(kProtocol, encode_protocol, {});
  if (!protocol) return Err(protocol.error());
  // Specialness comes from the compiled protocol, so a wildcard or partial scheme also selects
  // hierarchical paths.
  bool special = matches_special_scheme(*protocol);
  bool ipv6 = parts[kHostname] && looks_like_ipv6(*parts[kHostname]);

  // Hierarchical paths keep a "/" before a name as its own piece and stop segments at "/"; opaque
  // paths have no delimiter, so a segment there can span any bytes.
  std::array<Result<Component, Refused>, kCount> compiled = {
      std::move(protocol),
      build(kUsername, encode_userinfo, {}),
      build(kPassword, encode_userinfo, {}),
      build(kHostname, ipv6 ? encode_ipv6_hostname : encode_hostname, {'.', 0}),
      build(kPort, encode_port, {}),
      special ? build(kPathname, encode_pathname, {'/', '/'}) : build(kPathname, encode_opaque_pathname, {}),
      build(kSearch, encode_search, {}),
      build(kHash, encode_hash, {}),
  };
  Components out;
  for (int c = 0; c < kCount; ++c) {
    // The first refusal in component order is the one reported.
    if (!compiled[c]) return Err(compiled[c].error());
    out[c] = std::move(*compiled[c]);
  }
  return out;
}

}  // namespace

// Never throws on refusal: the reason goes to error_, with "refused" standing in for an empty one,
// and components_ stays default.
UrlPattern::UrlPattern(std::string_view pattern) : text_(pattern) {
  auto compiled = compile_pattern(pattern);
  if (compiled) {
    components_ = std::move(*compiled);
  } else {
    error_ = compiled.error().why.empty() ? "refused" : compiled.error().why;
  }
}

bool UrlPattern::matches(const url::Url& url) const {
  // A pattern that is not valid() matches no URL.
  if (!valid()) return false;
  const std::string empty;
  const std::string port = url.port_text();
  const std::string pathname = url.pathname();
  // Absent query and fragment are compared as empty text, so a search pattern "" also accepts a
  // URL with no query.
  const std::string_view values[kCount] = {
      url.scheme, url.username, url.password, url.host, port, pathname,
      url.query ? std::string_view(*url.query) : std::string_view(empty),
      url.fragment ? std::string_view(*url.fragment) : std::string_view(empty),
  };
  // Every component must match its whole value; the first failure ends the check.
  for (int c = 0; c < kCount; ++c)
    if (!component_matches(components_[c], values[c])) return false;
  return true;
}

}  // namespace mirel::acl
