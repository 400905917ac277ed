#!/usr/bin/env bash
# Installs, when missing, every Debian 12 package that building, running and
# testing need. Pass --windows to add the MinGW-w64 cross toolchain, Wine and
# the Brotli sources that the Windows build compiles.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev nlohmann-json3-dev libbrotli-dev libicu-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev python3
  # running on a machine without a display, and observing the window
  xvfb xauth xdotool x11-utils imagemagick
)
if [[ "${1:-}" == "--windows" ]]; then
  # dpkg-dev unpacks source packages (apt-get source).
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: run as root or install sudo" >&2; exit 1; }
  sudo=(sudo)
fi
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "setup: installing ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The Windows build compiles Brotli's decoder from Debian's source package,
# unpacked under /usr/src beside GoogleTest's sources.
if [[ "${1:-}" == "--windows" ]] && ! compgen -G "/usr/src/brotli-*/c/dec/decode.c" >/dev/null; then
  if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    echo "setup: adding a deb-src entry for ${codename} to fetch the Brotli sources" >&2
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "${uri:-http://deb.debian.org/debian}" "$codename" |
      "${sudo[@]}" tee /etc/apt/sources.list.d/mirel-deb-src.sources >/dev/null
    "${sudo[@]}" apt-get update -q
  fi
  (cd /usr/src && "${sudo[@]}" apt-get source -q brotli)
fi
