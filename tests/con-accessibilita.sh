#!/usr/bin/env bash
# Runs a command as on a desktop with a screen reader's services: on a virtual
# screen, with a session bus of its own and the accessibility bus up, so that
# the toolkit's bridge connects and tells its events.
# Usage: con-accessibilita.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
if [ -z "${QUIRLO_SCHERMO_VIRTUALE:-}" ]; then
  exec env QUIRLO_SCHERMO_VIRTUALE=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
    dbus-run-session -- bash "$0" "$@"
fi
# Asking for its address starts the accessibility bus, and returns once it is up.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
exec "$@"
