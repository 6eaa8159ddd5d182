// The table of word forms opened from any bytes: it opens exactly when its
// header says a table, and a lookup answers only with bases that a line of
// the file gives for the form, each once, never reading outside the file.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "search/Forme.h"
#include "tests/fuzz/SupportoFuzz.h"

namespace {

// Whether the bytes start as a table does and end with a line feed, from
// the format alone.
bool IntestazioneValida(const QByteArray& byte) {
  const QByteArray magia = QByteArray(kMagiaTabellaForme) + '\n';
  if (!byte.startsWith(magia) || !byte.endsWith('\n')) return false;
  const qsizetype fine = byte.indexOf('\n', magia.size());
  const QByteArray cifre = byte.mid(magia.size(), fine - magia.size());
  if (fine < 0 || cifre.isEmpty() || cifre.size() > 19) return false;
  for (const char c : cifre)
    if (c < '0' || c > '9') return false;
  bool ok = false;
  const qulonglong indice = cifre.toULongLong(&ok);
  return ok && indice <= qulonglong(byte.size() - fine - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
  if (dimensione > 1 << 16) return -1;
  const QByteArray byte(reinterpret_cast<const char*>(dati), static_cast<qsizetype>(dimensione));
  const QString percorso = Fuzz::Cartella() + QStringLiteral("/") + kNomeTabellaForme;
  Fuzz::ScriviFile(percorso, byte);
  const auto tabella = TabellaForme::Apri(percorso);
  CONTROLLA(bool(tabella) == IntestazioneValida(byte));
  if (!tabella) return 0;

  // The forms the file's lines name, a few that it may not, and some longer.
  QList<QByteArray> forme{"a", "cani", "\xc3\xa8", "zzz"};
  for (const QByteArray& riga : byte.split('\n')) {
    const QList<QByteArray> campi = riga.split('\t');
    if (campi.size() >= 2 && !campi[1].isEmpty() && forme.size() < 40)
      forme << campi[1] << campi[1] + 'x';
  }
  for (const QByteArray& forma : forme)
    for (const LinguaForme lingua : {LinguaForme::Italiano, LinguaForme::Inglese}) {
      const QString testo = QString::fromUtf8(forma);
      QStringList basi = tabella->Basi(lingua, testo);
      if (basi.isEmpty()) continue;
      const QByteArray chiave = QByteArray(lingua == LinguaForme::Italiano ? "\ni\t" : "\ne\t") +
                                testo.toLower().toUtf8() + '\t';
      CONTROLLA_SPIEGA(byte.contains(chiave), basi.join(u'|'));
      for (const QString& b : basi)
        CONTROLLA(!b.isEmpty() && !b.contains(u'\t') && !b.contains(u'\n'));
      CONTROLLA(basi.removeDuplicates() == 0);
    }
  return 0;
}
