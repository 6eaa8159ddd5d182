#include "dictionary/Voce.h"

#include "dictionary/ErroreArchivio.h"

namespace {

// Bytes 80 to 9F; the undefined ones map to the control character of the same value.
constexpr char16_t kDa80A9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Where the character stands, as the sentence of the message needs it.
const char* DoveCampo(int campo) {
  switch (campo) {
    case 0:
      return "nel primo termine";
    case 1:
      return "nel secondo termine";
    default:
      return "nella nota";
  }
}

// Appends the code-page bytes of `testo` to `out`, counting them in `usati`;
// throws on the first character the code page cannot hold.
void ConvertiCampo(const QString& testo, int campo,
                   std::array<unsigned char, 3 * kDimensioneSlot>& out, int& usati) {
  if (const std::optional<char32_t> estraneo = CarattereNonRappresentabile(testo))
    throw ErroreArchivio(
        QStringLiteral("Il carattere %1 %2 non può essere salvato nel dizionario, che usa solo "
                       "i caratteri dell'alfabeto latino occidentale. Sostituite o togliete "
                       "quel carattere.")
            .arg(DescriviCarattere(*estraneo), QString::fromLatin1(DoveCampo(campo))),
        ErroreArchivio::Causa::NonRappresentabile);
  for (QChar q : testo) {
    // Counting past the buffer is harmless: the total is checked after all three fields.
    if (usati < static_cast<int>(out.size()))
      out[usati] = static_cast<unsigned char>(ByteDaCarattere1252(q.unicode()));
    ++usati;
  }
}

}  // namespace

char16_t CarattereDaByte1252(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F) return kDa80A9F[b - 0x80];
  return b;
}

std::optional<char32_t> CarattereNonRappresentabile(const QString& testo) {
  for (qsizetype i = 0; i < testo.size(); ++i) {
    const QChar q = testo.at(i);
    if (ByteDaCarattere1252(q.unicode()) >= 0) continue;
    if (q.isHighSurrogate() && i + 1 < testo.size() && testo.at(i + 1).isLowSurrogate())
      return QChar::surrogateToUcs4(q, testo.at(i + 1));
    return q.unicode();
  }
  return std::nullopt;
}

QString DescriviCarattere(char32_t codice) {
  return QStringLiteral("«%1» (U+%2)")
      .arg(QString::fromUcs4(&codice, 1),
           QString::number(static_cast<uint>(codice), 16).toUpper().rightJustified(4, u'0'));
}

int ByteDaCarattere1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i)
    if (kDa80A9F[i] == c) return 0x80 + i;
  return -1;
}

void CodificaVoce(const Voce& voce, Slot& slot) {
  const QString* campi[kCampi] = {&voce.Ita, &voce.Ing, &voce.Nota};
  std::array<unsigned char, 3 * kDimensioneSlot> byte{};
  int fine[kCampi] = {};
  int usati = 0;
  for (int c = 0; c < kCampi; ++c) {
    ConvertiCampo(*campi[c], c, byte, usati);
    fine[c] = usati;
  }
  if (usati > kTestoMassimo) {
    QString messaggio = QStringLiteral(
                            "Il testo è troppo lungo: i due termini e la nota occupano insieme %1 "
                            "caratteri, ma una voce del dizionario ne contiene al massimo %2. "
                            "Accorciate i termini o la nota di almeno %3.")
                            .arg(usati)
                            .arg(kTestoMassimo)
                            .arg(usati - kTestoMassimo == 1
                                     ? QStringLiteral("1 carattere")
                                     : QStringLiteral("%1 caratteri").arg(usati - kTestoMassimo));
    // An editor shows a line break as one character: without this the count
    // above would not match what the user sees.
    if (voce.Nota.contains(QStringLiteral("\r\n")))
      messaggio += QStringLiteral(" Nel conto, ogni a capo della nota vale due caratteri.");
    throw ErroreArchivio(messaggio, ErroreArchivio::Causa::TroppoLungo);
  }
  int p = 0;
  int inizio = 0;
  for (int c = 0; c < kCampi; ++c) {
    const int lunghezza = fine[c] - inizio;
    slot[p++] = static_cast<unsigned char>(lunghezza & 0xFF);
    slot[p++] = static_cast<unsigned char>(lunghezza >> 8);
    for (int i = inizio; i < fine[c]; ++i) slot[p++] = byte[i];
    inizio = fine[c];
  }
}

bool SlotBenFormato(const unsigned char* slot) {
  std::array<int, kCampi> lunghezze;
  return LeggiLunghezze(slot, lunghezze);
}

QString DecodificaTesto(const unsigned char* byte, int lunghezza) {
  QString testo(lunghezza, Qt::Uninitialized);
  char16_t* d = reinterpret_cast<char16_t*>(testo.data());
  for (int i = 0; i < lunghezza; ++i) d[i] = CarattereDaByte1252(byte[i]);
  return testo;
}

void DecodificaVoce(const unsigned char* slot, Voce& voce) {
  QString* campi[kCampi] = {&voce.Ita, &voce.Ing, &voce.Nota};
  int p = 0;
  for (int c = 0; c < kCampi; ++c) {
    const int lunghezza = LeggiLunghezza(slot + p);
    p += kByteLunghezza;
    *campi[c] = DecodificaTesto(slot + p, lunghezza);
    p += lunghezza;
  }
}
