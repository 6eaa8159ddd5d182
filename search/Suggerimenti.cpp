#include "search/Suggerimenti.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#include "dictionary/FileArchivio.h"
#include "dictionary/Voce.h"
#include "search/Forme.h"
#include "search/Piegatura.h"

namespace {

// The same folds as forms of the bytes, for the scan's filter.
const FormeDeiByte& PiegheDeiByte() {
  static const FormeDeiByte forme = [] {
    const std::array<Piega, 256>& piegati = PiegatiPerByte();
    std::array<QString, 256> t;
    for (int b = 0; b < 256; ++b)
      t[b] = QString(reinterpret_cast<const QChar*>(piegati[b].c.data()), piegati[b].n);
    return FormeDeiByte(t);
  }();
  return forme;
}

// A text a field may equal, and what it means when one does.
struct Candidato {
  int lato;           // the field: 0 Ita, 1 Ing
  QString piegato;    // compared first, accents aside
  QString maiuscolo;  // then, unless accents may differ, exactly
  ModoTrovato modo;   // for the text itself: decided by the comparison
  bool testoStesso;   // the typed text without spaces, or without punctuation
  bool soloAccentato; // matches only a field that differs from it in accents
  QString forma;
  TipoForma tipo;
  bool senzaPunteggiatura;
  bool cambiaLettere;  // made from the text with a letter changed
  int ordine;          // its place in the order of the suggestions
};

struct Trovato {
  Suggerimento suggerimento;
  int ordine;
  int lato;
  int record;
  bool cambiaLettere;
};

// Taken off around a pasted text: quotes of every kind, brackets, ellipses,
// sentence punctuation and the marks of plain-text emphasis (*never*,
// _stupid_). Hyphens stay: they belong to words.
bool SegnoIntorno(QChar c) {
  static const QString segni = QStringLiteral("«»\"“”‘’'„‹›()[]{}….,;:!?¿¡*_");
  return c.isSpace() || segni.contains(c);
}

// The text without what SegnoIntorno takes off before and after it. A closing
// apostrophe stays unless an opening one was taken off: it ends an elided
// word (dell') or stands for an accent (perche').
QString SenzaPunteggiatura(const QString& testo) {
  qsizetype inizio = 0;
  qsizetype fine = testo.size();
  bool apostrofoAperto = false;
  for (; inizio < fine && SegnoIntorno(testo[inizio]); ++inizio)
    apostrofoAperto = apostrofoAperto || testo[inizio] == u'\'' || testo[inizio] == u'‘' ||
                      testo[inizio] == u'’';
  for (; fine > inizio && SegnoIntorno(testo[fine - 1]); --fine)
    if ((testo[fine - 1] == u'\'' || testo[fine - 1] == u'’') && !apostrofoAperto) break;
  return testo.mid(inizio, fine - inizio);
}

// The elided words a text may begin with, and the verbs c' goes with.
const QStringList& Elisioni() {
  static const QStringList elisioni{
      QStringLiteral("quell'"), QStringLiteral("quest'"), QStringLiteral("dell'"),
      QStringLiteral("nell'"),  QStringLiteral("dall'"),  QStringLiteral("sull'"),
      QStringLiteral("coll'"),  QStringLiteral("all'"),   QStringLiteral("un'"),
      QStringLiteral("l'"),     QStringLiteral("c'"),     QStringLiteral("d'"),
      QStringLiteral("s'"),     QStringLiteral("m'"),     QStringLiteral("t'"),
      QStringLiteral("v'"),     QStringLiteral("n'"),     QStringLiteral("quand'"),
      QStringLiteral("com'"),   QStringLiteral("dov'"),   QStringLiteral("anch'"),
      QStringLiteral("cos'"),   QStringLiteral("tutt'"),  QStringLiteral("quant'")};
  return elisioni;
}

// An English contraction taken apart: the word it is attached to and the
// words its ending stands for ("we're": we; be). False when `testo` is none.
bool Contrazione(const QString& testo, QString* prima, QStringList* parole) {
  if (testo.contains(u' ')) return false;
  const QString t = testo.toLower();
  if (t.size() > 3 && t.endsWith(QStringLiteral("n't"))) {
    static const QHash<QString, QString> irregolari{{QStringLiteral("wo"), QStringLiteral("will")},
                                                    {QStringLiteral("ca"), QStringLiteral("can")},
                                                    {QStringLiteral("sha"), QStringLiteral("shall")}};
    const QString radice = testo.chopped(3);
    *prima = irregolari.value(radice.toLower(), radice);
    *parole = {QStringLiteral("not")};
    return true;
  }
  if (t.size() > 2 && t.endsWith(QStringLiteral("s'"))) {  // the dogs' bones
    *prima = testo.chopped(1);
    *parole = {};
    return true;
  }
  const qsizetype apostrofo = t.lastIndexOf(u'\'');
  if (apostrofo <= 0) return false;
  const QString fine = t.mid(apostrofo + 1);
  *prima = testo.left(apostrofo);
  static const QHash<QString, QStringList> finali{
      {QStringLiteral("m"), {QStringLiteral("be")}},
      {QStringLiteral("re"), {QStringLiteral("be")}},
      {QStringLiteral("ve"), {QStringLiteral("have")}},
      {QStringLiteral("ll"), {QStringLiteral("will")}},
      {QStringLiteral("d"), {QStringLiteral("would"), QStringLiteral("had")}}};
  if (finali.contains(fine)) {
    *parole = finali.value(fine);
    return true;
  }
  if (fine != u's') return false;
  // "it's" is "it is"; after a noun, 's is its possessive (the dog's bowl).
  static const QStringList pronomi{
      QStringLiteral("it"),    QStringLiteral("he"),    QStringLiteral("she"),
      QStringLiteral("that"),  QStringLiteral("this"),  QStringLiteral("what"),
      QStringLiteral("who"),   QStringLiteral("where"), QStringLiteral("when"),
      QStringLiteral("how"),   QStringLiteral("there"), QStringLiteral("here")};
  if (prima->toLower() == QStringLiteral("let"))
    *parole = {QStringLiteral("us")};
  else if (pronomi.contains(prima->toLower()))
    *parole = {QStringLiteral("be")};
  else
    *parole = {};
  return true;
}

// At most this many bases stand for one word of a text of several, and at
// most this many texts are made of them: enough for a phrase, cheap to scan.
constexpr int kBasiPerParola = 3;
constexpr int kCombinazioniMassime = 24;

// The texts of `parole` with some words replaced by one of their bases, the
// first bases first (picked up -> pick up); not the text itself.
QStringList CombinazioniDiBasi(const QStringList& parole, LinguaForme lingua,
                               const TabellaForme& forme) {
  QList<QStringList> alternative;
  for (const QString& parola : parole) {
    QStringList a{parola};
    for (const BaseForma& b : forme.BasiConTipo(lingua, parola)) {
      if (a.size() > kBasiPerParola) break;
      if (FormaDerivata(b.tipo) || a.contains(b.testo, Qt::CaseInsensitive)) continue;
      a << b.testo;
      // Phrases are often listed with the infinitive cut short: aver paura
      // di, far finta di, esser d'accordo.
      if (lingua == LinguaForme::Italiano && b.testo.size() >= 4 && b.testo.endsWith(QStringLiteral("re")))
        a << b.testo.chopped(1);
    }
    alternative << a;
  }
  QStringList combinazioni;
  QList<int> scelta(parole.size(), 0);
  while (combinazioni.size() < kCombinazioniMassime) {
    // The next choice, the last word's bases turning fastest.
    qsizetype i = scelta.size() - 1;
    for (; i >= 0; --i) {
      if (++scelta[i] < alternative[i].size()) break;
      scelta[i] = 0;
    }
    if (i < 0) break;
    QStringList testo;
    for (qsizetype k = 0; k < parole.size(); ++k) testo << alternative[k][scelta[k]];
    combinazioni << testo.join(u' ');
  }
  return combinazioni;
}

}  // namespace

QString NomeModo(ModoTrovato modo) {
  switch (modo) {
    case ModoTrovato::Esatto:
      return QStringLiteral("esatto");
    case ModoTrovato::Spazi:
      return QStringLiteral("spazi");
    case ModoTrovato::Punteggiatura:
      return QStringLiteral("punteggiatura");
    case ModoTrovato::Accenti:
      return QStringLiteral("accenti");
    case ModoTrovato::To:
      return QStringLiteral("to");
    case ModoTrovato::Elisione:
      return QStringLiteral("elisione");
    case ModoTrovato::Contrazione:
      return QStringLiteral("contrazione");
    case ModoTrovato::FormaBase:
      return QStringLiteral("forma base");
    case ModoTrovato::AncheForma:
      return QStringLiteral("anche forma di");
    case ModoTrovato::Completamento:
      return QStringLiteral("completamento");
    case ModoTrovato::Espressione:
      return QStringLiteral("espressione");
  }
  return {};
}

namespace {

// The accented vowels an Italian word may end in for `vocale` typed plain.
QString VocaliAccentate(QChar vocale) {
  static const QHash<QChar, QString> accentate{{u'a', QStringLiteral("à")},
                                               {u'e', QStringLiteral("èé")},
                                               {u'i', QStringLiteral("ì")},
                                               {u'o', QStringLiteral("ò")},
                                               {u'u', QStringLiteral("ù")}};
  return accentate.value(vocale.toLower());
}

}  // namespace

QList<Suggerimento> CercaSuggerimenti(int handle, int ultimo, const QString& testo,
                                      Direzione direzione, const TabellaForme* forme) {
  const QString senzaSpazi = testo.trimmed();
  if (senzaSpazi.isEmpty() || ultimo < kPrimaVoce) return {};
  const int latoCercato = direzione == Direzione::ItaIng ? 0 : 1;
  // Every step after this one starts from the text without the punctuation
  // around it, with its apostrophes all of one kind.
  const QString pulito = SenzaPunteggiatura(senzaSpazi);
  const bool senzaPunteggiatura = pulito != senzaSpazi;
  QString normale = pulito;
  normale.replace(u'’', u'\'');

  QList<Candidato> candidati;
  bool cambiaLettere = false;  // for the candidates added from here on
  auto Aggiungi = [&](int lato, const QString& t, ModoTrovato modo, const QString& forma = {},
                      TipoForma tipo = TipoForma::Nessuno) {
    const QString maiuscolo = t.toUpper();
    for (const Candidato& c : candidati)
      if (c.lato == lato && !c.testoStesso && !c.soloAccentato && c.maiuscolo == maiuscolo) return;
    const QString piegato = Piegato(t);
    if (piegato.isEmpty()) return;
    candidati.append({lato, piegato, maiuscolo, modo, false, false, forma, tipo, senzaPunteggiatura,
                      cambiaLettere, static_cast<int>(candidati.size())});
  };
  auto AggiungiTestoStesso = [&](int lato, const QString& t, ModoTrovato modo, bool togliePunti) {
    const QString piegato = Piegato(t);
    if (piegato.isEmpty()) return;
    candidati.append({lato, piegato, t.toUpper(), modo, true, false, {}, TipoForma::Nessuno,
                      togliePunti, false, static_cast<int>(candidati.size())});
  };
  // An entry spelt with its punctuation or its elision (all'inizio) is the
  // text itself, before anything made from it.
  for (int lato : {0, 1})
    AggiungiTestoStesso(lato, senzaSpazi,
                        senzaSpazi == testo ? ModoTrovato::Esatto : ModoTrovato::Spazi, false);
  if (senzaPunteggiatura)
    for (int lato : {0, 1}) AggiungiTestoStesso(lato, pulito, ModoTrovato::Punteggiatura, true);
  if (normale.isEmpty()) normale = senzaSpazi;  // nothing but punctuation: itself
  // Without accents on the keyboard, "e'" and "perche'" stand for "è" and
  // "perché": the letters before the apostrophe, in a field that has an accent.
  const bool apostrofoPerAccento =
      normale.size() >= 2 && normale.endsWith(u'\'') &&
      QStringView(u"aeiouAEIOU").contains(normale[normale.size() - 2]);
  const QString senzaApostrofo = apostrofoPerAccento ? normale.chopped(1) : QString();
  if (apostrofoPerAccento)
    for (int lato : {0, 1}) {
      AggiungiTestoStesso(lato, senzaApostrofo, ModoTrovato::Accenti, senzaPunteggiatura);
      candidati.last().testoStesso = false;
      candidati.last().soloAccentato = true;
      candidati.last().cambiaLettere = true;
    }
  // English verbs are listed both bare and with "to".
  const QString to = QStringLiteral("to ");
  const bool conTo = normale.startsWith(to, Qt::CaseInsensitive);
  const QString senzaTo = conTo ? normale.mid(to.size()).trimmed() : normale;
  Aggiungi(1, conTo ? senzaTo : to + normale, ModoTrovato::To);
  auto AggiungiVerboInglese = [&](const QString& v, ModoTrovato modo, const QString& forma,
                                  TipoForma tipo = TipoForma::Nessuno) {
    Aggiungi(1, v, modo, forma, tipo);
    if (!v.startsWith(to, Qt::CaseInsensitive)) Aggiungi(1, to + v, modo, forma, tipo);
  };

  // An elided word before the first: the word after it, and its base forms.
  for (const QString& elisa : Elisioni()) {
    if (!normale.startsWith(elisa, Qt::CaseInsensitive)) continue;
    const QString dopo = normale.mid(elisa.size());
    if (dopo.isEmpty() || !dopo.front().isLetter()) break;
    const QString tolta = normale.left(elisa.size());
    const QList<BaseForma> basi =
        forme ? forme->BasiConTipo(LinguaForme::Italiano, dopo) : QList<BaseForma>();
    // c'è, c'era: the verb with "ci" (esserci), then the verb.
    if (elisa == QStringLiteral("c'"))
      for (const BaseForma& b : basi)
        if (!FormaDerivata(b.tipo) && b.testo.endsWith(QStringLiteral("re")) &&
            b.testo.toUpper() != dopo.toUpper()) {
          Aggiungi(0, b.testo.chopped(1) + QStringLiteral("ci"), ModoTrovato::FormaBase, normale);
          Aggiungi(0, b.testo, ModoTrovato::FormaBase, dopo, b.tipo);
        }
    Aggiungi(0, dopo, ModoTrovato::Elisione, tolta);
    for (const BaseForma& b : basi)
      if (b.testo.toUpper() != dopo.toUpper())
        Aggiungi(0, b.testo, ModoTrovato::FormaBase, dopo, b.tipo);
    // "all'universita'", "cos'e'": the word after the elision with its final
    // accent typed as an apostrophe, in a field that has the accent, and the
    // bases of the accented word ("è": essere).
    if (dopo.size() >= 2 && dopo.endsWith(u'\'') &&
        QStringView(u"aeiouAEIOU").contains(dopo[dopo.size() - 2])) {
      const QString senza = dopo.chopped(1);
      const qsizetype prima = candidati.size();
      cambiaLettere = true;
      Aggiungi(0, senza, ModoTrovato::Elisione, tolta);
      if (candidati.size() > prima) candidati.last().soloAccentato = true;
      if (forme)
        for (QChar vocale : VocaliAccentate(senza.back()))
          for (const BaseForma& b : forme->BasiConTipo(LinguaForme::Italiano, senza.chopped(1) + vocale))
            Aggiungi(0, b.testo, ModoTrovato::FormaBase, senza.chopped(1) + vocale, b.tipo);
      cambiaLettere = false;
    }
    break;
  }

  // The words of an English contraction, each on its own.
  QString prima;
  QStringList parole;
  if (Contrazione(normale, &prima, &parole)) {
    Aggiungi(1, prima, ModoTrovato::Contrazione, normale);
    if (forme)
      for (const BaseForma& b : forme->BasiConTipo(LinguaForme::Inglese, prima))
        if (!FormaDerivata(b.tipo) && b.testo.toUpper() != prima.toUpper())
          AggiungiVerboInglese(b.testo, ModoTrovato::Contrazione, normale);
    for (const QString& p : parole)
      if (p == QStringLiteral("not") || p == QStringLiteral("us"))
        Aggiungi(1, p, ModoTrovato::Contrazione, normale);
      else
        AggiungiVerboInglese(p, ModoTrovato::Contrazione, normale);
  }

  if (forme) {
    const QString cercato = normale.toUpper();
    // An Italian word typed without its final accent ("puo") is looked up
    // with it too ("può"), as the form lists spell it.
    QStringList forma{normale};
    const QString radice = apostrofoPerAccento ? senzaApostrofo : normale;
    for (QChar vocale : VocaliAccentate(radice.back()))
      forma << radice.chopped(1) + vocale;
    for (const QString& f : forma) {
      cambiaLettere = f != normale;
      for (const BaseForma& b : forme->BasiConTipo(LinguaForme::Italiano, f))
        if (b.testo.toUpper() != cercato)
          Aggiungi(0, b.testo, ModoTrovato::FormaBase, normale, b.tipo);
    }
    cambiaLettere = false;
    for (const BaseForma& b : forme->BasiConTipo(LinguaForme::Inglese, senzaTo))
      if (b.testo.toUpper() != cercato) AggiungiVerboInglese(b.testo, ModoTrovato::FormaBase, normale, b.tipo);

    // A text of several words: each word as it is or as one of its bases.
    const QStringList parole = normale.split(u' ', Qt::SkipEmptyParts);
    if (parole.size() >= 2) {
      // si è sbagliato, mi sono sbagliato: the reflexive verb, sbagliarsi.
      static const QStringList riflessivi{QStringLiteral("mi"), QStringLiteral("ti"),
                                          QStringLiteral("si"), QStringLiteral("ci"),
                                          QStringLiteral("vi")};
      // si rende conto, mi rendo conto: rendersi conto.
      const auto Riflessivo = [&](qsizetype verbo) {
        for (const BaseForma& b : forme->BasiConTipo(LinguaForme::Italiano, parole[verbo]))
          if (!FormaDerivata(b.tipo) && b.testo.endsWith(QStringLiteral("re"))) {
            // porre, tradurre: porsi, tradursi.
            const QString radice =
                b.testo.chopped(b.testo.endsWith(QStringLiteral("rre")) ? 2 : 1);
            Aggiungi(0, (QStringList{radice + QStringLiteral("si")} + parole.mid(verbo + 1)).join(u' '),
                     ModoTrovato::FormaBase, normale);
          }
      };
      if (riflessivi.contains(parole[0].toLower())) {
        if (forme->Basi(LinguaForme::Italiano, parole[1]).contains(QStringLiteral("essere"))) {
          if (parole.size() >= 3) Riflessivo(2);
        } else {
          Riflessivo(1);
        }
      }
      for (const QString& c : CombinazioniDiBasi(parole, LinguaForme::Italiano, *forme))
        Aggiungi(0, c, ModoTrovato::FormaBase, normale);
      const QStringList paroleInglesi = senzaTo.split(u' ', Qt::SkipEmptyParts);
      for (const QString& c : CombinazioniDiBasi(paroleInglesi, LinguaForme::Inglese, *forme))
        AggiungiVerboInglese(c, ModoTrovato::FormaBase, normale);
    }
  }

  // A field is folded only when its first byte and its length in bytes could
  // make a candidate of its side: most fields end there, which keeps this scan
  // close to the search's own cost.
  std::array<FiltroCampi, 2> filtri{FiltroCampi(PiegheDeiByte()), FiltroCampi(PiegheDeiByte())};
  for (const Candidato& c : candidati) filtri[c.lato].Aggiungi(c.piegato);
  const std::array<Piega, 256>& piegati = PiegatiPerByte();
  QList<Trovato> trovati;
  std::array<char16_t, kTestoMassimo * kPiegaMassima> campoPiegato;
  ScorriRecord(handle, kPrimaVoce, ultimo, [&](const RecordGrezzo& r) {
    if (r.danneggiato) return true;
    for (int lato : {0, 1}) {
      const CampoGrezzo& campo = r.campi[lato];
      if (!filtri[lato].Ammette(campo.byte, campo.lunghezza) || campo.lunghezza > kTestoMassimo)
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
        bool cambia = c.cambiaLettere;
        if (c.soloAccentato) {
          if (uguale) continue;
        } else if (c.testoStesso) {
          if (!uguale) {
            modo = ModoTrovato::Accenti;
            cambia = true;
          }
        } else if (!uguale) {
          continue;
        }
        // The text as typed in the searched direction is what found nothing.
        if (modo == ModoTrovato::Esatto && lato == latoCercato) continue;
        const Direzione suaDirezione = lato == 0 ? Direzione::ItaIng : Direzione::IngIta;
        trovati.append({{campo.Testo(), suaDirezione, modo, c.forma, c.tipo,
                         c.senzaPunteggiatura && modo != ModoTrovato::Punteggiatura},
                        c.ordine, lato, r.numero, cambia});
      }
    }
    return true;
  });

  // The searched direction first; in it, what keeps the letters typed.
  std::stable_sort(trovati.begin(), trovati.end(), [&](const Trovato& a, const Trovato& b) {
    const auto Chiave = [&](const Trovato& t) {
      return std::make_tuple(t.lato != latoCercato, t.cambiaLettere, t.ordine, t.record);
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

AltreForme::AltreForme(const QString& testo, Direzione direzione, const TabellaForme* forme)
    : testo_(testo), direzione_(direzione), filtro_(MaiuscoleDeiByte()) {
  if (!forme || testo.trimmed().isEmpty()) return;
  const LinguaForme lingua = direzione == Direzione::ItaIng ? LinguaForme::Italiano : LinguaForme::Inglese;
  const QString cercato = testo.toUpper();
  const QList<BaseForma> basi = forme->BasiConTipo(lingua, testo);
  for (int i = 0; i < basi.size(); ++i) {
    const BaseForma& b = basi[i];
    if (FormaDerivata(b.tipo) || b.testo.toUpper() == cercato) continue;
    candidati_.append({b.testo.toUpper(), b.tipo, i});
    // English verbs are listed both bare and with "to".
    if (lingua == LinguaForme::Inglese && !b.testo.startsWith(QStringLiteral("to ")))
      candidati_.append({QStringLiteral("TO ") + b.testo.toUpper(), b.tipo, i});
  }
  for (const Candidato& c : candidati_) filtro_.Aggiungi(c.maiuscolo);
}

SguardoRecord AltreForme::Sguardo() {
  SguardoRecord sguardo;
  sguardo.filtro = &filtro_;
  sguardo.esamina = [this](const RecordGrezzo& r) { Esamina(r); };
  return sguardo;
}

void AltreForme::Esamina(const RecordGrezzo& r) {
  const CampoGrezzo& campo = r.campi[direzione_ == Direzione::ItaIng ? 0 : 1];
  for (int i = 0; i < candidati_.size(); ++i) {
    if (ordine_.contains(i) || !UgualeInMaiuscolo(campo.byte, campo.lunghezza, candidati_[i].maiuscolo))
      continue;
    ordine_.append(i);
    trovate_.append({campo.Testo(), direzione_, ModoTrovato::AncheForma, testo_, candidati_[i].tipo});
  }
}

QList<Suggerimento> AltreForme::Trovate() const {
  QList<int> indici(trovate_.size());
  std::iota(indici.begin(), indici.end(), 0);
  std::stable_sort(indici.begin(), indici.end(), [&](int a, int b) { return ordine_[a] < ordine_[b]; });
  QList<Suggerimento> trovate;
  for (int i : indici) {
    if (trovate.size() == kSuggerimentiMassimi) break;
    trovate.append(trovate_[i]);
  }
  return trovate;
}

namespace {

// Whether a search that found nothing offers no base form in its direction,
// only the text itself in the other one.
bool SoloNellAltraDirezione(bool trovato, Direzione direzione,
                            const QList<Suggerimento>& suggerimenti) {
  if (trovato) return false;
  bool altra = false;
  for (const Suggerimento& s : suggerimenti) {
    if (s.modo == ModoTrovato::FormaBase && s.direzione == direzione) return false;
    altra = altra || (s.modo == ModoTrovato::Esatto && s.direzione != direzione);
  }
  return altra;
}

}  // namespace

Direzione DirezioneDelleEspressioni(bool trovato, Direzione direzione,
                                    const QList<Suggerimento>& suggerimenti) {
  if (!SoloNellAltraDirezione(trovato, direzione, suggerimenti)) return direzione;
  return direzione == Direzione::ItaIng ? Direzione::IngIta : Direzione::ItaIng;
}

QStringList ParoleDelleEspressioni(bool trovato, const QString& testo, Direzione direzione,
                                   const TabellaForme* forme,
                                   const QList<Suggerimento>& suggerimenti) {
  QStringList parole;
  const auto Aggiungi = [&](const QString& parola) {
    if (!parola.isEmpty() && !parole.contains(parola, Qt::CaseInsensitive)) parole << parola;
  };
  if (trovato || SoloNellAltraDirezione(trovato, direzione, suggerimenti)) {
    const QString parola = testo.trimmed();
    Aggiungi(parola);
    const LinguaForme lingua =
        DirezioneDelleEspressioni(trovato, direzione, suggerimenti) == Direzione::ItaIng
            ? LinguaForme::Italiano
            : LinguaForme::Inglese;
    if (forme && !parola.isEmpty())
      for (const BaseForma& b : forme->BasiConTipo(lingua, parola))
        if (!FormaDerivata(b.tipo)) Aggiungi(b.testo);
  } else {
    for (const Suggerimento& s : suggerimenti)
      if (s.modo == ModoTrovato::FormaBase && s.direzione == direzione) Aggiungi(s.termine);
  }
  return parole;
}

namespace {

// Whether a byte of the code page is a letter or a digit: what is not ends a word.
const std::array<bool, 256>& LetteraPerByte() {
  static const std::array<bool, 256> tabella = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[b] = QChar(CarattereDaByte1252(static_cast<unsigned char>(b))).isLetterOrNumber();
    return t;
  }();
  return tabella;
}

}  // namespace

QList<Suggerimento> CercaEspressioni(int handle, int ultimo, const QStringList& parole,
                                     Direzione direzione) {
  struct Parola {
    QString maiuscolo;  // as looked for
    QString forma;      // as shown
  };
  QList<Parola> cercate;
  QStringList intere;  // the words upper-cased, which are no phrase of themselves
  const auto Aggiungi = [&](const QString& cercata, const QString& forma) {
    const QString maiuscolo = cercata.toUpper();
    for (const Parola& p : cercate)
      if (p.maiuscolo == maiuscolo) return;
    cercate.append({maiuscolo, forma});
  };
  for (const QString& parola : parole) {
    const QString f = parola.trimmed();
    if (f.isEmpty()) continue;
    intere << f.toUpper();
    Aggiungi(f, f);
    if (direzione == Direzione::ItaIng && f.size() >= 4 && f.endsWith(QStringLiteral("re")))
      Aggiungi(f.chopped(1), f);
  }
  if (cercate.isEmpty() || ultimo < kPrimaVoce) return {};
  // The bytes a word looked for may begin with: most bytes of a field are none.
  std::array<bool, 256> iniziali{};
  for (int b = 0; b < 256; ++b) {
    const QString maiuscola =
        QString(QChar(CarattereDaByte1252(static_cast<unsigned char>(b)))).toUpper();
    for (const Parola& p : cercate) iniziali[b] = iniziali[b] || p.maiuscolo.front() == maiuscola.front();
  }
  const std::array<bool, 256>& lettera = LetteraPerByte();
  const int confrontato = direzione == Direzione::ItaIng ? 0 : 1;
  QList<Suggerimento> trovate;
  QStringList maiuscole;  // of trovate, to keep each once
  ScorriRecord(handle, kPrimaVoce, ultimo, [&](const RecordGrezzo& r) {
    if (r.danneggiato) return true;
    const CampoGrezzo& campo = r.campi[confrontato];
    // No space, no phrase: most fields end here.
    if (campo.lunghezza < 2 || !std::memchr(campo.byte, ' ', campo.lunghezza)) return true;
    for (int i = 0; i < campo.lunghezza; ++i) {
      // Not the start of a word, or of none looked for.
      if (!iniziali[campo.byte[i]] || (i > 0 && lettera[campo.byte[i - 1]])) continue;
      for (const Parola& p : cercate) {
        const int n = PrefissoInMaiuscolo(campo.byte + i, campo.lunghezza - i, p.maiuscolo);
        if (n <= 0 || (i + n < campo.lunghezza && lettera[campo.byte[i + n]])) continue;
        const QString termine = campo.Testo();
        const QString maiuscolo = termine.toUpper();
        const QString intero = maiuscolo.trimmed();
        if (!intero.contains(u' ') || intere.contains(intero) || maiuscole.contains(maiuscolo) ||
            (direzione == Direzione::IngIta && intero == QStringLiteral("TO ") + p.maiuscolo))
          return true;
        maiuscole.append(maiuscolo);
        trovate.append({termine, direzione, ModoTrovato::Espressione, p.forma});
        return true;
      }
    }
    return true;
  });
  QList<int> indici(trovate.size());
  std::iota(indici.begin(), indici.end(), 0);
  std::stable_sort(indici.begin(), indici.end(), [&](int a, int b) {
    const QString& ta = trovate[a].termine;
    const QString& tb = trovate[b].termine;
    if (ta.size() != tb.size()) return ta.size() < tb.size();
    return maiuscole[a] < maiuscole[b];
  });
  QList<Suggerimento> offerte;
  for (int i : indici) {
    if (offerte.size() == kEspressioniMassime) break;
    offerte.append(trovate[i]);
  }
  return offerte;
}

EsitoConAltreForme CercaTermineEAltreForme(int handle, int ultimo, const QString& testo,
                                           Direzione direzione, const TabellaForme* forme) {
  AltreForme altre(testo, direzione, forme);
  EsitoConAltreForme esito;
  // No other base, no second look at each record.
  esito.esito = altre.Vuota() ? CercaTermine(handle, ultimo, testo, direzione)
                              : CercaTermine(handle, ultimo, testo, direzione, altre.Sguardo());
  if (!esito.esito.righe.isEmpty()) esito.altreForme = altre.Trovate();
  return esito;
}

namespace {

// The kind of a derived word with its article: "l'avverbio", "il diminutivo".
QString ConArticolo(TipoForma tipo) {
  const QString nome = NomeTipoForma(tipo);
  if (nome.isEmpty()) return nome;
  return (QStringView(u"aeiou").contains(nome.front()) ? QStringLiteral("l'") : QStringLiteral("il ")) + nome;
}

}  // namespace

QString DescriviSuggerimento(const Suggerimento& s) {
  const QString termine = QStringLiteral("«%1»").arg(s.termine);
  const QString forma = QStringLiteral("«%1»").arg(s.forma);
  QString testo = termine;
  switch (s.modo) {
    case ModoTrovato::Esatto:
      testo = QStringLiteral("%1, nell'altra direzione").arg(termine);
      break;
    case ModoTrovato::Spazi:
      testo = QStringLiteral("%1, senza gli spazi intorno").arg(termine);
      break;
    case ModoTrovato::Punteggiatura:
      testo = QStringLiteral("%1, senza la punteggiatura intorno").arg(termine);
      break;
    case ModoTrovato::Accenti:
      testo = QStringLiteral("%1, con altri accenti").arg(termine);
      break;
    case ModoTrovato::To:
      testo = s.termine.startsWith(QStringLiteral("to "), Qt::CaseInsensitive)
                  ? QStringLiteral("%1, con «to»").arg(termine)
                  : QStringLiteral("%1, senza «to»").arg(termine);
      break;
    case ModoTrovato::Elisione:
      testo = QStringLiteral("%1, senza %2").arg(termine, forma);
      break;
    case ModoTrovato::Contrazione:
      testo = QStringLiteral("%1, da %2").arg(termine, forma);
      break;
    case ModoTrovato::FormaBase:
      if (s.tipo == TipoForma::Nessuno)
        testo = QStringLiteral("%1, forma base di %2").arg(termine, forma);
      else if (FormaDerivata(s.tipo))
        testo = QStringLiteral("%1: %2 ne è %3").arg(termine, forma, ConArticolo(s.tipo));
      else
        testo = QStringLiteral("%1, %2 di %3").arg(termine, NomeTipoForma(s.tipo), forma);
      break;
    case ModoTrovato::AncheForma:
      testo = QStringLiteral("%1: %2 ne è anche una forma").arg(termine, forma);
      break;
    case ModoTrovato::Completamento:
      testo = s.termine;  // a list of words being typed: each as it is spelt
      break;
    case ModoTrovato::Espressione:
      testo = QStringLiteral("%1, espressione con %2").arg(termine, forma);
      break;
  }
  if (s.senzaPunteggiatura) testo += QStringLiteral(", senza la punteggiatura intorno");
  return testo;
}
