/*
 * Checks the lookups that help when a dictionary search is not enough: suggestions, other base
 * forms, completions, expressions containing a word, frequency ranks and the text that describes a
 * suggestion. Most tests come in pairs, a _data slot that fills a table of typed text, direction
 * and expected result, and a slot that runs once for a row. The search tests write a small
 * dictionary to a folder, open it under the file number kArchivio and pass the number of its last
 * record to the search. That file number is shared, so a test must open its own dictionary before
 * it searches. Expected suggestions are built with S and P, then compared first as readable text
 * and then as values.
 */
#include <QtTest>

#include "dictionary/FileArchivio.h"
#include "search/Completamenti.h"
#include "search/Forme.h"
#include "search/Suggerimenti.h"
#include "supporto/Fixture.h"

namespace {

// Entries from record 4.
QList<Voce> Voci() {
  // The Italian term comes first and the English one second. Entries contrast on purpose: "to eat"
  // has its "to" and "run" has none, so the same step is tried in both directions, while "e" and
  // "è" differ by the accent alone. Take care when adding entries, since some rows rely on a word
  // being absent: with an entry for "well", "better" would have two bases to offer instead of one.
  return {
      {QStringLiteral("casa"), QStringLiteral("house"), {}},
      {QStringLiteral("perché"), QStringLiteral("why"), {}},
      {QStringLiteral("città"), QStringLiteral("city"), {}},
      {QStringLiteral("caffè"), QStringLiteral("café"), {}},
      {QStringLiteral("mangiare"), QStringLiteral("to eat"), {}},
      {QStringLiteral("correre"), QStringLiteral("run"), {}},
      {QStringLiteral("cane"), QStringLiteral("dog"), {}},
      {QStringLiteral("Cane"), QStringLiteral("hound"), {}},  // same term, other spelling: one suggestion
      {QStringLiteral("stato"), QStringLiteral("state"), {}},
      {QStringLiteral("stare"), QStringLiteral("to stay"), {}},
      {QStringLiteral("essere"), QStringLiteral("to be"), {}},
      {QStringLiteral("andare"), QStringLiteral("to go"), {}},
      {QStringLiteral("bambino"), QStringLiteral("child"), {}},
      {QStringLiteral("buono"), QStringLiteral("good"), {}},
      {QStringLiteral("dire"), QStringLiteral("say"), {}},
      {QStringLiteral("e"), QStringLiteral("and"), {}},
      {QStringLiteral("è"), QStringLiteral("is"), {}},
      {QStringLiteral("potere"), QStringLiteral("can"), {}},
  };
}

// A small table of word forms, as the program finds it beside itself.
QByteArray Tabella() {
  // A row holds the language (i or e), the form and then one or more bases, separated by tabs.
  // "può" and "poté" appear with their accents only, so "puo" and "pote" can reach "potere" only
  // if the lookup tries a final accent. "nonesiste" is no entry of Voci, which shows that a base
  // missing from the dictionary is dropped.
  QList<QByteArray> righe = {
      "i\tcani\tcane",           "i\tstato\tstato\tstare\tessere", "i\tsono\tessere",
      "i\tdimmi\tdire",          "e\tran\trun",                    "e\twent\tgo",
      "e\tchildren\tchild",      "e\tbetter\tgood\twell",          "i\tcase\tcasa",
      "i\tperche\tnonesiste",    "i\tpuò\tpotere",                "i\tè\tessere",
      "i\tpoté\tpotere",
  };
  // Fixture::TabellaForme builds the bytes of a table. The class TabellaForme, used further down,
  // is what opens such a table from a file.
  return Fixture::TabellaForme(righe);
}

// Entries for the steps on pasted text, elisions, contractions, phrases,
// kinds and order. Where two terms could come in the wrong order, the one
// that must come second has the lower record number.
QList<Voce> VociPassi() {
  // Faro is record 4 and fare record 7, so a plain scan in record order would answer "farò" with
  // faro first, while the test wants fare first. In the same way fossa stands before essere,
  // caso/case before casa, and casinò/casino long before casino/mess. Moving these entries would
  // let the order rows pass without proving anything.
  return {
      {QStringLiteral("faro"), QStringLiteral("lighthouse"), {}},
      {QStringLiteral("casinò"), QStringLiteral("casino"), {}},
      {QStringLiteral("menù"), QStringLiteral("menu"), {}},
      {QStringLiteral("fare"), QStringLiteral("to do"), {}},
      {QStringLiteral("far finta di"), QStringLiteral("to pretend"), {}},
      {QStringLiteral("rendersi conto"), QStringLiteral("to realize"), {}},
      {QStringLiteral("porsi"), QStringLiteral("to place oneself"), {}},
      {QStringLiteral("tutti"), QStringLiteral("everybody"), {}},
      {QStringLiteral("fossa"), QStringLiteral("pit"), {}},
      {QStringLiteral("essere"), QStringLiteral("to be"), {}},
      {QStringLiteral("esserci"), QStringLiteral("to be there"), {}},
      {QStringLiteral("caso"), QStringLiteral("case"), {}},
      {QStringLiteral("casa"), QStringLiteral("house"), {}},
      {QStringLiteral("acqua"), QStringLiteral("water"), {}},
      {QStringLiteral("anno"), QStringLiteral("year"), {}},
      {QStringLiteral("idea"), QStringLiteral("notion"), {}},
      {QStringLiteral("inizio"), QStringLiteral("beginning"), {}},
      {QStringLiteral("all'inizio"), QStringLiteral("at first"), {}},
      {QStringLiteral("dopo-sci"), QStringLiteral("after-ski boots"), {}},
      {QStringLiteral("perché"), QStringLiteral("why"), {}},
      {QStringLiteral("città"), QStringLiteral("city"), {}},
      {QStringLiteral("cane"), QStringLiteral("dog"), {}},
      {QStringLiteral("io"), QStringLiteral("I"), {}},
      {QStringLiteral("noi"), QStringLiteral("we"), {}},
      {QStringLiteral("tu"), QStringLiteral("you"), {}},
      {QStringLiteral("esso"), QStringLiteral("it"), {}},
      {QStringLiteral("avere"), QStringLiteral("to have"), {}},
      {QStringLiteral("non"), QStringLiteral("not"), {}},
      {QStringLiteral("volontà"), QStringLiteral("will"), {}},
      {QStringLiteral("potere"), QStringLiteral("can"), {}},
      {QStringLiteral("dovere"), QStringLiteral("shall"), {}},
      {QStringLiteral("gente"), QStringLiteral("people"), {}},
      {QStringLiteral("raccogliere"), QStringLiteral("to pick up"), {}},
      {QStringLiteral("risultare"), QStringLiteral("to turn out"), {}},
      {QStringLiteral("avere paura di"), QStringLiteral("to be afraid of"), {}},
      {QStringLiteral("sbagliarsi"), QStringLiteral("to be wrong"), {}},
      {QStringLiteral("sega"), QStringLiteral("saw"), {}},
      {QStringLiteral("vedere"), QStringLiteral("to see"), {}},
      {QStringLiteral("fatto"), QStringLiteral("fact"), {}},
      {QStringLiteral("fa"), QStringLiteral("ago"), {}},
      {QStringLiteral("veloce"), QStringLiteral("fast"), {}},
      {QStringLiteral("velocemente"), QStringLiteral("quickly"), {}},
      {QStringLiteral("albero"), QStringLiteral("tree"), {}},
      {QStringLiteral("casino"), QStringLiteral("mess"), {}},
  };
}

// Their forms, with what each form is of its base.
QByteArray TabellaPassi() {
  // A base can carry its kind after a bar, and bases of one form have their own kinds: "fosse" is
  // cong of essere and pl of fossa. Rendere, porre and sbagliare are not entries of VociPassi;
  // they lead to rendersi conto, porsi and sbagliarsi. The strings hold real tab characters, so an
  // editor that turns tabs into spaces would break the rows.
  return Fixture::TabellaForme({
      "i	farò	fare|fut",        "i	fosse	essere|cong	fossa|pl", "i	è	essere|pres",
      "i	erano	essere|impf",    "i	case	casa|pl",                "i	fatto	fatto	fare|part",
      "i	fa	fare|pres",         "i	facciamo	fare|pres",  "i	rende	rendere|pres",  "i	pone	porre|pres",         "i	ha	avere|pres",               "i	sbagliato	sbagliare|part",
      "i	cani	cane|pl",         "i	velocemente	veloce|avv",      "i	alberello	albero|dim",
      "i	acque	acqua|pl",       "e	saw	saw	see|pass",           "e	has	have|3s",
      "e	picked	pick|pass",     "e	turns	turn|3s",               "e	dogs	dog|pl",
  });
}

// A dictionary of `voci` (after the usual header) and a table of word forms
// in a folder of its own, the dictionary open as kArchivio; `forme` is null
// when the table does not open.
struct Prova {
  // Writes both files before opening either. The table is opened from the same path it was written
  // to, and a failure there leaves forme null, which the tests check with QVERIFY before
  // searching.
  Prova(const QList<Voce>& voci, const QByteArray& tabella) {
    const QList<Voce> dizionario = Fixture::Dizionario(voci);
    cartella.ScriviDizionario(dizionario);
    const QString percorso = cartella.Percorso(QString::fromLatin1(kNomeTabellaForme));
    Fixture::Scrivi(percorso, tabella);
    forme = TabellaForme::Apri(percorso);
    ApriFile(kArchivio, cartella.Percorso());
    // The size counts the header records too, so it is the number of the last record and not the
    // number of entries in voci. The 18 entries of Voci, starting at record 4, give 21.
    ultimo = static_cast<int>(dizionario.size());
  }
  // Declared before forme, so it is destroyed after it: the table object is gone before the folder
  // that holds its file.
  Fixture::Cartella cartella;
  std::unique_ptr<TabellaForme> forme;
  int ultimo = 0;
};

using Attesi = QList<Suggerimento>;
// II searches the Italian terms and IIng the English ones. In a suggestion the direction also
// tells which side of the entry the term comes from: "casa" goes with II, "to eat" with IIng,
// whatever direction the user was searching in.
constexpr Direzione II = Direzione::ItaIng;
constexpr Direzione IIng = Direzione::IngIta;

// Builds an expected suggestion. The braces fill Suggerimento by position, so a change in the
// order of its fields must be followed here. The texts pass through fromUtf8 because many hold
// accents, which means this source has to stay in UTF-8.
Suggerimento S(const char* termine, Direzione d, ModoTrovato m, const char* forma = "",
               TipoForma tipo = TipoForma::Nessuno, bool senzaPunteggiatura = false) {
  return {QString::fromUtf8(termine), d, m, QString::fromUtf8(forma), tipo, senzaPunteggiatura};
}

// The same with the punctuation around the text taken off.
Suggerimento P(const char* termine, Direzione d, ModoTrovato m, const char* forma = "",
               TipoForma tipo = TipoForma::Nessuno) {
  // For suggestions reached by a further step after the punctuation came off, as "(cani)..." leads
  // to cani and then to cane. When taking it off is enough, as with "«casa»,", the mode is
  // Punteggiatura and the flag stays false, so those rows use S.
  return S(termine, d, m, forma, tipo, true);
}

// Turns a list into one line, so that a failed QCOMPARE shows the two lists instead of only saying
// that they differ. S("cane", II, FormaBase, "cani") gives the term, "ita-ing", the name of the
// mode and "cani", with slashes between them.
QString Scrivi(const QList<Suggerimento>& lista) {
  QStringList righe;
  // The code of the kind is joined straight onto the form with no slash, so different pairs of
  // form and kind could in principle read alike. The tests therefore compare the values as well.
  for (const Suggerimento& s : lista)
    righe << QStringLiteral("%1/%2/%3/%4")
                 .arg(s.termine, s.direzione == II ? QStringLiteral("ita-ing")
                                                    : QStringLiteral("ing-ita"),
                      NomeModo(s.modo), s.forma) +
                 QString::fromLatin1(CodiceTipoForma(s.tipo)) +
                 (s.senzaPunteggiatura ? QStringLiteral("/senza punteggiatura") : QString());
  return righe.join(QStringLiteral(" | "));
}

}  // namespace

// Lets a list of suggestions travel through a test data column. The macro specialises a Qt
// template, so it must stand at global scope, after the unnamed namespace is closed and before the
// first addColumn<Attesi>.
Q_DECLARE_METATYPE(Attesi)

class TestSuggerimenti : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls init and cleanup around each data row, not once for a whole slot, so a row does
  // not start from what the row before it left behind.
  void init() { Fixture::InizioProva(); }
  void cleanup() { Fixture::FineProva(true); }
  // QtTest pairs the slots by name: suggerimenti_data fills the table and suggerimenti runs once
  // for each of its rows. Renaming one without the other breaks the pair, and QFETCH would then
  // find no data.
  void suggerimenti_data();
  void suggerimenti();
  void passi_data();
  void passi();
  void altreForme_data();
  void altreForme();
  void senzaTabella();
  void oltreLUltimoEDanneggiati();
  void limite();
  void tabellaDanneggiata_data();
  void tabellaDanneggiata();
  void descrizione_data();
  void descrizione();
  void completamenti_data();
  void completamenti();
  void completamentiLimiteEFile();
  void frequenze();
  void espressioni_data();
  void espressioni();
  void espressioniLimite();
  void paroleDelleEspressioni_data();
  void paroleDelleEspressioni();
};

// Rows for the basic steps, searched in the dictionary of Voci. Column names must equal the
// variable names given to QFETCH, and the values of a row must follow the order and the types of
// the columns. An expected list is ordered, so a row also fixes which suggestion comes first.
void TestSuggerimenti::suggerimenti_data() {
  QTest::addColumn<QString>("testo");
  QTest::addColumn<Direzione>("direzione");
  QTest::addColumn<Attesi>("attesi");
  using M = ModoTrovato;
  QTest::newRow("spaces, its direction") << "  casa " << II << Attesi{S("casa", II, M::Spazi)};
  // The search was from English, yet the Italian entry is offered and carries its own direction,
  // II, so that the suggestion can be followed where the term really is.
  QTest::newRow("spaces, other direction") << "casa\t" << IIng << Attesi{S("casa", II, M::Spazi)};
  QTest::newRow("spaces, English") << " house" << IIng << Attesi{S("house", IIng, M::Spazi)};
  QTest::newRow("accents, Italian") << "perche" << II << Attesi{S("perché", II, M::Accenti)};
  QTest::newRow("accents, capitals, other direction")
      << "CITTA" << IIng << Attesi{S("città", II, M::Accenti)};
  QTest::newRow("accents, English") << "cafe" << IIng << Attesi{S("café", IIng, M::Accenti)};
  // Accents are set aside on both sides: a typed accent that the entry lacks is forgiven just as a
  // missing one is.
  QTest::newRow("accents where the word has none")
      << "càsa" << II << Attesi{S("casa", II, M::Accenti)};
  QTest::newRow("spaces and accents") << " perche " << II << Attesi{S("perché", II, M::Accenti)};
  QTest::newRow("apostrophe for the accent")
      << "perche'" << II << Attesi{S("perché", II, M::Accenti)};
  // "e'" is read as "è", which is an entry and also a form of essere in the table, so there are
  // two suggestions. The plain "e" is an entry too but must not be offered. The form is kept as
  // typed, "e'", not as the "è" found in the table.
  QTest::newRow("apostrophe for the accent, not the plain letter")
      << "e'" << IIng << Attesi{S("è", II, M::Accenti), S("essere", II, M::FormaBase, "e'")};
  QTest::newRow("apostrophe for the accent, capitals")
      << "CAFFE'" << II << Attesi{S("caffè", II, M::Accenti)};
  QTest::newRow("apostrophe for the accent, capitals, other direction")
      << "PERCHE'" << IIng << Attesi{S("perché", II, M::Accenti)};
  QTest::newRow("base form of a word typed without its final accent")
      << "puo" << II << Attesi{S("potere", II, M::FormaBase, "puo")};
  // Together with "puo" this shows that both final accents are tried: "può" has a grave one and
  // "poté" an acute one. The suggestion shows the text as typed, without the accent.
  QTest::newRow("base form of a word typed without its final acute accent")
      << "pote" << II << Attesi{S("potere", II, M::FormaBase, "pote")};
  QTest::newRow("base form of a word typed with an apostrophe for its acute accent")
      << "pote'" << II << Attesi{S("potere", II, M::FormaBase, "pote'")};
  QTest::newRow("to added") << "eat" << IIng << Attesi{S("to eat", IIng, M::To)};
  QTest::newRow("to added, from the other direction")
      << "eat" << II << Attesi{S("to eat", IIng, M::To)};
  // The mode To covers both changes. Here "to" comes off because the entry is "run"; for "eat" it
  // is added because the entry is "to eat".
  QTest::newRow("to taken off") << "to run" << IIng << Attesi{S("run", IIng, M::To)};
  QTest::newRow("to taken off, capital T") << "To run" << IIng << Attesi{S("run", IIng, M::To)};
  QTest::newRow("to taken off, capitals, other direction")
      << "TO RUN" << II << Attesi{S("run", IIng, M::To)};
  // Two steps in a row: "to" comes off, then "ran" leads to "run" through the table. The result
  // counts as a base form, and its form is the whole text typed, "TO RAN", not the part that was
  // looked up.
  QTest::newRow("to taken off before the base form, capitals")
      << "TO RAN" << IIng << Attesi{S("run", IIng, M::FormaBase, "TO RAN")};
  QTest::newRow("exact, other direction") << "casa" << IIng << Attesi{S("casa", II, M::Esatto)};
  QTest::newRow("base form, Italian plural")
      << "cani" << II << Attesi{S("cane", II, M::FormaBase, "cani")};
  QTest::newRow("base form, typed in the other direction, capitals")
      << "Cani" << IIng << Attesi{S("cane", II, M::FormaBase, "Cani")};
  // The table gives three bases for "stato", and the first is the form itself. It is already there
  // as an exact match in the other direction, so it is not listed a second time as a base form.
  QTest::newRow("several base forms, the form itself in the other direction")
      << "stato" << IIng
      << Attesi{S("stato", II, M::Esatto), S("stare", II, M::FormaBase, "stato"),
                S("essere", II, M::FormaBase, "stato")};
  QTest::newRow("auxiliary") << "sono" << II << Attesi{S("essere", II, M::FormaBase, "sono")};
  QTest::newRow("clitic") << "dimmi" << II << Attesi{S("dire", II, M::FormaBase, "dimmi")};
  QTest::newRow("English irregular past, bare verb")
      << "ran" << IIng << Attesi{S("run", IIng, M::FormaBase, "ran")};
  QTest::newRow("English irregular past, verb with to")
      << "went" << IIng << Attesi{S("to go", IIng, M::FormaBase, "went")};
  QTest::newRow("English plural") << "children" << IIng
                                  << Attesi{S("child", IIng, M::FormaBase, "children")};
  QTest::newRow("English comparative, one base of two in the file")
      << "better" << IIng << Attesi{S("good", IIng, M::FormaBase, "better")};
  // The spaces come off before the lookup and leave no trace in the result: the form is "cani" and
  // the mode is FormaBase. Punctuation differs in this, as it sets a flag of its own.
  QTest::newRow("base form with spaces around") << " cani " << II
                                                << Attesi{S("cane", II, M::FormaBase, "cani")};
  QTest::newRow("a base form that is no entry adds nothing")
      << "perche" << IIng << Attesi{S("perché", II, M::Accenti)};
  QTest::newRow("nothing to suggest") << "zebra" << II << Attesi{};
  // A term that the chosen direction finds as typed needs no help. The same word typed in the
  // wrong direction does get a suggestion, as the rows with M::Esatto show.
  QTest::newRow("found as typed: nothing more") << "house" << IIng << Attesi{};
  QTest::newRow("only spaces") << "   " << II << Attesi{};
  QTest::newRow("empty") << "" << IIng << Attesi{};
}

// Runs one row: builds a fresh dictionary and table, searches, and compares.
void TestSuggerimenti::suggerimenti() {
  QFETCH(QString, testo);
  QFETCH(Direzione, direzione);
  QFETCH(Attesi, attesi);
  const Prova p(Voci(), Tabella());
  QVERIFY(p.forme);
  const QList<Suggerimento> trovati =
      CercaSuggerimenti(kArchivio, p.ultimo, testo, direzione, p.forme.get());
  // The text comparison comes first because its failure message is readable. The comparison of
  // values after it catches what the text could blur.
  QCOMPARE(Scrivi(trovati), Scrivi(attesi));
  QVERIFY(trovati == attesi);
}

// Rows for the finer steps, searched in the dictionary of VociPassi with a table that knows the
// kinds of its forms. A suggestion's form is not always the text typed: it can be the part taken
// off, as "l'" for an elision, or the part looked up, as "acque" in "l'acque".
void TestSuggerimenti::passi_data() {
  QTest::addColumn<QString>("testo");
  QTest::addColumn<Direzione>("direzione");
  QTest::addColumn<Attesi>("attesi");
  using M = ModoTrovato;
  using T = TipoForma;
  // Pasted text.
  QTest::newRow("quotes and a comma around")
      << "«casa»," << II << Attesi{S("casa", II, M::Punteggiatura)};
  QTest::newRow("brackets and an ellipsis, then the base form")
      << "(cani)..." << II << Attesi{P("cane", II, M::FormaBase, "cani", T::Plurale)};
  QTest::newRow("curly quotes and !, then the accents, other direction")
      << "“citta”!" << IIng << Attesi{P("città", II, M::Accenti)};
  // A quote on both sides is punctuation and comes off, so this is P. The next row has the closing
  // one alone, which stands for the accent of "perché", so it is S with no punctuation flag.
  QTest::newRow("single quotes of the keyboard around, then the accents")
      << "'perche'" << II << Attesi{P("perché", II, M::Accenti)};
  QTest::newRow("a closing apostrophe alone stands for the accent")
      << "perche'" << II << Attesi{S("perché", II, M::Accenti)};
  QTest::newRow("ellipsis character and question mark, English")
      << "…why?" << IIng << Attesi{S("why", IIng, M::Punteggiatura)};
  // Only the signs around the text come off. Removing the hyphen as well would lose the entry
  // "dopo-sci".
  QTest::newRow("the hyphen inside a word stays")
      << "[dopo-sci]" << II << Attesi{S("dopo-sci", II, M::Punteggiatura)};
  // Both "all'inizio" and "inizio" are entries. The one that keeps the typed elision wins, and for
  // it taking off the "!" was enough. The second needed one more step, so it has the flag and
  // names "all'" as the part left out.
  QTest::newRow("an entry spelt with its elision comes first")
      << "all'inizio!" << II
      << Attesi{S("all'inizio", II, M::Punteggiatura), P("inizio", II, M::Elisione, "all'")};
  QTest::newRow("punctuation only") << "?!" << II << Attesi{};
  // Elisions.
  QTest::newRow("elided article") << "l'acqua" << II << Attesi{S("acqua", II, M::Elisione, "l'")};
  QTest::newRow("elided conjunction")
      << "quand'acqua" << II << Attesi{S("acqua", II, M::Elisione, "quand'")};
  // The curly apostrophe becomes a straight one in the form, while the capital typed stays:
  // "L’Acqua" gives "L'".
  QTest::newRow("elided article, curly apostrophe, capitals, other direction")
      << "L’Acqua" << IIng << Attesi{S("acqua", II, M::Elisione, "L'")};
  QTest::newRow("elided preposition") << "dell'anno" << II
                                      << Attesi{S("anno", II, M::Elisione, "dell'")};
  QTest::newRow("elided un'") << "un'idea" << II << Attesi{S("idea", II, M::Elisione, "un'")};
  // The two apostrophes mean different things: the first ends the elided "all'" and the last
  // stands for the accent of "città". The result is still an Elisione, with just "all'" as its
  // form.
  QTest::newRow("elided preposition, the accent typed as an apostrophe")
      << "all'citta'" << II << Attesi{S("città", II, M::Elisione, "all'")};
  // The "e'" left after the elision is read as "è", which the table lists under essere. The form
  // here is "è", the one found in the table, whereas "e'" typed on its own keeps its apostrophe.
  QTest::newRow("elision and an apostrophe for the accent: the accented word's base")
      << "cos'e'" << II << Attesi{S("essere", II, M::FormaBase, "è", T::Presente)};
  QTest::newRow("elided article, the word after a plural")
      << "l'acque" << II << Attesi{S("acqua", II, M::FormaBase, "acque", T::Plurale)};
  // No row of the table leads to esserci, so the search itself must make it from "c'" and a form
  // of essere. It comes first with the whole "c'è" as its form and no kind. Essere follows,
  // explained by "è" alone, although its record comes before that of esserci.
  QTest::newRow("c'è: esserci, then essere")
      << "c'è" << II
      << Attesi{S("esserci", II, M::FormaBase, "c'è"),
                S("essere", II, M::FormaBase, "è", T::Presente)};
  QTest::newRow("c'erano, curly apostrophe, other direction")
      << "c’erano" << IIng
      << Attesi{S("esserci", II, M::FormaBase, "c'erano"),
                S("essere", II, M::FormaBase, "erano", T::Imperfetto)};
  // English contractions: each word that is an entry.
  QTest::newRow("I'm") << "I'm" << IIng
                       << Attesi{S("I", IIng, M::Contrazione, "I'm"),
                                 S("to be", IIng, M::Contrazione, "I'm")};
  QTest::newRow("we're, curly apostrophe")
      << "we’re" << IIng
      << Attesi{S("we", IIng, M::Contrazione, "we're"), S("to be", IIng, M::Contrazione, "we're")};
  // "has" is not an entry, so the table takes it to "have", which is listed as "to have". The mode
  // stays Contrazione, and both suggestions show the whole contraction as their form, without the
  // kind that the table gives for "has".
  QTest::newRow("hasn't: the base of has")
      << "hasn't" << IIng
      << Attesi{S("to have", IIng, M::Contrazione, "hasn't"),
                S("not", IIng, M::Contrazione, "hasn't")};
  // The first part of "won't" cannot be had by cutting off "n't", since that leaves "wo". The word
  // expected is "will".
  QTest::newRow("won't, from the other direction")
      << "won't" << II
      << Attesi{S("will", IIng, M::Contrazione, "won't"), S("not", IIng, M::Contrazione, "won't")};
  QTest::newRow("can't, capitals")
      << "CAN'T" << IIng
      << Attesi{S("can", IIng, M::Contrazione, "CAN'T"), S("not", IIng, M::Contrazione, "CAN'T")};
  QTest::newRow("shan't") << "shan't" << IIng
                          << Attesi{S("shall", IIng, M::Contrazione, "shan't"),
                                    S("not", IIng, M::Contrazione, "shan't")};
  QTest::newRow("you've") << "you've" << IIng
                          << Attesi{S("you", IIng, M::Contrazione, "you've"),
                                    S("to have", IIng, M::Contrazione, "you've")};
  QTest::newRow("it's is it is")
      << "it's" << IIng
      << Attesi{S("it", IIng, M::Contrazione, "it's"), S("to be", IIng, M::Contrazione, "it's")};
  // Here 's could be a possessive or "is", and after a noun no "to be" is offered. After the
  // pronoun in "it's" it is.
  QTest::newRow("possessive 's: the noun only")
      << "people's" << IIng << Attesi{S("people", IIng, M::Contrazione, "people's")};
  // The final apostrophe is neither an accent nor a quote to strip: the form keeps it. "dogs"
  // reaches "dog" through the table, yet the mode is Contrazione and no plural is reported.
  QTest::newRow("possessive of a plural: the noun's base")
      << "dogs'" << IIng << Attesi{S("dog", IIng, M::Contrazione, "dogs'")};
  // Phrases: each word inflected.
  QTest::newRow("English phrasal verb in the past")
      << "picked up" << IIng << Attesi{S("to pick up", IIng, M::FormaBase, "picked up")};
  QTest::newRow("English phrasal verb, third person, other direction")
      << "turns out" << II << Attesi{S("to turn out", IIng, M::FormaBase, "turns out")};
  QTest::newRow("Italian phrase with a conjugated verb")
      << "ha paura di" << II << Attesi{S("avere paura di", II, M::FormaBase, "ha paura di")};
  // The table takes "facciamo" to "fare", but the entry begins with "far", so the infinitive must
  // also be tried without its last vowel.
  QTest::newRow("Italian phrase listed with the infinitive cut short")
      << "facciamo finta di" << II
      << Attesi{S("far finta di", II, M::FormaBase, "facciamo finta di")};
  // "rende" leads to rendere, and "si" turns it into rendersi, after which the rest of the phrase
  // must match the entry.
  QTest::newRow("Italian reflexive verb in a phrase, present")
      << "si rende conto" << II << Attesi{S("rendersi conto", II, M::FormaBase, "si rende conto")};
  // The infinitive changes more here: rendere loses its "e" before "si", while porre loses "re" to
  // give porsi.
  QTest::newRow("Italian reflexive verb in -rre")
      << "si pone" << II << Attesi{S("porsi", II, M::FormaBase, "si pone")};
  QTest::newRow("plain-text emphasis around a word")
      << "*tutti*" << II << Attesi{S("tutti", II, M::Punteggiatura)};
  // The auxiliary "è" has to be passed over: "sbagliato" leads to sbagliare, which with "si"
  // becomes sbagliarsi. Essere is an entry and "è" is in the table, but it is not offered for the
  // phrase.
  QTest::newRow("Italian reflexive verb")
      << "si è sbagliato" << II << Attesi{S("sbagliarsi", II, M::FormaBase, "si è sbagliato")};
  // The quotes and the full stop inside them come off together, so the form is the clean "picked
  // up" and the flag is set.
  QTest::newRow("a phrase pasted with its punctuation")
      << "\"picked up.\"" << IIng << Attesi{P("to pick up", IIng, M::FormaBase, "picked up")};
  // What the form is.
  QTest::newRow("derived: the diminutive's noun")
      << "alberello" << II << Attesi{S("albero", II, M::FormaBase, "alberello", T::Diminutivo)};
  // Order.
  QTest::newRow("the base of what was typed before another accent")
      << "farò" << II
      << Attesi{S("fare", II, M::FormaBase, "farò", T::Futuro), S("faro", II, M::Accenti)};
  QTest::newRow("several bases of one form in the table's order")
      << "fosse" << II
      << Attesi{S("essere", II, M::FormaBase, "fosse", T::Congiuntivo),
                S("fossa", II, M::FormaBase, "fosse", T::Plurale)};
  // Direction counts before exactness: "case" is spelt just so on the English side, in a record
  // that comes earlier, but the Italian base casa is placed first because Italian was searched.
  QTest::newRow("the searched direction first")
      << "case" << II
      << Attesi{S("casa", II, M::FormaBase, "case", T::Plurale), S("case", IIng, M::Esatto)};
  // casinò/casino comes before casino/mess.
  QTest::newRow("the searched direction first, English")
      << " casino " << IIng
      << Attesi{S("casino", IIng, M::Spazi), S("casino", II, M::Spazi),
                S("casinò", II, M::Accenti)};
  // Three levels of order at once. The Italian side comes first; within it "casino" has the
  // letters typed and "casinò" does not; the English "casino" closes the list although it belongs
  // to the earliest of these records.
  QTest::newRow("in the searched direction, the letters typed before another accent")
      << " casino " << II
      << Attesi{S("casino", II, M::Spazi), S("casinò", II, M::Accenti),
                S("casino", IIng, M::Spazi)};
  // The English "menu" matches the letters exactly, yet the Italian "menù" wins because direction
  // is weighed before accents.
  QTest::newRow("the searched direction before the letters typed")
      << "menu " << II << Attesi{S("menù", II, M::Accenti), S("menu", IIng, M::Spazi)};
}

// The same check as suggerimenti, with the other dictionary and table. The two sets stay apart so
// that an entry added for one does not change what the other expects.
void TestSuggerimenti::passi() {
  QFETCH(QString, testo);
  QFETCH(Direzione, direzione);
  QFETCH(Attesi, attesi);
  const Prova p(VociPassi(), TabellaPassi());
  QVERIFY(p.forme);
  const QList<Suggerimento> trovati =
      CercaSuggerimenti(kArchivio, p.ultimo, testo, direzione, p.forme.get());
  QCOMPARE(Scrivi(trovati), Scrivi(attesi));
  QVERIFY(trovati == attesi);
}

// Rows for words that the search may find while they are also forms of another word. The column
// righe lists the translations that the search itself must give, and attesi the further base
// forms.
void TestSuggerimenti::altreForme_data() {
  QTest::addColumn<QString>("testo");
  QTest::addColumn<Direzione>("direzione");
  QTest::addColumn<QStringList>("righe");
  QTest::addColumn<Attesi>("attesi");
  using M = ModoTrovato;
  using T = TipoForma;
  // The table gives "fatto" two bases, itself and fare. The first is the term just found and is
  // left out; the second is offered with the mode AncheForma.
  QTest::newRow("participle of another verb")
      << "fatto" << II << QStringList{"fact"}
      << Attesi{S("fare", II, M::AncheForma, "fatto", T::Participio)};
  QTest::newRow("capitals") << "FATTO" << II << QStringList{"fact"}
                            << Attesi{S("fare", II, M::AncheForma, "FATTO", T::Participio)};
  QTest::newRow("English past of another verb, listed with to")
      << "saw" << IIng << QStringList{"sega"}
      << Attesi{S("to see", IIng, M::AncheForma, "saw", T::Passato)};
  QTest::newRow("present of another verb")
      << "fa" << II << QStringList{"ago"}
      << Attesi{S("fare", II, M::AncheForma, "fa", T::Presente)};
  QTest::newRow("no other base: nothing") << "casa" << II << QStringList{"house"} << Attesi{};
  // "veloce" is an entry and the table links it to this adverb, but the link is a derivation and
  // not an inflection, so nothing is added. A derived word that is not found is treated otherwise:
  // "alberello" does suggest albero.
  QTest::newRow("a derived word is a word of its own")
      << "velocemente" << II << QStringList{"quickly"} << Attesi{};
  // "fatto" is in the table for Italian only and the search is from English, so neither a row nor
  // another form comes back. CercaSuggerimenti would look in the other direction, this call does
  // not.
  QTest::newRow("the other language's form is not looked up")
      << "fatto" << IIng << QStringList{} << Attesi{};
  QTest::newRow("not found: nothing") << "fatti" << II << QStringList{} << Attesi{};
}

// Runs the combined search and a plain CercaTermine on the same text, then checks that the first
// adds its extra forms without changing the result of the second.
void TestSuggerimenti::altreForme() {
  QFETCH(QString, testo);
  QFETCH(Direzione, direzione);
  QFETCH(QStringList, righe);
  QFETCH(Attesi, attesi);
  const Prova p(VociPassi(), TabellaPassi());
  QVERIFY(p.forme);
  const int ultimo = p.ultimo;
  const EsitoConAltreForme esito =
      CercaTermineEAltreForme(kArchivio, ultimo, testo, direzione, p.forme.get());
  // The search itself is the one without the table.
  const EsitoRicerca solo = CercaTermine(kArchivio, ultimo, testo, direzione);
  QStringList trovate;
  for (const RigaRisultati& r : esito.esito.righe) trovate << r.Testo;
  QCOMPARE(trovate, righe);
  // The texts were compared with the expected ones above. Equal numbers of rows and an equal
  // ultimoLetto tie them to the plain search, so the extra lookup may not alter either.
  QCOMPARE(esito.esito.righe.size(), solo.righe.size());
  QCOMPARE(esito.esito.ultimoLetto, solo.ultimoLetto);
  QCOMPARE(Scrivi(esito.altreForme), Scrivi(attesi));
  QVERIFY(esito.altreForme == attesi);
  // Without a table the search is the same, with nothing else.
  QVERIFY(CercaTermineEAltreForme(kArchivio, ultimo, testo, direzione, nullptr).altreForme.isEmpty());
}

void TestSuggerimenti::senzaTabella() {
  // Without the forms table the other steps still work, and base forms are simply absent.
  Fixture::Cartella c;
  const QList<Voce> voci = Fixture::Dizionario(Voci());
  c.ScriviDizionario(voci);
  ApriFile(kArchivio, c.Percorso());
  const int n = static_cast<int>(voci.size());
  // "cani" can reach cane only through the table, so a null table leaves nothing to suggest, and
  // passing null must be allowed.
  QCOMPARE(CercaSuggerimenti(kArchivio, n, QStringLiteral("cani"), II, nullptr), Attesi{});
  QCOMPARE(Scrivi(CercaSuggerimenti(kArchivio, n, QStringLiteral("perche"), II, nullptr)),
           Scrivi({S("perché", II, ModoTrovato::Accenti)}));
  // A file that does not exist gives a null result, not an empty table, which is why callers test
  // the pointer.
  QVERIFY(!TabellaForme::Apri(c.Percorso(QStringLiteral("manca.dat"))));
}

void TestSuggerimenti::oltreLUltimoEDanneggiati() {
  // Records past the count are not the dictionary's; a damaged one is skipped.
  Fixture::Cartella c;
  // With three header records before it, this entry is record 4. The damaged slot appended below
  // becomes record 5 and "città" record 6, and the counts 5 and 6 passed to the searches refer to
  // these.
  QList<Voce> voci = Fixture::Dizionario({{QStringLiteral("perché"), QStringLiteral("why"), {}}});
  QByteArray file = Fixture::File(voci);
  QByteArray rotto = Fixture::Slot({QStringLiteral("perché"), QStringLiteral("x"), {}});
  rotto[0] = char(200);  // its first length runs past the slot
  file += rotto;
  file += Fixture::Slot({QStringLiteral("città"), QStringLiteral("city"), {}});
  Fixture::Scrivi(c.Percorso(), file);
  ApriFile(kArchivio, c.Percorso());
  QCOMPARE(Scrivi(CercaSuggerimenti(kArchivio, 6, QStringLiteral("perche"), II, nullptr)),
           Scrivi({S("perché", II, ModoTrovato::Accenti)}));
  // Proves that the search goes on after the damaged record: "città" lies behind it, in record 6.
  // With a count of 5 the same word must not be found, although it is in the file.
  QCOMPARE(Scrivi(CercaSuggerimenti(kArchivio, 6, QStringLiteral("citta"), II, nullptr)),
           Scrivi({S("città", II, ModoTrovato::Accenti)}));
  QCOMPARE(CercaSuggerimenti(kArchivio, 5, QStringLiteral("citta"), II, nullptr), Attesi{});
}

// Checks both sides of the limit: repeated terms must not use it up, and different terms must stop
// at it.
void TestSuggerimenti::limite() {
  QList<Voce> voci;
  for (int i = 0; i < kSuggerimentiMassimi + 5; ++i)
    voci.append({QStringLiteral("perché"), QStringLiteral("why"), {}});
  // Many entries of one term make one suggestion; many terms stop at the limit.
  const QString lettere = QStringLiteral("aàáâä");
  // Adds 25 spellings in a fixed order: the inner loop changes the last vowel, so the first five
  // are case, casè, casé, casê and casë, the next five begin with "cà", and then come cáse and
  // cásè. That makes cásè the twelfth.
  for (QChar a : lettere)
    for (QChar e : QStringLiteral("eèéêë")) voci.append({QStringLiteral("c%1s%2").arg(a, e), {}, {}});
  Fixture::Cartella c;
  const QList<Voce> dizionario = Fixture::Dizionario(voci);
  c.ScriviDizionario(dizionario);
  ApriFile(kArchivio, c.Percorso());
  const int n = static_cast<int>(dizionario.size());
  QCOMPARE(CercaSuggerimenti(kArchivio, n, QStringLiteral("perche"), II, nullptr).size(), 1);
  // Letters no entry spells, that fold as they do.
  const QList<Suggerimento> molti =
      CercaSuggerimenti(kArchivio, n, QStringLiteral("CĄSĘ"), II, nullptr);
  QCOMPARE(molti.size(), kSuggerimentiMassimi);
  QCOMPARE(molti.first().termine, QStringLiteral("case"));  // in record order
  QCOMPARE(molti.last().termine, QStringLiteral("cásè"));  // the twelfth
}

// Rows with the bytes of tables that must not be used, from an empty file to one cut in the middle
// of its contents.
void TestSuggerimenti::tabellaDanneggiata_data() {
  QTest::addColumn<QByteArray>("contenuto");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("no magic") << QByteArray("i\tcani\tcane\n");
  QTest::newRow("cut short") << Tabella().chopped(3);
  // Cuts right after the tab of the first "\t0\n", so that what follows is lost. If the layout of
  // the table changed and the pattern were no longer there, indexOf would give -1 and left(0) an
  // empty array, and this row would silently repeat the first one.
  QTest::newRow("index past the end") << Tabella().left(Tabella().indexOf("\t0\n") + 1);
}

void TestSuggerimenti::tabellaDanneggiata() {
  // A table that is not whole gives no base forms, and the search goes on.
  QFETCH(QByteArray, contenuto);
  Fixture::Cartella c;
  const QList<Voce> voci = Fixture::Dizionario(Voci());
  c.ScriviDizionario(voci);
  Fixture::Scrivi(c.Percorso(QString::fromLatin1(kNomeTabellaForme)), contenuto);
  // The result is not checked on purpose: what matters is that the search below, given whatever
  // Apri returns, finds no base for "cani" and still ends normally.
  const auto forme = TabellaForme::Apri(c.Percorso(QString::fromLatin1(kNomeTabellaForme)));
  ApriFile(kArchivio, c.Percorso());
  QCOMPARE(CercaSuggerimenti(kArchivio, static_cast<int>(voci.size()), QStringLiteral("cani"), II,
                             forme.get()),
           Attesi{});
}

// Rows with a suggestion and the Italian sentence that must describe it. They need no dictionary,
// as the sentence depends on the suggestion alone.
void TestSuggerimenti::descrizione_data() {
  QTest::addColumn<Suggerimento>("suggerimento");
  QTest::addColumn<QString>("testo");
  using M = ModoTrovato;
  QTest::newRow("base") << S("cane", II, M::FormaBase, "cani") << "«cane», forma base di «cani»";
  QTest::newRow("accents") << S("perché", II, M::Accenti) << "«perché», con altri accenti";
  QTest::newRow("spaces") << S("casa", II, M::Spazi) << "«casa», senza gli spazi intorno";
  // This row and the next have the same mode and direction and no form, so the term itself must
  // decide between "con «to»" and "senza «to»".
  QTest::newRow("to added") << S("to eat", IIng, M::To) << "«to eat», con «to»";
  QTest::newRow("to off") << S("run", IIng, M::To) << "«run», senza «to»";
  // An exact match is suggested when it lies in the direction that was not searched, so that is
  // what the sentence says instead of describing a change.
  QTest::newRow("other direction") << S("casa", II, M::Esatto) << "«casa», nell'altra direzione";
  using T = TipoForma;
  // A known inflection replaces the general "forma base di" with its name. For a diminutive or an
  // adverb the sentence turns round, because there the typed word is a word derived from the
  // entry.
  QTest::newRow("an inflection's kind") << S("essere", II, M::FormaBase, "sarà", T::Futuro)
                                        << "«essere», futuro di «sarà»";
  QTest::newRow("plural") << S("cane", II, M::FormaBase, "cani", T::Plurale)
                          << "«cane», plurale di «cani»";
  QTest::newRow("diminutive") << S("albero", II, M::FormaBase, "alberello", T::Diminutivo)
                              << "«albero»: «alberello» ne è il diminutivo";
  QTest::newRow("adverb") << S("veloce", II, M::FormaBase, "velocemente", T::Avverbio)
                          << "«veloce»: «velocemente» ne è l'avverbio";
  // The kind is a participle, but the sentence does not name it: for AncheForma it says only that
  // the word is also a form of the entry.
  QTest::newRow("homograph") << S("fare", II, M::AncheForma, "fatto", T::Participio)
                             << "«fare»: «fatto» ne è anche una forma";
  QTest::newRow("punctuation") << S("casa", II, M::Punteggiatura)
                               << "«casa», senza la punteggiatura intorno";
  QTest::newRow("after the punctuation") << P("cane", II, M::FormaBase, "cani", T::Plurale)
                                         << "«cane», plurale di «cani», senza la punteggiatura intorno";
  QTest::newRow("elision") << S("acqua", II, M::Elisione, "l'") << "«acqua», senza «l'»";
  QTest::newRow("contraction") << S("to be", IIng, M::Contrazione, "I'm") << "«to be», da «I'm»";
}

void TestSuggerimenti::descrizione() {
  QFETCH(Suggerimento, suggerimento);
  QFETCH(QString, testo);
  QCOMPARE(DescriviSuggerimento(suggerimento), testo);
}

namespace {

// Entries for the completions; the comment gives what the frequency lists
// say of each term (its place, or unknown).
QList<Voce> VociCompletamenti() {
  // The order of the entries is far from the expected one: casetta and casale, which the lists do
  // not know, come before casa and caso. A search that merely kept record order would fail. The
  // expected results rest on the ranks noted here, so changing the frequency lists can change
  // them.
  return {
      {QStringLiteral("casetta"), QStringLiteral("cottage"), {}},       // unknown
      {QStringLiteral("casale"), QStringLiteral("farmhouse"), {}},      // unknown
      {QStringLiteral("caso"), QStringLiteral("case"), {}},             // 184th; case: 275th
      {QStringLiteral("casa"), QStringLiteral("house"), {}},            // 80th
      {QStringLiteral("Casa"), QStringLiteral("home"), {}},             // the same term again
      {QStringLiteral("càspita"), QStringLiteral("gosh"), {}},          // unknown
      {QStringLiteral("cane"), QStringLiteral("dog"), {}},              // 447th
      {QStringLiteral("casa di cura"), QStringLiteral("nursing home"), {}},
      {QStringLiteral("a casa"), QStringLiteral("at home"), {}},        // "casa" is not its start
      {QStringLiteral("gatto"), QStringLiteral("cat"), {}},             // cat: 787th
      {QStringLiteral("cassiere"), QStringLiteral("cashier"), {}},      // unknown, both sides
  };
}

}  // namespace

// Rows with the typed beginning and the expected terms, written as text with their direction to
// keep the long lists readable.
void TestSuggerimenti::completamenti_data() {
  QTest::addColumn<QString>("testo");
  QTest::addColumn<Direzione>("direzione");
  QTest::addColumn<QStringList>("attesi");  // term/direction
  // How the order arises: casa (80th) and caso (184th) are known and lead. The unknown ones follow
  // by length, casale with 6 letters, casetta and càspita with 7, cassiere with 8, then "casa di
  // cura". The English side comes last, where case is known and cashier is not. "Casa" adds
  // nothing to "casa".
  const QStringList cas{"casa/ita-ing",  "caso/ita-ing",     "casale/ita-ing",
                        "casetta/ita-ing", "càspita/ita-ing", "cassiere/ita-ing",
                        "casa di cura/ita-ing", "case/ing-ita", "cashier/ing-ita"};
  QTest::newRow("the frequent first, then the shortest, then the other direction")
      << "cas" << II << cas;
  QTest::newRow("letter case aside") << "CaS" << II << cas;
  QTest::newRow("accents aside, typed") << "càs" << II << cas;
  QTest::newRow("accents aside, in the entry")
      << "casp" << II << QStringList{"càspita/ita-ing"};
  QTest::newRow("the chosen direction first")
      << "cas" << IIng
      << QStringList{"case/ing-ita", "cashier/ing-ita", "casa/ita-ing", "caso/ita-ing",
                     "casale/ita-ing", "casetta/ita-ing", "càspita/ita-ing", "cassiere/ita-ing",
                     "casa di cura/ita-ing"};
  // On the English side case (275th) and cat (787th) go before the unknown cashier. The shorter
  // beginning also lets in cane, which as the 447th follows casa and caso but precedes the unknown
  // terms.
  QTest::newRow("two characters are enough")
      << "ca" << IIng
      << QStringList{"case/ing-ita", "cat/ing-ita", "cashier/ing-ita", "casa/ita-ing",
                     "caso/ita-ing", "cane/ita-ing", "casale/ita-ing", "casetta/ita-ing",
                     "càspita/ita-ing", "cassiere/ita-ing", "casa di cura/ita-ing"};
  QTest::newRow("one character is not") << "c" << II << QStringList{};
  // The minimum of two characters is counted after the leading spaces are dropped; otherwise this
  // text of three characters would be long enough.
  QTest::newRow("leading spaces do not count as characters") << "  c" << II << QStringList{};
  QTest::newRow("leading spaces aside") << " casa" << II
                                        << QStringList{"casa/ita-ing", "casale/ita-ing", "casa di cura/ita-ing"};
  // Unlike a leading space, a trailing one belongs to the text: "casa" and "casale" do not begin
  // with "casa " and drop out.
  QTest::newRow("a trailing space: the phrases that go on")
      << "casa " << II << QStringList{"casa di cura/ita-ing"};
  QTest::newRow("the whole term is among them") << "gatto" << II << QStringList{"gatto/ita-ing"};
  QTest::newRow("nothing begins so") << "zz" << II << QStringList{};
}

// Runs one row against the dictionary of VociCompletamenti. No table of forms is involved, as
// completions go by the beginning of the terms.
void TestSuggerimenti::completamenti() {
  QFETCH(QString, testo);
  QFETCH(Direzione, direzione);
  QFETCH(QStringList, attesi);
  Fixture::Cartella c;
  const QList<Voce> voci = Fixture::Dizionario(VociCompletamenti());
  c.ScriviDizionario(voci);
  ApriFile(kArchivio, c.Percorso());
  const QList<Suggerimento> trovati =
      CercaCompletamenti(kArchivio, static_cast<int>(voci.size()), testo, direzione);
  QStringList righe;
  for (const Suggerimento& s : trovati) {
    righe << s.termine + (s.direzione == II ? QStringLiteral("/ita-ing") : QStringLiteral("/ing-ita"));
    QCOMPARE(s.modo, ModoTrovato::Completamento);
    // The form must be what was typed without its leading spaces, with its case, accents and
    // trailing space kept: " casa" gives "casa", while "casa " stays as it is. The text is copied
    // first because remove changes the string it is called on.
    QCOMPARE(s.forma, QString(testo).remove(QRegularExpression(QStringLiteral("^ +"))));
  }
  QCOMPARE(righe, attesi);
}

void TestSuggerimenti::completamentiLimiteEFile() {
  // Twenty terms of each side: the chosen side's twelve first ones fill the
  // list; a damaged record and the records past the count are not read.
  QList<Voce> voci;
  // Numbers are padded to two digits, so the terms run from tav00 to tav19 with equal length, and
  // their records are 4 to 23. The English terms begin with "ta" as well, so they would compete
  // for places if the direction did not come first.
  for (int i = 0; i < 20; ++i)
    voci.append({QStringLiteral("tav%1").arg(i, 2, 10, QLatin1Char('0')),
                 QStringLiteral("tab%1").arg(i, 2, 10, QLatin1Char('0')), {}});
  voci.append({QStringLiteral("tavolo"), QStringLiteral("table"), {}});  // the list knows it
  Fixture::Cartella c;
  // The dictionary ends with tavolo, record 24, and that is n below. The damaged slot becomes n +
  // 1 and tartaruga n + 2.
  const QList<Voce> dizionario = Fixture::Dizionario(voci);
  QByteArray file = Fixture::File(dizionario);
  QByteArray rotto = Fixture::Slot({QStringLiteral("tazza"), QStringLiteral("cup"), {}});
  rotto[0] = char(200);  // its first length runs past the slot
  file += rotto;
  file += Fixture::Slot({QStringLiteral("tartaruga"), QStringLiteral("turtle"), {}});
  Fixture::Scrivi(c.Percorso(), file);
  ApriFile(kArchivio, c.Percorso());
  const int n = static_cast<int>(dizionario.size());
  QList<Suggerimento> molti = CercaCompletamenti(kArchivio, n, QStringLiteral("ta"), II);
  QCOMPARE(molti.size(), kCompletamentiMassimi);
  // Being known counts for more than length: tavolo is longer than tav00 and comes last in the
  // file, yet it leads. The eleven places left go to tav00 up to tav10.
  QCOMPARE(molti.first().termine, QStringLiteral("tavolo"));  // the one the list knows
  QCOMPARE(molti[1].termine, QStringLiteral("tav00"));
  QCOMPARE(molti.last().termine, QStringLiteral("tav10"));
  for (const Suggerimento& s : molti) QCOMPARE(s.direzione, II);
  // The count n + 2 takes in the damaged record, whose term would match "taz", and it must still
  // give nothing. For "tart" the counts n + 1 and n + 2 differ by exactly the record that holds
  // tartaruga.
  QCOMPARE(CercaCompletamenti(kArchivio, n + 2, QStringLiteral("taz"), II), Attesi{});
  QCOMPARE(CercaCompletamenti(kArchivio, n + 1, QStringLiteral("tart"), II), Attesi{});
  QCOMPARE(CercaCompletamenti(kArchivio, n + 2, QStringLiteral("tart"), II).size(), 1);
}

// A rank starts from 0 for the most frequent lemma and grows as words get rarer, and -1 means that
// the list does not have the word. Code that sorts by rank must treat -1 apart, or unknown words
// would come first.
void TestSuggerimenti::frequenze() {
  // The lists compiled into the program, as the build found them.
  QCOMPARE(RangoFrequenza(LinguaForme::Italiano, QStringLiteral("e")), 0);
  QVERIFY(RangoFrequenza(LinguaForme::Italiano, QStringLiteral("essere")) >= 0);
  QVERIFY(RangoFrequenza(LinguaForme::Italiano, QStringLiteral("essere")) <
          RangoFrequenza(LinguaForme::Italiano, QStringLiteral("cantare")));
  QCOMPARE(RangoFrequenza(LinguaForme::Italiano, QStringLiteral("Casa")),
           RangoFrequenza(LinguaForme::Italiano, QStringLiteral("casa")));
  QCOMPARE(RangoFrequenza(LinguaForme::Inglese, QStringLiteral("you")), 0);
  QVERIFY(RangoFrequenza(LinguaForme::Inglese, QStringLiteral("house")) > 0);
  // Each language its own list; a comment line is no lemma.
  QCOMPARE(RangoFrequenza(LinguaForme::Inglese, QStringLiteral("essere")), -1);
  QCOMPARE(RangoFrequenza(LinguaForme::Italiano, QStringLiteral("zuzzurellone")), -1);
  QCOMPARE(RangoFrequenza(LinguaForme::Italiano,
                          QStringLiteral("# The 10000 most frequent Italian lemmas, most frequent first.")),
           -1);
}

// Rows for the expressions that contain one of the given words. The form of an expected suggestion
// is the word that found it.
void TestSuggerimenti::espressioni_data() {
  QTest::addColumn<QStringList>("parole");
  QTest::addColumn<Direzione>("direzione");
  QTest::addColumn<Attesi>("attesi");
  using M = ModoTrovato;
  // "star male" and "stare per" have 9 characters, "STARE BENE" 10, and the last two 14 each, so
  // the alphabet settles those ties. The entry "stare bene" is the same term as "STARE BENE",
  // whose record comes first and whose spelling is kept. "stare" alone is the searched word and
  // not an expression.
  QTest::newRow("whole words, shortest first, then alphabetical, case aside")
      << QStringList{"stare"} << II
      << Attesi{S("star male", II, M::Espressione, "stare"), S("stare per", II, M::Espressione, "stare"),
                S("STARE BENE", II, M::Espressione, "stare"),
                S("non stare bene", II, M::Espressione, "stare"),
                S("stare a vedere", II, M::Espressione, "stare")};
  QTest::newRow("inside a word is no word of it")
      << QStringList{"bene"} << II
      << Attesi{S("STARE BENE", II, M::Espressione, "bene"),
                S("non stare bene", II, M::Espressione, "bene")};
  QTest::newRow("accents kept")
      << QStringList{"perché"} << II << Attesi{S("ma perché", II, M::Espressione, "perché")};
  QTest::newRow("no accent, no match with one")
      << QStringList{"perche"} << II << Attesi{};
  // The shortened "aver" matches and so does "avere" after an apostrophe, which therefore
  // separates words. "avercela" merely begins with the same letters and stays out. The form shows
  // "avere" even where the entry has "aver".
  QTest::newRow("an infinitive cut short, shown whole")
      << QStringList{"avere"} << II
      << Attesi{S("aver paura", II, M::Espressione, "avere"),
                S("l'avere fretta", II, M::Espressione, "avere")};
  // The two entries with "bene" also contain "stare", so they appear once and are credited to the
  // first word of the list.
  QTest::newRow("several words, each entry once")
      << QStringList{"stare", "bene"} << II
      << Attesi{S("star male", II, M::Espressione, "stare"), S("stare per", II, M::Espressione, "stare"),
                S("STARE BENE", II, M::Espressione, "stare"),
                S("non stare bene", II, M::Espressione, "stare"),
                S("stare a vedere", II, M::Espressione, "stare")};
  QTest::newRow("a phrase searched is no phrase of itself")
      << QStringList{"stare per"} << II << Attesi{};
  // "to see" is an entry too, but with its "to" it counts as the searched word itself, so only the
  // longer phrase is left.
  QTest::newRow("English: the verb with to is the word itself")
      << QStringList{"see"} << IIng << Attesi{S("to wait and see", IIng, M::Espressione, "see")};
  // Cutting the final vowel, as is done for Italian infinitives, would turn "care" into "car" and
  // bring in "car park".
  QTest::newRow("English words are not cut") << QStringList{"care"} << IIng
                                             << Attesi{S("take care", IIng, M::Espressione, "care")};
  QTest::newRow("the compared field only") << QStringList{"well"} << II << Attesi{};
  QTest::newRow("no words: none") << QStringList{} << II << Attesi{};
}

// Searches one dictionary for all the rows. Its entries include near misses, such as "uomo
// dabbene" for "bene" and "avercela" for "avere", so a looser match would show up as extra
// results.
void TestSuggerimenti::espressioni() {
  QFETCH(QStringList, parole);
  QFETCH(Direzione, direzione);
  QFETCH(Attesi, attesi);
  Fixture::Cartella c;
  const QList<Voce> voci = Fixture::Dizionario({
      {QStringLiteral("non stare bene"), QStringLiteral("to be unwell"), {}},
      {QStringLiteral("STARE BENE"), QStringLiteral("to be well"), {}},
      {QStringLiteral("stare bene"), QStringLiteral("to feel well"), {}},
      {QStringLiteral("stare per"), QStringLiteral("to be about to"), {}},
      {QStringLiteral("star male"), QStringLiteral("to feel ill"), {}},
      {QStringLiteral("stare"), QStringLiteral("to stay"), {}},
      {QStringLiteral("benessere fisico"), QStringLiteral("physical wellbeing"), {}},
      {QStringLiteral("uomo dabbene"), QStringLiteral("decent man"), {}},
      {QStringLiteral("ma perché"), QStringLiteral("but why"), {}},
      {QStringLiteral("aver paura"), QStringLiteral("to be afraid"), {}},
      {QStringLiteral("l'avere fretta"), QStringLiteral("being in a hurry"), {}},
      {QStringLiteral("avercela"), QStringLiteral("to be cross"), {}},
      {QStringLiteral("vedere"), QStringLiteral("to see"), {}},
      {QStringLiteral("stare a vedere"), QStringLiteral("to wait and see"), {}},
      {QStringLiteral("badare"), QStringLiteral("take care"), {}},
      {QStringLiteral("parcheggio"), QStringLiteral("car park"), {}},
  });
  c.ScriviDizionario(voci);
  ApriFile(kArchivio, c.Percorso());
  const QList<Suggerimento> trovate =
      CercaEspressioni(kArchivio, static_cast<int>(voci.size()), parole, direzione);
  QCOMPARE(Scrivi(trovate), Scrivi(attesi));
  QVERIFY(trovate == attesi);
}

// The shortest twelve of more, and none past the last record asked for.
void TestSuggerimenti::espressioniLimite() {
  Fixture::Cartella c;
  QList<Voce> elenco;
  QStringList attese;
  // The phrases are written from the longest to the shortest: with a limit of 12 the first has 15
  // letters a after "dare " and the last has one. Prepending gives the expected list the opposite
  // order, shortest first, so a search that stopped at its first twelve hits would return the
  // wrong ones.
  for (int i = 0; i < kEspressioniMassime + 3; ++i) {
    const QString frase = QStringLiteral("dare ") + QString(kEspressioniMassime + 3 - i, u'a');
    elenco.append({frase, QStringLiteral("to give"), {}});
    attese.prepend(frase);
  }
  attese = attese.mid(0, kEspressioniMassime);
  const QList<Voce> voci = Fixture::Dizionario(elenco);
  c.ScriviDizionario(voci);
  ApriFile(kArchivio, c.Percorso());
  QStringList trovate;
  for (const Suggerimento& s :
       CercaEspressioni(kArchivio, static_cast<int>(voci.size()), {QStringLiteral("dare")}, II))
    trovate << s.termine;
  QCOMPARE(trovate, attese);
  // Up to the first two entries only: the two longest phrases.
  trovate.clear();
  // The last record allowed is the second entry, so the shorter phrases further on are out of
  // reach. Of the two that are left, the second is shorter by one letter and comes first.
  for (const Suggerimento& s : CercaEspressioni(kArchivio, kPrimaVoce + 1, {QStringLiteral("dare")}, II))
    trovate << s.termine;
  QCOMPARE(trovate, (QStringList{elenco[1].Ita, elenco[0].Ita}));
}

// Rows for the choice of the words whose expressions are looked up. It depends on whether the
// search found the text and, if not, on the suggestions that were made, which the rows supply by
// hand.
void TestSuggerimenti::paroleDelleEspressioni_data() {
  QTest::addColumn<bool>("trovato");
  QTest::addColumn<QString>("testo");
  QTest::addColumn<Direzione>("direzione");
  QTest::addColumn<Attesi>("suggerimenti");
  QTest::addColumn<QStringList>("parole");
  using M = ModoTrovato;
  using T = TipoForma;
  QTest::newRow("found: the text, trimmed, and its base")
      << true << " fatto " << II << Attesi{} << QStringList{"fatto", "fare"};
  QTest::newRow("found: a derived word's base is another word")
      << true << "velocemente" << II << Attesi{} << QStringList{"velocemente"};
  QTest::newRow("found: the other language's table is not read")
      << true << "fatto" << IIng << Attesi{} << QStringList{"fatto"};
  // Of the four suggestions one word is left. "faro" differs by an accent and is no base form,
  // "Fare" is the same word in another case, and the last "fare" belongs to the other direction.
  QTest::newRow("not found: the base forms offered in the direction, each once")
      << false << "farò" << II
      << Attesi{S("fare", II, M::FormaBase, "farò", T::Futuro), S("faro", II, M::Accenti),
                S("Fare", II, M::FormaBase, "farò"), S("fare", IIng, M::FormaBase, "farò")}
      << QStringList{"fare"};
  QTest::newRow("not found, no base form: none")
      << false << "xyz" << II << Attesi{S("xy", II, M::Accenti)} << QStringList{};
  // The text was found exactly on the Italian side, so it is handled as if it had been searched
  // there: trimmed, and joined by fare from the Italian rows of the table.
  QTest::newRow("not found, only in the other direction: the text and its bases there")
      << false << " fatto " << IIng << Attesi{S("fatto", II, M::Esatto)}
      << QStringList{"fatto", "fare"};
  // An exact match in the other direction is present here too and even comes first in the list,
  // but a base form in the searched direction takes precedence.
  QTest::newRow("not found, a base form in the direction wins over the other direction")
      << false << "farò" << II
      << Attesi{S("farò", IIng, M::Esatto), S("fare", II, M::FormaBase, "farò", T::Futuro)}
      << QStringList{"fare"};
}

// Runs one row with the table of forms alone. No dictionary is opened, since the suggestions are
// passed in and not searched for.
void TestSuggerimenti::paroleDelleEspressioni() {
  QFETCH(bool, trovato);
  QFETCH(QString, testo);
  QFETCH(Direzione, direzione);
  QFETCH(Attesi, suggerimenti);
  QFETCH(QStringList, parole);
  Fixture::Cartella c;
  Fixture::Scrivi(c.Percorso(QString::fromLatin1(kNomeTabellaForme)), TabellaPassi());
  const auto forme = TabellaForme::Apri(c.Percorso(QString::fromLatin1(kNomeTabellaForme)));
  QVERIFY(forme);
  QCOMPARE(ParoleDelleEspressioni(trovato, testo, direzione, forme.get(), suggerimenti), parole);
  // The phrases are looked for where those words were found.
  const bool altra = QByteArray(QTest::currentDataTag()).contains("only in the other direction");
  QCOMPARE(DirezioneDelleEspressioni(trovato, direzione, suggerimenti),
           altra ? (direzione == II ? IIng : II) : direzione);
}

// Makes a main with a QCoreApplication, so the tests run without a display. The moc output is
// included below because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestSuggerimenti)
#include "tst_suggerimenti.moc"
