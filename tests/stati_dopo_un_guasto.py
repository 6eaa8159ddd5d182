#!/usr/bin/env python3
"""Every state a power cut could leave, for real runs of the writers.

Each run of a writer (quirlo-tool merge and repair, and the dictionary
layer's append, rewrite and export through quirlo_scrittore) is traced with
strace: the opens, writes, truncations, flushes, links, renames and removals
it made, in order. From the trace this script keeps two models of the run's
folder: the files as the running program saw them, and what the disk is sure
to hold. At every crash point (before each operation, and after the last) it
builds every state a power cut could leave:

- a file's writes since its last fsync are lost, or kept up to any one of
  them; a write that grew the file may also leave the new size with zeros in
  place of its data (the metadata reached the disk, the data did not);
- a folder's links, renames and removals since its last fsync are lost, or
  kept up to any one of them.

Each state is then checked against what the program had promised: once a run
said it had finished (its message on standard error; the writer's "pronto",
once it has opened or created the dictionary, or a "salvato" or "esportato"
line of its log; or its exit), the file must hold what
it held then or what the program made of it since; never a file partly
written, never a record partly written or lost after it was reported saved.
A record of zeros, which an append cut short can leave, must be reported by
`quirlo-tool check` as an empty added entry. A flush of the folder made to
fail must make the command fail.

Usage: stati_dopo_un_guasto.py QUIRLO_TOOL QUIRLO_SCRITTORE
"""

import itertools
import os
import re
import shutil
import subprocess
import sys
import tempfile

SLOT = 128
CHIAMATE = ("openat,write,pwrite64,fsync,fdatasync,rename,renameat,renameat2,"
            "unlink,unlinkat,ftruncate,linkat,close")

cifre = {"corse": 0, "punti": 0, "stati": 0, "zeri": 0}
errori = []


def Traccia(cartella, comando, iniezione=None):
    """Runs `comando` in `cartella` under strace; returns (exit code, trace lines)."""
    registro = os.path.join(cartella, "..", os.path.basename(cartella) + ".strace")
    opzioni = ["strace", "-f", "-qq", "-s", "1000000", "-xx", "-yy", "-e", "trace=" + CHIAMATE]
    if iniezione:
        opzioni += ["-e", "inject=" + iniezione]
    p = subprocess.run(opzioni + ["-o", registro] + comando, cwd=cartella,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    with open(registro, encoding="latin-1") as f:
        righe = f.read().splitlines()
    os.remove(registro)
    return p.returncode, righe, p.stderr.decode("utf-8", "replace")


def Byte(testo):
    return bytes(int(h, 16) for h in re.findall(r"\\x([0-9a-f]{2})", testo))


def Percorsi(riga):
    # -yy writes each descriptor with its path: 5</dir/file> or 5</dir/#123>(deleted).
    return [(int(n), Byte(p).decode("utf-8", "replace"))
            for n, p in re.findall(r"(-?\d+|AT_FDCWD)<((?:\\x[0-9a-f]{2})*)>", riga)
            if n != "AT_FDCWD"]


def Stringhe(riga):
    return [Byte(s) for s in re.findall(r'"((?:\\x[0-9a-f]{2})*)"', riga)]


class Corsa:
    """The operations of one traced run on the files of `cartella`."""

    def __init__(self, cartella, righe):
        self.cartella = cartella
        self.operazioni = []  # (kind, ...) in order
        unite = []
        sospese = {}
        for r in righe:
            m = re.match(r"(\d+)\s+(.*)", r)
            if not m:
                continue
            pid, resto = m.groups()
            if resto.endswith("<unfinished ...>"):
                sospese[pid] = resto[: -len("<unfinished ...>")]
                continue
            m = re.match(r"<\.\.\. \w+ resumed>(.*)", resto)
            if m:
                resto = sospese.pop(pid, "") + m.group(1)
            unite.append(resto)
        for r in unite:
            self.Leggi(r)

    def Nostro(self, percorso):
        return percorso.startswith(self.cartella + "/") and not percorso.endswith(".strace")

    def Nome(self, percorso):
        return os.path.relpath(percorso, self.cartella)

    def Leggi(self, r):
        m = re.match(r"(\w+)\((.*)\) = (-?\d+)", r)
        if not m:
            return
        chiamata, argomenti, esito = m.group(1), m.group(2), int(m.group(3))
        if esito < 0:
            return
        fd = Percorsi(argomenti)
        dati = Stringhe(argomenti)
        if chiamata == "openat":
            nuovo = Percorsi(r.split(" = ", 1)[1])
            if not nuovo or not self.Nostro(nuovo[0][1]):
                return
            percorso = nuovo[0][1]
            if "O_TMPFILE" in argomenti:
                self.operazioni.append(("senzanome", percorso))
            elif "O_CREAT" in argomenti:
                self.operazioni.append(("crea", self.Nome(percorso)))
            if "O_TRUNC" in argomenti:
                self.operazioni.append(("tronca", self.Inode(percorso), 0))
        elif chiamata in ("write", "pwrite64"):
            if not fd:
                return
            n, percorso = fd[0]
            if n == 2:
                self.operazioni.append(("evento", "messaggio"))
            elif n == 1 and dati[0] == b"pronto\n":
                # The writer has opened (or created) the dictionary and counted it,
                # as the program has when its window shows the count.
                self.operazioni.append(("evento", "pronto"))
            elif percorso.endswith("/registro.txt"):
                riga = dati[0].decode("utf-8", "replace")
                if riga.startswith(("salvato", "esportato")):
                    self.operazioni.append(("evento", riga.split()[0]))
            elif self.Nostro(percorso):
                if chiamata == "write":
                    raise RuntimeError("write(2) without an offset on " + percorso)
                offset = int(argomenti.rsplit(",", 1)[1])
                self.operazioni.append(("scrivi", self.Inode(percorso), offset, dati[0][:esito]))
        elif chiamata == "ftruncate" and fd and self.Nostro(fd[0][1]):
            lunghezza = int(argomenti.rsplit(",", 1)[1])
            self.operazioni.append(("tronca", self.Inode(fd[0][1]), lunghezza))
        elif chiamata in ("fsync", "fdatasync") and fd:
            percorso = fd[0][1]
            if percorso == self.cartella:
                self.operazioni.append(("salvacartella",))
            elif self.Nostro(percorso):
                self.operazioni.append(("salva", self.Inode(percorso)))
        elif chiamata == "linkat":
            da, a = dati[0].decode(), dati[1].decode()
            m2 = re.match(r"/proc/self/fd/(\d+)", da)
            sorgente = ("fd", int(m2.group(1))) if m2 else ("nome", self.Nome(self.Assoluto(da)))
            self.operazioni.append(("collega", sorgente, self.Nome(self.Assoluto(a))))
        elif chiamata in ("rename", "renameat", "renameat2"):
            da, a = dati[0].decode(), dati[1].decode()
            self.operazioni.append(("rinomina", self.Nome(self.Assoluto(da)),
                                    self.Nome(self.Assoluto(a))))
        elif chiamata in ("unlink", "unlinkat"):
            self.operazioni.append(("rimuovi", self.Nome(self.Assoluto(dati[0].decode()))))

    def Assoluto(self, percorso):
        return percorso if percorso.startswith("/") else os.path.join(self.cartella, percorso)

    def Inode(self, percorso):
        # An unnamed file is known by its number; a named one by its path, which
        # the models below map to the file that stood there when it was opened.
        return ("senzanome", percorso) if "/#" in percorso else ("nome", self.Nome(percorso))


class Disco:
    """The folder's files: names to files, files to bytes, and what of them is flushed."""

    def __init__(self, cartella):
        self.nomi = {}  # name -> file id
        self.contenuto = {}  # file id -> bytearray
        self.prossimo = 0
        for nome in os.listdir(cartella):
            if nome != "registro.txt" and os.path.isfile(os.path.join(cartella, nome)):
                with open(os.path.join(cartella, nome), "rb") as f:
                    self.nomi[nome] = self.Nuovo(f.read())
        self.nomiSalvati = dict(self.nomi)
        self.operazioniCartella = []  # since the last flush of the folder
        self.contenutoSalvato = {i: bytes(c) for i, c in self.contenuto.items()}
        self.operazioniFile = {}  # file id -> writes since its last flush
        self.senzanome = {}  # path of an unnamed file -> file id
        self.aperti = {}  # fd of an unnamed file, by its number in the trace order

    def Nuovo(self, byte=b""):
        self.prossimo += 1
        self.contenuto[self.prossimo] = bytearray(byte)
        return self.prossimo

    def Id(self, inode):
        tipo, chiave = inode
        return self.senzanome[chiave] if tipo == "senzanome" else self.nomi[chiave]

    def Applica(self, op):
        tipo = op[0]
        if tipo == "senzanome":
            i = self.Nuovo()
            self.contenutoSalvato[i] = b""
            self.senzanome[op[1]] = i
            self.ultimoSenzanome = i
        elif tipo == "crea":
            if op[1] not in self.nomi:
                i = self.Nuovo()
                self.contenutoSalvato[i] = b""
                self.Cartella(("lega", op[1], i))
        elif tipo in ("scrivi", "tronca"):
            i = self.Id(op[1])
            self.operazioniFile.setdefault(i, []).append(op[2:] if tipo == "scrivi" else (op[2],))
            self.contenuto[i] = bytearray(Dopo(self.contenuto[i], [op[2:] if tipo == "scrivi"
                                                                   else (op[2],)]))
        elif tipo == "salva":
            i = self.Id(op[1])
            self.contenutoSalvato[i] = bytes(self.contenuto[i])
            self.operazioniFile[i] = []
        elif tipo == "salvacartella":
            self.nomiSalvati = dict(self.nomi)
            self.operazioniCartella = []
        elif tipo == "collega":
            sorgente = op[1]
            i = self.ultimoSenzanome if sorgente[0] == "fd" else self.nomi[sorgente[1]]
            self.Cartella(("lega", op[2], i))
        elif tipo == "rinomina":
            self.Cartella(("lega", op[2], self.nomi[op[1]]))
            self.Cartella(("slega", op[1]))
        elif tipo == "rimuovi":
            self.Cartella(("slega", op[1]))

    def Cartella(self, op):
        self.operazioniCartella.append(op)
        Lega(self.nomi, op)

    def Stati(self):
        """Every (names, contents) a power cut now could leave."""
        scelte_nomi = []
        for k in range(len(self.operazioniCartella) + 1):
            nomi = dict(self.nomiSalvati)
            for op in self.operazioniCartella[:k]:
                Lega(nomi, op)
            scelte_nomi.append(nomi)
        file = sorted(self.contenuto)
        scelte_file = []
        for i in file:
            base = self.contenutoSalvato.get(i, b"")
            ops = self.operazioniFile.get(i, [])
            varianti = []
            for k in range(len(ops) + 1):
                varianti.append(Dopo(base, ops[:k]))
                if k < len(ops) and len(ops[k]) == 2:
                    prima = Dopo(base, ops[:k])
                    offset, dati = ops[k]
                    fine = offset + len(dati)
                    if fine > len(prima):
                        varianti.append(prima + bytes(fine - len(prima)))
            scelte_file.append(sorted(set(varianti)))
        for nomi in scelte_nomi:
            for contenuti in itertools.product(*scelte_file):
                yield nomi, dict(zip(file, contenuti))


def Lega(nomi, op):
    if op[0] == "lega":
        nomi[op[1]] = op[2]
    else:
        nomi.pop(op[1], None)


def Dopo(base, ops):
    c = bytearray(base)
    for op in ops:
        if len(op) == 1:
            del c[op[0]:]
            c.extend(bytes(op[0] - len(c)))
        else:
            offset, dati = op
            if len(c) < offset:
                c.extend(bytes(offset - len(c)))
            c[offset:offset + len(dati)] = dati
    return bytes(c)


def Controlla(nome_corsa, cartella, righe, bersaglio, per_record, strumento):
    """Builds every state of every crash point of the run and checks `bersaglio` in each."""
    corsa = Corsa(cartella, righe)
    disco = Disco(cartella)
    # What `bersaglio` held in the program's view after each operation.
    visto = [Contenuto(disco.nomi, disco.contenuto, bersaglio)]
    promessa = 0  # index in `visto` of the last promise
    giudicati = {}
    cifre["corse"] += 1
    for indice in range(len(corsa.operazioni) + 1):
        cifre["punti"] += 1
        ammessi = visto[promessa:]
        for nomi, contenuti in disco.Stati():
            cifre["stati"] += 1
            stato = Contenuto(nomi, contenuti, bersaglio)
            esito = Giudica(stato, ammessi, per_record, strumento, giudicati)
            if esito:
                errori.append("%s, crash point %d of %d: %s" % (nome_corsa, indice,
                                                               len(corsa.operazioni), esito))
                return
        if indice == len(corsa.operazioni):
            break
        op = corsa.operazioni[indice]
        if op[0] == "evento":
            promessa = len(visto) - 1
        else:
            disco.Applica(op)
            visto.append(Contenuto(disco.nomi, disco.contenuto, bersaglio))
    # The run's exit is a promise too: its end state must be the one it left.
    for nomi, contenuti in disco.Stati():
        if Contenuto(nomi, contenuti, bersaglio) != visto[-1]:
            errori.append("%s: after the run ended, a power cut can still lose %s"
                          % (nome_corsa, bersaglio))
            return


def Contenuto(nomi, contenuti, nome):
    return None if nome not in nomi else bytes(contenuti[nomi[nome]])


def Giudica(stato, ammessi, per_record, strumento, giudicati):
    if stato in ammessi:
        return None
    if not per_record or stato is None:
        return "the file is %s, not a version the program made since its last promise" % (
            "missing" if stato is None else "%d bytes" % len(stato))
    # A dictionary written in place: each slot one the program wrote there,
    # a record of zeros that check reports, or past the end.
    lunghezze = {len(a) for a in ammessi if a is not None}
    if len(stato) % SLOT:
        return "the dictionary ends with a partial slot (%d bytes)" % len(stato)
    if len(stato) < min(lunghezze):
        return "records saved before the cut are gone (%d bytes)" % len(stato)
    zeri = False
    for n in range(len(stato) // SLOT):
        slot = stato[n * SLOT:(n + 1) * SLOT]
        versioni = {a[n * SLOT:(n + 1) * SLOT] for a in ammessi if a is not None}
        if slot in versioni:
            continue
        if slot == bytes(SLOT):
            zeri = True
            continue
        return "record %d holds bytes the program never wrote there" % (n + 1)
    if zeri:
        if stato not in giudicati:
            with tempfile.TemporaryDirectory() as d:
                f = os.path.join(d, "stato.dat")
                with open(f, "wb") as o:
                    o.write(stato)
                p = subprocess.run([strumento, "check", f], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, timeout=30)
                giudicati[stato] = (p.returncode, p.stdout.decode("utf-8", "replace"))
                cifre["zeri"] += 1
        codice, uscita = giudicati[stato]
        if codice != 1 or "vuot" not in uscita:
            return "a record of zeros left by a cut append, and check calls the file sound"
    return None


def Slot(ita, ing, nota=""):
    b = b""
    for t in (ita, ing, nota):
        e = t.encode("cp1252")
        b += bytes([len(e) & 255, len(e) >> 8]) + e
    return b + bytes(SLOT - len(b))


def Dizionario(voci, spedite=None):
    intestazione = [Slot("Italiano", "Inglese", "Prova"),
                    Slot(str(len(voci) if spedite is None else spedite), ""), Slot("", "")]
    return b"".join(intestazione + [Slot(*v) for v in voci])


def Scrivi(percorso, byte):
    with open(percorso, "wb") as f:
        f.write(byte)


def main():
    strumento, scrittore = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not shutil.which("strace"):
        print("strace is missing: tools/installa-dipendenze installs it", file=sys.stderr)
        return 1
    voci = [("cane", "dog", "animale"), ("gatto", "cat"), ("casa", "house")]
    radice = os.path.realpath(tempfile.mkdtemp())
    try:
        def Cartella(nome, file):
            c = os.path.join(radice, nome)
            os.mkdir(c)
            for n, b in file.items():
                Scrivi(os.path.join(c, n), b)
            return c

        export = b"".join(Slot(*v) for v in [("pesce", "fish"), ("cane", "dog", "animale")])
        dannoso = bytearray(Dizionario(voci, 2) + bytes(SLOT) + Slot("uno", "one"))
        dannoso[4 * SLOT] = 0x7F  # record 5 runs past its slot
        # (name, files before, program, arguments, file to check, written in place)
        corse = [
            ("merge into a new file", {"D.dat": Dizionario(voci), "E.dat": export},
             strumento, ["merge", "D.dat", "E.dat", "-o", "U.dat"], "U.dat", False),
            ("merge over a file", {"D.dat": Dizionario(voci), "E.dat": export,
                                   "U.dat": Dizionario(voci[:1])},
             strumento, ["merge", "D.dat", "E.dat", "-o", "U.dat", "--force"], "U.dat", False),
            ("repair over a file", {"R.dat": bytes(dannoso), "O.dat": Dizionario(voci)},
             strumento, ["repair", "R.dat", "-o", "O.dat", "--force"], "O.dat", False),
            ("appends to a dictionary it creates", {},
             scrittore, ["record", ".", "7", "12"], "quirlo.dat", True),
            ("appends to a dictionary it creates, other saves", {},
             scrittore, ["record", ".", "8", "12"], "quirlo.dat", True),
            ("appends and rewrites in place", {"quirlo.dat": Dizionario(voci)},
             scrittore, ["record", ".", "11", "24"], "quirlo.dat", True),
            ("exports one after another", {"A.dat": Dizionario(voci, 1),
                                           "B.dat": Dizionario(voci, 2),
                                           "Export.dat": export},
             scrittore, ["export", ".", "3", "4"], "Export.dat", False),
        ]
        for nome, file, programma, argomenti, bersaglio, per_record in corse:
            cartella = nome.replace(" ", "-").replace(",", "")
            c = Cartella(cartella, file)
            codice, righe, err = Traccia(c, [programma] + argomenti)
            if codice != 0:
                errori.append("%s: exit %d: %s" % (nome, codice, err))
                continue
            # The states are built from the files as they were before the run.
            shutil.rmtree(c)
            c = Cartella(cartella, file)
            Controlla(nome, c, righe, bersaglio, per_record, strumento)
            if programma != strumento:
                continue
            # The last flush is the folder's, after the rename: made to fail, the
            # command must fail too, since a power cut could still bring back the old file.
            fsync = sum(1 for r in righe if " fsync(" in r)
            c = Cartella(cartella + "-eio", file)
            codice, _, err = Traccia(c, [programma] + argomenti,
                                     "fsync:error=EIO:when=%d" % fsync)
            cifre["corse"] += 1
            if codice != 1 or "interruzione di corrente" not in err:
                errori.append("%s with the folder's flush failing: exit %d: %s"
                              % (nome, codice, err.strip()))
    finally:
        shutil.rmtree(radice)
    print("%(corse)d runs, %(punti)d crash points, %(stati)d states; %(zeri)d different "
          "dictionaries with records of zeros, each checked with quirlo-tool check" % cifre)
    for e in errori:
        print("FAIL: " + e)
    return 1 if errori else 0


if __name__ == "__main__":
    sys.exit(main())
