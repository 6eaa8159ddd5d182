#include "search/CercaTermine.h"

#include <QDir>
#include <QStringList>
#include <array>

#include "dictionary/FileArchivio.h"
#include "dictionary/Modulo1.h"

using namespace Modulo1;

namespace {

constexpr int kArchivio = 1;

// A record missing from the file reads as three empty texts, which is what an
// all-zero slot decodes to.
constexpr Slot kSlotVuoto{};

// The upper-case form of every byte of the code page. Upper-casing maps each
// character on its own, so a field's upper-case form is the concatenation of
// its bytes' forms, and a field can be compared without building a string.
const std::array<QString, 256>& Maiuscole() {
  static const std::array<QString, 256> tabella = [] {
    std::array<QString, 256> t;
    for (int b = 0; b < 256; ++b)
      t[b] = QString(QChar(CarattereDaByte1252(static_cast<unsigned char>(b)))).toUpper();
    return t;
  }();
  return tabella;
}

QString Decodifica(const unsigned char* byte, int lunghezza) {
  QString testo(lunghezza, Qt::Uninitialized);
  char16_t* d = reinterpret_cast<char16_t*>(testo.data());
  for (int i = 0; i < lunghezza; ++i) d[i] = CarattereDaByte1252(byte[i]);
  return testo;
}

}  // namespace

bool UgualeInMaiuscolo(const unsigned char* byte, int lunghezza, const QString& maiuscolo) {
  // No byte upper-cases to nothing, so a longer field cannot match.
  if (lunghezza > maiuscolo.size()) return false;
  const std::array<QString, 256>& maiuscole = Maiuscole();
  const QChar* c = maiuscolo.constData();
  qsizetype p = 0;
  for (int i = 0; i < lunghezza; ++i) {
    const QString& m = maiuscole[byte[i]];
    if (p + m.size() > maiuscolo.size()) return false;
    for (QChar x : m)
      if (x != c[p++]) return false;
  }
  return p == maiuscolo.size();
}

EsitoRicerca CercaTermine(const QString& testo, Direzione direzione,
                          const std::function<void(const QString&)>& azioneRiga) {
  EsitoRicerca esito;
  NumRisultati = 0;
  const QString cercato = testo.toUpper();
  const bool itaIng = direzione == Direzione::ItaIng;
  const int ultimo = NumRecord;
  for (int r = 4; r <= ultimo; ++r) {
    const unsigned char* slot = LeggiSlot(kArchivio, r);
    if (!slot) slot = kSlotVuoto.data();
    if (!SlotBenFormato(slot)) {
      esito.recordDanneggiati.append(r);
      continue;
    }
    // Ita's length at 0 and its bytes at 2; Ing's length and bytes right after.
    const int lIta = LeggiLunghezza(slot);
    const unsigned char* ita = slot + 2;
    const int lIng = LeggiLunghezza(ita + lIta);
    const unsigned char* ing = ita + lIta + 2;
    const bool trovato =
        itaIng ? UgualeInMaiuscolo(ita, lIta, cercato) : UgualeInMaiuscolo(ing, lIng, cercato);
    if (!trovato) continue;
    // Decided before the match is counted: the table and the list stay in step.
    if (NumRisultati >= kRisultatiMassimi) {
      esito.troncata = true;
      break;
    }
    const QString elencato = itaIng ? Decodifica(ing, lIng) : Decodifica(ita, lIta);
    const int n = ++NumRisultati;
    azioneRiga(elencato);
    Risultati[n - 1].Testo = elencato;
    Risultati[n - 1].Record = r;
  }
  if (ultimo >= 4) {
    // The buffer ends as a record-by-record scan would leave it: on the last record.
    const unsigned char* slot = LeggiSlot(kArchivio, ultimo);
    VoceCorrente = Voce{};
    if (slot && SlotBenFormato(slot)) DecodificaVoce(slot, VoceCorrente);
  }
  return esito;
}

void TrovaRisultati(const QString& testo, const std::function<void(int)>& azione) {
  for (int i = 1; i <= NumRisultati; ++i)
    if (Risultati[i - 1].Testo == testo) azione(Risultati[i - 1].Record);
}

QString DescriviEsito(const EsitoRicerca& esito) {
  QStringList frasi;
  const QList<int>& danneggiati = esito.recordDanneggiati;
  if (!danneggiati.isEmpty()) {
    const QString elenco = ElencoRecord(danneggiati);
    const QString file = QDir::toNativeSeparators(PercorsoArchivio);
    frasi << (danneggiati.size() == 1
                  ? QStringLiteral(
                        "Il record %1 del file «%2» è danneggiato: la ricerca lo ha saltato.")
                        .arg(elenco, file)
                  : QStringLiteral(
                        "I record %1 del file «%2» sono danneggiati: la ricerca li ha saltati.")
                        .arg(elenco, file));
  }
  if (esito.troncata)
    frasi << QStringLiteral("Il termine ha più di %1 traduzioni: sono elencate solo le prime %1.")
                 .arg(kRisultatiMassimi);
  return frasi.join(QStringLiteral("\n\n"));
}
