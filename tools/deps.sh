#!/usr/bin/env bash
# Installs the Debian packages the build needs (and any named as arguments), and only when one is
# missing, so that a warm machine never touches the network.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libpugixml-dev rapidjson-dev libstb-dev libgtest-dev
  libgmock-dev libcurl4-openssl-dev libsdl2-dev libsdl2-mixer-dev libgl1-mesa-dev libgl1-mesa-dri
  libmpg123-dev fonts-dejavu-core xvfb libbenchmark-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
