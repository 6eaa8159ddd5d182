#include "tools/comandi/Forme.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <algorithm>
#include <limits>

#include "dictionary/ErroreArchivio.h"
#include "search/Forme.h"
#include "tools/Lessico.h"
#include "tools/comandi/Comune.h"

namespace {

const QString kWordNet = QStringLiteral("wordnet");

// A base of a form, how the inputs named it (as a verb, as anything else) and
// what the form is of it.
struct BaseRaccolta {
  QString testo;
  bool verbo = false;
  bool altro = false;
  TipoForma tipo = TipoForma::Nessuno;
};

// One language's forms (lower case) and their bases in the order met.
using FormeLingua = QHash<QString, QList<BaseRaccolta>>;

// A form that is several kinds of one base keeps the kind first in TipoForma's
// order: "canti" is the present of cantare before its subjunctive, "cantate"
// its present before its participle.
void AggiungiBase(QList<BaseRaccolta>& basi, const QString& base, bool verbo,
                  TipoForma tipo = TipoForma::Nessuno) {
  auto it = std::find_if(basi.begin(), basi.end(),
                         [&](const BaseRaccolta& b) { return b.testo == base; });
  if (it == basi.end()) it = basi.insert(basi.end(), BaseRaccolta{base});
  (verbo ? it->verbo : it->altro) = true;
  if (tipo != TipoForma::Nessuno && (it->tipo == TipoForma::Nessuno || tipo < it->tipo))
    it->tipo = tipo;
}

void AggiungiBase(FormeLingua& forme, const QString& forma, const QString& base, bool verbo,
                  TipoForma tipo = TipoForma::Nessuno) {
  AggiungiBase(forme[forma.toLower()], base, verbo, tipo);
}

ErroreArchivio ErroreElenco(const QString& percorso, const QString& riga, const QString& cosa) {
  return ErroreArchivio(QStringLiteral("Il file %1 non è un elenco di forme: la riga «%2» %3.")
                            .arg(Citato(PercorsoNativo(percorso)), riga, cosa),
                        ErroreArchivio::Causa::Altra);
}

// The kind in a list's column; an empty column is no kind, an unknown code
// an error (a typo would silently lose the kind).
TipoForma TipoDiColonna(const QString& percorso, const QString& riga, const QString& codice) {
  if (codice.isEmpty()) return TipoForma::Nessuno;
  const TipoForma tipo = TipoDaCodice(codice.toStdString());
  if (tipo == TipoForma::Nessuno)
    throw ErroreElenco(percorso, riga,
                       QStringLiteral("ha un tipo di forma sconosciuto: «%1»").arg(codice));
  return tipo;
}

// The Italian nouns and adjectives of the lists, for the derived words: each
// lemma's categories and forms.
struct NomiItaliani {
  QHash<QString, QSet<QString>> categorie;  // lemma -> "N", "A"
  QHash<QString, QStringList> forme;        // lemma -> its forms, in the order met
  // lemma -> its forms of kind "pl" as an adjective, and as a noun
  QHash<QString, QStringList> pluraliAggettivo, pluraliNome;
};

void LeggiItaliano(FormeLingua& forme, NomiItaliani& nomi, const QString& percorso) {
  for (const QString& riga : RigheLessico(percorso)) {
    const QStringList campi = riga.split(u'\t');
    if (campi.size() < 2 || campi[0].isEmpty() || campi[1].isEmpty())
      throw ErroreElenco(percorso, riga, QStringLiteral("non ha forma, tabulazione e lemma"));
    const QString categoria = campi.value(2);
    AggiungiBase(forme, campi[0], campi[1], categoria == u"V",
                 TipoDiColonna(percorso, riga, campi.value(3)));
    if (categoria == u"N" || categoria == u"A") {
      nomi.categorie[campi[1]].insert(categoria);
      QStringList& suoi = nomi.forme[campi[1]];
      if (!suoi.contains(campi[0])) suoi << campi[0];
      if (campi.value(3) == u"pl") {
        QStringList& plurali =
            (categoria == u"A" ? nomi.pluraliAggettivo : nomi.pluraliNome)[campi[1]];
        if (!plurali.contains(campi[0])) plurali << campi[0];
      }
    }
  }
}

// --- Italian diminutives and augmentatives -------------------------------------
// alberello, alberelli -> albero: a noun or adjective of the lists whose end is
// a suffix of size, on a stem of at least three letters that with the base's
// ending is a lemma of the same category. Only where the base is an entry of
// the dictionary and the derived word is not (else the search finds it
// itself), and not for the pairs of the list of exclusions: many words look
// derived and are words of their own (cartone is no big carta).

struct Suffisso {
  const char* fine;
  TipoForma tipo;
  const char* basi;  // the endings of the base it follows, in the order tried
};
constexpr Suffisso kSuffissi[] = {
    {"ino", TipoForma::Diminutivo, "oe"},    {"ina", TipoForma::Diminutivo, "ae"},
    {"etto", TipoForma::Diminutivo, "oe"},   {"etta", TipoForma::Diminutivo, "ae"},
    {"ello", TipoForma::Diminutivo, "oe"},   {"ella", TipoForma::Diminutivo, "ae"},
    {"one", TipoForma::Accrescitivo, "oae"}, {"ona", TipoForma::Accrescitivo, "ae"},
};
constexpr int kRadiceMinima = 3;

// The terms of a dictionary, lower case: every Italian one, and the English
// ones of a single word.
struct TerminiDizionario {
  QSet<QString> ita;
  QSet<QString> ing;
};

TerminiDizionario TerminiDelDizionario(const QString& percorso) {
  const FileRecord f = LeggiFileRecord(percorso);
  RifiutaDanni(f);
  TerminiDizionario termini;
  // Records 1 to 3 are the header.
  for (qsizetype i = 3; i < f.record.size(); ++i) {
    termini.ita.insert(f.record[i].Ita.toLower());
    const QString ing = f.record[i].Ing.toLower();
    if (!ing.isEmpty() && !ing.contains(u' ')) termini.ing.insert(ing);
  }
  return termini;
}

// A verb the dictionary has only in its reflexive form (accorgersi, pentirsi,
// porsi): each form of the plain verb ("accorgo", "pentiamo") leads to the
// reflexive entry too, as what it is of it.
void AggiungiRiflessivi(FormeLingua& forme, const QSet<QString>& termini) {
  for (auto it = forme.begin(); it != forme.end(); ++it) {
    QList<BaseRaccolta> riflessivi;
    for (const BaseRaccolta& b : it.value()) {
      if (!b.verbo || termini.contains(b.testo.toLower()) || !b.testo.endsWith(u'e') ||
          b.testo.size() < 4)
        continue;
      const QString riflessivo = b.testo.chopped(b.testo.endsWith(QStringLiteral("rre")) ? 2 : 1) +
                                 QStringLiteral("si");
      if (termini.contains(riflessivo)) riflessivi.append({riflessivo, true, false, b.tipo});
    }
    for (const BaseRaccolta& r : riflessivi) AggiungiBase(it.value(), r.testo, true, r.tipo);
  }
}

// Lines "derivato<TAB>base": pairs the rule must not make.
QSet<QString> CoppieEscluse(const QString& percorso) {
  QSet<QString> coppie;
  for (const QString& riga : RigheLessico(percorso)) {
    const QStringList campi = riga.section(u'#', 0, 0).trimmed().split(u'\t');
    if (campi.size() != 2 || campi[0].isEmpty() || campi[1].isEmpty())
      throw ErroreElenco(percorso, riga, QStringLiteral("non ha derivato, tabulazione e base"));
    coppie.insert(campi[0] + u'\t' + campi[1]);
  }
  return coppie;
}

// The derived words the lists give themselves (the adverbs in -mente) lead
// to their adjective only where it is an entry: the lists make an adverb of
// every adjective and participle, most of them words nobody writes, and a
// base that is no entry would be offered to nobody.
void TogliDerivatiSenzaVoce(FormeLingua& forme, const QSet<QString>& termini) {
  for (QList<BaseRaccolta>& basi : forme)
    basi.removeIf([&](const BaseRaccolta& b) {
      return FormaDerivata(b.tipo) && !termini.contains(b.testo.toLower());
    });
}

// The derived pairs the exclusions name, wherever they came from: ultimamente
// is "lately", no adverb of ultimo to offer.
void TogliDerivatiEsclusi(FormeLingua& forme, const QSet<QString>& escluse) {
  for (const QString& coppia : escluse) {
    const auto it = forme.find(coppia.section(u'\t', 0, 0).toLower());
    if (it == forme.end()) continue;
    const QString base = coppia.section(u'\t', 1);
    it->removeIf(
        [&](const BaseRaccolta& b) { return b.testo == base && FormaDerivata(b.tipo); });
  }
}

void AggiungiDerivati(FormeLingua& forme, const NomiItaliani& nomi, const QSet<QString>& termini,
                      const QSet<QString>& escluse) {
  QStringList lemmi = nomi.categorie.keys();
  lemmi.sort();  // the same bytes for the same inputs
  for (const QString& derivato : std::as_const(lemmi)) {
    if (termini.contains(derivato.toLower())) continue;
    const QSet<QString>& categorie = nomi.categorie[derivato];
    for (const Suffisso& s : kSuffissi) {
      const QString fine = QString::fromLatin1(s.fine);
      if (!derivato.endsWith(fine) || derivato.size() - fine.size() < kRadiceMinima) continue;
      const QString radice = derivato.chopped(fine.size());
      for (const char* b = s.basi; *b; ++b) {
        const QString base = radice + QChar::fromLatin1(*b);
        const auto c = nomi.categorie.constFind(base);
        if (c == nomi.categorie.cend() || !c->intersects(categorie) ||
            !termini.contains(base.toLower()))
          continue;
        // An excluded pair leaves the next base to try: casone is no big
        // caso, but a big casa.
        if (escluse.contains(derivato + u'\t' + base)) continue;
        for (const QString& forma : nomi.forme[derivato])
          AggiungiBase(forme, forma, base, false, s.tipo);
        break;
      }
    }
  }
}

// --- Italian absolute superlatives --------------------------------------------
// bruttissimo, bruttissima, bruttissimi, bruttissime -> brutto: for an
// adjective of the lists that is an entry of the dictionary, on the stem of
// its masculine plural without the -i, which already spells the sound the
// superlative keeps (ricchi: ricchissimo, simpatici: simpaticissimo, vecchi:
// vecchissimo, veloci: velocissimo). The lists give few of them. An adjective
// with no plural of its own (blu, pari) has none; one whose list leaves out
// the kind of its adjective's plural (grande) takes its noun's. Not where the
// lists give the form as a noun or adjective of another lemma; a lemma that
// is one of the superlatives (bellissimo, fedelissimo) is no other lemma, and
// a verb's form does not stop it either, as the imperfect subjunctive of many
// verbs in -ire is spelt the same (chiarissimo of chiarire beside chiaro,
// stupidissimo, finissimo). Adjectives in -ore are comparatives (superiore,
// maggiore) or agent words (motore) that take no -issimo.

void AggiungiSuperlativi(FormeLingua& forme, const NomiItaliani& nomi,
                         const QSet<QString>& termini) {
  QStringList lemmi = nomi.categorie.keys();
  lemmi.sort();  // the same bytes for the same inputs
  // Form and adjective, added after the checks, which look at the lists alone.
  QList<std::pair<QString, QString>> nuove;
  for (const QString& aggettivo : std::as_const(lemmi)) {
    if (!nomi.categorie[aggettivo].contains(QStringLiteral("A")) ||
        !termini.contains(aggettivo.toLower()) || aggettivo.endsWith(QStringLiteral("ore")))
      continue;
    QStringList plurali = nomi.pluraliAggettivo.value(aggettivo);
    if (plurali.isEmpty()) plurali = nomi.pluraliNome.value(aggettivo);
    for (const QString& plurale : std::as_const(plurali)) {
      if (!plurale.endsWith(u'i') || plurale.size() < 3) continue;
      QStringList superlativi;
      for (const char* fine : {"issimo", "issima", "issimi", "issime"})
        superlativi << (plurale.chopped(1) + QLatin1String(fine)).toLower();
      for (const QString& forma : std::as_const(superlativi)) {
        const QList<BaseRaccolta> basi = forme.value(forma);
        // A lemma of its own that is one of these forms is the same word
        // (bellissimo, dolcissima for dolcissime).
        const bool altroLemma = std::any_of(basi.begin(), basi.end(), [&](const BaseRaccolta& b) {
          return b.altro && b.testo != aggettivo && !superlativi.contains(b.testo.toLower());
        });
        if (!altroLemma) nuove.append({forma, aggettivo});
      }
    }
  }
  for (const auto& [forma, aggettivo] : std::as_const(nuove))
    AggiungiBase(forme, forma, aggettivo, false, TipoForma::Superlativo);
}

// --- English regular forms ----------------------------------------------------
// WordNet's detachment rules turned round (dog -> dogs, box -> boxes, city ->
// cities, walk -> walks/walked/walking, nice -> nicer), with the doubled final
// consonant of a one-syllable word (stop -> stopped, big -> bigger) that the
// rules cannot undo; longer words that double it are in the exception lists.

bool Vocale(QChar c) { return QStringView(u"aeiou").contains(c); }

int Sillabe(const QString& parola) {
  int gruppi = 0;
  for (qsizetype i = 0; i < parola.size(); ++i) {
    const bool vocale = Vocale(parola[i]) || (i > 0 && parola[i] == u'y');
    if (vocale && (i == 0 || !(Vocale(parola[i - 1]) || (i > 1 && parola[i - 1] == u'y'))))
      ++gruppi;
  }
  // A silent final e (nice, large), but not the syllable of "simple".
  if (gruppi > 1 && parola.endsWith(u'e') && !parola.endsWith(QStringLiteral("ee")) &&
      !(parola.size() > 2 && parola.endsWith(QStringLiteral("le")) &&
        !Vocale(parola[parola.size() - 3])))
    --gruppi;
  return gruppi;
}

// consonant + y: city, carry, happy.
bool FinisceInConsonanteY(const QString& parola) {
  return parola.size() > 1 && parola.endsWith(u'y') && !Vocale(parola[parola.size() - 2]);
}

// One syllable ending in one consonant after one vowel: stop, run, big.
bool Raddoppia(const QString& p) {
  const qsizetype n = p.size();
  return n >= 3 && !Vocale(p[n - 1]) && !QStringView(u"wxy").contains(p[n - 1]) &&
         Vocale(p[n - 2]) && !Vocale(p[n - 3]) && Sillabe(p) == 1;
}

// A noun's plural, or a verb's third person.
QStringList FormeInS(const QString& p, bool nome) {
  static const QStringList kSibilanti{"s", "x", "z", "ch", "sh"};
  if (nome && p.size() > 4 && p.endsWith(QStringLiteral("sis")))
    return {p.chopped(2) + QStringLiteral("es")};  // crises, analyses
  if (std::any_of(kSibilanti.begin(), kSibilanti.end(),
                  [&](const QString& f) { return p.endsWith(f); }))
    return {p + QStringLiteral("es")};
  if (FinisceInConsonanteY(p)) return {p.chopped(1) + QStringLiteral("ies")};
  if (p.endsWith(u'o') && !Vocale(p[p.size() - 2])) {
    if (nome) return {p + u's', p + QStringLiteral("es")};  // photos, potatoes
    return {p + QStringLiteral("es")};                      // goes, echoes
  }
  if (nome && p.endsWith(QStringLiteral("man")))
    return {p.chopped(3) + QStringLiteral("men"), p + u's'};  // women, humans
  return {p + u's'};
}

// `p` with an ending that starts with a vowel: -ed, -ing, -er, -est.
QString ConVocale(const QString& p, const QString& fine) {
  if (fine != u"ing" && FinisceInConsonanteY(p)) return p.chopped(1) + u'i' + fine;
  if (fine == u"ing") {
    if (p.endsWith(QStringLiteral("ie"))) return p.chopped(2) + QStringLiteral("ying");
    if (p.size() > 2 && p.endsWith(u'e') && !p.endsWith(QStringLiteral("ee")) &&
        !p.endsWith(QStringLiteral("oe")) && !p.endsWith(QStringLiteral("ye")))
      return p.chopped(1) + fine;
  } else if (p.endsWith(u'e')) {
    return p + fine.mid(1);
  }
  if (Raddoppia(p)) return p + p.back() + fine;
  return p + fine;
}

// Comparatives for short adjectives only (big, nice, happy, simple, narrow):
// "beautifuller" would be noise.
bool ConComparativi(const QString& p) {
  const int sillabe = Sillabe(p);
  return sillabe == 1 ||
         (sillabe == 2 && (p.endsWith(u'y') || p.endsWith(QStringLiteral("le")) ||
                           p.endsWith(QStringLiteral("ow")) || p.endsWith(QStringLiteral("er"))));
}

// A regular form and what it is of its lemma.
struct FormaRegolare {
  QString testo;
  TipoForma tipo;
  // A form that the lemma's exceptions stand for: "saw"/"seen" for the past
  // of "see" ("seed" is no such form), "better" for the comparative of
  // "good" ("gooder"); see LeggiInglese for when it is kept all the same.
  bool sostituita = false;
};

// The regular forms of a lemma. A verb's exception in -ing is its gerund, one
// in -s its present, any other its past.
QList<FormaRegolare> FormeRegolari(int categoria, const QString& lemma,
                                   const QStringList& eccezioni) {
  const auto Finisce = [&](const char* fine) {
    return std::any_of(eccezioni.begin(), eccezioni.end(),
                       [&](const QString& e) { return e.endsWith(QLatin1String(fine)); });
  };
  const bool passato = std::any_of(eccezioni.begin(), eccezioni.end(), [](const QString& e) {
    return !e.endsWith(QStringLiteral("ing")) && !e.endsWith(u's');
  });
  QList<FormaRegolare> forme;
  switch (categoria) {
    case 0:
      for (const QString& f : FormeInS(lemma, true)) forme.append({f, TipoForma::Plurale});
      break;
    case 1:
      for (const QString& f : FormeInS(lemma, false))
        forme.append({f, TipoForma::TerzaPersona, Finisce("s")});
      forme.append({ConVocale(lemma, QStringLiteral("ed")), TipoForma::Passato, passato});
      forme.append({ConVocale(lemma, QStringLiteral("ing")), TipoForma::Gerundio, Finisce("ing")});
      break;
    case 2:
      if (ConComparativi(lemma)) {
        forme.append(
            {ConVocale(lemma, QStringLiteral("er")), TipoForma::Comparativo, !eccezioni.isEmpty()});
        forme.append({ConVocale(lemma, QStringLiteral("est")), TipoForma::Superlativo,
                      !eccezioni.isEmpty()});
      }
      break;
    default:
      break;
  }
  return forme;
}

// Whether the rules apply to a lemma of category `categoria`. Nouns and
// adjectives of one or two letters are abbreviations and symbols (wa, hi, us,
// gu): an ending on them makes a word of its own a form of theirs (was, his,
// uses, guest). Verbs of two letters are verbs (go, do, up: goes, doing, upped).
bool ConRegole(int categoria, const QString& lemma) {
  return lemma.size() >= (categoria == 1 ? 2 : 3) &&
         std::all_of(lemma.begin(), lemma.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}

// The WordNet files that the English forms are read from.
QStringList FileWordNet(const QString& cartella) {
  QStringList file;
  for (const char* categoria : kCategorieWordNet) {
    const QString nome = QString::fromLatin1(categoria);
    file << cartella + QStringLiteral("/index.") + nome
         << cartella + u'/' + nome + QStringLiteral(".exc")
         << cartella + QStringLiteral("/data.") + nome;
  }
  return file;
}

// What an exception is of its lemma, by its file and its ending: a noun's is
// its plural; an adjective's or adverb's in -st its superlative, any other its
// comparative (better, worse); a verb's in -ing its gerund, in -s its third
// person, in the endings of the strong participles its participle (seen,
// shown, born, gone, begun, sung, drunk, swum), any other its past (ran,
// began, wrought). The forms of "be" that the endings misread are named.
TipoForma TipoEccezione(int categoria, const QString& forma) {
  switch (categoria) {
    case 0:
      return TipoForma::Plurale;
    case 1:
      if (forma == u"am" || forma == u"are") return TipoForma::Presente;
      if (forma == u"was" || forma == u"were") return TipoForma::Passato;
      if (forma.endsWith(QStringLiteral("ing"))) return TipoForma::Gerundio;
      if (forma.endsWith(u's')) return TipoForma::TerzaPersona;
      for (const char* fine : {"en", "wn", "rn", "ne", "un", "ung", "unk", "um"})
        if (forma.endsWith(QLatin1String(fine))) return TipoForma::Participio;
      return TipoForma::Passato;
    default:
      if (forma.endsWith(QStringLiteral("st"))) return TipoForma::Superlativo;
      if (forma.endsWith(QStringLiteral("er")) || forma.endsWith(QStringLiteral("se")))
        return TipoForma::Comparativo;
      return TipoForma::Nessuno;
  }
}

// The words of WordNet's glosses (definitions and examples) in a data file,
// lower case: where a regular form is attested as a word in use.
QSet<QString> ParoleGlosse(const QString& percorso) {
  QSet<QString> parole;
  for (const QByteArray& riga : LeggiFileLessico(percorso).split('\n')) {
    if (riga.startsWith(' ')) continue;  // the licence
    const qsizetype glossa = riga.indexOf('|');
    if (glossa < 0) continue;
    qsizetype inizio = -1;
    for (qsizetype i = glossa + 1; i <= riga.size(); ++i) {
      const char c = i < riga.size() ? riga[i] : ' ';
      const bool lettera = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (lettera && inizio < 0) inizio = i;
      if (!lettera && inizio >= 0) {
        parole.insert(QString::fromLatin1(riga.mid(inizio, i - inizio)).toLower());
        inizio = -1;
      }
    }
  }
  return parole;
}

// An adverb in -ly and its adjective: quickly -> quick, happily -> happy,
// basically -> basic, gently -> gentle, truly -> true, fully -> full. The
// first candidate that is an adjective lemma is the adjective.
QString AggettivoDiAvverbio(const QString& avverbio, const QSet<QString>& aggettivi) {
  if (!avverbio.endsWith(QStringLiteral("ly"))) return {};
  const QString radice = avverbio.chopped(2);
  QStringList candidati{radice};
  if (radice.endsWith(u'i')) candidati << radice.chopped(1) + u'y';
  if (radice.endsWith(QStringLiteral("ical"))) candidati << radice.chopped(2);
  candidati << radice + QStringLiteral("le") << radice + u'e';
  if (radice.endsWith(u'l')) candidati << radice + u'l';
  for (const QString& c : std::as_const(candidati))
    if (c.size() >= 3 && aggettivi.contains(c)) return c;
  return {};
}

// Lines of one adverb each, '#' comments: the adverbs in -ly whose sense is not
// their adjective's (hardly is no "in a hard way").
QSet<QString> AvverbiEsclusi(const QString& percorso) {
  QSet<QString> avverbi;
  if (percorso.isEmpty()) return avverbi;
  for (const QString& riga : RigheLessico(percorso)) {
    const QString avverbio = riga.section(u'#', 0, 0).trimmed();
    if (avverbio.isEmpty() || avverbio.contains(u'\t') || avverbio.contains(u' '))
      throw ErroreElenco(percorso, riga, QStringLiteral("non è un avverbio solo"));
    avverbi.insert(avverbio);
  }
  return avverbi;
}

void LeggiInglese(FormeLingua& forme, const Lessico& lessico, const QString& cartella,
                  const QSet<QString>& esclusi) {
  const auto Lemma = [&](const QString& p) {
    return std::any_of(std::begin(lessico.lemmiEn), std::end(lessico.lemmiEn),
                       [&](const QSet<QString>& l) { return l.contains(p); });
  };
  // The regular forms that the exceptions stand for, kept where they are in
  // use all the same (worked beside wrought, burned beside burnt, learned
  // beside learnt): each one that WordNet's glosses use as a word, that is no
  // noun or verb of its own (seed, bed) and no form of another lemma (sited:
  // site; singed: singe). Forms nowhere in use (goed, gooder) stay out.
  // Noun plurals are never replaced: the exceptions only add to them.
  QList<std::pair<QString, QString>> sostituite;  // form, lemma
  QList<TipoForma> tipiSostituite;
  for (int c = 0; c < 4; ++c) {
    const QString nome = QString::fromLatin1(kCategorieWordNet[c]);
    const QString eccezioni = cartella + u'/' + nome + QStringLiteral(".exc");
    QHash<QString, QStringList> flesse;  // a lemma's forms in the exceptions
    for (const QString& riga : RigheLessico(eccezioni)) {
      const QStringList parole = riga.split(u' ', Qt::SkipEmptyParts);
      if (parole.isEmpty() || parole[0].contains(u'_')) continue;
      for (qsizetype i = 1; i < parole.size(); ++i)
        if (!parole[i].contains(u'_')) {
          AggiungiBase(forme, parole[0], parole[i], false, TipoEccezione(c, parole[0]));
          flesse[parole[i]] << parole[0];
        }
    }
    // In order, so that the same inputs give the same bytes.
    QStringList lemmi(lessico.lemmiEn[c].cbegin(), lessico.lemmiEn[c].cend());
    lemmi.sort();
    for (const QString& lemma : std::as_const(lemmi)) {
      if (!ConRegole(c, lemma)) continue;
      const QStringList suoi = flesse.value(lemma);
      for (const FormaRegolare& f : FormeRegolari(c, lemma, suoi)) {
        if (!f.sostituita)
          AggiungiBase(forme, f.testo, lemma, false, f.tipo);
        else if (!suoi.contains(f.testo)) {
          sostituite.append({f.testo, lemma});
          tipiSostituite.append(f.tipo);
        }
      }
    }
  }
  if (!sostituite.isEmpty()) {
    QSet<QString> glosse[4], tutte;
    for (int c = 0; c < 4; ++c) {
      glosse[c] = ParoleGlosse(cartella + QStringLiteral("/data.") +
                               QString::fromLatin1(kCategorieWordNet[c]));
      tutte.unite(glosse[c]);
    }
    for (qsizetype i = 0; i < sostituite.size(); ++i) {
      const auto& [forma, lemma] = sostituite[i];
      const int c = tipiSostituite[i] >= TipoForma::Comparativo ? 2 : 1;
      if (forme.contains(forma) || lessico.lemmiEn[0].contains(forma) ||
          lessico.lemmiEn[1].contains(forma))
        continue;
      // Used in the glosses of its own part of speech, or in any where it is
      // no lemma at all (an adjective "leaved" is of leaf, not of leave).
      if (glosse[c].contains(forma) || (tutte.contains(forma) && !Lemma(forma)))
        AggiungiBase(forme, forma, lemma, false, tipiSostituite[i]);
    }
  }
  // Adverbs in -ly of an adjective: both WordNet's lemmas, the adverb no
  // adjective of its own (early, likely, only are not "ear", "like", "on" in
  // a manner) and none of those whose sense is another.
  QStringList avverbi(lessico.lemmiEn[3].cbegin(), lessico.lemmiEn[3].cend());
  avverbi.sort();
  for (const QString& avverbio : std::as_const(avverbi)) {
    if (lessico.lemmiEn[2].contains(avverbio) || !ConRegole(3, avverbio) ||
        esclusi.contains(avverbio))
      continue;
    const QString aggettivo = AggettivoDiAvverbio(avverbio, lessico.lemmiEn[2]);
    if (!aggettivo.isEmpty()) AggiungiBase(forme, avverbio, aggettivo, false, TipoForma::Avverbio);
  }
  // A form that is also a lemma is also its own base ("better", "left").
  for (auto it = forme.begin(); it != forme.end(); ++it)
    if (Lemma(it.key())) AggiungiBase(it.value(), it.key(), false);
}

// British and American spellings of one word by the regular rules: each
// (British ending, American ending); a rule applies at the end of the word.
struct RegolaGrafia {
  const char* britannica;
  const char* americana;
  int lunghezzaMinima;  // of the British word: "four", "hour", "tour" are no -our words
};
constexpr RegolaGrafia kRegoleGrafia[] = {
    {"our", "or", 5},         {"ours", "ors", 6},       {"ise", "ize", 6},
    {"ised", "ized", 7},      {"ises", "izes", 7},      {"ising", "izing", 8},
    {"isation", "ization", 9}, {"yse", "yze", 6},        {"tre", "ter", 5},
    {"tres", "ters", 6},      {"bre", "ber", 5},        {"ogue", "og", 6},
    {"ence", "ense", 6},      {"lled", "led", 6},       {"lling", "ling", 7},
    {"ller", "ler", 6},       {"llers", "lers", 7},     {"llor", "lor", 7},
};
// -ize words that have no -ise spelling (a prise is a lever, not a prize).
const QSet<QString> kSoloIze{QStringLiteral("size"),    QStringLiteral("prize"),
                             QStringLiteral("seize"),   QStringLiteral("capsize"),
                             QStringLiteral("downsize"), QStringLiteral("resize"),
                             QStringLiteral("maize"),   QStringLiteral("oversize")};

// The other spellings of the dictionary's English words: an American form
// leads to a British entry and the reverse, when it is no entry itself and
// the rules give a word WordNet knows (or the hand-written list pairs them).
// The forms of each spelling go with it: "colors" to "colour" as "color" does.
void AggiungiGrafie(FormeLingua& en, const QSet<QString>& termini, const Lessico& lessico,
                    const QString& elenco) {
  const auto Parola = [&](const QString& p) {
    return lessico.flesseEn.contains(p) ||
           std::any_of(std::begin(lessico.lemmiEn), std::end(lessico.lemmiEn),
                       [&](const QSet<QString>& l) { return l.contains(p); });
  };
  QList<std::pair<QString, QString>> coppie;  // (British, American), from the list first
  if (!elenco.isEmpty())
    for (const QString& riga : RigheLessico(elenco)) {
      const QStringList campi = riga.split(u'\t');
      if (campi.size() != 2 || campi[0].isEmpty() || campi[1].isEmpty() || campi[0] == campi[1])
        throw ErroreElenco(elenco, riga, QStringLiteral("non ha grafia britannica e americana"));
      coppie.append({campi[0].toLower(), campi[1].toLower()});
    }
  // In a fixed order, so that a form's bases are too: the table's bytes must
  // not depend on a hash's order.
  QStringList ordinati(termini.cbegin(), termini.cend());
  ordinati.sort();
  for (const QString& t : ordinati)
    for (const RegolaGrafia& r : kRegoleGrafia) {
      const QString gb = QString::fromLatin1(r.britannica), us = QString::fromLatin1(r.americana);
      if (t.endsWith(gb) && t.size() >= r.lunghezzaMinima) {
        const QString altra = t.chopped(gb.size()) + us;
        if (Parola(altra)) coppie.append({t, altra});
      }
      if (t.endsWith(us) && t.size() - us.size() + gb.size() >= r.lunghezzaMinima &&
          !kSoloIze.contains(t)) {
        const QString altra = t.chopped(us.size()) + gb;
        // WordNet spells most words the American way: a British -ise or -our
        // form it lacks is taken when the American word is one of its lemmas.
        if (Parola(t) || Parola(altra)) coppie.append({altra, t});
      }
    }
  // Each spelling's forms, found once: form -> the spellings it is a form of.
  QHash<QString, QStringList> formeDi;
  for (auto it = en.cbegin(); it != en.cend(); ++it)
    for (const BaseRaccolta& b : it.value())
      if (b.testo != it.key()) formeDi[b.testo.toLower()] << it.key();
  for (const auto& [gb, us] : coppie) {
    const bool voceGb = termini.contains(gb), voceUs = termini.contains(us);
    if (voceGb == voceUs) continue;  // both entries, or neither
    const QString& voce = voceGb ? gb : us;
    const QString& altra = voceGb ? us : gb;
    const TipoForma tipo = voceGb ? TipoForma::GrafiaAmericana : TipoForma::GrafiaBritannica;
    AggiungiBase(en, altra, voce, false, tipo);
    for (const QString& forma : formeDi.value(altra))
      if (!termini.contains(forma)) AggiungiBase(en, forma, voce, false, tipo);
  }
}

// Hand-written English forms: forma<TAB>base<TAB>kind (others -> other).
void LeggiIngleseAggiunte(FormeLingua& forme, const QString& percorso) {
  for (const QString& riga : RigheLessico(percorso)) {
    const QStringList campi = riga.split(u'\t');
    if (campi.size() != 3 || campi[0].isEmpty() || campi[1].isEmpty())
      throw ErroreElenco(percorso, riga, QStringLiteral("non ha forma, base e tipo"));
    AggiungiBase(forme, campi[0], campi[1], false, TipoDiColonna(percorso, riga, campi[2]));
  }
}

// The frequency list's lemmas and their rank: one lemma a line, the most
// common first.
QHash<QString, int> Frequenze(const QString& percorso) {
  QHash<QString, int> rango;
  if (percorso.isEmpty()) return rango;
  for (const QString& riga : RigheLessico(percorso)) {
    const QString lemma = riga.trimmed();
    if (!lemma.isEmpty() && !rango.contains(lemma)) rango.insert(lemma, int(rango.size()));
  }
  return rango;
}

// The table's lines of one language: the form itself first among its bases;
// a form that is only its own base left out. Returns how many lines.
qsizetype AggiungiRighe(QList<QByteArray>& righe, char lingua, const FormeLingua& forme,
                        const QHash<QString, int>& frequenze) {
  qsizetype aggiunte = 0;
  const auto Rango = [&](const BaseRaccolta* b) {
    return frequenze.value(b->testo, std::numeric_limits<int>::max());
  };
  for (auto it = forme.cbegin(); it != forme.cend(); ++it) {
    const QString& forma = it.key();
    const QList<BaseRaccolta>& basi = it.value();
    const bool altriVerbi = std::any_of(basi.begin(), basi.end(), [&](const BaseRaccolta& b) {
      return b.verbo && b.testo.toLower() != forma;
    });
    QList<const BaseRaccolta*> se, altre;
    for (const BaseRaccolta& b : basi) {
      if (b.testo.toLower() != forma) altre << &b;
      // Morph-it's "dimmi" as a verb of its own, beside "dire".
      else if (b.altro || !altriVerbi)
        se << &b;
    }
    if (altre.isEmpty()) continue;
    // The most common lemmas first; the others after them, as met.
    std::stable_sort(altre.begin(), altre.end(), [&](const BaseRaccolta* a, const BaseRaccolta* b) {
      return Rango(a) < Rango(b);
    });
    QByteArray riga;
    riga.append(lingua).append('\t').append(forma.toUtf8());
    for (const BaseRaccolta* b : se + altre) {
      riga.append('\t').append(b->testo.toUtf8());
      if (b->tipo != TipoForma::Nessuno) riga.append('|').append(CodiceTipoForma(b->tipo));
    }
    righe << riga;
    ++aggiunte;
  }
  return aggiunte;
}

// The index and the data of the table, its lines sorted; see search/Forme.h.
QByteArray TestoTabella(const QList<QByteArray>& righe, int dimensioneBlocco) {
  QByteArray indice, dati;
  qsizetype blocco = -1;  // where the current block starts in `dati`
  for (const QByteArray& r : righe) {
    if (blocco < 0 || dati.size() - blocco + r.size() + 1 > dimensioneBlocco) {
      blocco = dati.size();
      // The key: language and form, with the tab after them.
      const qsizetype tab = r.indexOf('\t', 2);
      indice += r.left(tab + 1) + QByteArray::number(blocco) + '\n';
    }
    dati += r + '\n';
  }
  return QByteArray(kMagiaTabellaForme) + '\n' + QByteArray::number(indice.size()) + '\n' + indice +
         dati;
}

}  // namespace

Esito CostruisciForme(const IngressiForme& ingressi, const QString& uscita, int dimensioneBlocco) {
  FormeLingua it, en;
  NomiItaliani nomi;
  for (const QString& f : ingressi.italiani) LeggiItaliano(it, nomi, f);
  const QSet<QString> escluse = ingressi.derivatiEsclusi.isEmpty()
                                    ? QSet<QString>()
                                    : CoppieEscluse(ingressi.derivatiEsclusi);
  // The dictionary, read once, for the Italian derived words and the English spellings.
  const TerminiDizionario termini =
      ingressi.dizionario.isEmpty() ? TerminiDizionario{} : TerminiDelDizionario(ingressi.dizionario);
  if (!ingressi.dizionario.isEmpty()) {
    TogliDerivatiSenzaVoce(it, termini.ita);
    AggiungiRiflessivi(it, termini.ita);
    AggiungiSuperlativi(it, nomi, termini.ita);
    AggiungiDerivati(it, nomi, termini.ita, escluse);
  }
  TogliDerivatiEsclusi(it, escluse);
  Lessico wordnet;
  if (!ingressi.wordnet.isEmpty()) {
    CaricaWordNet(wordnet, ingressi.wordnet);
    LeggiInglese(en, wordnet, ingressi.wordnet, AvverbiEsclusi(ingressi.avverbiEsclusi));
  }
  for (const QString& f : ingressi.inglesi) LeggiIngleseAggiunte(en, f);
  if (!ingressi.dizionario.isEmpty())
    AggiungiGrafie(en, termini.ing, wordnet, ingressi.grafie);
  QList<QByteArray> righe;
  const qsizetype righeIt = AggiungiRighe(righe, 'i', it, Frequenze(ingressi.frequenzeIt));
  const qsizetype righeEn = AggiungiRighe(righe, 'e', en, Frequenze(ingressi.frequenzeEn));
  // Byte order, as the reader's binary search compares.
  std::sort(righe.begin(), righe.end());
  const QByteArray testo = TestoTabella(righe, dimensioneBlocco);
  ScriviUscita(uscita, testo);
  Esito esito;
  esito.messaggi << QStringLiteral("Tabella delle forme %1 creata: %2 forme italiane, %3 inglesi.")
                        .arg(Citato(PercorsoNativo(uscita)))
                        .arg(righeIt)
                        .arg(righeEn);
  return esito;
}

namespace {

const QString kDizionario = QStringLiteral("dizionario");
const QString kNonDerivati = QStringLiteral("non-derivati");
const QString kNonDerivatiEn = QStringLiteral("non-derivati-en");
const QString kInglesi = QStringLiteral("inglesi");
const QString kFrequenzeIt = QStringLiteral("frequenze-it");
const QString kFrequenzeEn = QStringLiteral("frequenze-en");
const QString kGrafie = QStringLiteral("grafie");

QList<QCommandLineOption> OpzioniForme() {
  return {{kWordNet, {}, QStringLiteral("CARTELLA")},    {kInglesi, {}, QStringLiteral("FILE")},
          {kDizionario, {}, QStringLiteral("FILE.dat")}, {kNonDerivati, {}, QStringLiteral("FILE")},
          {kNonDerivatiEn, {}, QStringLiteral("FILE")},  {kFrequenzeIt, {}, QStringLiteral("FILE")},
          {kFrequenzeEn, {}, QStringLiteral("FILE")},    {kGrafie, {}, QStringLiteral("FILE")}};
}

QString AiutoForme() {
  return QStringLiteral(
      "  --wordnet CARTELLA la cartella di WordNet (index.*, *.exc, data.*) da cui\n"
      "                     prendere le forme inglesi; senza, la tabella ha solo quelle\n"
      "                     italiane\n"
      "  --inglesi FILE     altre forme inglesi scritte a mano: forma, tabulazione, base,\n"
      "                     tabulazione, tipo (others → other, pl); si può ripetere\n"
      "  --dizionario FILE.dat il dizionario distribuito: i diminutivi e gli accrescitivi\n"
      "                     («alberello» → «albero») vanno alle basi che sono sue voci,\n"
      "                     solo se loro stessi non lo sono, i superlativi in -issimo\n"
      "                     («bruttissimo» → «brutto») agli aggettivi che sono sue voci;\n"
      "                     senza, non ce ne sono\n"
      "  --non-derivati FILE le coppie derivato, tabulazione, base che sembrano un\n"
      "                     diminutivo o un accrescitivo e non lo sono («cartone», «carta»)\n"
      "  --non-derivati-en FILE gli avverbi inglesi in -ly, uno per riga, che non vanno\n"
      "                     al loro aggettivo perché non ne hanno il senso («hardly» non è\n"
      "                     «in modo hard»)\n"
      "  --frequenze-it FILE, --frequenze-en FILE\n"
      "                     i lemmi più comuni, uno per riga, il più comune primo: le basi\n"
      "                     di una forma nel loro ordine («fosse»: «essere» prima di\n"
      "                     «fossa»), quelle che non ci sono dopo\n"
      "  --grafie FILE      coppie grafia britannica, tabulazione, grafia americana che le\n"
      "                     regole non danno («grey», «gray»); con --dizionario, una parola\n"
      "                     inglese che non è una voce va alla sua altra grafia che lo è\n"
      "                     («color» → «colour», «labour» → «labor»)\n");
}

QStringList FileOpzioniForme(const QCommandLineParser& parser) {
  QStringList file = parser.isSet(kWordNet) ? FileWordNet(parser.value(kWordNet)) : QStringList();
  file << parser.values(kInglesi);
  for (const QString& o :
       {kDizionario, kNonDerivati, kNonDerivatiEn, kFrequenzeIt, kFrequenzeEn, kGrafie})
    if (parser.isSet(o)) file << parser.value(o);
  return file;
}

Esito EseguiForme(const ChiamataComando& c) {
  IngressiForme ingressi;
  ingressi.italiani = c.file;
  ingressi.wordnet = c.parser.value(kWordNet);
  ingressi.inglesi = c.parser.values(kInglesi);
  ingressi.dizionario = c.parser.value(kDizionario);
  ingressi.derivatiEsclusi = c.parser.value(kNonDerivati);
  ingressi.avverbiEsclusi = c.parser.value(kNonDerivatiEn);
  ingressi.frequenzeIt = c.parser.value(kFrequenzeIt);
  ingressi.frequenzeEn = c.parser.value(kFrequenzeEn);
  ingressi.grafie = c.parser.value(kGrafie);
  return CostruisciForme(ingressi, c.uscita);
}

}  // namespace

const Comando kForme{
    .nome = "forme",
    .sintassi =
        "forme [--wordnet CARTELLA] [--inglesi FILE]... [--dizionario FILE.dat] "
        "[--non-derivati FILE] [--non-derivati-en FILE] [--frequenze-it FILE] "
        "[--frequenze-en FILE] -o TABELLA.dat "
        "ELENCO...",
    .breve = "crea la tabella delle forme flesse e delle loro forme base",
    .descrizione =
        "Crea la tabella che porta le forme flesse alle loro forme base («cani» → «cane»,\n"
        "«ran» → «run»), con cui la ricerca suggerisce un termine quando non trova quello\n"
        "scritto. ELENCO è un elenco di forme italiane in UTF-8, una riga per forma: forma,\n"
        "tabulazione, lemma e, facoltativi, una tabulazione e la categoria (V per i verbi,\n"
        "N per i nomi, A per gli aggettivi) e una tabulazione e che cosa è la forma del\n"
        "lemma (pl plurale, fut futuro, cong congiuntivo, avv avverbio...: i codici della\n"
        "tabella); compresso con gzip se il nome finisce in .gz. Le righe vuote e quelle che\n"
        "iniziano con # vengono saltate. Le forme inglesi vengono da WordNet (--wordnet): le\n"
        "irregolari dai suoi elenchi di eccezioni, le regolari dai suoi lemmi (anche accanto\n"
        "alle irregolari, se le sue definizioni le usano: «worked» accanto a «wrought»), gli\n"
        "avverbi in -ly dai suoi aggettivi («quickly» → «quick»), tranne quelli di\n"
        "--non-derivati-en.\n\n"
        "Una forma che è solo la forma base di sé stessa non entra nella tabella.\n\n"
        "Un elenco (anche di WordNet) con una riga che non è UTF-8 o contiene un byte nullo\n"
        "viene rifiutato, con il file e il numero della riga; nessun elenco può superare i\n"
        "64 MiB, anche una volta decompresso.",
    .minimi = 1,
    .massimi = -1,
    .uscita = UscitaComando::File,
    .opzioni = OpzioniForme,
    .aiutoOpzioni = AiutoForme,
    .altriIngressi = FileOpzioniForme,
    .esegui = EseguiForme,
};
