#include "search/CercaTermine.h"

#include <QStringList>
#include <array>

#include "dictionary/FileArchivio.h"
#include "dictionary/Modulo1.h"

using namespace Modulo1;

namespace {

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
  const int confrontato = direzione == Direzione::ItaIng ? 0 : 1;
  const int elencato = 1 - confrontato;
  const int ultimo = NumRecord;
  if (ultimo < kPrimaVoce) return esito;
  // Decided before the match is counted: the table and the list stay in step.
  auto Trovato = [&](int record, const QString& riga) {
    if (NumRisultati >= kRisultatiMassimi) {
      esito.troncata = true;
      return false;
    }
    const int n = ++NumRisultati;
    azioneRiga(riga);
    Risultati[n - 1].Testo = riga;
    Risultati[n - 1].Record = record;
    return true;
  };
  const int visto = ScorriRecord(kArchivio, kPrimaVoce, [&](const RecordGrezzo& r) {
    if (r.numero > ultimo) return false;
    if (r.danneggiato) {
      esito.recordDanneggiati.append(r.numero);
      return true;
    }
    const CampoGrezzo& campo = r.campi[confrontato];
    if (!UgualeInMaiuscolo(campo.byte, campo.lunghezza, cercato)) return true;
    return Trovato(r.numero, r.campi[elencato].Testo());
  });
  // Records counted but no longer in the file read as three empty texts,
  // which only an empty search text matches.
  if (!esito.troncata && cercato.isEmpty())
    for (int r = visto + 1; r <= ultimo && Trovato(r, QString()); ++r) {
    }

  // The buffer ends as a record-by-record scan would leave it: on the last record.
  VoceCorrente = Voce{};
  ScorriRecord(kArchivio, ultimo, [](const RecordGrezzo& r) {
    VoceCorrente = r.Decodifica();
    return false;
  });
  return esito;
}

void TrovaRisultati(const QString& testo, const std::function<void(int)>& azione) {
  for (int i = 1; i <= NumRisultati; ++i)
    if (Risultati[i - 1].Testo == testo) azione(Risultati[i - 1].Record);
}

QString DescriviEsito(const EsitoRicerca& esito) {
  QStringList frasi;
  const QString danni = AvvisoDanni(PercorsoArchivio, esito.recordDanneggiati);
  if (!danni.isEmpty()) frasi << danni;
  if (esito.troncata)
    frasi << QStringLiteral("Il termine ha più di %1 traduzioni: sono elencate solo le prime %1.")
                 .arg(kRisultatiMassimi);
  return frasi.join(QStringLiteral("\n\n"));
}
