#!/usr/bin/env bash
# ./run builds one target and starts the program from the build folder, and
# ./install builds one and installs what it made: each must make every file the
# program reads beside itself, in the program's folder. The targets are read
# from the scripts' own build commands, and what they make is asked of ninja,
# in the build under test: nothing is built here.
# Arguments: ninja, the build folder, the sources, the program, the name of
# the dictionary (which ./run copies from the shipped one), the shipped
# dictionary, then the names of the files the program reads beside itself, as
# its code names them.
set -euo pipefail
ninja=$1
build=$2
sorgenti=$3
programma=$4
archivio=$5
distribuito=$6
shift 6
nomi=("$@")

errori=0
fallito() {
  echo "FALLITO: $*" >&2
  errori=$((errori + 1))
}
[ ${#nomi[@]} -gt 0 ] || { echo "FALLITO: no names of files beside the program given" >&2; exit 1; }

# A path as ninja writes the files it makes: relative to the build folder.
relativo() {
  realpath -m --relative-to="$build" -- "$1"
}
cartella=$(dirname -- "$(relativo "$programma")")
accanto() {  # a name, its path in the program's folder
  if [ "$cartella" = . ]; then printf '%s' "$1"; else printf '%s/%s' "$cartella" "$1"; fi
}
programma=$(relativo "$programma")
distribuito=$(relativo "$distribuito")
# The dictionary is not built: ./run copies it from the shipped one, once.
[ "$(dirname -- "$distribuito")" = "$cartella" ] ||
  fallito "the shipped dictionary $distribuito is not in the program's folder $cartella"
copia="cp build/$distribuito build/$(accanto "$archivio")"
grep -qxF "[ -e build/$(accanto "$archivio") ] || $copia" "$sorgenti/run" ||
  fallito "./run does not make $(accanto "$archivio") from the shipped dictionary ($copia)"

# The targets of a script's one "cmake --build FOLDER --target ..." command.
obiettivi_di() {  # script
  local righe parole p dopo=
  mapfile -t righe < <(grep -E '^[[:space:]]*cmake --build ' "$1")
  if [ ${#righe[@]} != 1 ]; then
    fallito "$(basename "$1") has ${#righe[@]} build commands, not one: ${righe[*]}"
    return
  fi
  read -r -a parole <<<"${righe[0]}"
  for p in "${parole[@]}"; do
    case "$p" in
      --target) dopo=1 ;;
      -*) dopo= ;;
      *) [ -z "$dopo" ] || printf '%s\n' "$p" ;;
    esac
  done
}

for script in run install; do
  mapfile -t obiettivi < <(obiettivi_di "$sorgenti/$script")
  if [ ${#obiettivi[@]} = 0 ]; then
    fallito "./$script names no target to build"
    continue
  fi
  # Every file in the graph of what building them needs, with its node; a
  # file that a rule makes has an arrow into its node. ("-t inputs" leaves out
  # the inputs of phony targets, which is all that custom targets have.)
  if ! grafo=$("$ninja" -C "$build" -t graph "${obiettivi[@]}" 2>&1); then
    fallito "./$script builds ${obiettivi[*]}, which ninja does not know: $grafo"
    continue
  fi
  attesi=("$programma" "$distribuito")
  for nome in "${nomi[@]}"; do
    [ "$nome" = "$archivio" ] || attesi+=("$(accanto "$nome")")
  done
  for file in "${attesi[@]}"; do
    # A file's node: "ID" [label="PATH"]; a rule's has a shape as well.
    nodo=$(awk -F'"' -v f="$file" 'NF == 5 && $3 == " [label=" && $4 == f && $5 == "]" { print "\"" $2 "\"" }' <<<"$grafo")
    if [ -z "$nodo" ]; then
      fallito "./$script builds ${obiettivi[*]}, which does not make $file"
    elif ! grep -qF -- "-> $nodo" <<<"$grafo"; then
      fallito "./$script builds ${obiettivi[*]}, which needs $file but no rule makes it"
    fi
  done
done

# Made by the build that the tests run after, as ninja says it is.
for nome in "${nomi[@]}"; do
  [ "$nome" = "$archivio" ] && file=$distribuito || file=$(accanto "$nome")
  [ -s "$build/$file" ] || fallito "the build made no $file"
done

[ "$errori" = 0 ] || { echo "$errori controlli falliti" >&2; exit 1; }
echo "./run e ./install costruiscono ogni file che il programma legge accanto a sé: ${nomi[*]}."
