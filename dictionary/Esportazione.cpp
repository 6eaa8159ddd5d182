#include "dictionary/Esportazione.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <vector>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"
#include "dictionary/FileIntero.h"
#include "dictionary/Voce.h"

namespace {

bool Spazio(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool Cifra(QChar c) { return c >= u'0' && c <= u'9'; }

// Bytes encoded and written at a time: 512 slots.
constexpr size_t kByteBlocco = size_t{512} * kDimensioneSlot;

// Writes the export whole or not at all (FileIntero): at any moment the
// export is the old file or the whole new one.
void Copia(int archivio, int primo, int ultimo, const QString& percorsoExport) {
  FileIntero file(percorsoExport);
  std::vector<unsigned char> blocco;
  blocco.reserve(kByteBlocco);
  Voce voce;
  for (int i = primo; i <= ultimo; ++i) {
    LeggiRecord(archivio, i, voce);
    Slot slot{};
    CodificaVoce(voce, slot);
    blocco.insert(blocco.end(), slot.begin(), slot.end());
    if (i == ultimo || blocco.size() == kByteBlocco) {
      file.Scrivi(blocco.data(), blocco.size());
      blocco.clear();
    }
  }
  file.Sostituisci();
}

// An export that failed before the new file took the old one's place.
ErroreArchivio Fallita(const ErroreArchivio& errore, const QString& percorsoExport) {
  return ErroreArchivio(QStringLiteral("Esportazione non riuscita. %1\n\nNessuna voce è stata "
                                       "esportata: un file «%2» già presente è rimasto com'era.")
                            .arg(errore.Messaggio(), PercorsoNativo(percorsoExport)),
                        errore.Motivo());
}

}  // namespace

double NumeroIniziale(const QString& testo) {
  QString compatto;
  for (QChar c : testo)
    if (!Spazio(c)) compatto += c;
  QString numero;
  qsizetype i = 0;
  if (i < compatto.size() && (compatto[i] == u'+' || compatto[i] == u'-')) numero += compatto[i++];
  bool cifre = false;
  auto PrendiCifre = [&] {
    for (; i < compatto.size() && Cifra(compatto[i]); ++i) {
      numero += compatto[i];
      cifre = true;
    }
  };
  PrendiCifre();
  if (i < compatto.size() && compatto[i] == u'.') {
    numero += compatto[i++];
    PrendiCifre();
  }
  if (!cifre) return 0;
  // Out of a double's range this gives an infinity.
  return QLocale::c().toDouble(numero);
}

std::optional<double> VociDistribuite(const Voce& record2) {
  const double n = NumeroIniziale(record2.Ita);
  if (!std::isfinite(n) || n < 0 || std::floor(n) != n) return std::nullopt;
  return n;
}

std::optional<int> PrimaVoceAggiunta(const Voce& record2) {
  const std::optional<double> base = VociDistribuite(record2);
  if (!base) return std::nullopt;
  return static_cast<int>(std::min<double>(*base + kPrimaVoce, kRecordMassimi + 1));
}

int EsportaVociAggiunte(int archivio, int ultimo, const QString& percorsoExport) {
  Voce record2;
  LeggiRecord(archivio, kRecordSpedite, record2);
  const std::optional<double> base = VociDistribuite(record2);
  // Refused before any file is touched.
  if (!base)
    throw ErroreArchivio(
        QStringLiteral("Il record 2 del dizionario «%1» non contiene un numero valido di voci "
                       "distribuite, ma «%2». Nessuna voce è stata esportata e nessun file è "
                       "stato modificato.")
            .arg(PercorsoNativo(PercorsoFile(archivio)), record2.Ita),
        ErroreArchivio::Causa::Danneggiato);
  const double primo = *base + kRecordIntestazione + 1;
  if (ultimo < primo) return 0;
  // primo is whole and at most ultimo here, so it fits an int.
  const int da = static_cast<int>(primo);
  const int a = ultimo;
  try {
    Copia(archivio, da, a, percorsoExport);
  } catch (const ErroreScrittura& errore) {
    if (errore.Fase() != ErroreScrittura::Passo::SalvataggioCartella)
      throw Fallita(errore, percorsoExport);
    throw ErroreArchivio(QStringLiteral("Esportazione non riuscita. %1\n\nRipetete l'esportazione "
                                        "quando il disco funziona di nuovo.")
                             .arg(errore.Messaggio()),
                         errore.Motivo());
  } catch (const ErroreArchivio& errore) {
    throw Fallita(errore, percorsoExport);
  }
  return a - da + 1;
}
