#!/usr/bin/env bash
# The software centres' listing as AppStream's own validator reads it, without
# the network: not even a pedantic hint, since each is something a software
# centre may show or hold against the listing.
# Usage: tst_metainfo.sh METAINFO.xml
set -euo pipefail
if ! command -v appstreamcli >/dev/null; then
  echo "FALLITO: appstreamcli manca (pacchetto Debian appstream: tools/installa-dipendenze)" >&2
  exit 1
fi
esito=0
rapporto=$(appstreamcli validate --no-net --pedantic --explain "$1" 2>&1) || esito=$?
echo "$rapporto"
if [ "$esito" != 0 ] || grep -q '^[EWIP]: ' <<<"$rapporto"; then
  echo "FALLITO: appstreamcli validate $1" >&2
  exit 1
fi
