#!/usr/bin/env bash
# Installs the build into temporary prefixes as a user would, and removes it:
# the files and their modes, the menu entry, the launchers, the manual page,
# installing again over a dictionary the user changed (kept, with the way to
# move the added entries onto a newer shipped one) and the uninstall.
# Usage: tst_installa.sh CMAKE BUILD_FOLDER SOURCE_FOLDER
set -euo pipefail
cmake_cmd=$1
build=$2
sorgenti=$3

tmp=$(mktemp -d)
pid=
pulisci() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap pulisci EXIT
# Nothing of the real home or temporary folder is touched.
export HOME="$tmp/casa" TMPDIR="$tmp/temp"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME" "$TMPDIR"
unset MANPATH DESTDIR

errori=0
fallito() {
  echo "FALLITO: $*" >&2
  errori=$((errori + 1))
}
installa() { # PREFIX LOG
  if ! "$cmake_cmd" --install "$build" --prefix "$1" >"$2" 2>&1; then
    cat "$2" >&2
    echo "FALLITO: cmake --install --prefix $1" >&2
    exit 1
  fi
}
albero() { # the files and folders under a prefix, with modes and link targets
  find "$1" -mindepth 1 -printf '%P\t%M\t%l\n' | sort |
    awk -F'\t' '{ printf "%s %s%s\n", $2, $1, ($3 != "" ? " -> " $3 : "") }'
}
file_e_link() { (cd "$1" && find . -mindepth 1 \( -type f -o -type l \) -printf '%M %P\n' | sort); }

# A prefix with a space, as a user's folder may have: every path written at
# install time must be quoted.
prefisso="$tmp/prefisso con spazio"
cartella="$prefisso/opt/quirlo"
distribuito="$build/quirlo-distribuito.dat"
dimensioni=(16 24 32 48 64 128 256)

installa "$prefisso" "$tmp/prima.log"
echo "== Installazione in $prefisso"
albero "$prefisso"

# --- the files, exactly, with their modes ------------------------------------
attesi=(
  "lrwxrwxrwx bin/quirlo"
  "lrwxrwxrwx bin/quirlo-tool"
  "-rwxr-xr-x opt/quirlo/quirlo"
  "-rwxr-xr-x opt/quirlo/quirlo-tool"
  "-rw-r--r-- opt/quirlo/quirlo.dat"
  "-rw-r--r-- opt/quirlo/quirlo-distribuito.dat"
  "-rw-r--r-- opt/quirlo/quirlo-forme.dat"
  "-rw-r--r-- opt/quirlo/installazione.txt"
  "-rw-r--r-- share/applications/quirlo.desktop"
  "-rw-r--r-- share/metainfo/it.quirlo.quirlo.metainfo.xml"
  "-rw-r--r-- share/man/man1/quirlo-tool.1"
  "-rw-r--r-- share/icons/hicolor/scalable/apps/quirlo.svg"
)
for n in "${dimensioni[@]}"; do attesi+=("-rw-r--r-- share/icons/hicolor/${n}x$n/apps/quirlo.png"); done
if ! diff <(printf '%s\n' "${attesi[@]}" | sort) <(file_e_link "$prefisso"); then
  fallito "installed files differ from the expected ones (< expected, > installed)"
fi

# --- launchers: relative links to the program's folder -----------------------
for nome in quirlo quirlo-tool; do
  [ "$(readlink "$prefisso/bin/$nome")" = "../opt/quirlo/$nome" ] ||
    fallito "bin/$nome -> $(readlink "$prefisso/bin/$nome")"
done
cmp -s "$distribuito" "$cartella/quirlo.dat" || fallito "quirlo.dat is not the shipped dictionary"
cmp -s "$build/quirlo-forme.dat" "$cartella/quirlo-forme.dat" ||
  fallito "quirlo-forme.dat is not the table of word forms that was built"
grep -qx opt/quirlo/quirlo-forme.dat "$cartella/installazione.txt" ||
  fallito "installazione.txt does not list quirlo-forme.dat"
# Whoever removes what cmake's own manifest lists keeps the dictionary.
grep -qF /quirlo.dat "$build/install_manifest.txt" && fallito "install_manifest.txt lists quirlo.dat"
"$prefisso/bin/quirlo-tool" check "$cartella/quirlo.dat" >"$tmp/check.log" 2>&1 ||
  fallito "quirlo-tool check on the installed dictionary: $(cat "$tmp/check.log")"

# --- icons: each PNG is a PNG of its size --------------------------------------
for n in "${dimensioni[@]}"; do
  png="$prefisso/share/icons/hicolor/${n}x$n/apps/quirlo.png"
  # Signature, then width and height in the IHDR chunk, big-endian.
  read -r -a b <<<"$(od -An -v -tu1 -N24 "$png" | tr -s ' \n' ' ')"
  firma="${b[0]} ${b[1]} ${b[2]} ${b[3]}"
  larghezza=$(((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19]))
  altezza=$(((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]))
  [ "$firma" = "137 80 78 71" ] && [ "$larghezza" = "$n" ] && [ "$altezza" = "$n" ] ||
    fallito "${n}x$n/apps/quirlo.png is $firma, ${larghezza}x$altezza"
done
grep -q '<svg' "$prefisso/share/icons/hicolor/scalable/apps/quirlo.svg" || fallito "quirlo.svg is no SVG"

# --- menu entry -------------------------------------------------------------------
desktop="$prefisso/share/applications/quirlo.desktop"
# Not even a hint: each one is a fault some desktop shows.
if ! validazione=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$validazione" ]; then
  fallito "desktop-file-validate: $validazione"
fi
esegui=$(grep '^Exec=' "$desktop" || true)
[ "$esegui" = "Exec=\"$prefisso/bin/quirlo\"" ] || fallito "menu entry: $esegui"

# --- software centres' listing -----------------------------------------------------
metainfo="$prefisso/share/metainfo/it.quirlo.quirlo.metainfo.xml"
grep -qx share/metainfo/it.quirlo.quirlo.metainfo.xml "$cartella/installazione.txt" ||
  fallito "installazione.txt does not list the metainfo"
grep -qx share/metainfo/ "$cartella/installazione.txt" ||
  fallito "installazione.txt does not list share/metainfo/, which this installation created"
# Its launchable is the menu entry as installed, and what it provides is on the PATH.
lanciabile=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ -n "$lanciabile" ] && [ -f "$prefisso/share/applications/$lanciabile" ] ||
  fallito "the metainfo's launchable '$lanciabile' is not an installed menu entry"
for binario in $(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo"); do
  [ -x "$prefisso/bin/$binario" ] || fallito "the metainfo provides $binario, not in bin/"
done
grep -qF "<release version=\"$("$prefisso/bin/quirlo-tool" --version | sed 's/^quirlo-tool //')\"" "$metainfo" ||
  fallito "the metainfo's release is not the installed version"

# --- manual page ------------------------------------------------------------------
pagina="$prefisso/share/man/man1/quirlo-tool.1"
testo_man=$(LC_ALL=C.UTF-8 MANWIDTH=100 man -l "$pagina" 2>&1 || true)
for parola in "quirlo-tool - " "quirlo-tool merge DIZIONARIO.dat" "quirlo-tool cerca [--ita-ing" "quirlo-tool anki [--esportazione" build check dump repair cerca quirlo-forme.dat --force; do
  grep -qF -- "$parola" <<<"$testo_man" || fallito "man -l quirlo-tool.1 lacks '$parola'"
done
if man --version 2>/dev/null | grep -q man-db; then
  # man-db finds the page of a program on the PATH in its ../share/man.
  trovata=$(PATH="$prefisso/bin:$PATH" man -w quirlo-tool 2>&1 || true)
  [ "$trovata" = "$pagina" ] || fallito "man -w quirlo-tool with bin on the PATH: $trovata"
fi

# --- the installed launcher starts the program -----------------------------------
# It has started once it holds the lock on its dictionary. The lock is looked
# up in /proc/locks rather than tried: a probe that took it, however briefly,
# could make the program refuse to start as a second copy.
QT_QPA_PLATFORM=offscreen "$prefisso/bin/quirlo" >"$tmp/avvio.log" 2>&1 &
pid=$!
inode=$(stat -c %i "$cartella/quirlo.dat")
avviato=false
limite=$((SECONDS + 60))
while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$limite" ]; do
  if awk -v p="$pid" -v i="$inode" '$2 == "FLOCK" && $5 == p && $6 ~ ":" i "$" { t = 1 } END { exit !t }' /proc/locks; then
    avviato=true
    break
  fi
  sleep 0.05
done
if $avviato; then
  kill "$pid"
  wait "$pid" 2>/dev/null || true
elif kill -0 "$pid" 2>/dev/null; then
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  fallito "the installed quirlo took no lock on its dictionary within 60 s: $(cat "$tmp/avvio.log")"
else
  wait "$pid" && esito=0 || esito=$?
  fallito "the installed quirlo ended at once, status $esito: $(cat "$tmp/avvio.log")"
fi
pid=
# The program looks for its dictionary beside the link's target, not the link.
[ ! -e "$prefisso/bin/quirlo.dat" ] || fallito "the program created bin/quirlo.dat"
cmp -s "$distribuito" "$cartella/quirlo.dat" || fallito "starting the program changed quirlo.dat"

# --- installing again over the user's dictionary ----------------------------------
# The user adds an entry: a record made by quirlo-tool, appended.
printf 'zzprova installazione\tzztest install\tvoce aggiunta\n' >"$tmp/voce.tsv"
"$prefisso/bin/quirlo-tool" build -o "$tmp/voce.dat" "$tmp/voce.tsv" 2>/dev/null
dd if="$tmp/voce.dat" bs=128 skip=3 count=1 status=none >>"$cartella/quirlo.dat"
cp "$cartella/quirlo.dat" "$tmp/utente.dat"
# A file that an earlier version installed and this one does not: still
# listed after installing again, so that the uninstall removes it.
echo vecchio >"$prefisso/share/quirlo-vecchio.txt"
echo share/quirlo-vecchio.txt >>"$cartella/installazione.txt"

# The same shipped dictionary: the user's is kept and nothing is to be merged.
# The forms table, which a running Quirlo may hold open, is a new file renamed
# over the old one: the old one, as a reader holds it, stays whole.
echo >>"$cartella/quirlo-forme.dat"
cp "$cartella/quirlo-forme.dat" "$tmp/forme-in-uso.dat"
exec {tabella}<"$cartella/quirlo-forme.dat"
installa "$prefisso" "$tmp/seconda.log"
cmp -s "/proc/self/fd/$tabella" "$tmp/forme-in-uso.dat" ||
  fallito "second install wrote over the forms table in place"
[ "$(stat -L -c %i "/proc/self/fd/$tabella")" != "$(stat -c %i "$cartella/quirlo-forme.dat")" ] ||
  fallito "second install did not put a new forms table in place"
cmp -s "$build/quirlo-forme.dat" "$cartella/quirlo-forme.dat" ||
  fallito "second install: quirlo-forme.dat is not the table that was built"
exec {tabella}<&-
cmp -s "$tmp/utente.dat" "$cartella/quirlo.dat" || fallito "second install changed quirlo.dat"
grep -qF "Mantenuto: $cartella/quirlo.dat" "$tmp/seconda.log" || fallito "second install: no 'Mantenuto' line"
! grep -q ' merge ' "$tmp/seconda.log" || fallito "second install: merge hint with an unchanged shipped dictionary"

# An older shipped dictionary had been installed: the new one goes beside the
# user's, which is kept, and the output says how to merge.
truncate -s -128 "$cartella/quirlo-distribuito.dat"
installa "$prefisso" "$tmp/terza.log"
echo "== Terza installazione, su un dizionario distribuito più vecchio"
cat "$tmp/terza.log"
cmp -s "$tmp/utente.dat" "$cartella/quirlo.dat" || fallito "third install changed quirlo.dat"
cmp -s "$distribuito" "$cartella/quirlo-distribuito.dat" || fallito "quirlo-distribuito.dat not updated"
unione="'$prefisso/bin/quirlo-tool' merge '$cartella/quirlo-distribuito.dat'"
unione+=" '$cartella/Export.dat' -o '$cartella/quirlo.dat' --force"
if grep -qF -- "$unione" "$tmp/terza.log"; then
  # The command as printed works: the export that "Esporta" would write is
  # the added record, and it ends up in the new dictionary.
  tail -c 128 "$cartella/quirlo.dat" >"$cartella/Export.dat"
  if eval "$unione" >"$tmp/merge.log" 2>&1; then
    "$prefisso/bin/quirlo-tool" dump "$cartella/quirlo.dat" | grep -q '^zzprova installazione' ||
      fallito "the merged dictionary lacks the added entry"
  else
    fallito "the printed merge command failed: $(cat "$tmp/merge.log")"
  fi
  rm -f "$cartella/Export.dat"
else
  fallito "third install: no merge hint: $unione"
fi

# --- uninstall: the dictionary stays ---------------------------------------------
"$sorgenti/install" --uninstall --prefix "$prefisso" >"$tmp/via.log" 2>&1 ||
  fallito "uninstall: $(cat "$tmp/via.log")"
echo "== Dopo ./install --uninstall"
albero "$prefisso"
if ! diff <(printf '%s\n' opt opt/quirlo opt/quirlo/quirlo.dat) <(find "$prefisso" -mindepth 1 -printf '%P\n' | sort); then
  fallito "uninstall left more or less than quirlo.dat"
fi
grep -qF "resta in $cartella/quirlo.dat" "$tmp/via.log" || fallito "uninstall does not say that quirlo.dat stays"

# --- uninstall with the dictionary, beside files that are not ours ----------------
secondo="$tmp/secondo"
mkdir -p "$secondo/bin" "$secondo/share/applications"
echo altro >"$secondo/bin/altro"
echo "[MIME Cache]" >"$secondo/share/applications/mimeinfo.cache"
installa "$secondo" "$tmp/secondo.log"
"$sorgenti/install" --uninstall --prefix "$secondo" --rimuovi-dizionario >"$tmp/via2.log" 2>&1 ||
  fallito "uninstall --rimuovi-dizionario: $(cat "$tmp/via2.log")"
if ! diff <(printf '%s\n' bin bin/altro share share/applications share/applications/mimeinfo.cache) \
  <(find "$secondo" -mindepth 1 -printf '%P\n' | sort); then
  fallito "uninstall --rimuovi-dizionario left more or less than the files that were there before"
fi

# --- uninstall of a list that names what is not the installation's -------------
# The list is a file the user can edit, and folders inside the prefix may be
# links to anywhere. Each case is one line of the list, between two files of
# the installation, and what it may remove besides them: nothing outside the
# prefix, nothing reached through a link, no folder as if it were a file; the
# uninstall always finishes.
fuori="$tmp/fuori"
mkdir -p "$fuori/vuota"
echo suo >"$fuori/e"
stato_fuori=$(albero "$fuori")
casi_lista=(
  "lnk/e|"              # a file through a folder that is a link outside
  "lnk/vuota/|"         # an empty folder there
  "dentro/f|"           # a file through a link to a folder inside the prefix
  "lnk|lnk"             # the link itself: removed as a link, not followed
  "lnk/|"               # the same link named as a folder
  "cartella|"           # a folder without its trailing slash
  ".|"                  # the prefix itself
  "./|"
  "cartella/../lnk/e|"
)
for caso in "${casi_lista[@]}"; do
  riga=${caso%%|*}
  tolto=${caso#*|}
  p="$tmp/lista"
  rm -rf "$p"
  mkdir -p "$p/opt/quirlo" "$p/share" "$p/cartella"
  echo nostro >"$p/opt/quirlo/primo"
  echo nostro >"$p/opt/quirlo/ultimo"
  echo altro >"$p/share/f"
  echo altro >"$p/cartella/g"
  ln -s "$fuori" "$p/lnk"
  ln -s share "$p/dentro"
  printf '%s\n' opt/quirlo/primo "$riga" opt/quirlo/ultimo opt/quirlo/installazione.txt \
    opt/quirlo/ opt/ >"$p/opt/quirlo/installazione.txt"
  attesi=(cartella cartella/g dentro lnk share share/f)
  for i in "${!attesi[@]}"; do [ "${attesi[$i]}" != "$tolto" ] || unset 'attesi[i]'; done
  "$sorgenti/install" --uninstall --prefix "$p" >"$tmp/lista.log" 2>&1 && esito=0 || esito=$?
  # A listed folder stays, silently, when it is not the installation's or
  # not empty; a listed file that stays makes the uninstall a partial one.
  if [ "$riga" = "$tolto" ] || [[ "$riga" == */ ]]; then
    [ "$esito" = 0 ] || fallito "uninstall with '$riga' listed: status $esito: $(cat "$tmp/lista.log")"
    grep -qF "Quirlo è stato disinstallato da $p." "$tmp/lista.log" ||
      fallito "uninstall with '$riga' listed did not finish: $(cat "$tmp/lista.log")"
  else
    # The listed path stays: a partial uninstall, that says what it left.
    [ "$esito" = 1 ] || fallito "uninstall with '$riga' left listed: status $esito"
    ! grep -qF "Quirlo è stato disinstallato da" "$tmp/lista.log" ||
      fallito "uninstall with '$riga' left listed says it uninstalled all: $(cat "$tmp/lista.log")"
    grep -qF "Quirlo è stato disinstallato solo in parte da $p:" "$tmp/lista.log" ||
      fallito "uninstall with '$riga' left listed: no partial uninstall: $(cat "$tmp/lista.log")"
    restano=$(sed -n '/^dell.elenco dell.installazione/,$p' "$tmp/lista.log" | grep -c "^  $p/" || true)
    [ "$restano" = 1 ] || fallito "uninstall with '$riga' left listed: not named once: $(cat "$tmp/lista.log")"
  fi
  ! grep -q '^rm:' "$tmp/lista.log" || fallito "uninstall with '$riga' listed: $(grep '^rm:' "$tmp/lista.log")"
  diff <(printf '%s\n' "${attesi[@]}") <(find "$p" -mindepth 1 -printf '%P\n' | sort) >"$tmp/lista.diff" ||
    fallito "uninstall with '$riga' listed left (>) or removed (<) in the prefix: $(cat "$tmp/lista.diff")"
  [ "$(albero "$fuori")" = "$stato_fuori" ] ||
    fallito "uninstall with '$riga' listed changed a folder outside the prefix: $(albero "$fuori")"
  mkdir -p "$fuori/vuota"
  echo suo >"$fuori/e"
done

# --- ./install itself, with prefixes as users type them ---------------------------
# ./install installs Debian packages, then configures and builds its own
# build-install/. Here it runs from a copy whose package step only notes that
# it ran, with a cmake on the PATH before the real one that notes those steps
# and installs the build under test instead: the script runs whole, without
# building or installing any package, and nothing it does lands in the sources.
copia="$tmp/copia"
mkdir -p "$copia/tools"
cp "$sorgenti/install" "$copia/"
finto="$tmp/finto-cmake"
mkdir -p "$finto"
{
  echo '#!/usr/bin/env bash'
  printf 'echo "installa-dipendenze $*" >>%q\n' "$tmp/compilato"
} >"$copia/tools/installa-dipendenze"
{
  echo '#!/usr/bin/env bash'
  echo 'if [ "$1" = --install ]; then'
  printf '  shift 2; exec %q --install %q "$@"\n' "$cmake_cmd" "$build"
  echo 'fi'
  printf 'echo "cmake $*" >>%q\n' "$tmp/compilato"
} >"$finto/cmake"
chmod +x "$finto/cmake" "$copia/tools/installa-dipendenze"
installa_script() { # the folder to run it from, then its arguments
  local da=$1
  shift
  (cd "$da" && PATH="$finto:$PATH" "$copia/install" "$@")
}

# What a menu entry cannot carry, or cmake cannot install into: refused before
# anything is built, with the reason.
for nome in $'a capo\nqui' $'tab\tqui' $'del\x7fqui' $'latin1-citt\xe0' 'barra\inversa' 'punto;e virgola'; do
  rm -f "$tmp/compilato"
  installa_script "$tmp" --prefix "$tmp/rifiutati/$nome" >"$tmp/rifiuto.log" 2>&1 && esito=0 || esito=$?
  mostra=$(printf '%q' "$nome")
  [ "$esito" = 2 ] || fallito "./install --prefix $mostra: status $esito, not 2"
  [ ! -e "$tmp/compilato" ] || fallito "./install --prefix $mostra ran: $(cat "$tmp/compilato")"
  [ ! -e "$tmp/rifiutati" ] || fallito "./install --prefix $mostra created: $(find "$tmp/rifiutati")"
  grep -q "^Impossibile installare" "$tmp/rifiuto.log" || fallito "./install --prefix $mostra said: $(cat "$tmp/rifiuto.log")"
  rm -rf "$tmp/rifiutati"
  # Installed by cmake itself, the same prefixes stop before the first file,
  # except text that is not UTF-8, which only the script sees.
  [ "$nome" != $'latin1-citt\xe0' ] || continue
  "$cmake_cmd" --install "$build" --prefix "$tmp/rifiutati/$nome" >"$tmp/rifiuto.log" 2>&1 &&
    fallito "cmake --install --prefix $mostra succeeded"
  [ ! -e "$tmp/rifiutati" ] || fallito "cmake --install --prefix $mostra created: $(find "$tmp/rifiutati")"
  grep -q "Impossibile installare" "$tmp/rifiuto.log" ||
    fallito "cmake --install --prefix $mostra said: $(cat "$tmp/rifiuto.log")"
  rm -rf "$tmp/rifiutati"
done

# What it can carry: installed, and every command printed works as printed,
# pasted in a POSIX shell. A relative prefix is the user's, from where they are.
dato="l'arte di \"a\" \$HOME \`b\` & c"
atteso="$tmp/lavoro/$dato"
mkdir -p "$tmp/lavoro"
installa_script "$tmp/lavoro" --prefix "$dato" >"$tmp/script.log" 2>&1 ||
  fallito "./install --prefix $dato: $(cat "$tmp/script.log")"
[ -f "$atteso/opt/quirlo/quirlo.dat" ] || fallito "./install --prefix $dato: nothing in $atteso"
desktop-file-validate "$atteso/share/applications/quirlo.desktop" >"$tmp/validazione.log" 2>&1 ||
  fallito "./install --prefix $dato: desktop-file-validate: $(cat "$tmp/validazione.log")"
percorso=$(grep -m1 '^ *PATH=' "$tmp/script.log" || true)
nuovo=$(sh -c "$percorso"' && printf %s "$PATH"' 2>&1) || true
[ "${nuovo%%:*}" = "$atteso/bin" ] || fallito "./install --prefix $dato: '$percorso' sets PATH to $nuovo"
disinstalla=$(sed -n 's/^Per disinstallarlo: //p' "$tmp/script.log")
(cd "$copia" && sh -c "$disinstalla") >"$tmp/script-via.log" 2>&1 ||
  fallito "./install --prefix $dato: the printed '$disinstalla' failed: $(cat "$tmp/script-via.log")"
[ "$(find "$atteso" -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')" = "opt opt/quirlo opt/quirlo/quirlo.dat " ] ||
  fallito "./install --prefix $dato: after the printed uninstall: $(find "$atteso")"
rimuovi=$(sed -n 's/^per toglierlo: //p' "$tmp/script-via.log")
(cd "$copia" && sh -c "$rimuovi") >/dev/null 2>&1 && [ ! -e "$atteso/opt" ] ||
  fallito "./install --prefix $dato: the printed '$rimuovi' left $(find "$atteso")"

# --- usage --------------------------------------------------------------------------
for argomenti in "--sconosciuta" "--prefix" "--rimuovi-dizionario"; do
  # shellcheck disable=SC2086
  "$sorgenti/install" $argomenti >/dev/null 2>&1 && esito=0 || esito=$?
  [ "$esito" = 2 ] || fallito "./install $argomenti: status $esito, not 2"
done
for argomento in --help -h; do
  "$sorgenti/install" "$argomento" >"$tmp/aiuto.log" 2>&1 && esito=0 || esito=$?
  [ "$esito" = 0 ] && grep -q "^Uso: ./install" "$tmp/aiuto.log" && grep -q -- --uninstall "$tmp/aiuto.log" ||
    fallito "./install $argomento: status $esito: $(cat "$tmp/aiuto.log")"
done

[ "$errori" = 0 ] || { echo "$errori controlli falliti" >&2; exit 1; }
echo "Tutti i controlli dell'installazione sono passati."
