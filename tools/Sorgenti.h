#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "dictionary/FileArchivio.h"
#include "dictionary/Voce.h"

// A text as the tool's messages quote it: «text».
QString Citato(const QString& testo);
// Past this many, further bad lines of an input are only counted.
constexpr int kErroriElencati = 20;

// The bad lines of one input as they are told: the first kErroriElencati in
// full, each "where: problem.", the rest counted.
class ErroriRighe {
 public:
  void Aggiungi(const QString& dove, const QString& problema);
  // Throws them all as one ErroreArchivio (DatiNonValidi), if there are any.
  void Fine() const;

 private:
  QStringList errori_;
  int totali_ = 0;
};

// A line of a list the tool reads, and where it stands ("file:N").
struct RigaElenco {
  QString dove;
  QString testo;
};

// The lines of a list (read by LeggiIngresso, not compressed), without the
// blank ones, those starting with '#', and a final CR; a line that is not
// UTF-8 is told to `errori` and left out.
QList<RigaElenco> RigheElenco(const QString& percorso, ErroriRighe& errori);

// The sources `quirlo-tool build` reads, and the text form of the entries
// that `dump` writes and `build` reads back.

// The most a source may hold, read or once uncompressed. A dictionary holds at
// most kRecordMassimi slots, some 4 MiB of entries; a source's text runs
// longer than the records it gives (headword lines, pronunciations, repeated
// pairs), but data past this could never fit, and is refused while it is read
// instead of being held in memory first.
constexpr qint64 kSorgenteMassima = qint64{64} << 20;
static_assert(kSorgenteMassima >= 16 * qint64{kRecordMassimi} * kDimensioneSlot);

// A file the tool reads, opened without blocking so that a FIFO or a device
// in its place cannot hang the tool, and refused unless it is a regular file.
// Throws ErroreArchivio naming the file and the reason.
class Ingresso {
 public:
  explicit Ingresso(const QString& percorso);
  ~Ingresso();
  Ingresso(const Ingresso&) = delete;
  Ingresso& operator=(const Ingresso&) = delete;
  qint64 Dimensione() const { return dimensione_; }
  // Up to `quanti` bytes from `offset`; fewer where the file ends.
  QByteArray Leggi(qint64 offset, qint64 quanti) const;

 private:
  QString percorso_;
  int fd_ = -1;
  qint64 dimensione_ = 0;
};

// The bytes of a file the tool reads whole, refused while it is read when
// they run past kSorgenteMassima: a file larger than that, or, when `gzip`,
// one that is no whole gzip file or expands past it. Throws ErroreArchivio
// naming the file.
QByteArray LeggiIngresso(const QString& percorso, bool gzip);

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
  QString etichetta;           // e.g. "FreeDict ita-eng 0.2"
  QString licenza;             // e.g. "GNU GPL 2.0 o successiva"; empty when not known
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

// The data file LeggiDictd reads beside `percorsoIndice`: the .dict.dz, or a
// plain .dict when only that one exists.
QString DatiDictd(const QString& percorsoIndice);

// Every file that reading `sorgente` takes: the file itself and, for a dictd
// index, its data file.
QStringList FileLetti(const QString& sorgente);
