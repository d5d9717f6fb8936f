#!/usr/bin/env bash
# Starts a JACK server on the dummy backend and the standalone application set to JACK, and
# checks that it joins as the client "Morvane" with its two inputs and two outputs, and that its
# window's class is the one the desktop entry names (StartupWMClass).
# usage: check-jack.sh [APPLICATION] (default: the build tree's)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"
application="${1:-$build/Morvane_artefacts/Release/Standalone/Morvane}"
work="$(mktemp -d)"
export JACK_DEFAULT_SERVER="morvane-check-$$"
jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
server=$!
trap 'kill "$server" 2> /dev/null || true; wait "$server" 2> /dev/null || true; rm -rf "$work"' EXIT

# The application's own settings, as its audio settings dialog would leave them.
mkdir -p "$work/home/.config"
cat > "$work/home/.config/Morvane.settings" << 'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>
  </VALUE>
</PROPERTIES>
SETTINGS
for _ in $(seq 50); do jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done

expectedClass="$(sed -n 's/^StartupWMClass=//p' "$root/packaging/com.kestrune.morvane.desktop")"
HOME="$work/home" "$root/scripts/with-display.sh" bash -c '
    "$1" > "$2/application.log" 2>&1 &
    application=$!
    for _ in $(seq 100); do
        [ "$(jack_lsp 2> /dev/null | grep -c "^Morvane:")" -ge 4 ] \
            && xprop -root _NET_CLIENT_LIST 2> /dev/null | grep -q "0x" && break
        sleep 0.1
    done
    jack_lsp > "$2/ports"
    for window in $(xprop -root _NET_CLIENT_LIST | grep -o "0x[0-9a-f]*"); do
        xprop -id "$window" WM_CLASS
    done > "$2/classes"
    kill "$application"
    wait "$application" || true' check-jack "$application" "$work"

failed=0
for port in Morvane:in_1 Morvane:in_2 Morvane:out_1 Morvane:out_2; do
    grep -qx "$port" "$work/ports" || { echo "check-jack: no JACK port $port"; failed=1; }
done
grep -q "WM_CLASS(STRING) = \"[^\"]*\", \"$expectedClass\"" "$work/classes" \
    || { echo "check-jack: no window of class $expectedClass (found: $(cat "$work/classes"))"; failed=1; }
if [ "$failed" != 0 ]; then
    echo "--- JACK ports:"; cat "$work/ports"; echo "--- application:"; cat "$work/application.log"
    exit 1
fi
echo "The standalone application runs as the JACK client Morvane (2 in, 2 out), window class $expectedClass"
