// Whole dictionary files through what the program does with them: open,
// count, read one by one and by the scan, search, export, append and rewrite.
// Each step is checked against what the record layout alone says of the file.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dictionary/Archivio.h"
#include "dictionary/Esportazione.h"
#include "dictionary/FileArchivio.h"
#include "search/CercaTermine.h"
#include "search/Suggerimenti.h"
#include "tests/fuzz/SupportoFuzz.h"

using Fuzz::ByteDefiniti;
using Fuzz::SlotDi;

namespace {

// What the file holds, worked out from its bytes without the dictionary layer.
struct Atteso {
  QByteArray byte;
  int record = 0;
  int residui = 0;
  std::vector<int> definiti;  // per record (index n - 1); 0 for a damaged one
  QList<int> danneggiati;

  bool Danneggiato(int n) const { return definiti[n - 1] == 0; }
};

Atteso Analizza(const QByteArray& byte) {
  Atteso a;
  a.byte = byte;
  a.record = static_cast<int>(byte.size() / kDimensioneSlot);
  a.residui = static_cast<int>(byte.size() % kDimensioneSlot);
  for (int n = 1; n <= a.record; ++n) {
    a.definiti.push_back(ByteDefiniti(SlotDi(byte, n)));
    if (a.definiti.back() == 0) a.danneggiati.append(n);
  }
  return a;
}

// The record as the layer reads it: each text as long as its length field
// says, and written back over the same slot it gives the same 128 bytes.
void ControllaDecodifica(const Atteso& a, int n, const Voce& voce) {
  const unsigned char* slot = SlotDi(a.byte, n);
  const int l1 = LeggiLunghezza(slot);
  const int l2 = LeggiLunghezza(slot + 2 + l1);
  const int l3 = LeggiLunghezza(slot + 4 + l1 + l2);
  CONTROLLA(voce.Ita.size() == l1 && voce.Ing.size() == l2 && voce.Nota.size() == l3);
  Slot copia;
  std::copy(slot, slot + kDimensioneSlot, copia.begin());
  CodificaVoce(voce, copia);
  CONTROLLA(std::equal(copia.begin(), copia.end(), slot));
}

void ControllaLettura(const Atteso& a) {
  // Record 1, then each next one to one past the end, then single reads
  // backwards, so that the read window is filled both ways.
  Voce voce;
  for (int n = 1; n <= a.record + 1; ++n) {
    if (n > 1) CONTROLLA(PosizioneFile(kArchivio) == n);
    bool errore = false;
    try {
      if (n == 1)
        LeggiRecord(kArchivio, 1, voce);
      else
        LeggiRecordSuccessivo(kArchivio, voce);
    } catch (const ErroreArchivio&) {
      errore = true;
    }
    CONTROLLA(PosizioneFile(kArchivio) == n + 1);
    if (n > a.record) {
      // Past the last whole record, a trailing partial slot included.
      CONTROLLA(!errore && voce == Voce{});
    } else if (a.Danneggiato(n)) {
      CONTROLLA(errore && voce == Voce{});
    } else {
      CONTROLLA(!errore);
      ControllaDecodifica(a, n, voce);
    }
  }
  for (int n = a.record; n >= 1; --n) {
    Voce indietro{QStringLiteral("resto"), {}, {}};
    try {
      LeggiRecord(kArchivio, n, indietro);
      CONTROLLA(!a.Danneggiato(n));
      ControllaDecodifica(a, n, indietro);
    } catch (const ErroreArchivio&) {
      CONTROLLA(a.Danneggiato(n) && indietro == Voce{});
    }
  }
}

// The one scan: every whole record once, in order, its fields pointing at the
// slot's own bytes; stopping where the visitor says.
void ControllaScansione(const Atteso& a, int da, int fermaA) {
  int atteso = da;
  const int posizionePrima = PosizioneFile(kArchivio);
  const int ultimo = ScorriRecord(kArchivio, da, [&](const RecordGrezzo& r) {
    CONTROLLA(r.numero == atteso && r.numero <= a.record);
    ++atteso;
    CONTROLLA(r.danneggiato == a.Danneggiato(r.numero));
    const unsigned char* slot = SlotDi(a.byte, r.numero);
    if (r.danneggiato) {
      CONTROLLA(r.Decodifica() == Voce{});
    } else {
      int p = 0;
      for (const CampoGrezzo& campo : r.campi) {
        CONTROLLA(campo.lunghezza == LeggiLunghezza(slot + p));
        CONTROLLA(std::equal(campo.byte, campo.byte + campo.lunghezza, slot + p + 2));
        p += 2 + campo.lunghezza;
      }
      CONTROLLA(p == a.definiti[r.numero - 1]);
      ControllaDecodifica(a, r.numero, r.Decodifica());
    }
    return r.numero != fermaA;
  });
  const int fine =
      da > a.record ? da - 1 : (fermaA >= da && fermaA <= a.record ? fermaA : a.record);
  CONTROLLA(ultimo == fine);
  // Nothing visited, nothing moved.
  CONTROLLA(PosizioneFile(kArchivio) == (fine >= da ? fine + 1 : posizionePrima));
}

void ControllaConteggio(const Atteso& a) {
  const Conteggio conteggio = ContaArchivio(kArchivio);
  CONTROLLA(conteggio.record == a.record);
  CONTROLLA(conteggio.byteResidui == a.residui);
  CONTROLLA(conteggio.recordDanneggiati == a.danneggiati);
  CONTROLLA(conteggio.ultimo.has_value() == (a.record > 0));
  if (!conteggio.ultimo) return;
  if (!a.Danneggiato(a.record))
    ControllaDecodifica(a, a.record, *conteggio.ultimo);
  else
    CONTROLLA(*conteggio.ultimo == Voce{});
}

QString Campo(const Voce& v, Direzione d) { return d == Direzione::ItaIng ? v.Ita : v.Ing; }
QString Elencato(const Voce& v, Direzione d) { return d == Direzione::ItaIng ? v.Ing : v.Ita; }

Voce Decodifica(const Atteso& a, int n) {
  Voce v;
  DecodificaVoce(SlotDi(a.byte, n), v);
  return v;
}

// A search for `testo` lists every entry whose compared field is the same text
// in capitals, in record order, up to the table's size.
void ControllaRicerca(const Atteso& a, const QString& testo, Direzione direzione) {
  struct Riga {
    QString testo;
    int record;
  };
  QList<Riga> attese;
  QList<int> danneggiate;
  const QString cercato = testo.toUpper();
  for (int n = kPrimaVoce; n <= a.record; ++n) {
    if (a.Danneggiato(n)) {
      danneggiate.append(n);
      continue;
    }
    const Voce v = Decodifica(a, n);
    if (Campo(v, direzione).toUpper() == cercato) attese.append({Elencato(v, direzione), n});
  }
  const EsitoRicerca esito = CercaTermine(kArchivio, a.record, testo, direzione);
  const qsizetype prese = qMin<qsizetype>(attese.size(), kRisultatiMassimi);
  CONTROLLA_SPIEGA(
      esito.righe.size() == prese,
      QStringLiteral("«%1»: %2 invece di %3").arg(testo).arg(esito.righe.size()).arg(prese));
  CONTROLLA(esito.troncata == (attese.size() > kRisultatiMassimi));
  for (qsizetype i = 0; i < prese; ++i) {
    CONTROLLA(esito.righe[i].Record == attese[i].record);
    CONTROLLA(esito.righe[i].Testo == attese[i].testo);
  }
  if (!esito.troncata) CONTROLLA(esito.recordDanneggiati == danneggiate);
  if (a.Danneggiato(a.record))
    CONTROLLA(esito.ultimoLetto == Voce{});
  else
    ControllaDecodifica(a, a.record, esito.ultimoLetto);
}

// What is suggested for the text of an entry with spaces around it: only
// terms of whole entries up to the last record, each once, at most the limit,
// and that entry's own term among them.
void ControllaSuggerimenti(const Atteso& a, const QString& campo, Direzione direzione) {
  const QList<Suggerimento> suggeriti = CercaSuggerimenti(
      kArchivio, a.record, QStringLiteral(" %1 ").arg(campo), direzione, nullptr);
  CONTROLLA(suggeriti.size() <= kSuggerimentiMassimi);
  QSet<QString> visti;
  bool proprio = false;
  for (const Suggerimento& s : suggeriti) {
    const QString chiave = QString::number(static_cast<int>(s.direzione)) + s.termine.toUpper();
    CONTROLLA(!visti.contains(chiave));
    visti.insert(chiave);
    bool nelFile = false;
    for (int n = kPrimaVoce; n <= a.record && !nelFile; ++n)
      nelFile = !a.Danneggiato(n) && Campo(Decodifica(a, n), s.direzione) == s.termine;
    CONTROLLA_SPIEGA(nelFile, QStringLiteral("«%1» non è nel file").arg(s.termine));
    proprio = proprio || (s.direzione == direzione && s.termine.toUpper() == campo.toUpper());
  }
  if (!campo.isEmpty() && campo.trimmed() == campo) CONTROLLA(proprio);
}

void ControllaRicerche(const Atteso& a) {
  if (a.record < kPrimaVoce) return;
  // The terms of a few entries spread over the file, each in both directions,
  // once as stored and once in small letters.
  constexpr int kVoci = 4;
  const int voci = a.record - kRecordIntestazione;
  for (int i = 0; i < kVoci && i < voci; ++i) {
    const int n = kPrimaVoce + (voci - 1) * i / qMax(1, kVoci - 1);
    if (a.Danneggiato(n)) continue;
    const Voce v = Decodifica(a, n);
    for (Direzione d : {Direzione::ItaIng, Direzione::IngIta}) {
      ControllaRicerca(a, Campo(v, d), d);
      if (i == 0) ControllaRicerca(a, Campo(v, d).toLower(), d);
      if (i == 0) ControllaSuggerimenti(a, Campo(v, d), d);
    }
  }
}

// The count of shipped entries, when record 2 says it in plain digits.
std::optional<int> SpediteCerte(const Atteso& a) {
  if (a.record < 2) return 0;
  if (a.Danneggiato(2)) return std::nullopt;
  const QString testo = Decodifica(a, 2).Ita;
  if (testo.isEmpty() || testo.size() > 6) return std::nullopt;
  for (QChar c : testo)
    if (c < u'0' || c > u'9') return std::nullopt;
  return testo.toInt();
}

// The export copies records shipped + 4 to the last one, all of them or
// nothing: an earlier export stays as it was unless a new one took its place
// whole, and no temporary file is left behind.
void ControllaEsportazione(const Atteso& a, const QString& cartella) {
  const QString percorso = cartella + QStringLiteral("/Export.dat");
  const QByteArray vecchio("esportazione precedente");
  Fuzz::ScriviFile(percorso, vecchio);
  const QStringList file = Fuzz::FileNellaCartella(cartella);
  int k = -1;
  try {
    k = EsportaVociAggiunte(kArchivio, a.record, percorso);
  } catch (const ErroreArchivio&) {
  }
  CONTROLLA(Fuzz::FileNellaCartella(cartella) == file);
  const QByteArray scritto = Fuzz::LeggiFile(percorso);
  const int primo = a.record - k + 1;
  if (k > 0) {
    CONTROLLA(primo >= kPrimaVoce);
    CONTROLLA(scritto.size() == qsizetype{k} * kDimensioneSlot);
    for (int i = 1; i <= k; ++i)
      CONTROLLA(!a.Danneggiato(primo + i - 1) &&
                Fuzz::StessoRecord(SlotDi(scritto, i), SlotDi(a.byte, primo + i - 1)));
  } else {
    CONTROLLA(scritto == vecchio);
  }
  // Without the count no record can be exported.
  if (a.record >= 2 && a.Danneggiato(2)) CONTROLLA(k == -1);
  const std::optional<int> spedite = SpediteCerte(a);
  if (!spedite) return;
  const int da = *spedite + kPrimaVoce;
  bool danni = false;
  for (int n = da; n <= a.record; ++n) danni = danni || a.Danneggiato(n);
  const int attesi = qMax(0, a.record - da + 1);
  CONTROLLA_SPIEGA(k == (attesi > 0 && danni ? -1 : attesi),
                   QStringLiteral("esportati %1, attesi %2").arg(k).arg(attesi));
}

// A rewrite of a sound record in place changes that slot alone, a trailing
// partial slot included, and reads back as written.
void ControllaRiscrittura(const Atteso& a, const QString& percorso) {
  int n = a.record;
  while (n >= 1 && a.Danneggiato(n)) --n;
  if (n < 1) return;
  const QByteArray prima = Fuzz::LeggiFile(percorso);
  const Voce vecchia = Decodifica(a, n);
  const Voce nuova{vecchia.Nota, vecchia.Ita, vecchia.Ing};
  ScriviRecord(kArchivio, n, nuova);
  const QByteArray dopo = Fuzz::LeggiFile(percorso);
  const qsizetype inizio = qsizetype{n - 1} * kDimensioneSlot;
  CONTROLLA(dopo.size() == prima.size() && dopo.first(inizio) == prima.first(inizio) &&
            dopo.sliced(inizio + kDimensioneSlot) == prima.sliced(inizio + kDimensioneSlot));
  Slot atteso{};
  CodificaVoce(nuova, atteso);
  CONTROLLA(Fuzz::StessoRecord(SlotDi(dopo, n), atteso.data()));
  Voce riletta;
  LeggiRecord(kArchivio, n, riletta);
  CONTROLLA(riletta == nuova);
}

// An append adds one whole slot after the last record, or, when the file ends
// with a partial slot, refuses and leaves every byte as it was.
void ControllaAggiunta(const Atteso& a, const QString& percorso) {
  const Voce nuova{QStringLiteral("prova"), QStringLiteral("test"), QStringLiteral("a\r\nb")};
  const QByteArray definita = QByteArray::fromHex(
      "050070726f7661040074657374040061"
      "0d0a62");
  int nelFile = -1;
  std::optional<Accodamento> fatto;
  try {
    fatto = AccodaVoce(kArchivio, a.record, nuova, &nelFile);
  } catch (const ErroreArchivio&) {
  }
  const QByteArray dopo = Fuzz::LeggiFile(percorso);
  CONTROLLA(nelFile == a.record);
  if (a.residui != 0) {
    CONTROLLA(!fatto && dopo == a.byte);
    return;
  }
  // The entry never goes into the header: a file shorter than its three
  // header records gets the missing ones first, and the entry becomes record 4.
  const int nuovo = std::max(a.record, kPrimaVoce - 1) + 1;
  CONTROLLA(fatto && fatto->record == nuovo &&
            fatto->intestazioniAggiunte == std::max(0, kRecordIntestazione - a.record));
  CONTROLLA(dopo.size() == qsizetype{nuovo} * kDimensioneSlot && dopo.startsWith(a.byte));
  CONTROLLA(dopo.mid(qsizetype{nuovo - 1} * kDimensioneSlot, definita.size()) == definita);
  Voce riletta;
  if (a.record < 1) {
    LeggiRecord(kArchivio, 1, riletta);
    CONTROLLA(riletta == Voce{QStringLiteral("Italiano"), QStringLiteral("Inglese"), QString()});
  }
  if (a.record < 2) {
    LeggiRecord(kArchivio, 2, riletta);
    CONTROLLA(riletta.Ita == u"0");
  }
  LeggiRecord(kArchivio, nuovo, riletta);
  CONTROLLA(riletta == nuova);
  // A count is made on a handle just opened.
  ChiudiFile(kArchivio);
  ApriFile(kArchivio, percorso);
  const Conteggio conteggio = ContaArchivio(kArchivio);
  CONTROLLA(conteggio.record == nuovo && conteggio.Nessuna() == a.danneggiati.isEmpty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
  const QString cartella = Fuzz::Cartella();
  const QString percorso = cartella + QStringLiteral("/quirlo.dat");
  const Atteso a =
      Analizza(QByteArray(reinterpret_cast<const char*>(dati), static_cast<qsizetype>(dimensione)));
  // Larger files only repeat what smaller ones show, more slowly.
  if (a.record > kRecordMassimi) return -1;
  Fuzz::ScriviFile(percorso, a.byte);

  // The checks catch the errors they expect; any other is a fault.
  try {
    ApriFile(kArchivio, percorso);
    ChiusuraHandle chiusura(kArchivio);
    CONTROLLA(RecordNelFile(kArchivio) == a.record && ByteResidui(kArchivio) == a.residui);
    CONTROLLA(!SolaLettura(kArchivio));
    ControllaConteggio(a);
    CONTROLLA(PosizioneFile(kArchivio) == a.record + 1);
    ControllaLettura(a);
    const int da = dimensione > 0 ? 1 + dati[0] % (a.record + 2) : 1;
    ControllaScansione(a, 1, -1);
    ControllaScansione(a, da, dimensione > 1 ? 1 + dati[1] % (a.record + 1) : -1);
    ControllaRicerche(a);
    ControllaEsportazione(a, cartella);
    CONTROLLA(Fuzz::LeggiFile(percorso) == a.byte);
    ControllaAggiunta(a, percorso);
    ControllaRiscrittura(a, percorso);
  } catch (const ErroreArchivio& e) {
    Fuzz::Fallito("errore inatteso", __FILE__, __LINE__, e.Messaggio());
  }
  return 0;
}
