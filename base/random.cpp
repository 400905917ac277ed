/*
 * Fills buffers from the system's cryptographic random source and turns 16 such bytes into the
 * text invoke key.
 */
#include "base/random.h"

#include <array>
#include <cerrno>
#include <system_error>

#include "base/z85.h"

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

namespace mirel {

void os_random(std::span<std::uint8_t> out) {
#ifdef _WIN32
  NTSTATUS st = BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                                BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  // A negative NTSTATUS value signals failure; it is thrown with the status as the error code.
  if (st < 0) throw std::system_error(static_cast<int>(st), std::system_category(), "BCryptGenRandom");
#else
  std::size_t done = 0;
  while (done < out.size()) {
    // getrandom may return fewer bytes than asked or fail with EINTR, so the loop retries until
    // the whole buffer is filled.
    ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    done += static_cast<std::size_t>(n);
  }
#endif
}

std::string make_invoke_key() {
  std::array<std::uint8_t, 16> bytes{};
  os_random(bytes);
  return z85_encode(bytes);
}

}  // namespace mirel
