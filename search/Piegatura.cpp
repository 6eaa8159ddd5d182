/*
 * Folds text by splitting off accents, dropping them and upper-casing; the byte table is filled
 * through the same function, so both ways of folding compare alike.
 */
#include "search/Piegatura.h"

#include "dictionary/Voce.h"

QString Piegato(const QString& testo) {
  // Compatibility decomposition turns "é" into "e" plus a droppable mark, and also "…" into three
  // full stops.
  const QString scomposto = testo.normalized(QString::NormalizationForm_KD);
  QString senzaSegni;
  senzaSegni.reserve(scomposto.size());
  for (QChar c : scomposto)
    if (c.category() != QChar::Mark_NonSpacing) senzaSegni += c;
  return senzaSegni.toUpper();
}

const std::array<Piega, 256>& PiegatiPerByte() {
  static const std::array<Piega, 256> tabella = [] {
    std::array<Piega, 256> t;
    for (int b = 0; b < 256; ++b) {
      const QString c(QChar(CarattereDaByte1252(static_cast<unsigned char>(b))));
      QString p = Piegato(c);
      if (p.isEmpty()) p = c.toUpper();  // a lone mark stays a character
      t[b].n = static_cast<int>(qMin<qsizetype>(p.size(), kPiegaMassima));
      for (int i = 0; i < t[b].n; ++i) t[b].c[i] = p[i].unicode();
    }
    return t;
  }();
  return tabella;
}
