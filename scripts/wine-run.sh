#!/usr/bin/env bash
# Runs a Windows program under Wine for the cross build's tests: quiet, in a prefix of the
# build's own unless WINEPREFIX says otherwise, with the exit status of the program.
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-tiltrix}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec /usr/lib/wine/wine64 "$@"
