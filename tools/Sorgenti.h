#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "dictionary/Voce.h"

// The sources `quirlo-tool build` reads, and the text form of the entries
// that `dump` writes and `build` reads back.

// Author written in header record 1 when none is given.
inline const QString kAutorePredefinito = QStringLiteral("Progetto Quirlo");

// A field as the text form writes it: backslash, tab and line break escaped,
// control characters as \xHH, an edge space as \x20, a leading # as \x23 and
// an empty text as \-, so that the line reads back as exactly this text.
QString CampoTesto(const QString& testo);
// The header lines a dump begins with, for records 1 to 3.
QString RigaIntestazione(int record, const Voce& voce);

// Entries gathered from the sources in order. A pair (Ita, Ing) already taken
// is not taken again; its note fills an empty one. A pair that the code page
// cannot hold once typographic characters are made plain, or that does not fit
// in a record, is left out and counted under its reason.
struct RaccoltaVoci {
  bool senzaDoppioni = true;
  QList<Voce> voci;
  QStringList luoghi;                // where each entry of voci came from
  QHash<QString, qsizetype> indice;  // "Ita\tIng" -> position in voci
  int sostituite = 0;                // pairs with typographic characters made plain
  QStringList esempiSostituite;
  int doppioni = 0;
  QMap<QString, int> scartate;  // reason -> pairs left out
  QMap<QString, QStringList> esempi;

  void Aggiungi(Voce voce, const QString& dove);
};

// What a source says about itself, for header records 1 and 3.
struct DescrizioneFonte {
  QString etichetta;  // e.g. "FreeDict ita-eng 0.2"
  QString licenza;    // e.g. "GNU GPL 2.0 o successiva"; empty when not known
  bool lemmaItaliano = false;  // a dictd source whose headwords are Italian
  // Header records given by the source itself (a dump), by record number - 1.
  std::array<std::optional<Voce>, 3> intestazione;
  bool HaIntestazione() const { return intestazione[0] || intestazione[1] || intestazione[2]; }
};

// A text file as read: its entries in order, with where each one stands.
struct SorgenteTesto {
  DescrizioneFonte fonte;
  QList<Voce> voci;
  QStringList righe;  // "file, riga N" for each entry
};

// Reads a UTF-8 text file, one entry per line (Ita, tab, Ing, optionally tab
// and Nota), '#' lines and blank lines skipped, "#@recordN" lines taken as
// header records. Throws ErroreArchivio, listing the lines, when a line is not
// an entry (no tab, more than three fields, not UTF-8, an empty term or one
// that begins or ends with a space).
SorgenteTesto LeggiTesto(const QString& percorso);

// Reads a dictd dictionary: the tab-separated `percorsoIndice` (word, base64
// offset, base64 length) and the gzip-compressed data beside it (.dict.dz, or
// a plain .dict). Each translation of a headword becomes a pair; the
// headword's direction comes from the file name (ita-eng or eng-ita) or from
// the dictionary's short name. Throws ErroreArchivio when the files cannot be
// read or do not fit together.
DescrizioneFonte LeggiDictd(const QString& percorsoIndice, RaccoltaVoci& raccolta);
