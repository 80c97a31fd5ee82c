#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Runs as root, or through sudo; does nothing when everything is already there.
set -euo pipefail

packages=(
  g++ clang libclang-rt-14-dev cmake ninja-build make pkg-config gzip
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev   # the PAKLINT tests read its JSON back with a parser the project did not write
  console-data   # the ROM font of the emulated VGA (default8x16.psf)
  tmux           # the terminal front end's tests run the programs in it
  libsdl2-dev    # the window front end
  libchafa-dev   # pictures in the terminal front end
  xvfb xdotool x11-apps x11-utils netpbm   # the window front end's tests: a virtual X server, keys, screenshots
  libxtst-dev libxdamage-dev   # the key-to-screen measure sends X test keys and waits for the damage they cause
  openbox        # the window tests run once without a window manager and once under this one
  imagemagick    # the picture tests compare with what ImageMagick and netpbm decode
  darkplaces-server   # a real Quake engine loads the packs that ZEB writes
  darkplaces          # its client, which loads pictures and sounds, judges PAKLINT on those
  quakespasm          # a second engine, which keeps the original loader, judges PAKLINT's verdicts
  libegl-mesa0 libgl1-mesa-dri   # its client draws with Mesa's software GL through SDL's offscreen video
  strace         # a session test counts the host calls that extract-all makes per entry
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "setup: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
