#!/usr/bin/env bash
# Measures how many of the forms in a table the search answers, step by step.
#
# Uso: bench/forme-reali/misura.sh [--dettagli] QUIRLO-TOOL DIZIONARIO.dat TABELLA-FORME.dat [FORME.tsv]
#
# For every row of FORME.tsv (default: forme-200.tsv beside this script) it runs
#   QUIRLO-TOOL cerca --forme TABELLA-FORME.dat [--ita-ing] DIZIONARIO.dat FORMA
# and decides whether the answer is the one a reader expects:
#   steps 2-7: an expected lemma is a found term (3rd column) of some line;
#   step 8:    the other lemma is a found term, besides the exact rows;
#   step 9:    the expected lemma is the found term of the first line not found "esatto";
#   step 10:   the lemma is found and its line says the kind of form (in the "how found"
#              column or a column after the note); when no line of any step-10 form
#              says its kind, the tool is taken not to write kinds: the lemma alone counts,
#              and the table says so.
# --dettagli also prints one line per form: passo, direzione, forma, verdetto, first found terms.
set -euo pipefail

dettagli=0
if [[ "${1:-}" == "--dettagli" ]]; then
  dettagli=1
  shift
fi
if [[ $# -lt 3 || $# -gt 4 ]]; then
  echo "Uso: $0 [--dettagli] QUIRLO-TOOL DIZIONARIO.dat TABELLA-FORME.dat [FORME.tsv]" >&2
  exit 2
fi
tool=$1
dizionario=$2
tabella=$3
forme=${4:-"$(dirname "$0")/forme-200.tsv"}
for f in "$tool" "$dizionario" "$tabella" "$forme"; do
  [[ -e "$f" ]] || { echo "$f: il file non esiste" >&2; exit 2; }
done

exec python3 - "$tool" "$dizionario" "$tabella" "$forme" "$dettagli" <<'PYTHON'
import re
import subprocess
import sys

tool, dizionario, tabella, forme, dettagli = sys.argv[1:6]
dettagli = dettagli == "1"

def righe_tabella(percorso):
    with open(percorso, encoding="utf-8") as fh:
        intestazione = None
        for numero, riga in enumerate(fh, 1):
            riga = riga.rstrip("\n")
            if not riga or riga.startswith("#"):
                continue
            campi = riga.split("\t")
            if intestazione is None:
                intestazione = campi
                continue
            if len(campi) < 4:
                sys.exit(f"{percorso}:{numero}: servono almeno 4 colonne")
            yield dict(zip(intestazione, campi))


def cerca(forma, direzione):
    comando = [tool, "cerca", "--forme", tabella]
    if direzione == "ita-ing":
        comando.append("--ita-ing")
    comando += [dizionario, forma]
    esito = subprocess.run(comando, capture_output=True, text=True)
    if esito.returncode not in (0, 1):
        sys.exit(f"{forma}: quirlo-tool è uscito con {esito.returncode}: {esito.stderr.strip()}")
    return [r.split("\t") for r in esito.stdout.splitlines() if r]


def uguale(a, b):
    return a.casefold() == b.casefold()


def lemmi_e_tipo(atteso):
    m = re.fullmatch(r"(.*?)\s*\((.*)\)", atteso)
    lemmi, tipo = (m.group(1), m.group(2)) if m else (atteso, "")
    return [l.strip() for l in lemmi.split("|")], tipo.strip()


def dice_tipo(riga, tipo):
    # The "how found" column and any the tool adds after the note: the note is the
    # entry's own (it may say "plurale" of something else) and proves nothing.
    altre = [riga[1]] + riga[5:]
    return bool(tipo) and any(tipo.casefold() in c.casefold() for c in altre)


conti = {}  # passo -> [righe, risposte, risposte col tipo]
per_direzione = {}  # (passo, direzione) -> [righe, risposte, risposte col tipo]
esiti = []  # per form, for --dettagli
for voce in righe_tabella(forme):
    forma, direzione, passo = voce["forma"], voce["direzione"], int(voce["passo"])
    lemmi, tipo = lemmi_e_tipo(voce["atteso"])
    righe = cerca(forma, direzione)
    trovati = [r[2] for r in righe if len(r) >= 3]
    col_tipo = False
    if passo == 9:
        primi = [r[2] for r in righe if len(r) >= 3 and r[1] != "esatto"]
        risposto = bool(primi) and any(uguale(primi[0], l) for l in lemmi)
    elif passo == 8:
        risposto = any(uguale(t, l) and not uguale(t, forma) for t in trovati for l in lemmi)
    else:
        risposto = any(uguale(t, l) for t in trovati for l in lemmi)
        if passo == 10:
            col_tipo = any(
                len(r) >= 3 and any(uguale(r[2], l) for l in lemmi) and dice_tipo(r, tipo)
                for r in righe)
    for chiave, tabella_conti in ((passo, conti), ((passo, direzione), per_direzione)):
        c = tabella_conti.setdefault(chiave, [0, 0, 0])
        c[0] += 1
        c[1] += risposto
        c[2] += col_tipo
    visti = []
    for t in trovati:
        if t not in visti:
            visti.append(t)
    esiti.append((passo, direzione, forma, risposto, col_tipo, visti[:6]))

# A tool that writes the kind of form writes it for some step-10 form at least.
un_tipo_scritto = conti.get(10, [0, 0, 0])[2] > 0

def conta(c, passo):
    return c[2] if passo == 10 and un_tipo_scritto else c[1]

if dettagli:
    for passo, direzione, forma, risposto, col_tipo, visti in esiti:
        verdetto = "sì" if conta([0, risposto, col_tipo], passo) else "no"
        print(f"{passo}\t{direzione}\t{forma}\t{verdetto}\t{' | '.join(visti)}")
    print()
print("passo\trighe\trisposte\tita-ing\ting-ita")
totale = [0, 0]
for passo in sorted(conti):
    righe, risposte = conti[passo][0], conta(conti[passo], passo)
    celle = []
    for direzione in ("ita-ing", "ing-ita"):
        d = per_direzione.get((passo, direzione))
        celle.append(f"{conta(d, passo)}/{d[0]}" if d else "-")
    print(f"{passo}\t{righe}\t{risposte}\t{celle[0]}\t{celle[1]}")
    totale[0] += righe
    totale[1] += risposte
print(f"tutti\t{totale[0]}\t{totale[1]}")
if 10 in conti:
    if un_tipo_scritto:
        print(f"Passo 10: contato risposto solo se la riga dice il tipo di forma; "
              f"{conti[10][1]} su {conti[10][0]} trovano il lemma.")
    else:
        print("Passo 10: lo strumento non scrive il tipo di forma; contato risposto quando "
              "trova il lemma.")
PYTHON
