#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <numeric>
#include <thread>

#include "search/Forme.h"
#include "supporto/Fixture.h"
#include "tools/comandi/Forme.h"

namespace {

// Tiny inputs for the command: Italian forms, and a WordNet folder with a few
// lemmas (index lines as WordNet writes them, the lemma first) and exceptions.
const QByteArray kItaliano =
    "# forme di prova\n"
    "cani\tcane\tN\n"
    "cane\tcane\tN\n"
    "Belle\tbello\tA\n"
    "belle\tbella\tN\n"
    "stato\tstare\tV\n"
    "stato\tstato\tN\n"
    "stato\tessere\tV\n"
    "dimmi\tdimmi\tV\n"
    // A verb the dictionary has only as a reflexive (pentirsi), and one it has
    // both ways (alzare, alzarsi).
    "pento\tpentire\tV\tpres\n"
    "alzo\talzare\tV\tpres\n"
    "dimmi\tdire\tV\n"
    "è\tessere\tV\n"
    "canti\tcantare\tV\tcong\n"
    "canti\tcantare\tV\tpres\n"
    "fosse\tfossa\tN\tpl\n"
    "fosse\tessere\tV\tcong\n"
    "sarà\tessere\tV\tfut\n"
    "velocemente\tvelocemente\tAVV\n"
    "velocemente\tveloce\tAVV\tavv\n"
    "lentamente\tlentamente\tAVV\n"
    "lentamente\tlento\tAVV\tavv\n"
    "ultimamente\tultimamente\tAVV\n"
    "ultimamente\tultimo\tAVV\tavv\n"
    // Diminutives and augmentatives; the fixture dictionary has albero, carta,
    // caso, casa, gatto, gattone, naso, donna, ape, forte, bello.
    "albero\talbero\tN\n"
    "alberi\talbero\tN\tpl\n"
    "alberello\talberello\tN\n"
    "alberelli\talberello\tN\tpl\n"
    "carta\tcarta\tN\n"
    "cartone\tcartone\tN\n"
    "caso\tcaso\tN\n"
    "casa\tcasa\tN\n"
    "casone\tcasone\tN\n"
    "gatto\tgatto\tN\n"
    "gattone\tgattone\tN\n"
    "lampo\tlampo\tN\n"
    "lampone\tlampone\tN\n"
    "naso\tnaso\tN\n"
    "nasone\tnasone\tN\n"
    "nasoni\tnasone\tN\tpl\n"
    "donna\tdonna\tN\n"
    "donnona\tdonnona\tN\n"
    "ape\tape\tN\n"
    "apetta\tapetta\tN\n"
    "forte\tforte\tA\n"
    "fortino\tfortino\tN\n"
    "bello\tbello\tA\n"
    "bellino\tbellino\tA\n"
    "belline\tbellino\tA\tfpl\n"
    // Superlatives; the dictionary has brutto, ricco, simpatico, chiaro, dolce,
    // grande, superiore, bello, blu, not lento; blu's plural is blu.
    "brutto\tbrutto\tA\n"
    "brutti\tbrutto\tA\tpl\n"
    "brutta\tbrutto\tA\tf\n"
    "ricco\tricco\tA\n"
    "ricchi\tricco\tA\tpl\n"
    "simpatico\tsimpatico\tA\n"
    "simpatici\tsimpatico\tA\tpl\n"
    "simpatiche\tsimpatico\tA\tfpl\n"
    "chiari\tchiaro\tA\tpl\n"
    "chiarissimo\tchiarire\tV\tcong\n"
    "dolci\tdolce\tA\tpl\n"
    "dolcissima\tdolcissima\tN\n"
    "dolcissime\tdolcissima\tN\tpl\n"
    "grande\tgrande\tA\n"
    "grandi\tgrande\tN\tpl\n"
    "superiori\tsuperiore\tA\tpl\n"
    "belli\tbello\tA\tpl\n"
    "bellissimo\tbellissimo\tA\n"
    "lenti\tlento\tA\tpl\n"
    // Made up: a superlative's spelling that is a form of another noun.
    "ricchissimi\triccone\tN\tpl\n"
    "blu\tblu\tA\tpl\n"
    "cantino\tcantare\tV\n"
    "canto\tcanto\tN\n"
    "canto\tcantare\tV\n"
    "a\ta\tPREP\n"
    "ad\ta\tPREP\n"
    "zuzzurelloni\tzuzzurellone\tN\n"
    "\n"
    "l'\tlo\tART\n"
    "l'\tla\tART\n";

const char* const kIndici[][2] = {
    {"noun",
     "dog n 1 1 @ 1 0 02084071\nbox n 1 0 1 0 02883344\ncity n 1 0 1 0 08524735\n"
     "child n 1 0 1 0 09917593\nwoman n 1 0 1 0 10787470\nhuman n 1 0 1 0 02472293\n"
     "potato n 1 0 1 0 07710616\nhot_dog n 1 0 1 0 07697537\nboxe n 1 0 1 0 00432245\n"
     "crisis n 1 0 1 0 14422488\nha n 1 0 1 0 13650447\nseed n 1 0 1 0 11683989\n"
     // Spellings: WordNet's are mostly American; tor is a hill.
     "color n 1 0 1 0 04956594\ncenter n 1 0 1 0 08523483\ntheater n 1 0 1 0 04417809\n"
     "labor n 1 0 1 0 00575741\ntor n 1 0 1 0 09455640\n"},
    {"verb",
     "run v 1 0 1 0 01926311\nwalk v 1 0 1 0 01904930\nstop v 1 0 1 0 01860795\n"
     "go v 1 0 1 0 01835496\nsee v 1 0 1 0 02129289\nwork v 1 0 1 0 02413480\n"
     "learn v 1 0 1 0 00599992\nleave v 1 0 1 0 02009433\nbear v 1 0 1 0 02297142\n"
     "select v 1 0 1 0 00674607\nbegin v 1 0 1 0 00345761\nrealize v 1 0 1 0 00588888\n"
     "capsize v 1 0 1 0 01909978\nindustrialize v 1 0 1 0 00245059\n"},
    {"adj",
     "big a 1 0 1 0 01382086\ngood a 1 0 1 0 01123148\nnice a 1 0 1 0 01586342\n"
     "happy a 1 0 1 0 01148283\nbeautiful a 1 0 1 0 00217728\nbetter a 1 0 1 0 00230335\n"
     "learned a 1 0 1 0 02124253\nleaved a 1 0 1 0 01324088\nselected a 1 0 1 0 01085084\n"
     "quick a 1 0 1 0 00979366\nbasic a 1 0 1 0 01858094\ngentle a 1 0 1 0 01508719\n"
     "true a 1 0 1 0 00631391\nlike a 1 0 1 0 01410606\nlikely a 1 0 1 0 01410606\n"
     "bare a 1 0 1 0 00457998\nindustrialized a 1 0 1 0 02993513\n"},
    {"adv",
     "well r 1 0 1 0 00011093\nquickly r 1 0 1 0 00085811\nhappily r 1 0 1 0 00204011\n"
     "basically r 1 0 1 0 00006105\ngently r 1 0 1 0 00049220\ntruly r 1 0 1 0 00038072\n"
     "likely r 1 0 1 0 00139759\nhardly r 1 0 1 0 00072527\nbarely r 1 0 1 0 00024073\n"},
};
const char* const kEccezioni[][2] = {
    {"noun", "children child\nhot_dogs hot_dog\n"},
    {"verb",
     "ran run\nrunning run\nwent go\nwas be\nare be\nis be\nsaw see\nseen see\n"
     "began begin\nbegun begin\nwrought work\nlearnt learn\nleft leave\nborn bear\nbore bear\n"},
    {"adj", "better good well\n"},
    {"adv", "better well\n"},
};
// Glosses: where a regular form beside an irregular one is in use.
const char* const kDati[][2] = {
    {"noun", "11683989 20 n 01 seed 0 000 | a small hard fruit; \"the seed of a plant\"\n"},
    {"verb",
     "02413480 41 v 01 work 0 000 | exert oneself; \"she worked hard\"\n"
     "00599992 31 v 01 learn 0 000 | gain knowledge; \"she learned dancing\"\n"},
    {"adj", "01324088 00 s 01 leaved 0 000 | having leaves; \"broad-leaved trees\"\n"},
    {"adv", "00085811 02 r 01 quickly 0 000 | with speed; \"he runs quickly\"\n"},
};

void ScriviWordNet(const QString& cartella) {
  QDir().mkpath(cartella);
  // An index starts with the licence, each line of it after two spaces.
  for (const auto& [nome, righe] : kIndici)
    Fixture::Scrivi(cartella + "/index." + nome,
                    QByteArray("  1 This software and database is being provided\n") + righe);
  for (const auto& [nome, righe] : kEccezioni)
    Fixture::Scrivi(cartella + "/" + nome + ".exc", righe);
  for (const auto& [nome, righe] : kDati)
    Fixture::Scrivi(cartella + "/data." + nome,
                    QByteArray("  1 This software and database is being provided\n") + righe);
}

// The other inputs of the fixture table: the dictionary the diminutives lead
// to, the pairs they must not make, hand-written English forms, frequencies.
IngressiForme ScriviIngressi(const QDir& d) {
  QList<Voce> voci;
  for (const char* t :
       {"albero", "carta", "caso", "casa", "veloce", "ultimo", "gatto", "gattone", "naso", "donna", "ape", "forte", "bello", "Cane",
        "brutto", "ricco", "simpatico", "chiaro", "dolce", "grande", "superiore", "blu",
        "pentirsi", "alzare", "alzarsi"})
    voci.append({QString::fromUtf8(t), QStringLiteral("x"), {}});
  // English words in one spelling (colour, labor), in both (theatre, theater),
  // and words that no spelling rule must touch (tour, capsize).
  for (const char* t :
       {"colour", "centre", "realise", "labor", "grey", "theatre", "theater", "tour", "capsize", "industrialise", "industrialised"})
    voci.append({QStringLiteral("x"), QString::fromUtf8(t), {}});
  Fixture::Scrivi(d.filePath("diz.dat"), Fixture::File(Fixture::Dizionario(voci)));
  Fixture::Scrivi(d.filePath("non-derivati.txt"),
                  "# prova\ncartone\tcarta\t# cardboard, not a big carta\n"
                  "casone\tcaso\t# a big casa, not a big caso\n"
                  "ultimamente\tultimo\t# lately\n");
  Fixture::Scrivi(d.filePath("non-derivati-en.txt"), "# prova\nbarely\t# only just\n");
  Fixture::Scrivi(d.filePath("en.tsv"), "# prova\nothers\tother\tpl\n");
  // fossa before essere in the list of forms; "well" before "good".
  Fixture::Scrivi(d.filePath("freq-it.txt"), "# prova\nessere\nstare\ncantare\n");
  Fixture::Scrivi(d.filePath("freq-en.txt"), "well\ngood\n");
  Fixture::Scrivi(d.filePath("grafie.tsv"), "# prova\ngrey\tgray\n");
  IngressiForme i;
  i.italiani = {d.filePath("it.tsv")};
  i.wordnet = d.filePath("wordnet");
  i.inglesi = {d.filePath("en.tsv")};
  i.dizionario = d.filePath("diz.dat");
  i.derivatiEsclusi = d.filePath("non-derivati.txt");
  i.avverbiEsclusi = d.filePath("non-derivati-en.txt");
  i.frequenzeIt = d.filePath("freq-it.txt");
  i.frequenzeEn = d.filePath("freq-en.txt");
  i.grafie = d.filePath("grafie.tsv");
  return i;
}

QStringList ArgomentiIngressi(const IngressiForme& i) {
  return {"--wordnet",         i.wordnet,        "--inglesi",      i.inglesi[0],
          "--dizionario",      i.dizionario,     "--non-derivati", i.derivatiEsclusi,
          "--non-derivati-en", i.avverbiEsclusi, "--frequenze-it", i.frequenzeIt,
          "--frequenze-en",    i.frequenzeEn,    "--grafie",       i.grafie};
}

struct Uscita {
  int codice = -1;
  QString err;
};

Uscita Strumento(const QStringList& argomenti) {
  QProcess p;
  // Each run with its own hash order, as outside the tests (Qt Test fixes it).
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.remove(QStringLiteral("QT_HASH_SEED"));
  p.setProcessEnvironment(ambiente);
  p.start(QStringLiteral(QUIRLO_TOOL), argomenti);
  Uscita u;
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return u;
  u.codice = p.exitCode();
  u.err = QString::fromUtf8(p.readAllStandardError());
  return u;
}

// A table of `indice` and `dati` as they are, its header made for them.
QByteArray Grezza(const QByteArray& indice, const QByteArray& dati) {
  return QByteArray(kMagiaTabellaForme) + '\n' + QByteArray::number(indice.size()) + '\n' + indice +
         dati;
}

// A table of the data lines as given, in one block whose key sorts before
// every form.
QByteArray Tabella(const QList<QByteArray>& righe) {
  QByteArray dati;
  for (const QByteArray& r : righe) dati += r + '\n';
  return Grezza(righe.isEmpty() ? QByteArray() : QByteArray("\t0\n"), dati);
}

// Where the data of a table start.
qsizetype InizioDati(const QByteArray& tabella) {
  const qsizetype dimensione = tabella.indexOf('\n') + 1;
  const qsizetype indice = tabella.indexOf('\n', dimensione) + 1;
  return indice + tabella.mid(dimensione, indice - dimensione - 1).toLongLong();
}


}  // namespace

Q_DECLARE_METATYPE(LinguaForme)
Q_DECLARE_METATYPE(QList<BaseForma>)

class TestForme : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void basi_data();
  void basi();
  void tipi_data();
  void tipi();
  void tipiCostruiti_data();
  void tipiCostruiti();
  void ogniChiaveTrovata();
  void fileRifiutati_data();
  void fileRifiutati();
  void fileDanneggiati_data();
  void fileDanneggiati();
  void tagliOgniByte();
  void tagliataInUso();
  void fifoNonBlocca();
  void tabellaReale_data();
  void tabellaReale();
  void erroriComando_data();
  void erroriComando();
  void elenchiLetti_data();
  void elenchiLetti();
  void stessiByte();
  void esempioDelFormato_data();
  void esempioDelFormato();
  void bloccoDiUnaPagina_data();
  void bloccoDiUnaPagina();

 private:
  QTemporaryDir dir_;
  QString tabella_;
  IngressiForme ingressi_;
  std::unique_ptr<TabellaForme> forme_;
};

void TestForme::initTestCase() {
  QVERIFY(dir_.isValid());
  Fixture::Scrivi(dir_.filePath("it.tsv"), kItaliano);
  ScriviWordNet(dir_.filePath("wordnet"));
  tabella_ = dir_.filePath(kNomeTabellaForme);
  // Blocks of a few lines: the index has many.
  ingressi_ = ScriviIngressi(QDir(dir_.path()));
  CostruisciForme(ingressi_, tabella_, 48);
  forme_ = TabellaForme::Apri(tabella_);
  QVERIFY(forme_);
}

void TestForme::basi_data() {
  QTest::addColumn<LinguaForme>("lingua");
  QTest::addColumn<QString>("forma");
  QTest::addColumn<QStringList>("attese");
  const auto it = LinguaForme::Italiano;
  const auto en = LinguaForme::Inglese;
  QTest::newRow("plural noun") << it << "cani" << QStringList{"cane"};
  QTest::newRow("upper case typed") << it << "CANI" << QStringList{"cane"};
  QTest::newRow("last key of the file, upper-case accented letter typed")
      << it << "È" << QStringList{"essere"};
  QTest::newRow("form listed in upper case") << it << "belle" << QStringList{"bello", "bella"};
  QTest::newRow("the form itself first, then the others in order")
      << it << "stato" << QStringList{"stato", "essere", "stare"};
  QTest::newRow("a clitic form as its own verb gives way to the real one")
      << it << "dimmi" << QStringList{"dire"};
  QTest::newRow("only its own base: no line") << it << "cane" << QStringList{};
  QTest::newRow("elided article") << it << "l'" << QStringList{"lo", "la"};
  QTest::newRow("unknown form") << it << "gatti" << QStringList{};
  QTest::newRow("empty text") << it << "" << QStringList{};
  QTest::newRow("a tab in the text") << it << "cani\tcane" << QStringList{};
  QTest::newRow("prefix of other keys") << it << "cant" << QStringList{};
  QTest::newRow("key that others extend") << it << "canti" << QStringList{"cantare"};
  QTest::newRow("key extending another") << it << "cantino" << QStringList{"cantare"};
  QTest::newRow("first Italian key") << it << "ad" << QStringList{"a"};
  QTest::newRow("last unaccented key") << it << "zuzzurelloni" << QStringList{"zuzzurellone"};
  QTest::newRow("past the last key") << it << "zzz" << QStringList{};
  QTest::newRow("other language's form") << it << "dogs" << QStringList{};

  QTest::newRow("regular plural") << en << "dogs" << QStringList{"dog"};
  QTest::newRow("plural in -es, and of a lemma in -e, in the lemmas' order")
      << en << "boxes" << QStringList{"box", "boxe"};
  QTest::newRow("plural in -ies") << en << "cities" << QStringList{"city"};
  QTest::newRow("plural of -o, with -es") << en << "potatoes" << QStringList{"potato"};
  QTest::newRow("plural of -man in -men") << en << "women" << QStringList{"woman"};
  QTest::newRow("plural of -man in -mans") << en << "humans" << QStringList{"human"};
  QTest::newRow("irregular plural") << en << "children" << QStringList{"child"};
  QTest::newRow("compound lemma skipped") << en << "hot_dogs" << QStringList{};
  QTest::newRow("plural of -sis in -ses") << en << "crises" << QStringList{"crisis"};
  QTest::newRow("no plural of -sis in -sises") << en << "crisises" << QStringList{};
  QTest::newRow("no rule on a lemma of two letters") << en << "has" << QStringList{};
  QTest::newRow("third person") << en << "walks" << QStringList{"walk"};
  QTest::newRow("third person of go") << en << "goes" << QStringList{"go"};
  QTest::newRow("past") << en << "walked" << QStringList{"walk"};
  QTest::newRow("gerund") << en << "walking" << QStringList{"walk"};
  QTest::newRow("doubled consonant, past") << en << "stopped" << QStringList{"stop"};
  QTest::newRow("doubled consonant, gerund") << en << "stopping" << QStringList{"stop"};
  QTest::newRow("undoubled past of a doubling verb") << en << "stoped" << QStringList{};
  QTest::newRow("irregular past") << en << "ran" << QStringList{"run"};
  QTest::newRow("irregular past of go") << en << "went" << QStringList{"go"};
  QTest::newRow("irregular past of be") << en << "WAS" << QStringList{"be"};
  QTest::newRow("regular present beside irregular forms") << en << "runs" << QStringList{"run"};
  QTest::newRow("no regular past where the exceptions give one") << en << "runned" << QStringList{};
  QTest::newRow("no regular past of see: seed") << en << "seed" << QStringList{};
  QTest::newRow("no regular past of go") << en << "goed" << QStringList{};
  QTest::newRow("regular gerund beside an irregular past") << en << "seeing" << QStringList{"see"};
  QTest::newRow("no regular comparative where the exceptions give one")
      << en << "gooder" << QStringList{};
  QTest::newRow("comparative, doubled") << en << "bigger" << QStringList{"big"};
  QTest::newRow("superlative, doubled") << en << "biggest" << QStringList{"big"};
  QTest::newRow("comparative of -e") << en << "nicer" << QStringList{"nice"};
  QTest::newRow("comparative of -y") << en << "happier" << QStringList{"happy"};
  QTest::newRow("no comparative of a long adjective") << en << "beautifuller" << QStringList{};
  QTest::newRow("irregular comparative, also a lemma, bases once, the more common first")
      << en << "better" << QStringList{"better", "well", "good"};
  QTest::newRow("before the first key") << en << "aaa" << QStringList{};
  QTest::newRow("a lemma alone") << en << "dog" << QStringList{};
  QTest::newRow("other language's form, English") << en << "cani" << QStringList{};
}

void TestForme::basi() {
  QFETCH(LinguaForme, lingua);
  QFETCH(QString, forma);
  QFETCH(QStringList, attese);
  QCOMPARE(forme_->Basi(lingua, forma), attese);
}

using Basi = QList<BaseForma>;

void TestForme::tipi_data() {
  QTest::addColumn<QByteArray>("riga");
  QTest::addColumn<Basi>("attese");
  QTest::newRow("a base with its kind")
      << QByteArray("i\tsarà\tessere|fut") << Basi{{"essere", TipoForma::Futuro}};
  QTest::newRow("bases with and without a kind, in the line's order")
      << QByteArray("i\tfosse\tessere|cong\tfossa|pl\tfosso")
      << Basi{{"essere", TipoForma::Congiuntivo},
              {"fossa", TipoForma::Plurale},
              {"fosso", TipoForma::Nessuno}};
  QTest::newRow("derived word") << QByteArray("i\talberello\talbero|dim")
                                << Basi{{"albero", TipoForma::Diminutivo}};
  QTest::newRow("unknown code reads as no kind")
      << QByteArray("i\tcani\tcane|xyz") << Basi{{"cane", TipoForma::Nessuno}};
  QTest::newRow("only the last bar starts the code")
      << QByteArray("e\ta|b\tx|y|pl") << Basi{{"x|y", TipoForma::Plurale}};
  QTest::newRow("a base given twice keeps its first kind")
      << QByteArray("i\tstato\tstare|part\tstare|pl") << Basi{{"stare", TipoForma::Participio}};
  QTest::newRow("a bar and nothing before it is no base")
      << QByteArray("i\tcani\t|pl\tcane|pl") << Basi{{"cane", TipoForma::Plurale}};
}

void TestForme::tipi() {
  QFETCH(QByteArray, riga);
  QFETCH(Basi, attese);
  const QString percorso = dir_.filePath("tipi.dat");
  Fixture::Scrivi(percorso, Tabella({riga}));
  const std::unique_ptr<TabellaForme> t = TabellaForme::Apri(percorso);
  QVERIFY(t);
  const QList<QByteArray> campi = riga.split('\t');
  const LinguaForme lingua = campi[0] == "i" ? LinguaForme::Italiano : LinguaForme::Inglese;
  const QString forma = QString::fromUtf8(campi[1]);
  QCOMPARE(t->BasiConTipo(lingua, forma), attese);
  QStringList testi;
  for (const BaseForma& b : attese) testi << b.testo;
  QCOMPARE(t->Basi(lingua, forma), testi);
  // Every kind's code reads back as that kind.
  for (int i = 0; i <= static_cast<int>(TipoForma::Accrescitivo); ++i)
    QCOMPARE(TipoDaCodice(CodiceTipoForma(static_cast<TipoForma>(i)).toStdString()),
             static_cast<TipoForma>(i));
}

// What the builder writes of each base: its kind, and the order of the
// bases, on the fixture's inputs.
void TestForme::tipiCostruiti_data() {
  QTest::addColumn<LinguaForme>("lingua");
  QTest::addColumn<QString>("forma");
  QTest::addColumn<Basi>("attese");
  const auto it = LinguaForme::Italiano;
  const auto en = LinguaForme::Inglese;
  using T = TipoForma;
  QTest::newRow("first key of the file: a form of be that the endings misread")
      << en << "are" << Basi{{"be", T::Presente}};
  QTest::newRow("kind from the list") << it << "sarà" << Basi{{"essere", T::Futuro}};
  QTest::newRow("two kinds of one base: the indicative before the subjunctive")
      << it << "canti" << Basi{{"cantare", T::Presente}};
  QTest::newRow("the more common lemma first, though listed after")
      << it << "fosse" << Basi{{"essere", T::Congiuntivo}, {"fossa", T::Plurale}};
  QTest::newRow("the form itself, then by frequency")
      << it << "stato"
      << Basi{{"stato", T::Nessuno}, {"essere", T::Nessuno}, {"stare", T::Nessuno}};
  QTest::newRow("lemmas not in the frequency list keep their order")
      << it << "belle" << Basi{{"bello", T::Nessuno}, {"bella", T::Nessuno}};
  QTest::newRow("adverb in -mente")
      << it << "velocemente" << Basi{{"velocemente", T::Nessuno}, {"veloce", T::Avverbio}};
  QTest::newRow("diminutive") << it << "alberello"
                              << Basi{{"alberello", T::Nessuno}, {"albero", T::Diminutivo}};
  QTest::newRow("diminutive's plural: both its lemma and the base")
      << it << "alberelli" << Basi{{"alberello", T::Plurale}, {"albero", T::Diminutivo}};
  QTest::newRow("diminutive of an adjective, feminine plural")
      << it << "belline" << Basi{{"bellino", T::FemminilePlurale}, {"bello", T::Diminutivo}};
  QTest::newRow("augmentative in -one, and its plural")
      << it << "nasoni" << Basi{{"nasone", T::Plurale}, {"naso", T::Accrescitivo}};
  QTest::newRow("augmentative in -ona")
      << it << "donnona" << Basi{{"donnona", T::Nessuno}, {"donna", T::Accrescitivo}};
  QTest::newRow("no pair in the list of exclusions") << it << "cartone" << Basi{};
  QTest::newRow("no adverb of an adjective that is no entry") << it << "lentamente" << Basi{};
  QTest::newRow("no adverb the exclusions name") << it << "ultimamente" << Basi{};
  QTest::newRow("an excluded pair leaves the next base")
      << it << "casone" << Basi{{"casone", T::Nessuno}, {"casa", T::Accrescitivo}};
  QTest::newRow("no pair for a word that is an entry itself") << it << "gattone" << Basi{};
  QTest::newRow("no pair for a base that is no entry") << it << "lampone" << Basi{};
  QTest::newRow("no pair on a stem of two letters") << it << "apetta" << Basi{};
  QTest::newRow("no pair across categories: a noun of an adjective") << it << "fortino" << Basi{};
  QTest::newRow("superlative") << it << "bruttissimo" << Basi{{"brutto", T::Superlativo}};
  QTest::newRow("superlative, feminine plural")
      << it << "bruttissime" << Basi{{"brutto", T::Superlativo}};
  QTest::newRow("superlative of -co with a hard plural")
      << it << "ricchissima" << Basi{{"ricco", T::Superlativo}};
  QTest::newRow("no superlative of -co on its lemma's stem") << it << "riccissima" << Basi{};
  QTest::newRow("no superlative that is a form of another noun")
      << it << "ricchissimi" << Basi{{"riccone", T::Plurale}};
  QTest::newRow("superlative of -co with a soft plural")
      << it << "simpaticissimi" << Basi{{"simpatico", T::Superlativo}};
  QTest::newRow("no superlative of -co on its feminine plural")
      << it << "simpatichissimi" << Basi{};
  QTest::newRow("superlative that is also a verb's subjunctive")
      << it << "chiarissimo" << Basi{{"chiarire", T::Congiuntivo}, {"chiaro", T::Superlativo}};
  QTest::newRow("superlative listed as a lemma of its own")
      << it << "bellissimo" << Basi{{"bellissimo", T::Nessuno}, {"bello", T::Superlativo}};
  QTest::newRow("superlative listed as a lemma of its own, and its plural")
      << it << "dolcissime" << Basi{{"dolcissima", T::Plurale}, {"dolce", T::Superlativo}};
  QTest::newRow("superlative on the noun's plural where the adjective's has no kind")
      << it << "grandissimo" << Basi{{"grande", T::Superlativo}};
  QTest::newRow("no superlative of an adjective that is no entry") << it << "lentissimo" << Basi{};
  QTest::newRow("no superlative of a noun") << it << "alberissimo" << Basi{};
  QTest::newRow("no superlative of an adjective in -ore") << it << "superiorissimo" << Basi{};
  QTest::newRow("no superlative of an invariable adjective") << it << "blissimo" << Basi{};

  QTest::newRow("plural") << en << "dogs" << Basi{{"dog", T::Plurale}};
  QTest::newRow("irregular plural") << en << "children" << Basi{{"child", T::Plurale}};
  QTest::newRow("third person") << en << "walks" << Basi{{"walk", T::TerzaPersona}};
  QTest::newRow("irregular third person") << en << "is" << Basi{{"be", T::TerzaPersona}};
  QTest::newRow("past") << en << "walked" << Basi{{"walk", T::Passato}};
  QTest::newRow("gerund") << en << "walking" << Basi{{"walk", T::Gerundio}};
  QTest::newRow("irregular past") << en << "ran" << Basi{{"run", T::Passato}};
  QTest::newRow("past of be") << en << "was" << Basi{{"be", T::Passato}};
  QTest::newRow("participle in -en") << en << "seen" << Basi{{"see", T::Participio}};
  QTest::newRow("past in -n") << en << "began" << Basi{{"begin", T::Passato}};
  QTest::newRow("participle in -un") << en << "begun" << Basi{{"begin", T::Participio}};
  QTest::newRow("participle that is also an adjective")
      << en << "born" << Basi{{"bear", T::Participio}};
  QTest::newRow("comparative") << en << "bigger" << Basi{{"big", T::Comparativo}};
  QTest::newRow("superlative") << en << "biggest" << Basi{{"big", T::Superlativo}};
  QTest::newRow("regular past beside an irregular one, used in the glosses")
      << en << "worked" << Basi{{"work", T::Passato}};
  QTest::newRow("the irregular one stays") << en << "wrought" << Basi{{"work", T::Passato}};
  QTest::newRow("regular past beside an irregular one, an adjective of its own")
      << en << "learned" << Basi{{"learned", T::Nessuno}, {"learn", T::Passato}};
  QTest::newRow("no regular past that is an adjective used only as one")
      << en << "leaved" << Basi{};
  QTest::newRow("no regular past that is a noun") << en << "seed" << Basi{};
  QTest::newRow("regular past that is an adjective lemma")
      << en << "selected" << Basi{{"selected", T::Nessuno}, {"select", T::Passato}};
  QTest::newRow("adverb in -ly") << en << "quickly"
                                 << Basi{{"quickly", T::Nessuno}, {"quick", T::Avverbio}};
  QTest::newRow("adverb in -ily") << en << "happily"
                                  << Basi{{"happily", T::Nessuno}, {"happy", T::Avverbio}};
  QTest::newRow("adverb in -ically")
      << en << "basically" << Basi{{"basically", T::Nessuno}, {"basic", T::Avverbio}};
  QTest::newRow("adverb of -le") << en << "gently"
                                 << Basi{{"gently", T::Nessuno}, {"gentle", T::Avverbio}};
  QTest::newRow("adverb of -e") << en << "truly"
                                << Basi{{"truly", T::Nessuno}, {"true", T::Avverbio}};
  QTest::newRow("no adverb of an adjective that is no lemma") << en << "hardly" << Basi{};
  QTest::newRow("no adverb in the list of exclusions") << en << "barely" << Basi{};
  QTest::newRow("no adverb that is an adjective of its own") << en << "likely" << Basi{};
  QTest::newRow("hand-written plural of a pronoun")
      << en << "others" << Basi{{"other", T::Plurale}};
  QTest::newRow("a verb the dictionary has only as a reflexive")
      << it << "pento" << Basi{{"pentire", T::Presente}, {"pentirsi", T::Presente}};
  QTest::newRow("a verb the dictionary has plain: no reflexive added")
      << it << "alzo" << Basi{{"alzare", T::Presente}};
  QTest::newRow("American spelling of a British entry")
      << en << "color" << Basi{{"colour", T::GrafiaAmericana}};
  QTest::newRow("a form of the American spelling")
      << en << "colors" << Basi{{"color", T::Plurale}, {"colour", T::GrafiaAmericana}};
  QTest::newRow("-ter for -tre") << en << "center" << Basi{{"centre", T::GrafiaAmericana}};
  QTest::newRow("-ize for -ise, and its past")
      << en << "realized" << Basi{{"realize", T::Passato}, {"realise", T::GrafiaAmericana}};
  QTest::newRow("British spelling of an American entry WordNet lacks")
      << en << "labour" << Basi{{"labor", T::GrafiaBritannica}};
  QTest::newRow("hand-written pair") << en << "gray" << Basi{{"grey", T::GrafiaAmericana}};
  QTest::newRow("no spelling link when both are entries") << en << "theater" << Basi{};
  QTest::newRow("no -or of a short -our word") << en << "tor" << Basi{};
  QTest::newRow("no -ise of a word spelt only -ize") << en << "capsise" << Basi{};
  // Two British entries for one American form: in the same order at every build.
  QTest::newRow("two spellings' bases, in a fixed order")
      << en << "industrialized"
      << Basi{{"industrialized", T::Nessuno}, {"industrialize", T::Passato},
              {"industrialise", T::GrafiaAmericana}, {"industrialised", T::GrafiaAmericana}};
}

void TestForme::tipiCostruiti() {
  QFETCH(LinguaForme, lingua);
  QFETCH(QString, forma);
  QFETCH(Basi, attese);
  QCOMPARE(forme_->BasiConTipo(lingua, forma), attese);
}

// The edges the table above names are the file's edges, and every line of a
// larger table, of keys of many lengths sharing prefixes, is found by the
// binary search; keys between them are not.
void TestForme::ogniChiaveTrovata() {
  const QByteArray intera = Fixture::Leggi(tabella_);
  const QList<QByteArray> righe = intera.mid(InizioDati(intera)).split('\n');
  QVERIFY(righe.size() > 3);
  QVERIFY2(righe[0].startsWith("e\tare\t"), righe[0].constData());
  QVERIFY2(righe[righe.size() - 2].startsWith("i\t\xc3\xa8\t"),
           righe[righe.size() - 2].constData());

  QByteArray elenco;
  QStringList forme;
  for (int i = 1; i <= 2000; ++i) {
    // 1, 10, 100, 1000... share their start with longer ones.
    const QString forma = QStringLiteral("f%1").arg(i) + QString(i % 7, u'x');
    forme << forma;
    elenco += forma.toUtf8() + "\tb" + QByteArray::number(i) + "\tN\n";
  }
  Fixture::Scrivi(dir_.filePath("grande.tsv"), elenco);
  // A line a block, a few lines a block, and the blocks of the real table.
  for (const int blocco : {1, 64, kBloccoTabellaForme}) {
    const QString grande = dir_.filePath(QStringLiteral("grande-%1.dat").arg(blocco));
    IngressiForme solo;
    solo.italiani = {dir_.filePath("grande.tsv")};
    CostruisciForme(solo, grande, blocco);
    const auto t = TabellaForme::Apri(grande);
    QVERIFY(t);
    for (int i = 0; i < forme.size(); ++i) {
      const QStringList attese{QStringLiteral("b%1").arg(i + 1)};
      if (t->Basi(LinguaForme::Italiano, forme[i]) != attese)
        QFAIL(qPrintable(QStringLiteral("%1 not found, blocks of %2").arg(forme[i]).arg(blocco)));
      QVERIFY(t->Basi(LinguaForme::Italiano, forme[i] + u'y').isEmpty());
      QVERIFY(t->Basi(LinguaForme::Inglese, forme[i]).isEmpty());
    }
    QVERIFY(t->Basi(LinguaForme::Italiano, "e").isEmpty());
    QVERIFY(t->Basi(LinguaForme::Italiano, "g").isEmpty());
  }
}

void TestForme::fileRifiutati_data() {
  QTest::addColumn<QByteArray>("contenuto");  // null: no file at all
  const QByteArray buona = Tabella({"i\tcani\tcane"});
  QTest::newRow("missing file") << QByteArray();
  QTest::newRow("empty file") << QByteArray("");
  QTest::newRow("magic without its line feed") << QByteArray(kMagiaTabellaForme);
  QTest::newRow("other magic") << QByteArray("QUIRLO-FORME 1\n0\ni\tcani\tcane\n");
  QTest::newRow("magic of a longer line") << QByteArray("QUIRLO-FORME 2x\n0\ni\tcani\tcane\n");
  QTest::newRow("no index size") << QByteArray("QUIRLO-FORME 1\n0\ni\tcani\tcane\n");
  QTest::newRow("index size not a number") << QByteArray("QUIRLO-FORME 2\n-1\ni\tcani\tcane\n");
  QTest::newRow("index size of many digits")
      << QByteArray("QUIRLO-FORME 2\n" + QByteArray(40, '0') + "\n");
  QTest::newRow("index past the end") << Grezza("i\tcani\t0\n", "").chopped(1);
  QTest::newRow("index size past the end") << QByteArray("QUIRLO-FORME 2\n99\ni\tcani\t0\n");
  QTest::newRow("last line cut short") << buona.chopped(1);
  QTest::newRow("a dictionary, not a table") << Fixture::File({{"Italiano", "Inglese", "x"}});
}

void TestForme::fileRifiutati() {
  QFETCH(QByteArray, contenuto);
  const QString percorso = dir_.filePath("rifiutato.dat");
  QFile::remove(percorso);
  if (!contenuto.isNull()) Fixture::Scrivi(percorso, contenuto);
  QVERIFY(!TabellaForme::Apri(percorso));
}

// Files that pass the first checks but are damaged inside: lookups answer
// what they can, and never read outside the file (the sanitizer build
// checks that too).
void TestForme::fileDanneggiati_data() {
  QTest::addColumn<QByteArray>("contenuto");
  QTest::addColumn<QString>("forma");
  QTest::addColumn<QStringList>("attese");
  QTest::newRow("no lines") << Tabella({}) << "cani" << QStringList{};
  QTest::newRow("blank lines") << Tabella({"", "", "i\tcani\tcane", ""}) << "cani"
                               << QStringList{"cane"};
  QTest::newRow("a line without tabs")
      << Tabella({"i", "i\tcani\tcane"}) << "cani" << QStringList{"cane"};
  QTest::newRow("a key without bases") << Tabella({"i\tcani\t"}) << "cani" << QStringList{};
  QTest::newRow("bases repeated and empty")
      << Tabella({"i\tcani\tcane\t\tcane\tcagna\t"}) << "cani" << QStringList{"cane", "cagna"};
  QTest::newRow("lines out of order: no crash")
      << Tabella({"i\tzeta\tz", "i\tcani\tcane", "e\tdogs\tdog", "i\tbelle\tbello"}) << "gatti"
      << QStringList{};
  QTest::newRow("one long line") << Tabella({"i\tcani\t" + QByteArray(100000, 'c')}) << "cani"
                                 << QStringList{QString(100000, u'c')};
  QTest::newRow("block past the end")
      << Grezza("i\tcani\t999\n", "i\tcani\tcane\n") << "cani" << QStringList{};
  QTest::newRow("block inside a line")
      << Grezza("i\tcani\t1\n", "i\tcani\tcane\n") << "cani" << QStringList{};
  QTest::newRow("block not a number")
      << Grezza("i\tcani\tx1\n", "i\tcani\tcane\n") << "cani" << QStringList{};
  QTest::newRow("index line without tabs")
      << Grezza("icani\n", "i\tcani\tcane\n") << "cani" << QStringList{};
  QTest::newRow("index size cuts its line")
      << QByteArray("QUIRLO-FORME 2\n4\ni\tcani\t0\ni\tcani\tcane\n") << "cani" << QStringList{};
  QTest::newRow("index out of order")
      << Grezza("i\tzeta\t0\ni\tbelle\t9\n", "i\tzeta\tz\ni\tbelle\tbello\n") << "gatti"
      << QStringList{};
  QTest::newRow("blocks out of order: the second ends before it starts")
      << Grezza("i\tbelle\t14\ni\tcani\t0\n", "i\tbelle\tbello\ni\tcani\tcane\n") << "belle"
      << QStringList{};
  QTest::newRow("binary bytes") << Tabella({QByteArray("\0\xff\t\x01\t\xfe", 6), "i\tcani\tcane"})
                                << "cani" << QStringList{"cane"};
}

void TestForme::fileDanneggiati() {
  QFETCH(QByteArray, contenuto);
  QFETCH(QString, forma);
  QFETCH(QStringList, attese);
  const QString percorso = dir_.filePath("danneggiato.dat");
  Fixture::Scrivi(percorso, contenuto);
  const auto t = TabellaForme::Apri(percorso);
  QVERIFY(t);
  QCOMPARE(t->Basi(LinguaForme::Italiano, forma), attese);
  for (const char* altra : {"a", "zzzz", "cane", "\xc3\xa8"})
    t->Basi(LinguaForme::Italiano, QString::fromUtf8(altra));
}

// The fixture table cut after every byte: refused unless the cut keeps the
// whole index and ends a line, and then the forms before the cut are all
// still found, whatever blocks the cut left.
void TestForme::tagliOgniByte() {
  const QByteArray intera = Fixture::Leggi(tabella_);
  const qsizetype dati = InizioDati(intera);
  const QString percorso = dir_.filePath("tagliata.dat");
  const QList<QByteArray> righe = intera.mid(dati).split('\n');
  QVERIFY(righe.size() > 10);
  for (qsizetype n = 0; n < intera.size(); ++n) {
    Fixture::Scrivi(percorso, intera.left(n));
    const auto t = TabellaForme::Apri(percorso);
    QCOMPARE(bool(t), n >= dati && intera[n - 1] == '\n');
    if (!t) continue;
    for (const QByteArray& r : righe) {
      const QList<QByteArray> campi = r.split('\t');
      if (campi.size() < 3) continue;
      const auto lingua = campi[0] == "i" ? LinguaForme::Italiano : LinguaForme::Inglese;
      const bool prima = intera.indexOf(r + '\n', dati) + r.size() < n;
      QCOMPARE(t->Basi(lingua, QString::fromUtf8(campi[1])).isEmpty(), !prima);
    }
  }
}

// A table cut short on the disk while it is open (a copy over it, a
// truncate): lookups miss from then on, and nothing of the old index past
// the new end is ever touched, which a mapping would turn into SIGBUS.
void TestForme::tagliataInUso() {
  QByteArray elenco;
  QStringList forme;
  for (int i = 1; i <= 2000; ++i) {
    forme << QStringLiteral("forma%1").arg(i);
    elenco += forme.back().toUtf8() + "\tb" + QByteArray::number(i) + "\tN\n";
  }
  Fixture::Scrivi(dir_.filePath("molte.tsv"), elenco);
  const QString percorso = dir_.filePath("in-uso.dat");
  // A line a block: an index of many pages.
  IngressiForme molte;
  molte.italiani = {dir_.filePath("molte.tsv")};
  CostruisciForme(molte, percorso, 1);
  QVERIFY(InizioDati(Fixture::Leggi(percorso)) > 8 * 4096);
  const auto t = TabellaForme::Apri(percorso);
  QVERIFY(t);
  QCOMPARE(t->Basi(LinguaForme::Italiano, "forma1500"), QStringList{"b1500"});
  QCOMPARE(::truncate(QFile::encodeName(percorso).constData(), 100), 0);
  for (const QString& forma : forme)
    if (!t->Basi(LinguaForme::Italiano, forma).isEmpty())
      QFAIL(qPrintable(forma + QStringLiteral(" found in a table cut to 100 bytes")));
}

// A FIFO where the table should be is no table, and opening it must not wait
// for a writer that never comes.
void TestForme::fifoNonBlocca() {
  const QString percorso = dir_.filePath("fifo-forme.dat");
  const QByteArray nome = QFile::encodeName(percorso);
  QCOMPARE(::mkfifo(nome.constData(), 0600), 0);
  std::atomic<bool> finito = false;
  bool aperta = true;
  std::thread apertura([&] {
    aperta = TabellaForme::Apri(percorso) != nullptr;
    finito = true;
  });
  for (int i = 0; i < 200 && !finito; ++i) QThread::msleep(10);
  const bool attesa = !finito;
  // A writer lets a hung open go, so that the test can end and say so.
  if (attesa) ::close(::open(nome.constData(), O_WRONLY | O_NONBLOCK));
  apertura.join();
  QVERIFY2(!attesa, "the open waited for a writer");
  QVERIFY(!aperta);
}

// The table built with the program answers the examples people type.
void TestForme::tabellaReale_data() {
  QTest::addColumn<LinguaForme>("lingua");
  QTest::addColumn<QString>("forma");
  // Among its bases; one written "-base" must not be among them, one written
  // "base|code" must be there of that kind.
  QTest::addColumn<QStringList>("attese");
  const auto it = LinguaForme::Italiano;
  const auto en = LinguaForme::Inglese;
  QTest::newRow("cani") << it << "cani" << QStringList{"cane"};
  QTest::newRow("belle") << it << "belle" << QStringList{"bello"};
  QTest::newRow("mangio") << it << "mangio" << QStringList{"mangiare"};
  QTest::newRow("mangiato") << it << "mangiato" << QStringList{"mangiare"};
  QTest::newRow("sono") << it << "sono" << QStringList{"essere"};
  QTest::newRow("sarà") << it << "sarà" << QStringList{"essere"};
  QTest::newRow("farò") << it << "farò" << QStringList{"fare"};
  QTest::newRow("fosse") << it << "fosse" << QStringList{"essere", "fossa"};
  QTest::newRow("ho") << it << "ho" << QStringList{"avere"};
  QTest::newRow("dimmi") << it << "dimmi" << QStringList{"dire"};
  QTest::newRow("vattene") << it << "vattene" << QStringList{"andare"};
  QTest::newRow("stato") << it << "stato" << QStringList{"stato", "stare", "essere"};
  QTest::newRow("visto") << it << "visto" << QStringList{"vedere"};
  QTest::newRow("discusso") << it << "discusso" << QStringList{"discutere"};
  QTest::newRow("l'") << it << "l'" << QStringList{"lo", "la"};
  QTest::newRow("po'") << it << "po'" << QStringList{"poco"};
  // A verb in -rre takes its clitics after "-r": tradurlo, not "tradurrlo".
  QTest::newRow("tradurlo") << it << "tradurlo" << QStringList{"tradurre"};
  QTest::newRow("proporla") << it << "proporla" << QStringList{"proporre"};
  QTest::newRow("condurlo") << it << "condurlo" << QStringList{"condurre"};
  QTest::newRow("por") << it << "por" << QStringList{"porre"};
  QTest::newRow("proporrla") << it << "proporrla" << QStringList{"-proporre"};
  QTest::newRow("porr") << it << "porr" << QStringList{"-porre"};
  // Adjectives that the verb list conjugates as verbs are no verbs.
  QTest::newRow("luna") << it << "luna" << QStringList{"-lunare"};
  QTest::newRow("mobili") << it << "mobili" << QStringList{"mobile", "-mobiliare"};
  QTest::newRow("irregola") << it << "irregola" << QStringList{"-irregolare"};
  QTest::newRow("popola, a real verb") << it << "popola" << QStringList{"popolare"};
  QTest::newRow("dogs") << en << "dogs" << QStringList{"dog"};
  QTest::newRow("ran") << en << "ran" << QStringList{"run"};
  QTest::newRow("went") << en << "went" << QStringList{"go"};
  QTest::newRow("children") << en << "children" << QStringList{"child"};
  QTest::newRow("better") << en << "better" << QStringList{"good"};
  QTest::newRow("running") << en << "running" << QStringList{"run"};
  QTest::newRow("cities") << en << "cities" << QStringList{"city"};
  QTest::newRow("boxes") << en << "boxes" << QStringList{"box"};
  QTest::newRow("stopped") << en << "stopped" << QStringList{"stop"};
  QTest::newRow("walked") << en << "walked" << QStringList{"walk"};
  // Abbreviations and symbols of one or two letters take no regular ending.
  QTest::newRow("was") << en << "was" << QStringList{"be", "-wa"};
  QTest::newRow("has") << en << "has" << QStringList{"-ha"};
  QTest::newRow("his") << en << "his" << QStringList{"-hi"};
  QTest::newRow("its") << en << "its" << QStringList{"-it"};
  QTest::newRow("uses") << en << "uses" << QStringList{"use", "-us"};
  QTest::newRow("guest") << en << "guest" << QStringList{"-gu"};
  QTest::newRow("dies") << en << "dies" << QStringList{"die", "-dy"};
  QTest::newRow("hes") << en << "hes" << QStringList{"-he"};
  QTest::newRow("upped: verbs of two letters keep their rules")
      << en << "upped" << QStringList{"up"};
  QTest::newRow("analyses") << en << "analyses" << QStringList{"analysis"};
  QTest::newRow("crises") << en << "crises" << QStringList{"crisis"};
  QTest::newRow("cataphoreses") << en << "cataphoreses" << QStringList{"cataphoresis"};
  QTest::newRow("cataphoresises") << en << "cataphoresises" << QStringList{"-cataphoresis"};
  QTest::newRow("worked") << en << "worked" << QStringList{"work"};
  QTest::newRow("wrought") << en << "wrought" << QStringList{"work"};
  QTest::newRow("selected") << en << "selected" << QStringList{"select"};
  QTest::newRow("used") << en << "used" << QStringList{"use"};
  QTest::newRow("born") << en << "born" << QStringList{"bear"};
  QTest::newRow("seed") << en << "seed" << QStringList{"-see"};
  QTest::newRow("goed") << en << "goed" << QStringList{"-go"};
  QTest::newRow("gooder") << en << "gooder" << QStringList{"-good"};
  QTest::newRow("leaved") << en << "leaved" << QStringList{"-leave"};
  QTest::newRow("quickly") << en << "quickly" << QStringList{"quick"};
  QTest::newRow("happily") << en << "happily" << QStringList{"happy"};
  QTest::newRow("basically") << en << "basically" << QStringList{"basic"};
  QTest::newRow("only") << en << "only" << QStringList{"-on"};
  QTest::newRow("others") << en << "others" << QStringList{"other"};
  QTest::newRow("velocemente") << it << "velocemente" << QStringList{"veloce"};
  QTest::newRow("facilmente") << it << "facilmente" << QStringList{"facile"};
  QTest::newRow("sicuramente") << it << "sicuramente" << QStringList{"sicuro"};
  QTest::newRow("alberelli") << it << "alberelli" << QStringList{"albero"};
  QTest::newRow("cartone") << it << "cartone" << QStringList{"-carta"};
  QTest::newRow("padrino") << it << "padrino" << QStringList{"-padre"};
  QTest::newRow("bruttissimo") << it << "bruttissimo" << QStringList{"brutto|sup"};
  QTest::newRow("velocissimo") << it << "velocissimo" << QStringList{"veloce|sup"};
  QTest::newRow("ricchissimo") << it << "ricchissimo" << QStringList{"ricco|sup"};
  QTest::newRow("lunghissime") << it << "lunghissime" << QStringList{"lungo|sup"};
  QTest::newRow("simpaticissima") << it << "simpaticissima" << QStringList{"simpatico|sup"};
  QTest::newRow("vecchissimo") << it << "vecchissimo" << QStringList{"vecchio|sup"};
  QTest::newRow("bellissimo") << it << "bellissimo" << QStringList{"bello|sup"};
  QTest::newRow("chiarissimo") << it << "chiarissimo" << QStringList{"chiaro|sup"};
  QTest::newRow("hardly") << en << "hardly" << QStringList{"-hard"};
  QTest::newRow("barely") << en << "barely" << QStringList{"-bare"};
  QTest::newRow("nearly") << en << "nearly" << QStringList{"-near"};
  QTest::newRow("really") << en << "really" << QStringList{"real|avv"};
  QTest::newRow("usually") << en << "usually" << QStringList{"usual|avv"};
}

void TestForme::tabellaReale() {
  QFETCH(LinguaForme, lingua);
  QFETCH(QString, forma);
  QFETCH(QStringList, attese);
#ifdef QUIRLO_FORME
  static const auto reale = TabellaForme::Apri(QStringLiteral(QUIRLO_FORME));
  QVERIFY2(reale, QUIRLO_FORME);
  QStringList basi = reale->Basi(lingua, forma);
  const QList<BaseForma> conTipo = reale->BasiConTipo(lingua, forma);
  for (const QString& a : attese) {
    const BaseForma attesa{a.section(u'|', 0, 0), TipoDaCodice(a.section(u'|', 1).toStdString())};
    QVERIFY2(a.startsWith(u'-') ? !basi.contains(a.mid(1))
             : a.contains(u'|') ? conTipo.contains(attesa)
                                : basi.contains(a),
             qPrintable(a + QStringLiteral(" in: ") + basi.join(u' ')));
  }
  QCOMPARE(basi.removeDuplicates(), 0);
  // What the search says of the forms people type: the kind, the first base.
  if (forma == u"sarà" || forma == u"farò") {
    const QList<BaseForma> tipi = reale->BasiConTipo(lingua, forma);
    QVERIFY(!tipi.isEmpty());
    QCOMPARE(tipi[0], (BaseForma{forma == u"sarà" ? "essere" : "fare", TipoForma::Futuro}));
  }
  if (forma == u"fosse") QCOMPARE(basi.value(0), QStringLiteral("essere"));
  if (forma == u"worked")
    QCOMPARE(reale->BasiConTipo(lingua, forma).value(0).tipo, TipoForma::Passato);
#else
  Q_UNUSED(lingua)
  Q_UNUSED(forma)
  Q_UNUSED(attese)
  QSKIP("This build does not make the table that is installed (a sanitizer build).");
#endif
}

void TestForme::erroriComando_data() {
  QTest::addColumn<QStringList>("argomenti");  // %1: the test's folder
  QTest::addColumn<int>("codice");
  QTest::addColumn<QString>("messaggio");
  QTest::addColumn<bool>("uscitaScritta");
  QTest::newRow("missing list") << QStringList{"forme", "-o", "%1/nuova.dat", "%1/manca.tsv"} << 1
                                << "Impossibile leggere il file" << false;
  QTest::newRow("no list") << QStringList{"forme", "-o", "%1/nuova.dat"} << 2
                           << "Mancano dei file per forme" << false;
  QTest::newRow("no output") << QStringList{"forme", "%1/it.tsv"} << 2 << "Manca il file d'uscita"
                             << false;
  QTest::newRow("WordNet folder without its files")
      << QStringList{"forme", "--wordnet", "%1", "-o", "%1/nuova.dat", "%1/it.tsv"} << 1
      << "index.noun" << false;
  QTest::newRow("a line without a lemma")
      << QStringList{"forme", "-o", "%1/nuova.dat", "%1/malfatto.tsv"} << 1
      << "non è un elenco di forme" << false;
  QTest::newRow("a line of the adverbs to leave out that is no one adverb")
      << QStringList{"forme",           "--wordnet", "%1/wordnet",   "--non-derivati-en",
                     "%1/malfatto.txt", "-o",        "%1/nuova.dat", "%1/it.tsv"}
      << 1 << "la riga «barely nearly» non è un avverbio solo" << false;
  QTest::newRow("output there, no --force")
      << QStringList{"forme", "-o", "%1/esistente.dat", "%1/it.tsv"} << 2
      << "non viene sostituito senza --force" << false;
  QTest::newRow("output there, --force")
      << QStringList{"forme", "--force",          "--wordnet", "%1/wordnet",
                     "-o",    "%1/esistente.dat", "%1/it.tsv"}
      << 0 << "Tabella delle forme" << true;
}

void TestForme::erroriComando() {
  QFETCH(QStringList, argomenti);
  QFETCH(int, codice);
  QFETCH(QString, messaggio);
  QFETCH(bool, uscitaScritta);
  QTemporaryDir cartella;
  QVERIFY(cartella.isValid());
  Fixture::Scrivi(cartella.filePath("it.tsv"), kItaliano);
  Fixture::Scrivi(cartella.filePath("malfatto.tsv"), "cani\tcane\tN\ngatti\n");
  Fixture::Scrivi(cartella.filePath("malfatto.txt"), "hardly  # scarcely\nbarely nearly\n");
  Fixture::Scrivi(cartella.filePath("esistente.dat"), "vecchio\n");
  ScriviWordNet(cartella.filePath("wordnet"));
  for (QString& a : argomenti) a.replace(QStringLiteral("%1"), cartella.path());
  const Uscita u = Strumento(argomenti);
  QCOMPARE(u.codice, codice);
  QVERIFY2(u.err.contains(messaggio), qPrintable(u.err));
  QCOMPARE(QFile::exists(cartella.filePath("nuova.dat")), false);
  const QByteArray esistente = Fixture::Leggi(cartella.filePath("esistente.dat"));
  QCOMPARE(esistente != "vecchio\n", uscitaScritta);
  if (uscitaScritta) {
    const auto t = TabellaForme::Apri(cartella.filePath("esistente.dat"));
    QVERIFY(t);
    QCOMPARE(t->Basi(LinguaForme::Inglese, "ran"), QStringList{"run"});
  }
}

void TestForme::elenchiLetti_data() {
  QTest::addColumn<QString>("nome");  // the list's file; under wordnet/, added to it
  QTest::addColumn<QByteArray>("contenuto");
  QTest::addColumn<int>("codice");
  QTest::addColumn<QString>("messaggio");  // in standard error
  QTest::addColumn<QString>("forma");      // when built, an Italian form of the table
  QTest::addColumn<QString>("base");
  const QByteArray cani = "cani\tcane\tN\n";
  QTest::newRow("plain list") << "elenco.tsv" << cani << 0 << "Tabella delle forme"
                              << "cani"
                              << "cane";
  QTest::newRow("gzip list") << "elenco.tsv.gz" << Fixture::Gzip(cani) << 0 << "Tabella delle forme"
                             << "cani"
                             << "cane";
  QTest::newRow("gzip list of two members, as cat a.gz b.gz makes: both read")
      << "elenco.tsv.gz" << Fixture::Gzip(cani) + Fixture::Gzip("gatti\tgatto\tN\n") << 0 << "Tabella delle forme"
      << "gatti"
      << "gatto";
  QTest::newRow("a line not UTF-8, told with its file and line")
      << "elenco.tsv" << cani + "can\xe8\tcane\tN\n"
      << 1 << "elenco.tsv, riga 2: il testo non è in UTF-8." << QString() << QString();
  QTest::newRow("a UTF-8 sequence cut by the line's end")
      << "elenco.tsv" << cani + "cane\tcane\tN\xc3\n\xa8\n"
      << 1 << "elenco.tsv, riga 2: il testo non è in UTF-8." << QString() << QString();
  QTest::newRow("a NUL byte inside a form")
      << "elenco.tsv" << QByteArray("ca\0ni\tcane\tN\n", 13) << 1
      << "elenco.tsv, riga 1: c'è un byte nullo." << QString() << QString();
  QTest::newRow("a line not UTF-8 in a gzip list")
      << "elenco.tsv.gz" << Fixture::Gzip(cani + cani + "can\xe8\tcane\n") << 1
      << "elenco.tsv.gz, riga 3: il testo non è in UTF-8." << QString() << QString();
  QTest::newRow("a NUL byte in a lemma of WordNet's index")
      << "wordnet/index.noun" << QByteArray("ca\0t n 1 0 1 0 02121620\n", 25) << 1
      << "index.noun, riga 19: c'è un byte nullo." << QString() << QString();
  QTest::newRow("a plain file named .gz")
      << "elenco.tsv.gz" << cani << 1 << "«%1/elenco.tsv.gz» non è un file gzip valido" << QString()
      << QString();
  QTest::newRow("a gzip list cut short")
      << "elenco.tsv.gz" << Fixture::Gzip(cani.repeated(1000)).chopped(12) << 1
      << "«%1/elenco.tsv.gz» non è un file gzip valido o è incompleto" << QString() << QString();
  // 80 MiB of good lines from a few hundred KiB: refused as it expands.
  const QByteArray pezzo = cani.repeated(1 << 16);
  QTest::newRow("a gzip list that expands past the bound")
      << "elenco.tsv.gz" << Fixture::Gzip(pezzo, static_cast<int>((80 << 20) / pezzo.size())) << 1
      << "«%1/elenco.tsv.gz» si espande oltre i 64 MiB" << QString() << QString();
}

// Each list is read whole and as it is, or refused saying where: no form
// with a character no search types, no bytes of a list lost or made up.
void TestForme::elenchiLetti() {
  QFETCH(QString, nome);
  QFETCH(QByteArray, contenuto);
  QFETCH(int, codice);
  QFETCH(QString, messaggio);
  QFETCH(QString, forma);
  QFETCH(QString, base);
  QTemporaryDir cartella;
  QVERIFY(cartella.isValid());
  const QDir d(cartella.path());
  ScriviWordNet(d.filePath("wordnet"));
  const QString elenco = nome.startsWith("wordnet/") ? d.filePath("it.tsv") : d.filePath(nome);
  if (nome.startsWith("wordnet/")) {
    Fixture::Scrivi(elenco, kItaliano);
    contenuto.prepend(Fixture::Leggi(d.filePath(nome)));
  }
  Fixture::Scrivi(d.filePath(nome), contenuto);
  const QString tabella = d.filePath("tabella.dat");
  const Uscita u = Strumento({"forme", "--wordnet", d.filePath("wordnet"), "-o", tabella, elenco});
  QVERIFY2(u.err.contains(messaggio.replace("%1", cartella.path())), qPrintable(u.err));
  QCOMPARE(u.codice, codice);
  QCOMPARE(QFile::exists(tabella), codice == 0);
  if (codice == 0) {
    const auto t = TabellaForme::Apri(tabella);
    QVERIFY(t);
    QCOMPARE(t->Basi(LinguaForme::Italiano, forma), QStringList{base});
    QCOMPARE(t->Basi(LinguaForme::Inglese, "ran"), QStringList{"run"});
  }
}

// Two runs of the tool (each with its own hash order) on the same inputs
// write the same bytes.
void TestForme::stessiByte() {
  QByteArray prima;
  for (const QString nome : {"prima.dat", "seconda.dat"}) {
    const Uscita u = Strumento(QStringList{"forme"} + ArgomentiIngressi(ingressi_) +
                               QStringList{"-o", dir_.filePath(nome), dir_.filePath("it.tsv")});
    QCOMPARE(u.codice, 0);
    const QByteArray tabella = Fixture::Leggi(dir_.filePath(nome));
    if (prima.isEmpty())
      prima = tabella;
    else
      QCOMPARE(tabella, prima);
  }
}

// The worked example of docs/formato-forme.md: these inputs give exactly
// these bytes, and the reader finds in them what the document says.
void TestForme::esempioDelFormato_data() {
  QTest::addColumn<int>("blocco");
  QTest::addColumn<QByteArray>("attesa");
  const QByteArray dati =
      "e\tran\trun|pass\n"
      "i\tcani\tcane|pl\n"
      "i\tstato\tstato\tstare|part\tessere|part\n";
  QTest::newRow("blocks of 4096 bytes: one block")
      << kBloccoTabellaForme << QByteArray("QUIRLO-FORME 2\n8\ne\tran\t0\n") + dati;
  // The first two lines take 30 bytes with their line feeds: one more than a block.
  QTest::newRow("blocks of 29 bytes: line feeds count, a long line alone")
      << 29 << QByteArray("QUIRLO-FORME 2\n29\ne\tran\t0\ni\tcani\t15\ni\tstato\t30\n") + dati;
}

void TestForme::esempioDelFormato() {
  QFETCH(int, blocco);
  QFETCH(QByteArray, attesa);
  QTemporaryDir d;
  IngressiForme ingressi;
  ingressi.italiani = {d.filePath("it.tsv")};
  ingressi.inglesi = {d.filePath("en.tsv")};
  Fixture::Scrivi(ingressi.italiani[0],
                  "Cani\tcane\tN\tpl\n"
                  "cane\tcane\tN\n"
                  "stato\tstato\tN\n"
                  "stato\tstare\tV\tpart\n"
                  "stato\tessere\tV\tpart\n");
  Fixture::Scrivi(ingressi.inglesi[0], "ran\trun\tpass\n");
  const QString percorso = d.filePath("esempio.dat");
  CostruisciForme(ingressi, percorso, blocco);
  QCOMPARE(Fixture::Leggi(percorso), attesa);

  const auto t = TabellaForme::Apri(percorso);
  QVERIFY(t);
  QCOMPARE(t->BasiConTipo(LinguaForme::Italiano, "CANI"),
           (QList<BaseForma>{{"cane", TipoForma::Plurale}}));
  QCOMPARE(t->BasiConTipo(LinguaForme::Italiano, "stato"),
           (QList<BaseForma>{{"stato", TipoForma::Nessuno},
                             {"stare", TipoForma::Participio},
                             {"essere", TipoForma::Participio}}));
  QCOMPARE(t->BasiConTipo(LinguaForme::Inglese, "ran"),
           (QList<BaseForma>{{"run", TipoForma::Passato}}));
  QVERIFY(t->Basi(LinguaForme::Italiano, "cane").isEmpty());
  QVERIFY(t->Basi(LinguaForme::Italiano, "ran").isEmpty());
  QVERIFY(t->Basi(LinguaForme::Italiano, "stat").isEmpty());
}

// The real bound, as the command builds with it: a block takes lines while
// they fit in 4096 bytes with their line feeds.
void TestForme::bloccoDiUnaPagina_data() {
  QTest::addColumn<QList<int>>("lunghezze");  // of each data line, its line feed included
  QTest::addColumn<QList<int>>("inizi");      // where each block starts in the data
  QTest::newRow("32 lines of 128 bytes fill a block, the 33rd starts one")
      << (QList<int>(32, 128) << 128) << QList<int>{0, 4096};
  QTest::newRow("a line whose line feed would be the 4097th byte starts a block")
      << (QList<int>(31, 128) << 129) << QList<int>{0, 31 * 128};
}

void TestForme::bloccoDiUnaPagina() {
  QFETCH(QList<int>, lunghezze);
  QFETCH(QList<int>, inizi);
  QTemporaryDir d;
  // Each data line is "i", tab, the form, tab, "b", line feed: the form takes
  // the rest, its number first so that the lines stay in this order.
  QByteArray elenco;
  QList<QByteArray> forme;
  for (int i = 0; i < lunghezze.size(); ++i) {
    QByteArray forma = QByteArray("f") + QByteArray::number(i).rightJustified(3, '0');
    forma += QByteArray(lunghezze[i] - 5 - forma.size(), 'x');
    forme << forma;
    elenco += forma + "\tb\tN\n";
  }
  IngressiForme ingressi;
  ingressi.italiani = {d.filePath("it.tsv")};
  Fixture::Scrivi(ingressi.italiani[0], elenco);
  const QString percorso = d.filePath("pagina.dat");
  CostruisciForme(ingressi, percorso);
  const QByteArray tabella = Fixture::Leggi(percorso);
  QByteArray indice;
  for (int inizio : inizi) {
    // The block's key: its first line's form.
    int somma = 0, n = 0;
    while (somma < inizio) somma += lunghezze[n++];
    indice += "i\t" + forme[n] + "\t" + QByteArray::number(inizio) + "\n";
  }
  const QByteArray attesa =
      QByteArray(kMagiaTabellaForme) + '\n' + QByteArray::number(indice.size()) + '\n' + indice;
  QCOMPARE(tabella.left(attesa.size()), attesa);
  QCOMPARE(tabella.size() - InizioDati(tabella),
           std::accumulate(lunghezze.begin(), lunghezze.end(), qsizetype{0}));
  const auto t = TabellaForme::Apri(percorso);
  QVERIFY(t);
  for (const QByteArray& f : forme)
    QCOMPARE(t->Basi(LinguaForme::Italiano, QString::fromLatin1(f)), QStringList{"b"});
}

QTEST_GUILESS_MAIN(TestForme)
#include "tst_forme.moc"
