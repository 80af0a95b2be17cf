#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test Ravenmoor.
# As root it runs apt-get; as another user it prints the command to run.
set -euo pipefail

packages=(
  g++ clang cmake ninja-build pkg-config
  libglm-dev libjsoncpp-dev libbullet-dev libsqlite3-dev libcli11-dev
  libgtest-dev libbenchmark-dev libclang-rt-14-dev
  # the window, the GL renderer and their tests: SDL2 with SDL2_ttf and DejaVu, Mesa's llvmpipe
  # through EGL (pictures without a display), stb for PNG, tinygltf for models, Xvfb and xdotool
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core libgl1-mesa-dri libegl-mesa0 libegl1-mesa-dev
  libstb-dev libtinygltf-dev xvfb xauth xdotool
  libopenal-dev
  python3-jsonschema
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "setup: these packages are missing; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
