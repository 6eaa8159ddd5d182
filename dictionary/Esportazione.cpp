#include "dictionary/Esportazione.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <cmath>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"
#include "dictionary/Modulo1.h"
#include "dictionary/Voce.h"

namespace {

constexpr int kRecordSpedite = 2;  // header record whose Ita holds the shipped count

bool Spazio(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool Cifra(QChar c) { return c >= u'0' && c <= u'9'; }

QString Nativo(const QString& percorso) { return QDir::toNativeSeparators(percorso); }

// Why the new file could not be written, in plain words where they can be told.
QString Motivo(const QSaveFile& file) {
  const QFileInfo info(file.fileName());
  if (info.isDir()) return QStringLiteral("al suo posto c'è una cartella");
  if (info.exists() && !info.isWritable()) return QStringLiteral("il file è protetto da scrittura");
  const QFileInfo cartella(info.absolutePath());
  if (!cartella.isDir()) return QStringLiteral("la cartella non esiste");
  if (!cartella.isWritable()) return QStringLiteral("nella cartella non si possono creare file");
  return file.errorString();
}

// Writes the export beside the old one; the old file is replaced only by the
// final rename, and the destructor discards the new one on any throw.
void Copia(int archivio, int primo, int ultimo, const QString& percorsoExport) {
  QSaveFile file(percorsoExport);
  if (!file.open(QIODevice::WriteOnly))
    throw ErroreArchivio(QStringLiteral("Impossibile creare il file «%1»: %2.")
                             .arg(Nativo(percorsoExport), Motivo(file)));
  Voce voce;
  for (int i = primo; i <= ultimo; ++i) {
    LeggiRecord(archivio, i, voce);
    Slot slot{};
    CodificaVoce(voce, slot);
    if (file.write(reinterpret_cast<const char*>(slot.data()), kDimensioneSlot) != kDimensioneSlot)
      throw ErroreArchivio(QStringLiteral("Impossibile scrivere il file «%1»: %2.")
                               .arg(Nativo(percorsoExport), Motivo(file)));
  }
  if (!file.commit())
    throw ErroreArchivio(QStringLiteral("Impossibile sostituire il file «%1» con quello nuovo: %2.")
                             .arg(Nativo(percorsoExport), Motivo(file)));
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

int EsportaVociAggiunte(int archivio, const QString& percorsoExport) {
  Voce record2;
  LeggiRecord(archivio, kRecordSpedite, record2);
  const double base = NumeroIniziale(record2.Ita);
  // A negative or fractional count would start the copy inside the header or
  // between records: refuse before touching any file.
  if (!std::isfinite(base) || base < 0 || std::floor(base) != base)
    throw ErroreArchivio(
        QStringLiteral("Il record 2 del dizionario «%1» non contiene un numero valido di voci "
                       "distribuite, ma «%2». Nessuna voce è stata esportata e nessun file è "
                       "stato modificato.")
            .arg(Nativo(PercorsoFile(archivio)), record2.Ita));
  const double primo = base + kRecordIntestazione + 1;
  if (Modulo1::NumRecord < primo) return 0;
  // primo is whole and at most NumRecord here, so it fits an int.
  const int da = static_cast<int>(primo);
  const int a = Modulo1::NumRecord;
  try {
    Copia(archivio, da, a, percorsoExport);
  } catch (const ErroreArchivio& errore) {
    throw ErroreArchivio(QStringLiteral("Esportazione non riuscita. %1\n\nNessuna voce è stata "
                                        "esportata: un file «%2» già presente è rimasto com'era.")
                             .arg(errore.Messaggio(), Nativo(percorsoExport)));
  }
  return a - da + 1;
}
