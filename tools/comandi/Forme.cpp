#include "tools/comandi/Forme.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <algorithm>

#include "dictionary/ErroreArchivio.h"
#include "search/Forme.h"
#include "tools/Lessico.h"
#include "tools/comandi/Comune.h"

namespace {

const QString kWordNet = QStringLiteral("wordnet");

// A base of a form, and how the inputs named it: as a verb, as anything else.
struct BaseForma {
  QString testo;
  bool verbo = false;
  bool altro = false;
};

// One language's forms (lower case) and their bases in the order met.
using FormeLingua = QHash<QString, QList<BaseForma>>;

void AggiungiBase(QList<BaseForma>& basi, const QString& base, bool verbo) {
  auto it =
      std::find_if(basi.begin(), basi.end(), [&](const BaseForma& b) { return b.testo == base; });
  if (it == basi.end()) it = basi.insert(basi.end(), BaseForma{base});
  (verbo ? it->verbo : it->altro) = true;
}

void AggiungiBase(FormeLingua& forme, const QString& forma, const QString& base, bool verbo) {
  AggiungiBase(forme[forma.toLower()], base, verbo);
}

void LeggiItaliano(FormeLingua& forme, const QString& percorso) {
  for (const QString& riga : RigheLessico(percorso)) {
    const QStringList campi = riga.split(u'\t');
    if (campi.size() < 2 || campi[0].isEmpty() || campi[1].isEmpty())
      throw ErroreArchivio(QStringLiteral("Il file %1 non è un elenco di forme: la riga «%2» non "
                                          "ha forma, tabulazione e lemma.")
                               .arg(Citato(PercorsoNativo(percorso)), riga),
                           ErroreArchivio::Causa::Altra);
    AggiungiBase(forme, campi[0], campi[1], campi.value(2) == u"V");
  }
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

// The regular forms of a lemma, but none where its exceptions give that form
// already: "saw"/"seen" stand for the past of "see" ("seed" is no such form),
// "running" for the gerund of "run", "better"/"best" for the comparatives of
// "good". A verb's exception in -ing is its gerund, one in -s its present,
// any other its past.
QStringList FormeRegolari(int categoria, const QString& lemma, const QStringList& eccezioni) {
  const auto Finisce = [&](const char* fine) {
    return std::any_of(eccezioni.begin(), eccezioni.end(),
                       [&](const QString& e) { return e.endsWith(QLatin1String(fine)); });
  };
  const bool passato = std::any_of(eccezioni.begin(), eccezioni.end(), [](const QString& e) {
    return !e.endsWith(QStringLiteral("ing")) && !e.endsWith(u's');
  });
  QStringList forme;
  switch (categoria) {
    case 0:
      forme = FormeInS(lemma, true);
      break;
    case 1:
      if (!Finisce("s")) forme << FormeInS(lemma, false);
      if (!passato) forme << ConVocale(lemma, QStringLiteral("ed"));
      if (!Finisce("ing")) forme << ConVocale(lemma, QStringLiteral("ing"));
      break;
    case 2:
      if (eccezioni.isEmpty() && ConComparativi(lemma))
        forme = {ConVocale(lemma, QStringLiteral("er")), ConVocale(lemma, QStringLiteral("est"))};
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
         << cartella + u'/' + nome + QStringLiteral(".exc");
  }
  return file;
}

void LeggiInglese(FormeLingua& forme, const QString& cartella) {
  Lessico lessico;
  CaricaWordNet(lessico, cartella);
  for (int c = 0; c < 4; ++c) {
    const QString eccezioni =
        cartella + u'/' + QString::fromLatin1(kCategorieWordNet[c]) + QStringLiteral(".exc");
    QHash<QString, QStringList> flesse;  // a lemma's forms in the exceptions
    for (const QString& riga : RigheLessico(eccezioni)) {
      const QStringList parole = riga.split(u' ', Qt::SkipEmptyParts);
      if (parole.isEmpty() || parole[0].contains(u'_')) continue;
      for (qsizetype i = 1; i < parole.size(); ++i)
        if (!parole[i].contains(u'_')) {
          AggiungiBase(forme, parole[0], parole[i], false);
          flesse[parole[i]] << parole[0];
        }
    }
    // In order, so that the same inputs give the same bytes.
    QStringList lemmi(lessico.lemmiEn[c].cbegin(), lessico.lemmiEn[c].cend());
    lemmi.sort();
    for (const QString& lemma : std::as_const(lemmi))
      if (ConRegole(c, lemma))
        for (const QString& forma : FormeRegolari(c, lemma, flesse.value(lemma)))
          AggiungiBase(forme, forma, lemma, false);
  }
  // A form that is also a lemma is also its own base ("better", "left").
  for (auto it = forme.begin(); it != forme.end(); ++it)
    for (const QSet<QString>& lemmi : lessico.lemmiEn)
      if (lemmi.contains(it.key())) {
        AggiungiBase(it.value(), it.key(), false);
        break;
      }
}

// The table's lines of one language: the form itself first among its bases;
// a form that is only its own base left out. Returns how many lines.
qsizetype AggiungiRighe(QList<QByteArray>& righe, char lingua, const FormeLingua& forme) {
  qsizetype aggiunte = 0;
  for (auto it = forme.cbegin(); it != forme.cend(); ++it) {
    const QString& forma = it.key();
    const QList<BaseForma>& basi = it.value();
    const bool altriVerbi = std::any_of(basi.begin(), basi.end(), [&](const BaseForma& b) {
      return b.verbo && b.testo.toLower() != forma;
    });
    QStringList se, altre;
    for (const BaseForma& b : basi) {
      if (b.testo.toLower() != forma) altre << b.testo;
      // Morph-it's "dimmi" as a verb of its own, beside "dire".
      else if (b.altro || !altriVerbi)
        se << b.testo;
    }
    if (altre.isEmpty()) continue;
    QByteArray riga;
    riga.append(lingua).append('\t').append(forma.toUtf8());
    for (const QString& b : se + altre) riga.append('\t').append(b.toUtf8());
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

Esito CostruisciForme(const QStringList& italiani, const QString& wordnet, const QString& uscita,
                      int dimensioneBlocco) {
  FormeLingua it, en;
  for (const QString& f : italiani) LeggiItaliano(it, f);
  if (!wordnet.isEmpty()) LeggiInglese(en, wordnet);
  QList<QByteArray> righe;
  const qsizetype righeIt = AggiungiRighe(righe, 'i', it);
  const qsizetype righeEn = AggiungiRighe(righe, 'e', en);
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

QList<QCommandLineOption> OpzioniForme() { return {{kWordNet, {}, QStringLiteral("CARTELLA")}}; }

QString AiutoForme() {
  return QStringLiteral(
      "  --wordnet CARTELLA la cartella di WordNet (index.* e *.exc) da cui prendere le\n"
      "                     forme inglesi; senza, la tabella ha solo quelle italiane\n");
}

QStringList IngressiWordNet(const QCommandLineParser& parser) {
  return parser.isSet(kWordNet) ? FileWordNet(parser.value(kWordNet)) : QStringList();
}

Esito EseguiForme(const ChiamataComando& c) {
  return CostruisciForme(c.file, c.parser.value(kWordNet), c.uscita);
}

}  // namespace

const Comando kForme{
    .nome = "forme",
    .sintassi = "forme [--wordnet CARTELLA] -o TABELLA.dat ELENCO...",
    .breve = "crea la tabella delle forme flesse e delle loro forme base",
    .descrizione =
        "Crea la tabella che porta le forme flesse alle loro forme base («cani» → «cane»,\n"
        "«ran» → «run»), con cui la ricerca suggerisce un termine quando non trova quello\n"
        "scritto. ELENCO è un elenco di forme italiane in UTF-8, una riga per forma: forma,\n"
        "tabulazione, lemma e, facoltativa, una tabulazione e la categoria (V per i verbi);\n"
        "compresso con gzip se il nome finisce in .gz. Le righe vuote e quelle che iniziano\n"
        "con # vengono saltate. Le forme inglesi vengono da WordNet (--wordnet): le forme\n"
        "irregolari dai suoi elenchi di eccezioni, le regolari dai suoi lemmi.\n\n"
        "Una forma che è solo la forma base di sé stessa non entra nella tabella.",
    .minimi = 1,
    .massimi = -1,
    .uscita = UscitaComando::File,
    .opzioni = OpzioniForme,
    .aiutoOpzioni = AiutoForme,
    .altriIngressi = IngressiWordNet,
    .esegui = EseguiForme,
};
