#!/usr/bin/env bash
# Builds the game in Release and starts it on the bundled resources. The program runs from a
# folder one level below the repository root, so that "../Resources" is Resources/.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release -j "$(nproc)"
mkdir -p run
# The duel's match server, when the configured one is on this machine and not yet running.
server_pid=$(python3 tools/matchserver/start_if_local.py Resources/ini/config.xml run || true)
if [ -n "$server_pid" ]; then trap 'kill "$server_pid" 2>/dev/null || true' EXIT; fi
cd run
../build-release/towerdefence "$@"
