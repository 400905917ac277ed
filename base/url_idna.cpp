// UTS 46 ToASCII for non-ASCII domains: ICU where it exists, the system's IDN
// conversion on Windows.
#include "base/url_detail.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unicode/uidna.h>
#endif

#include <climits>

namespace mirel::url::detail {

#ifndef _WIN32

namespace {

// One converter for the process: ICU's UTS 46 object is immutable after
// creation and may be used from several threads at once.
class Uts46 {
 public:
  Uts46() {
    UErrorCode status = U_ZERO_ERROR;
    handle_ = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                  UIDNA_NONTRANSITIONAL_TO_UNICODE,
                              &status);
    if (U_FAILURE(status)) handle_ = nullptr;
  }
  ~Uts46() {
    if (handle_ != nullptr) uidna_close(handle_);
  }
  Uts46(const Uts46&) = delete;
  Uts46& operator=(const Uts46&) = delete;
  const UIDNA* get() const { return handle_; }

 private:
  UIDNA* handle_ = nullptr;
};

// Errors that URLs do not treat as errors: CheckHyphens and VerifyDnsLength
// are off. ICU reports them anyway, so they are masked out here.
constexpr std::uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                         UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

}  // namespace

Result<std::string, ParseError> idna_to_ascii(std::string_view utf8) {
  static const Uts46 uts46;
  if (uts46.get() == nullptr) return fail("domain-to-ASCII", "IDNA processing is not available");
  if (utf8.size() > INT32_MAX / 4) return fail("domain-to-ASCII", "the domain is too long");
  const auto length = static_cast<std::int32_t>(utf8.size());

  std::string out(utf8.size() * 2 + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const std::int32_t written = uidna_nameToASCII_UTF8(uts46.get(), utf8.data(), length, out.data(),
                                                        static_cast<std::int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0 && written > 0) {
      out.assign(static_cast<std::size_t>(written) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status)) return fail("domain-to-ASCII", "IDNA processing failed");
    if ((info.errors & ~kIgnoredErrors) != 0) return fail("domain-to-ASCII", "the domain is not a valid IDNA name");
    out.resize(static_cast<std::size_t>(written));
    return out;
  }
  return fail("domain-to-ASCII", "IDNA processing failed");
}

#else  // _WIN32

// The system's IdnToAscii. It is stricter than URLs are in a few corners
// (label and name length, hyphen placement, empty labels), so such non-ASCII
// names fail here where the URL rules would accept them. Where it may process
// transitionally (sharp s, final sigma and the joiners are the only code points
// where that differs), the name is refused rather than turned into another
// host. ASCII names never reach this function.
Result<std::string, ParseError> idna_to_ascii(std::string_view utf8) {
  if (utf8.size() > INT_MAX / 4) return fail("domain-to-ASCII", "the domain is too long");
  for (std::string_view deviation : {"\xC3\x9F", "\xCF\x82", "\xE2\x80\x8C", "\xE2\x80\x8D"}) {
    if (utf8.find(deviation) != std::string_view::npos)
      return fail("domain-to-ASCII", "the system's IDN conversion cannot process this name as URLs require");
  }
  const int in_length = static_cast<int>(utf8.size());
  const int wide_length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in_length, nullptr, 0);
  if (wide_length <= 0) return fail("domain-to-ASCII", "the domain is not valid UTF-8");
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in_length, wide.data(), wide_length);

  const int ascii_length = IdnToAscii(0, wide.data(), wide_length, nullptr, 0);
  if (ascii_length <= 0) return fail("domain-to-ASCII", "the domain is not a valid IDNA name");
  std::wstring ascii(static_cast<std::size_t>(ascii_length), L'\0');
  if (IdnToAscii(0, wide.data(), wide_length, ascii.data(), ascii_length) != ascii_length)
    return fail("domain-to-ASCII", "the domain is not a valid IDNA name");
  std::string out;
  out.reserve(ascii.size());
  for (wchar_t ch : ascii) {
    if (ch >= 0x80) return fail("domain-to-ASCII", "the domain is not a valid IDNA name");
    out.push_back(static_cast<char>(ch));
  }
  return out;
}

#endif

}  // namespace mirel::url::detail
