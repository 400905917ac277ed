// Any bytes, as input and as relative reference: no crash, no hang, and what
// comes out reads back as itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/percent.h"
#include "base/url.h"
#include "base/utf8.h"

namespace {

void check_round_trip(const mirel::url::Url& u) {
  const std::string href = u.href();
  if (!mirel::utf8_is_valid(href)) std::abort();
  auto again = mirel::url::parse(href);
  if (!again || again->href() != href || again->origin() != u.origin()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  static const auto base = mirel::url::parse("https://auth.velqoran.de/login/start?x=1#f");
  static const auto file_base = mirel::url::parse("file:///C:/dir/file");
  if (auto u = mirel::url::parse(input)) check_round_trip(*u);
  if (auto u = mirel::url::parse(input, &*base)) check_round_trip(*u);
  if (auto u = mirel::url::parse(input, &*file_base)) check_round_trip(*u);

  if (!mirel::utf8_is_valid(mirel::utf8_decode_lossy(input))) std::abort();
  if (mirel::percent_decode(input).size() > input.size()) std::abort();
  return 0;
}
