#include "search/CercaTermine.h"

#include <QStringList>
#include <algorithm>
#include <array>

#include "dictionary/FileArchivio.h"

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

FormeDeiByte::FormeDeiByte(const std::array<QString, 256>& forme) : forme_(forme) {
  for (int b = 0; b < 256; ++b) {
    const QString& f = forme_[b];
    Q_ASSERT(!f.isEmpty());
    if (f.size() == 1)
      singola_.set(f[0].unicode());
    else if (!lunghe_.contains(f)) {
      lunghe_.append(f);
      iniziLunghe_.set(f[0].unicode());
    }
    perIniziale_[f[0].unicode()].append(static_cast<unsigned char>(b));
  }
}

namespace {

using Maschera = std::array<quint64, 4>;

// The lengths one byte longer; past 255 they are dropped, as no field is.
Maschera UnoInPiu(const Maschera& m) {
  return {m[0] << 1, m[1] << 1 | m[0] >> 63, m[2] << 1 | m[1] >> 63, m[3] << 1 | m[2] >> 63};
}

void Unisci(Maschera& a, const Maschera& b) {
  for (int i = 0; i < 4; ++i) a[i] |= b[i];
}

}  // namespace

void FiltroCampi::Aggiungi(const QString& testo) {
  const FormeDeiByte& f = *forme_;
  if (testo.isEmpty()) {
    for (Maschera& m : lunghezze_) m[0] |= 1;
    return;
  }
  // dopo[p]: the numbers of bytes whose forms spell testo from p to its end.
  const qsizetype n = testo.size();
  QList<Maschera> dopo(n + 1, Maschera{});
  dopo[n][0] = 1;
  const char16_t* c = reinterpret_cast<const char16_t*>(testo.constData());
  for (qsizetype p = n - 1; p >= 1; --p) {
    if (f.singola_.test(c[p])) Unisci(dopo[p], UnoInPiu(dopo[p + 1]));
    if (!f.iniziLunghe_.test(c[p])) continue;
    for (const QString& lunga : f.lunghe_)
      if (lunga.size() <= n - p && std::equal(lunga.cbegin(), lunga.cend(), c + p))
        Unisci(dopo[p], UnoInPiu(dopo[p + lunga.size()]));
  }
  const auto iniziale = f.perIniziale_.constFind(c[0]);
  if (iniziale == f.perIniziale_.cend()) return;
  for (unsigned char b : *iniziale) {
    const QString& forma = f.forme_[b];
    if (forma.size() <= n && std::equal(forma.cbegin(), forma.cend(), c))
      Unisci(lunghezze_[b], UnoInPiu(dopo[forma.size()]));
  }
}

const FormeDeiByte& MaiuscoleDeiByte() {
  static const FormeDeiByte forme(Maiuscole());
  return forme;
}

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

int PrefissoInMaiuscolo(const unsigned char* byte, int lunghezza, const QString& maiuscolo) {
  const std::array<QString, 256>& maiuscole = Maiuscole();
  const QChar* c = maiuscolo.constData();
  qsizetype p = 0;
  int i = 0;
  for (; i < lunghezza && p < maiuscolo.size(); ++i) {
    const QString& m = maiuscole[byte[i]];
    if (p + m.size() > maiuscolo.size()) return -1;
    for (QChar x : m)
      if (x != c[p++]) return -1;
  }
  return p == maiuscolo.size() ? i : -1;
}

EsitoRicerca CercaTermine(int handle, int ultimo, const QString& testo, Direzione direzione) {
  return CercaTermine(handle, ultimo, testo, direzione, SguardoRecord{});
}

EsitoRicerca CercaTermine(int handle, int ultimo, const QString& testo, Direzione direzione,
                          const SguardoRecord& sguardo) {
  EsitoRicerca esito;
  const QString cercato = testo.toUpper();
  const int confrontato = direzione == Direzione::ItaIng ? 0 : 1;
  const int elencato = 1 - confrontato;
  if (ultimo < kPrimaVoce) return esito;
  // One look at a field's first byte rules out nearly every record, for the
  // search and for the second look alike: bit 1, the byte's upper-case form
  // begins the search text; bit 2, the second look wants fields beginning so.
  // A zero-length field's byte pointer still points inside its slot, and only
  // an empty search text matches it.
  const std::array<QString, 256>& maiuscole = Maiuscole();
  std::array<unsigned char, 256> primoByte{};
  int espansione = 1;  // the most characters one byte upper-cases to
  for (int b = 0; b < 256; ++b) {
    const QString& m = maiuscole[b];
    espansione = qMax(espansione, static_cast<int>(m.size()));
    if (cercato.isEmpty() || cercato.startsWith(m)) primoByte[b] |= 1;
    if (sguardo.filtro && sguardo.filtro->AmmetteIniziale(static_cast<unsigned char>(b)))
      primoByte[b] |= 2;
  }
  const int corto = static_cast<int>((cercato.size() + espansione - 1) / espansione);
  const int lungo = static_cast<int>(cercato.size());
  // Decided before the match is counted: the rows stop at the table's size.
  auto Trovato = [&](int record, const QString& riga) {
    if (esito.righe.size() >= kRisultatiMassimi) {
      esito.troncata = true;
      return false;
    }
    esito.righe.append({riga, record});
    return true;
  };
  bool ultimoVisto = false;
  const int visto = ScorriRecord(handle, kPrimaVoce, ultimo, [&](const RecordGrezzo& r) {
    if (r.numero == ultimo) {
      esito.ultimoLetto = r.Decodifica();
      ultimoVisto = true;
    }
    if (r.danneggiato) {
      esito.recordDanneggiati.append(r.numero);
      return true;
    }
    const CampoGrezzo& campo = r.campi[confrontato];
    const unsigned char segno = primoByte[campo.byte[0]];
    if (segno == 0) return true;
    if ((segno & 2) && sguardo.filtro->Ammette(campo.byte, campo.lunghezza)) sguardo.esamina(r);
    if (!(segno & 1) || campo.lunghezza < corto || campo.lunghezza > lungo ||
        !UgualeInMaiuscolo(campo.byte, campo.lunghezza, cercato))
      return true;
    return Trovato(r.numero, r.campi[elencato].Testo());
  });
  // Records counted but no longer in the file read as three empty texts,
  // which only an empty search text matches.
  if (!esito.troncata && cercato.isEmpty())
    for (int r = visto + 1; r <= ultimo && Trovato(r, QString()); ++r) {
    }
  // A scan cut short by a full table still leaves the last record in the buffer.
  if (!ultimoVisto && esito.troncata)
    ScorriRecord(handle, ultimo, ultimo, [&](const RecordGrezzo& r) {
      esito.ultimoLetto = r.Decodifica();
      return false;
    });
  return esito;
}
