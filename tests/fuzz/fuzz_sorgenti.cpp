// The companion tool's readers of dictionary files. The first byte of the
// input chooses what the rest is (its value modulo 3, so the seeds start with
// a readable '0', '1' or '2'):
//   0  a dictionary file: check, repair, dump and build it again, merge;
//   1  a text list of entries: read, write back and read again, build;
//   2  a dictd dictionary: the next byte chooses the file names and whether the
//      data is compressed, then the index, a zero byte and the data.

#include <zlib.h>

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"
#include "tests/fuzz/SupportoFuzz.h"
#include "tools/Comandi.h"
#include "tools/Sorgenti.h"
#include "tools/comandi/Comune.h"

using Fuzz::ByteDefiniti;
using Fuzz::SlotDi;

namespace {

QByteArray Gzip(const QByteArray& dati) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    Fuzz::Fallito("deflateInit2", __FILE__, __LINE__);
  QByteArray uscita(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(dati.size()))), 0);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dati.constData()));
  zs.avail_in = static_cast<uInt>(dati.size());
  zs.next_out = reinterpret_cast<Bytef*>(uscita.data());
  zs.avail_out = static_cast<uInt>(uscita.size());
  CONTROLLA(deflate(&zs, Z_FINISH) == Z_STREAM_END);
  uscita.resize(static_cast<qsizetype>(zs.total_out));
  deflateEnd(&zs);
  return uscita;
}

// Every slot of a file the tool wrote is whole and well formed.
QByteArray FileScrittoSano(const QString& percorso) {
  const QByteArray byte = Fuzz::LeggiFile(percorso);
  CONTROLLA(byte.size() % kDimensioneSlot == 0);
  for (int n = 1; n <= byte.size() / kDimensioneSlot; ++n)
    CONTROLLA(ByteDefiniti(SlotDi(byte, n)) != 0);
  return byte;
}

// --- 0: a dictionary file ------------------------------------------------------

// Record 2 as build keeps it from a dump: a count it can trust.
bool ConteggioPulito(const unsigned char* slot, int voci) {
  Voce v;
  DecodificaVoce(slot, v);
  if (v.Ita.isEmpty() || v.Ita.size() > 6) return false;
  for (QChar c : v.Ita)
    if (c < u'0' || c > u'9') return false;
  return v.Ita.toInt() <= voci;
}

Voce VoceDi(const QByteArray& file, int n) {
  Voce v;
  DecodificaVoce(SlotDi(file, n), v);
  return v;
}

// merge of a dictionary with an export that holds all its records, header
// ones too: the dictionary stays, each pair it lacks is appended once, and
// record 2 counts every entry. Record 2 comes first in the export, so that
// its count stands where a language's name would: merge takes the export for
// entries, not for a whole dictionary.
void Unione(const QByteArray& byte, const QString& file, const QString& cartella) {
  const QString unito = cartella + QStringLiteral("/unito.dat");
  const QString esportazione = cartella + QStringLiteral("/Export.dat");
  Fuzz::ScriviFile(esportazione, byte.mid(kDimensioneSlot, kDimensioneSlot) +
                                     byte.left(kDimensioneSlot) + byte.mid(2 * kDimensioneSlot));
  Unisci(file, {esportazione}, unito);
  const QByteArray nuovo = FileScrittoSano(unito);
  const int record = static_cast<int>(byte.size() / kDimensioneSlot);
  const int totale = static_cast<int>(nuovo.size() / kDimensioneSlot);
  CONTROLLA(totale >= record);
  const auto Chiave = [](const Voce& v) { return v.Ita + u'\t' + v.Ing; };
  QSet<QString> presenti;
  for (int n = 1; n <= record; ++n) {
    if (n != 2) CONTROLLA(Fuzz::StessoRecord(SlotDi(nuovo, n), SlotDi(byte, n)));
    if (n > kRecordIntestazione) presenti.insert(Chiave(VoceDi(byte, n)));
  }
  const Voce r2 = VoceDi(nuovo, 2), vecchio2 = VoceDi(byte, 2);
  CONTROLLA(r2 == Voce{QString::number(totale - kRecordIntestazione), vecchio2.Ing, vecchio2.Nota});
  QList<Voce> esportate;
  for (int n = 1; n <= record; ++n) esportate << VoceDi(byte, n);
  for (int n = record + 1; n <= totale; ++n) {
    const Voce v = VoceDi(nuovo, n);
    CONTROLLA(!presenti.contains(Chiave(v)) && esportate.contains(v));
    presenti.insert(Chiave(v));
  }
  for (const Voce& v : esportate) CONTROLLA(presenti.contains(Chiave(v)));
}

// Every slot a writer makes holds a zero byte (the high byte of its first
// length): a file whose first slot holds none is refused by every command as
// no file of records at all.
bool SenzaRecord(const QByteArray& byte) {
  return byte.size() >= 2 && !byte.left(kDimensioneSlot).contains('\0');
}

template <typename F>
bool Rifiuta(F&& comando) {
  try {
    comando();
  } catch (const ErroreArchivio&) {
    return true;
  }
  return false;
}

void FileDizionario(const QByteArray& byte, const QString& cartella) {
  const QString file = cartella + QStringLiteral("/voci.dat");
  Fuzz::ScriviFile(file, byte);
  if (SenzaRecord(byte)) {
    const QString uscita = cartella + QStringLiteral("/uscita");
    CONTROLLA(Rifiuta([&] { Controlla(file, false); }));
    CONTROLLA(Rifiuta([&] { Ripara(file, uscita); }));
    CONTROLLA(Rifiuta([&] { Scarica(file, true, uscita); }));
    CONTROLLA(!QFile::exists(uscita));
    return;
  }
  const int record = static_cast<int>(byte.size() / kDimensioneSlot);
  const int residui = static_cast<int>(byte.size() % kDimensioneSlot);
  QList<int> danneggiati;
  for (int n = 1; n <= record; ++n)
    if (ByteDefiniti(SlotDi(byte, n)) == 0) danneggiati.append(n);
  const bool danni = !danneggiati.isEmpty() || residui != 0;

  // check: the damage is found and named, whatever else the header says.
  bool intestazione = false;
  for (bool esportazione : {false, true}) {
    const Esito e = Controlla(file, esportazione);
    if (!esportazione)
      intestazione =
          record >= kRecordIntestazione && !e.rapporto.contains(QStringLiteral("sembrano voci"));
    CONTROLLA(e.rapporto.contains(QStringLiteral("Record: %1 ").arg(record)));
    if (danni || !VociVuoteAggiunte(LeggiFileRecord(file), esportazione).isEmpty())
      CONTROLLA(e.stato == 1);
    for (int n : danneggiati)
      CONTROLLA(e.rapporto.contains(QStringLiteral("record %1: danneggiato").arg(n)));
    // An empty entry is a problem too: in an export every entry was added.
    if (esportazione)
      CONTROLLA(e.stato ==
                (danni || !VociVuoteAggiunte(LeggiFileRecord(file), true).isEmpty() ? 1 : 0));
  }

  // repair keeping empty added entries: a copy of whole, well-formed slots,
  // every record at its number, the sound ones unchanged.
  const QString riparato = cartella + QStringLiteral("/riparato.dat");
  Ripara(file, riparato, true);
  const QByteArray copia = FileScrittoSano(riparato);
  CONTROLLA(copia.size() == qsizetype{record} * kDimensioneSlot);
  for (int n = 1; n <= record; ++n)
    if (!danneggiati.contains(n)) CONTROLLA(Fuzz::StessoRecord(SlotDi(copia, n), SlotDi(byte, n)));
  // By default it leaves out exactly the empty added entries, the others in
  // their order.
  const QList<int> vuote = VociVuoteAggiunte(LeggiFileRecord(file));
  const QString senzaVuote = cartella + QStringLiteral("/senza-vuote.dat");
  Ripara(file, senzaVuote);
  const QByteArray corta = FileScrittoSano(senzaVuote);
  CONTROLLA(corta.size() == qsizetype{record - static_cast<int>(vuote.size())} * kDimensioneSlot);
  for (int n = 1, m = 1; n <= record; ++n)
    if (!vuote.contains(n)) CONTROLLA(Fuzz::StessoRecord(SlotDi(corta, m++), SlotDi(copia, n)));

  // dump then build gives the same records back; a damaged file is refused,
  // and so is one whose header check does not take for one.
  const QString testo = cartella + QStringLiteral("/voci.tsv");
  CONTROLLA(Rifiuta([&] { Scarica(file, false, testo); }) == (danni || !intestazione));
  if (danni || !intestazione) return;
  Unione(byte, file, cartella);
  const QString ricostruito = cartella + QStringLiteral("/ricostruito.dat");
  Costruisci({testo}, ricostruito, {});
  const QByteArray nuovo = FileScrittoSano(ricostruito);
  CONTROLLA_SPIEGA(nuovo.size() == byte.size(),
                   QStringLiteral("%1 byte invece di %2").arg(nuovo.size()).arg(byte.size()));
  const int voci = record - kRecordIntestazione;
  for (int n = 1; n <= record; ++n) {
    if (n == 2 && !ConteggioPulito(SlotDi(byte, 2), voci)) {
      // A count build cannot use becomes the number of entries.
      Voce r2;
      DecodificaVoce(SlotDi(nuovo, 2), r2);
      CONTROLLA(r2 == Voce{QString::number(voci), {}, {}} ||
                Fuzz::StessoRecord(SlotDi(nuovo, 2), SlotDi(byte, 2)));
      continue;
    }
    Voce prima, dopo;
    DecodificaVoce(SlotDi(byte, n), prima);
    DecodificaVoce(SlotDi(nuovo, n), dopo);
    CONTROLLA_SPIEGA(Fuzz::StessoRecord(SlotDi(nuovo, n), SlotDi(byte, n)),
                     QStringLiteral("record %1: %2 diventa %3")
                         .arg(n)
                         .arg(Fuzz::Descrivi(prima), Fuzz::Descrivi(dopo)));
  }
}

// --- 1: a text list --------------------------------------------------------------

QString Righe(const SorgenteTesto& s) {
  QStringList righe;
  for (int n = 0; n < kCampi; ++n)
    if (s.fonte.intestazione[n]) righe << RigaIntestazione(n + 1, *s.fonte.intestazione[n]);
  for (const Voce& v : s.voci)
    righe << CampoTesto(v.Ita) + u'\t' + CampoTesto(v.Ing) + u'\t' + CampoTesto(v.Nota);
  return righe.join(u'\n') + u'\n';
}

void FileTesto(const QByteArray& byte, const QString& cartella) {
  const QString file = cartella + QStringLiteral("/voci.tsv");
  Fuzz::ScriviFile(file, byte);
  SorgenteTesto letto;
  try {
    letto = LeggiTesto(file);
  } catch (const ErroreArchivio&) {
    return;
  }
  // What was read, written back in the text form, reads back the same.
  const QString riscritto = cartella + QStringLiteral("/riscritto.tsv");
  Fuzz::ScriviFile(riscritto, Righe(letto).toUtf8());
  SorgenteTesto riletto;
  try {
    riletto = LeggiTesto(riscritto);
  } catch (const ErroreArchivio& e) {
    Fuzz::Fallito("il testo riscritto non si rilegge", __FILE__, __LINE__, e.Messaggio());
  }
  CONTROLLA(riletto.fonte.intestazione == letto.fonte.intestazione);
  CONTROLLA_SPIEGA(riletto.voci == letto.voci, Righe(letto));

  // build writes only sound records and a header that check accepts.
  const QString dizionario = cartella + QStringLiteral("/nuovo.dat");
  try {
    Costruisci({file}, dizionario, {});
  } catch (const ErroreArchivio&) {
    // A header line too long for its record.
    CONTROLLA(!QFile::exists(dizionario));
    return;
  }
  const QByteArray scritto = FileScrittoSano(dizionario);
  CONTROLLA(scritto.size() >= kRecordIntestazione * kDimensioneSlot);
  CONTROLLA(scritto.size() <= (kRecordIntestazione + letto.voci.size()) * kDimensioneSlot);
  // The header lines of a dump are kept as they were: check may find that
  // they do not read as a header, but never damage.
  const Esito e = Controlla(dizionario, false);
  CONTROLLA_SPIEGA(e.stato == 0 || (e.rapporto.contains(QStringLiteral("sembrano voci")) &&
                                    !e.rapporto.contains(QStringLiteral("danneggiato"))),
                   e.rapporto);
}

// --- 2: a dictd dictionary ----------------------------------------------------------

// Reads the index and data as `nome`.index with `nome`.dict (or .dict.dz when
// `compresso`); the entries gathered, or nothing when the files are refused.
std::optional<RaccoltaVoci> LeggiCoppia(const QString& cartella, const QString& nome,
                                        const QByteArray& indice, const QByteArray& dati,
                                        bool compresso) {
  const QString base = cartella + u'/' + nome;
  Fuzz::ScriviFile(base + QStringLiteral(".index"), indice);
  Fuzz::ScriviFile(base + (compresso ? QStringLiteral(".dict.dz") : QStringLiteral(".dict")), dati);
  RaccoltaVoci raccolta;
  try {
    LeggiDictd(base + QStringLiteral(".index"), raccolta);
  } catch (const ErroreArchivio&) {
    return std::nullopt;
  }
  return raccolta;
}

void FileDictd(const QByteArray& byte, const QString& cartella) {
  if (byte.isEmpty()) return;
  const int scelta = static_cast<unsigned char>(byte[0]);
  const qsizetype separatore = byte.indexOf('\0', 1);
  const QByteArray indice = byte.mid(1, separatore < 0 ? -1 : separatore - 1);
  const QByteArray dati = separatore < 0 ? QByteArray() : byte.mid(separatore + 1);
  static const QString kNomi[] = {QStringLiteral("prova-ita-eng"), QStringLiteral("prova-eng-ita"),
                                  QStringLiteral("prova")};
  const QString nome = kNomi[scelta % 3];
  // The data as it is, or gzip-compressed (which the reader must undo to the
  // same entries), or as it is under the compressed name.
  const int modo = (scelta / 3) % 3;
  const std::optional<RaccoltaVoci> r =
      LeggiCoppia(cartella, nome, indice, modo == 1 ? Gzip(dati) : dati, modo != 0);
  if (modo == 1) {
    const QString altra = cartella + QStringLiteral("/piano");
    QDir(cartella).mkdir(QStringLiteral("piano"));
    const std::optional<RaccoltaVoci> piano = LeggiCoppia(altra, nome, indice, dati, false);
    CONTROLLA(r.has_value() == piano.has_value());
    if (r) CONTROLLA(r->voci == piano->voci);
  }
  if (!r) return;
  // Every entry gathered can be written, and each pair is there once.
  QSet<QString> coppie;
  for (qsizetype i = 0; i < r->voci.size(); ++i) {
    const Voce& v = r->voci[i];
    Slot slot{};
    try {
      CodificaVoce(v, slot);
    } catch (const ErroreArchivio& e) {
      Fuzz::Fallito("una voce raccolta non si può scrivere", __FILE__, __LINE__,
                    Fuzz::Descrivi(v) + u' ' + e.Messaggio());
    }
    const QString chiave = v.Ita + u'\t' + v.Ing;
    CONTROLLA(!coppie.contains(chiave) && r->indice.value(chiave, -1) == i);
    coppie.insert(chiave);
  }
  CONTROLLA(r->indice.size() == r->voci.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
  if (dimensione == 0) return -1;
  const QString cartella = Fuzz::Cartella();
  const QByteArray resto(reinterpret_cast<const char*>(dati) + 1,
                         static_cast<qsizetype>(dimensione - 1));
  try {
    switch (dati[0] % 3) {
      case 0:
        FileDizionario(resto, cartella);
        break;
      case 1:
        FileTesto(resto, cartella);
        break;
      default:
        FileDictd(resto, cartella);
        break;
    }
  } catch (const ErroreArchivio& e) {
    Fuzz::Fallito("errore inatteso", __FILE__, __LINE__, e.Messaggio());
  }
  // Every job closes the files it opened, also when it throws.
  CONTROLLA(FileLibero() == 1);
  return 0;
}
