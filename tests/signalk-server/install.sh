#!/usr/bin/env bash
# Installs the Signal K server of signalk_server_e2e_tests into node_modules here, exactly
# as package-lock.json pins it, unless it is there already. Exits 3 without node or npm.
# signalk-server 2.32 asks for @signalk/streams 6.9, which the registry lacks; the 6.0
# that package.json's overrides name takes the same "Signal K, UDP" connections.
set -euo pipefail
cd "$(dirname "$0")"
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "no node or npm: the Signal K server is not installed"
  exit 3
fi
if [ -e node_modules/signalk-server/bin/signalk-server ] && [ ! package-lock.json -nt node_modules/.package-lock.json ]; then
  exit 0
fi
# The lock file's versions, but "npm install": "npm ci" refuses a lock file without the
# optional @signalk/app-dock 1.1 that the registry lacks. No optional packages (the admin
# pages, serial ports, plugins: the test runs the server without them), and no install
# scripts: the server needs none, and none may fetch anything.
npm install --no-save --no-audit --no-fund --ignore-scripts --omit=optional --loglevel=error
