#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "dictionary/Voce.h"

// The project's corrections to the FreeDict (dictd) data, applied by
// `quirlo-tool build` while it reads them, so that the files stay as Debian
// ships them: first the reviewed errata, then mechanical rules on what is left.

// One row of an errata file: seven tab-separated fields,
//   azione  ita  ing  nuovo_ita  nuovo_ing  nota  motivo
// `togli` drops the pair (ita, ing) from every dictd source; `correggi`
// replaces it with the new texts (an empty one keeps the old) and puts `nota`
// before the note it had.
struct RigaErrata {
  enum class Azione { Togli, Correggi };
  Azione azione = Azione::Togli;
  QString ita, ing, nuovoIta, nuovoIng, nota, motivo;
  QString dove;  // "file:line", for messages
};

// Reads an errata file: UTF-8, '#' lines and blank lines skipped. Throws
// ErroreArchivio listing every line that is not a valid row (wrong number of
// fields, unknown action, a togli with new texts, a correggi with none, a
// reason without its keyword, the same pair twice).
QList<RigaErrata> LeggiErrata(const QString& percorso);

// A pair read from a dictd source, before the corrections.
struct RigaDictd {
  Voce voce;
  bool lemmaItaliano = false;  // read from the Italian-English file
  QString dove;                // where it stands in the source, for messages
  int sorgente = 0;            // the source's position on the command line
};

// What the corrections did, in pairs (one pair may stand in both files).
struct ResocontoCorrezioni {
  struct Conto {
    int coppie = 0;
    QStringList esempi;
  };
  int errate = 0;  // errata rows read
  Conto tolteErrata, corretteErrata;
  Conto troncatiInglesi;   // English term cut: the Italian word has the longer one
  Conto troncatiItaliani;  // Italian term cut: the English term has the longer one
  Conto ricomposte;        // Italian-file halves made whole with their one other half
  Conto meta;              // the other halves, and halves that fit several: dropped
  // Lines for standard error, errata first, then each rule.
  QStringList Messaggi() const;
};

// Applies `errata` to `righe`, then the rules for headwords cut at their first
// space (a pair from one file only whose one-word term is the first word of a
// longer term that the other file gives for the same translation, or whose
// other half, cut the other way, the other file gives). Throws
// ErroreArchivio, naming each errata row and its line, when an errata row
// matches no pair of `righe`: the source has changed and the row needs a look.
ResocontoCorrezioni CorreggiDictd(QList<RigaDictd>& righe, const QList<RigaErrata>& errata);
