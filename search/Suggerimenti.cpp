#include "search/Suggerimenti.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "dictionary/FileArchivio.h"
#include "dictionary/Voce.h"
#include "search/Forme.h"

namespace {

// A text with its accents taken off and upper-cased, as it is compared when
// accents do not count: "perché" and "Perche" both give "PERCHE".
QString Piegato(const QString& testo) {
  const QString scomposto = testo.normalized(QString::NormalizationForm_KD);
  QString senzaSegni;
  senzaSegni.reserve(scomposto.size());
  for (QChar c : scomposto)
    if (c.category() != QChar::Mark_NonSpacing) senzaSegni += c;
  return senzaSegni.toUpper();
}

// A byte of the code page folded as Piegato folds its character: one to a
// few characters ("ß" gives "SS").
struct Piega {
  std::array<char16_t, 4> c{};
  int n = 0;
};
constexpr int kPiegaMassima = 4;

// Every byte's fold, so that a field is folded byte by byte without decoding
// it first.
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

// A text a field may equal, and what it means when one does.
struct Candidato {
  int lato;           // the field: 0 Ita, 1 Ing
  QString piegato;    // compared first, accents aside
  QString maiuscolo;  // then, unless accents may differ, exactly
  ModoTrovato modo;   // for the text itself: decided by the comparison
  bool testoStesso;   // the typed text without spaces
  bool soloAccentato; // matches only a field that differs from it in accents
  QString forma;
  int ordine;         // its place in the order of the suggestions
};

struct Trovato {
  Suggerimento suggerimento;
  int ordine;
  int lato;
  int record;
};

}  // namespace

QString NomeModo(ModoTrovato modo) {
  switch (modo) {
    case ModoTrovato::Esatto:
      return QStringLiteral("esatto");
    case ModoTrovato::Spazi:
      return QStringLiteral("spazi");
    case ModoTrovato::Accenti:
      return QStringLiteral("accenti");
    case ModoTrovato::To:
      return QStringLiteral("to");
    case ModoTrovato::FormaBase:
      return QStringLiteral("forma base");
  }
  return {};
}

QList<Suggerimento> CercaSuggerimenti(int handle, int ultimo, const QString& testo,
                                      Direzione direzione, const TabellaForme* forme) {
  const QString senzaSpazi = testo.trimmed();
  if (senzaSpazi.isEmpty() || ultimo < kPrimaVoce) return {};
  const int latoCercato = direzione == Direzione::ItaIng ? 0 : 1;

  QList<Candidato> candidati;
  auto Aggiungi = [&](int lato, const QString& t, ModoTrovato modo, bool testoStesso,
                      const QString& forma) {
    if (t.isEmpty()) return;
    candidati.append({lato, Piegato(t), t.toUpper(), modo, testoStesso, false, forma,
                      static_cast<int>(candidati.size())});
  };
  for (int lato : {0, 1}) Aggiungi(lato, senzaSpazi, ModoTrovato::Spazi, true, {});
  // Without accents on the keyboard, "e'" and "perche'" stand for "è" and
  // "perché": the letters before the apostrophe, in a field that has an accent.
  const bool apostrofoPerAccento =
      senzaSpazi.size() >= 2 && senzaSpazi.endsWith(u'\'') &&
      QStringView(u"aeiouAEIOU").contains(senzaSpazi[senzaSpazi.size() - 2]);
  const QString senzaApostrofo = apostrofoPerAccento ? senzaSpazi.chopped(1) : QString();
  if (apostrofoPerAccento)
    for (int lato : {0, 1}) {
      Aggiungi(lato, senzaApostrofo, ModoTrovato::Accenti, false, {});
      candidati.last().soloAccentato = true;
    }
  // English verbs are listed both bare and with "to".
  const QString to = QStringLiteral("to ");
  const bool conTo = senzaSpazi.startsWith(to, Qt::CaseInsensitive);
  const QString senzaTo = conTo ? senzaSpazi.mid(to.size()).trimmed() : senzaSpazi;
  Aggiungi(1, conTo ? senzaTo : to + senzaSpazi, ModoTrovato::To, false, {});
  if (forme) {
    const QString cercato = senzaSpazi.toUpper();
    // An Italian word typed without its final accent ("puo") is looked up
    // with it too ("può"), as the form lists spell it.
    QStringList forma{senzaSpazi};
    const QString radice = apostrofoPerAccento ? senzaApostrofo : senzaSpazi;
    static const QHash<QChar, QString> accentate{{u'a', QStringLiteral("à")},
                                                 {u'e', QStringLiteral("èé")},
                                                 {u'i', QStringLiteral("ì")},
                                                 {u'o', QStringLiteral("ò")},
                                                 {u'u', QStringLiteral("ù")}};
    for (QChar vocale : accentate.value(radice.back().toLower()))
      forma << radice.chopped(1) + vocale;
    QStringList basi;
    for (const QString& f : forma)
      for (const QString& base : forme->Basi(LinguaForme::Italiano, f))
        if (!basi.contains(base)) basi << base;
    for (const QString& base : basi)
      if (base.toUpper() != cercato) Aggiungi(0, base, ModoTrovato::FormaBase, false, senzaSpazi);
    for (const QString& base : forme->Basi(LinguaForme::Inglese, senzaTo)) {
      if (base.toUpper() == cercato) continue;
      Aggiungi(1, base, ModoTrovato::FormaBase, false, senzaSpazi);
      Aggiungi(1, to + base, ModoTrovato::FormaBase, false, senzaSpazi);
    }
  }

  // A field is folded only when its length and its first character could
  // make a candidate of its side: most fields end there, which keeps this scan
  // close to the search's own cost.
  struct Lato {
    int minimo = INT_MAX;  // folded lengths of its candidates
    int massimo = 0;
    QList<char16_t> iniziali;
  };
  std::array<Lato, 2> lati;
  for (const Candidato& c : candidati) {
    Lato& l = lati[c.lato];
    l.minimo = qMin(l.minimo, static_cast<int>(c.piegato.size()));
    l.massimo = qMax(l.massimo, static_cast<int>(c.piegato.size()));
    if (!l.iniziali.contains(c.piegato.front().unicode())) l.iniziali << c.piegato.front().unicode();
  }
  const std::array<Piega, 256>& piegati = PiegatiPerByte();
  QList<Trovato> trovati;
  std::array<char16_t, kTestoMassimo * kPiegaMassima> campoPiegato;
  ScorriRecord(handle, kPrimaVoce, [&](const RecordGrezzo& r) {
    if (r.numero > ultimo) return false;
    if (r.danneggiato) return true;
    for (int lato : {0, 1}) {
      const CampoGrezzo& campo = r.campi[lato];
      const Lato& l = lati[lato];
      // Every byte folds to at least one character and at most kPiegaMassima.
      if (campo.lunghezza == 0 || campo.lunghezza > l.massimo || campo.lunghezza > kTestoMassimo ||
          campo.lunghezza * kPiegaMassima < l.minimo ||
          !l.iniziali.contains(piegati[campo.byte[0]].c[0]))
        continue;
      int n = 0;
      for (int i = 0; i < campo.lunghezza; ++i) {
        const Piega& p = piegati[campo.byte[i]];
        for (int k = 0; k < p.n; ++k) campoPiegato[n++] = p.c[k];
      }
      for (const Candidato& c : candidati) {
        if (c.lato != lato || c.piegato.size() != n ||
            std::memcmp(c.piegato.utf16(), campoPiegato.data(), n * sizeof(char16_t)) != 0)
          continue;
        const bool uguale = UgualeInMaiuscolo(campo.byte, campo.lunghezza, c.maiuscolo);
        ModoTrovato modo = c.modo;
        if (c.soloAccentato) {
          if (uguale) continue;
        } else if (c.testoStesso) {
          modo = !uguale ? ModoTrovato::Accenti
                         : (senzaSpazi == testo ? ModoTrovato::Esatto : ModoTrovato::Spazi);
        } else if (!uguale) {
          continue;
        }
        // The text as typed in the searched direction is what found nothing.
        if (modo == ModoTrovato::Esatto && lato == latoCercato) continue;
        const Direzione suaDirezione = lato == 0 ? Direzione::ItaIng : Direzione::IngIta;
        trovati.append({{campo.Testo(), suaDirezione, modo, c.forma}, c.ordine, lato, r.numero});
      }
    }
    return true;
  });

  std::stable_sort(trovati.begin(), trovati.end(), [&](const Trovato& a, const Trovato& b) {
    const auto Chiave = [&](const Trovato& t) {
      return std::make_tuple(static_cast<int>(t.suggerimento.modo), t.ordine,
                             t.lato != latoCercato, t.record);
    };
    return Chiave(a) < Chiave(b);
  });
  QList<Suggerimento> suggerimenti;
  QSet<QString> offerti;
  for (const Trovato& t : trovati) {
    const QString chiave = QString::number(t.lato) + t.suggerimento.termine.toUpper();
    if (offerti.contains(chiave)) continue;
    offerti.insert(chiave);
    suggerimenti.append(t.suggerimento);
    if (suggerimenti.size() == kSuggerimentiMassimi) break;
  }
  return suggerimenti;
}

QString DescriviSuggerimento(const Suggerimento& s) {
  const QString termine = QStringLiteral("«%1»").arg(s.termine);
  switch (s.modo) {
    case ModoTrovato::Esatto:
      return QStringLiteral("%1, nell'altra direzione").arg(termine);
    case ModoTrovato::Spazi:
      return QStringLiteral("%1, senza gli spazi intorno").arg(termine);
    case ModoTrovato::Accenti:
      return QStringLiteral("%1, con altri accenti").arg(termine);
    case ModoTrovato::To:
      return s.termine.startsWith(QStringLiteral("to "), Qt::CaseInsensitive)
                 ? QStringLiteral("%1, con «to»").arg(termine)
                 : QStringLiteral("%1, senza «to»").arg(termine);
    case ModoTrovato::FormaBase:
      return QStringLiteral("%1, forma base di «%2»").arg(termine, s.forma);
  }
  return termine;
}
