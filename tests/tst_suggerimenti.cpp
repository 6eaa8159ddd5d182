/*
 * Checks the suggestions CercaSuggerimenti offers when a typed word is not found as it stands, and
 * the phrase DescriviSuggerimento gives for each. The search tests write a small dictionary into a
 * Fixture folder, open it on kArchivio and search it with a typed text and a direction. The table
 * of word forms is a separate file, opened through TabellaForme::Apri and handed over as a pointer
 * that may be null. Files have to be written before they are opened, and the record count is
 * passed in by the caller.
 */
#include <QtTest>

#include "dictionary/FileArchivio.h"
#include "search/Forme.h"
#include "search/Suggerimenti.h"
#include "supporto/Fixture.h"

namespace {

// Entries from record 4.
QList<Voce> Voci() {
  // The entries are picked to collide or to leave gaps: "e" and "è" differ only by the accent, "to
  // eat" and "to go" carry "to" while "run" does not, and "café" puts an accent on the English
  // side.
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
  // Each row is a language tag, the form as typed, then one or more base words. Some bases are
  // missing from Voci() on purpose: "nonesiste" and "well" must never come out as suggestions.
  QList<QByteArray> righe = {
      "i\tcani\tcane",           "i\tstato\tstato\tstare\tessere", "i\tsono\tessere",
      "i\tdimmi\tdire",          "e\tran\trun",                    "e\twent\tgo",
      "e\tchildren\tchild",      "e\tbetter\tgood\twell",          "i\tcase\tcasa",
      "i\tperche\tnonesiste",    "i\tpuò\tpotere",                "i\tè\tessere",
  };
  return Fixture::TabellaForme(righe);
}

using Attesi = QList<Suggerimento>;
// Short names keep the data rows readable. Scrivi below prints anything other than II as
// "ing-ita".
constexpr Direzione II = Direzione::ItaIng;
constexpr Direzione IIng = Direzione::IngIta;

// Builds an expected suggestion. The literals hold accented letters, hence fromUtf8. The form is
// given only for FormaBase, where the suggestion also records the word that led to it.
Suggerimento S(const char* termine, Direzione d, ModoTrovato m, const char* forma = "") {
  return {QString::fromUtf8(termine), d, m, QString::fromUtf8(forma)};
}

// Flattens a list to one line so that a failed QCOMPARE shows both lists in full, for example
// "cane/ita-ing/", the mode name, then "/cani". Fixture::Scrivi is a different function, which
// writes a file.
QString Scrivi(const QList<Suggerimento>& lista) {
  QStringList righe;
  for (const Suggerimento& s : lista)
    righe << QStringLiteral("%1/%2/%3/%4")
                 .arg(s.termine, s.direzione == II ? QStringLiteral("ita-ing")
                                                    : QStringLiteral("ing-ita"),
                      NomeModo(s.modo), s.forma);
  return righe.join(QStringLiteral(" | "));
}

}  // namespace

// Lets addColumn and QFETCH carry the list as a test value. The macro specialises a Qt template,
// so it must stay outside the unnamed namespace.
Q_DECLARE_METATYPE(Attesi)

class TestSuggerimenti : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs init and cleanup around each data row, not once per test function, so no row
  // starts from the state of the one before.
  void init() { Fixture::InizioProva(); }
  void cleanup() { Fixture::FineProva(true); }
  void suggerimenti_data();
  void suggerimenti();
  void senzaTabella();
  void oltreLUltimoEDanneggiati();
  void limite();
  void tabellaDanneggiata_data();
  void tabellaDanneggiata();
  void descrizione_data();
  void descrizione();
};

// Each row gives the typed text, the direction asked for and the exact list expected, in order.
// Values must be streamed in the order of the columns.
void TestSuggerimenti::suggerimenti_data() {
  QTest::addColumn<QString>("testo");
  QTest::addColumn<Direzione>("direzione");
  QTest::addColumn<Attesi>("attesi");
  using M = ModoTrovato;
  QTest::newRow("spaces, its direction") << "  casa " << II << Attesi{S("casa", II, M::Spazi)};
  // The direction in the result is where the entry was found, not the one asked for: an Italian
  // word typed under IIng still comes back as II.
  QTest::newRow("spaces, other direction") << "casa\t" << IIng << Attesi{S("casa", II, M::Spazi)};
  QTest::newRow("spaces, English") << " house" << IIng << Attesi{S("house", IIng, M::Spazi)};
  QTest::newRow("accents, Italian") << "perche" << II << Attesi{S("perché", II, M::Accenti)};
  QTest::newRow("accents, capitals, other direction")
      << "CITTA" << IIng << Attesi{S("città", II, M::Accenti)};
  QTest::newRow("accents, English") << "cafe" << IIng << Attesi{S("café", IIng, M::Accenti)};
  QTest::newRow("accents where the word has none")
      << "càsa" << II << Attesi{S("casa", II, M::Accenti)};
  // Both differences are present, yet one suggestion is expected, labelled with the accents and
  // not the spaces.
  QTest::newRow("spaces and accents") << " perche " << II << Attesi{S("perché", II, M::Accenti)};
  QTest::newRow("apostrophe for the accent")
      << "perche'" << II << Attesi{S("perché", II, M::Accenti)};
  // An accent match does not end the search: "è" comes first, then "essere" through the table's
  // row for "è". The entry "e" must stay out, because the apostrophe stands for an accent.
  QTest::newRow("apostrophe for the accent, not the plain letter")
      << "e'" << IIng << Attesi{S("è", II, M::Accenti), S("essere", II, M::FormaBase, "e'")};
  // The table spells the form "può", so the lookup has to accept it without the accent. The
  // recorded form remains "puo", as typed.
  QTest::newRow("base form of a word typed without its final accent")
      << "puo" << II << Attesi{S("potere", II, M::FormaBase, "puo")};
  QTest::newRow("to added") << "eat" << IIng << Attesi{S("to eat", IIng, M::To)};
  QTest::newRow("to added, from the other direction")
      << "eat" << II << Attesi{S("to eat", IIng, M::To)};
  // The same mode covers both changes: "eat" gains "to" and "to run" loses it.
  QTest::newRow("to taken off") << "to run" << IIng << Attesi{S("run", IIng, M::To)};
  QTest::newRow("exact, other direction") << "casa" << IIng << Attesi{S("casa", II, M::Esatto)};
  QTest::newRow("base form, Italian plural")
      << "cani" << II << Attesi{S("cane", II, M::FormaBase, "cani")};
  // Capitals are ignored in the lookup but kept in the recorded form.
  QTest::newRow("base form, typed in the other direction, capitals")
      << "Cani" << IIng << Attesi{S("cane", II, M::FormaBase, "Cani")};
  // The table gives stato, stare and essere for "stato". The first is already listed as the exact
  // match in the other direction, so it is not repeated as a base form.
  QTest::newRow("several base forms, the form itself in the other direction")
      << "stato" << IIng
      << Attesi{S("stato", II, M::Esatto), S("stare", II, M::FormaBase, "stato"),
                S("essere", II, M::FormaBase, "stato")};
  QTest::newRow("auxiliary") << "sono" << II << Attesi{S("essere", II, M::FormaBase, "sono")};
  QTest::newRow("clitic") << "dimmi" << II << Attesi{S("dire", II, M::FormaBase, "dimmi")};
  QTest::newRow("English irregular past, bare verb")
      << "ran" << IIng << Attesi{S("run", IIng, M::FormaBase, "ran")};
  // The table's base is "go" but the entry is "to go", so bases are also matched with "to" in
  // front.
  QTest::newRow("English irregular past, verb with to")
      << "went" << IIng << Attesi{S("to go", IIng, M::FormaBase, "went")};
  QTest::newRow("English plural") << "children" << IIng
                                  << Attesi{S("child", IIng, M::FormaBase, "children")};
  QTest::newRow("English comparative, one base of two in the file")
      << "better" << IIng << Attesi{S("good", IIng, M::FormaBase, "better")};
  // The recorded form is the trimmed "cani", without the typed spaces.
  QTest::newRow("base form with spaces around") << " cani " << II
                                                << Attesi{S("cane", II, M::FormaBase, "cani")};
  QTest::newRow("accents come before base forms")
      << "perche" << IIng << Attesi{S("perché", II, M::Accenti)};
  QTest::newRow("nothing to suggest") << "zebra" << II << Attesi{};
  // An exact match in the direction asked for gives an empty list; compare "casa" under IIng
  // above, where the match lies in the other direction.
  QTest::newRow("found as typed: nothing more") << "house" << IIng << Attesi{};
  QTest::newRow("only spaces") << "   " << II << Attesi{};
  QTest::newRow("empty") << "" << IIng << Attesi{};
}

void TestSuggerimenti::suggerimenti() {
  QFETCH(QString, testo);
  QFETCH(Direzione, direzione);
  QFETCH(Attesi, attesi);
  Fixture::Cartella c;
  // The list returned by the fixture is the one to write and to count, since it also holds the
  // records that come before Voci().
  const QList<Voce> voci = Fixture::Dizionario(Voci());
  c.ScriviDizionario(voci);
  Fixture::Scrivi(c.Percorso(QString::fromLatin1(kNomeTabellaForme)), Tabella());
  const auto forme = TabellaForme::Apri(c.Percorso(QString::fromLatin1(kNomeTabellaForme)));
  // Stops here if the table did not open; otherwise the base form rows would fail with no hint of
  // the cause.
  QVERIFY(forme);
  ApriFile(kArchivio, c.Percorso());
  const QList<Suggerimento> trovati =
      CercaSuggerimenti(kArchivio, static_cast<int>(voci.size()), testo, direzione, forme.get());
  // The text comparison goes first for its readable failure message; the next line then compares
  // the suggestions themselves.
  QCOMPARE(Scrivi(trovati), Scrivi(attesi));
  QVERIFY(trovati == attesi);
}

void TestSuggerimenti::senzaTabella() {
  // Without the forms table the other steps still work, and base forms are simply absent.
  Fixture::Cartella c;
  const QList<Voce> voci = Fixture::Dizionario(Voci());
  c.ScriviDizionario(voci);
  ApriFile(kArchivio, c.Percorso());
  const int n = static_cast<int>(voci.size());
  // With the table this same search gives "cane", so the empty list is due to the null pointer
  // alone.
  QCOMPARE(CercaSuggerimenti(kArchivio, n, QStringLiteral("cani"), II, nullptr), Attesi{});
  QCOMPARE(Scrivi(CercaSuggerimenti(kArchivio, n, QStringLiteral("perche"), II, nullptr)),
           Scrivi({S("perché", II, ModoTrovato::Accenti)}));
  QVERIFY(!TabellaForme::Apri(c.Percorso(QStringLiteral("manca.dat"))));
}

void TestSuggerimenti::oltreLUltimoEDanneggiati() {
  // Records past the count are not the dictionary's; a damaged one is skipped.
  Fixture::Cartella c;
  // With the fixture's leading records, "perché" is record 4, the damaged slot 5 and "città" 6.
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
  // A count of 6 reaches "città" only by getting past the damaged record 5. A count of 5 leaves it
  // out, though its bytes are in the file.
  QCOMPARE(Scrivi(CercaSuggerimenti(kArchivio, 6, QStringLiteral("citta"), II, nullptr)),
           Scrivi({S("città", II, ModoTrovato::Accenti)}));
  QCOMPARE(CercaSuggerimenti(kArchivio, 5, QStringLiteral("citta"), II, nullptr), Attesi{});
}

void TestSuggerimenti::limite() {
  QList<Voce> voci;
  for (int i = 0; i < kSuggerimentiMassimi + 5; ++i)
    voci.append({QStringLiteral("perché"), QStringLiteral("why"), {}});
  // Many entries of one term make one suggestion; many terms stop at the limit.
  const QString lettere = QStringLiteral("aàáâä");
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
  // The inner loop changes the last letter: five terms with "a", five with "à", then "cáse" and
  // "cásè", which makes twelve. A change to kSuggerimentiMassimi moves this expected term.
  QCOMPARE(molti.last().termine, QStringLiteral("cásè"));  // the twelfth
}

void TestSuggerimenti::tabellaDanneggiata_data() {
  QTest::addColumn<QByteArray>("contenuto");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("no magic") << QByteArray("i\tcani\tcane\n");
  QTest::newRow("cut short") << Tabella().chopped(3);
  // Cuts right after the tab of the first such sequence, leaving its number unread. The sequence
  // must occur in the built table: without it indexOf gives -1, and left(0) would just repeat the
  // empty case.
  QTest::newRow("index past the end") << Tabella().left(Tabella().indexOf("\t0\n") + 1);
}

void TestSuggerimenti::tabellaDanneggiata() {
  // A table that is not whole gives no base forms, and the search goes on.
  QFETCH(QByteArray, contenuto);
  Fixture::Cartella c;
  const QList<Voce> voci = Fixture::Dizionario(Voci());
  c.ScriviDizionario(voci);
  Fixture::Scrivi(c.Percorso(QString::fromLatin1(kNomeTabellaForme)), contenuto);
  // The result is not checked, so a null table and one that finds nothing both satisfy this test.
  const auto forme = TabellaForme::Apri(c.Percorso(QString::fromLatin1(kNomeTabellaForme)));
  ApriFile(kArchivio, c.Percorso());
  QCOMPARE(CercaSuggerimenti(kArchivio, static_cast<int>(voci.size()), QStringLiteral("cani"), II,
                             forme.get()),
           Attesi{});
}

void TestSuggerimenti::descrizione_data() {
  QTest::addColumn<Suggerimento>("suggerimento");
  QTest::addColumn<QString>("testo");
  using M = ModoTrovato;
  QTest::newRow("base") << S("cane", II, M::FormaBase, "cani") << "«cane», forma base di «cani»";
  QTest::newRow("accents") << S("perché", II, M::Accenti) << "«perché», con altri accenti";
  QTest::newRow("spaces") << S("casa", II, M::Spazi) << "«casa», senza gli spazi intorno";
  // This row and the next share mode, direction and empty form, so the choice between «con» and
  // «senza» can come only from the term.
  QTest::newRow("to added") << S("to eat", IIng, M::To) << "«to eat», con «to»";
  QTest::newRow("to off") << S("run", IIng, M::To) << "«run», senza «to»";
  // Esatto is worded as the other direction because an exact match in the direction asked for is
  // never suggested.
  QTest::newRow("other direction") << S("casa", II, M::Esatto) << "«casa», nell'altra direzione";
}

void TestSuggerimenti::descrizione() {
  QFETCH(Suggerimento, suggerimento);
  QFETCH(QString, testo);
  QCOMPARE(DescriviSuggerimento(suggerimento), testo);
}

// Runs the tests under a QCoreApplication, with no GUI. The .moc include after it is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSuggerimenti)
#include "tst_suggerimenti.moc"
