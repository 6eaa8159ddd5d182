#!/usr/bin/env bash
# How much of what a learner reads the search answers: the word tokens of real texts, and the
# most frequent words of a frequency list, each looked up as the search window looks it up
# (quirlo-tool cerca, suggestions included).
#
# Uso: bench/copertura/misura.sh [--mancanti] QUIRLO-TOOL DIZIONARIO.dat TABELLA-FORME.dat \
#        {--testi ita|ing FILE-FORTUNE... | --elenco ita|ing N FILE}...
#
# --testi: the texts of fortune files (texts between lines holding only "%"); a word token is a
#          token made of letters, apostrophes and hyphens once the punctuation around it is set
#          aside (not an address, a number, a newsgroup), looked up as it stands in the text
#          (punctuation, elisions and contractions are the search's to handle). A second figure
#          leaves out the names: tokens written with a capital that do not start a sentence and
#          whose lower-case word is nowhere else in the texts. A seeded sample of 400 texts.
# --elenco: the first N words of a frequency list (one word a line, or a JSON array, or the
#          word before a tab), most frequent first.
# A token is answered when cerca prints at least one translation for it. --mancanti also
# prints the distinct words that got nothing, most frequent first.
set -euo pipefail

mancanti=0
if [[ "${1:-}" == "--mancanti" ]]; then
  mancanti=1
  shift
fi
if [[ $# -lt 5 ]]; then
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
exec python3 - "$mancanti" "$@" <<'PYTHON'
import collections
import json
import random
import re
import subprocess
import sys

mancanti, tool, dizionario, tabella = sys.argv[1] == "1", sys.argv[2], sys.argv[3], sys.argv[4]
gruppi = []  # (name, direction, tokens)
argomenti = sys.argv[5:]
LETTERA = re.compile(r"[^\W\d_]")
PAROLA = re.compile(r"[^\W\d_]+(?:['’\-][^\W\d_]+)*['’]?")
PUNTEGGIATURA = re.compile(r"^[^\w'’]+|[^\w'’]+$")
while argomenti:
    tipo, lingua = argomenti[0], argomenti[1]
    if lingua not in ("ita", "ing"):
        sys.exit(f"lingua «{lingua}»: ita o ing")
    if tipo == "--testi":
        file = []
        argomenti = argomenti[2:]
        while argomenti and not argomenti[0].startswith("--"):
            file.append(argomenti.pop(0))
        testi = []
        for f in file:
            with open(f, encoding="utf-8", errors="replace") as t:
                testi += [x for x in re.split(r"^%\s*$", t.read(), flags=re.M) if x.strip()]
        campione = random.Random(20270103).sample(testi, min(400, len(testi)))
        parole, nomi_propri = [], set()
        minuscole = set()
        for t in campione:
            inizio = True
            for p in t.split():
                nudo = PUNTEGGIATURA.sub("", p)
                if PAROLA.fullmatch(nudo):
                    parole.append(p)
                    if nudo[0].isupper() and not inizio:
                        nomi_propri.add(p)
                    if nudo.islower():
                        minuscole.add(nudo)
                inizio = p.endswith((".", "!", "?", ":", '"', "»")) or p in ("-", "--")
        nomi_propri = {p for p in nomi_propri if PUNTEGGIATURA.sub("", p).lower() not in minuscole}
        nomi = sorted({f.rsplit("/", 1)[-1] for f in file})
        gruppi.append((f"testi {lingua} ({len(campione)} testi di {len(file)} file: {' '.join(nomi)})", lingua, parole))
        gruppi.append((f"testi {lingua}, senza i nomi", lingua, [p for p in parole if p not in nomi_propri]))
    elif tipo == "--elenco":
        n, f = int(argomenti[2]), argomenti[3]
        argomenti = argomenti[4:]
        with open(f, encoding="utf-8") as t:
            testo = t.read()
        try:
            parole = json.loads(testo)
        except ValueError:
            parole = [r.split("\t")[0].strip() for r in testo.splitlines()
                      if r.strip() and not r.startswith("#")]
        parole = [p for p in parole if isinstance(p, str) and LETTERA.search(p)][:n]
        gruppi.append((f"elenco {lingua} (le prime {len(parole)} parole di {f})", lingua, parole))
    else:
        sys.exit(f"«{tipo}»: --testi o --elenco")

for nome, lingua, parole in gruppi:
    distinte = sorted(set(parole))
    r = subprocess.run([tool, "cerca", "--forme", tabella,
                        "--ita-ing" if lingua == "ita" else "--ing-ita", dizionario],
                       input="\n".join(distinte) + "\n", capture_output=True, text=True)
    risposte = {riga.split("\t", 1)[0] for riga in r.stdout.splitlines()}
    conti = collections.Counter(parole)
    date = sum(c for p, c in conti.items() if p in risposte)
    senza = [p for p in distinte if p not in risposte]
    print(f"{nome}: {date} di {len(parole)} occorrenze con una risposta "
          f"({100 * date / max(1, len(parole)):.1f} %); parole distinte senza risposta: "
          f"{len(senza)} di {len(distinte)} ({100 * len(senza) / max(1, len(distinte)):.1f} %)")
    if mancanti:
        for p in sorted(senza, key=lambda p: -conti[p]):
            print(f"  {conti[p]}\t{p}")
PYTHON
