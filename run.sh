#!/usr/bin/env bash
# Builds the game in Release and starts it on the bundled resources. The program runs from a
# folder one level below the repository root, so that "../Resources" is Resources/. It opens a
# window when a display is there; without one it says so and ends (PLATFORM_BACKEND=headless runs
# it without a window). The build uses CMAKE_BUILD_PARALLEL_LEVEL jobs when that is set.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
mkdir -p run
# Every run.sh holds a shared lock on this file while its game runs: the one that started the
# match server stops it only when no other copy still plays against it.
exec 9>run/matchserver.users
flock -s 9
# The duel's match server, when the configured one is on this machine and not yet running.
server_pid=$(python3 tools/matchserver/start_if_local.py Resources/ini/config.xml run || true)
stop_server() {
    [ -n "$server_pid" ] || return 0
    # Still the server this script started (a process id can be taken again once it ended)?
    if ! tr '\0' ' ' <"/proc/$server_pid/cmdline" 2>/dev/null | grep -q "tools/matchserver/server.py"; then
        return 0
    fi
    if flock -n -x 9; then
        kill "$server_pid" 2>/dev/null || true
    else
        echo "run.sh: the match server (process $server_pid) stays up for the other copy of the game" >&2
    fi
}
trap stop_server EXIT
cd run
../build-release/towerdefence "$@"
