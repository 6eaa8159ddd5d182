#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>

#include "dictionary/Archivio.h"
#include "dictionary/FileArchivio.h"
#include "search/CercaTermine.h"
#include "supporto/Fixture.h"

namespace {

// Entries from record 4; the comment gives each one's record number.
QList<Voce> Voci() {
  return {
      {QStringLiteral("cane"), QStringLiteral("dog"), QStringLiteral("Animale domestico.")},   // 4
      {QStringLiteral("città"), QStringLiteral("city"), {}},                                   // 5
      {QStringLiteral("citta"), QStringLiteral("town"), {}},                                   // 6
      {QStringLiteral("gatto"), QStringLiteral("cat"), QStringLiteral("Miagola.\r\nDorme.")},  // 7
      {QStringLiteral("porta"), QStringLiteral("door"), QStringLiteral("prima")},              // 8
      {QStringLiteral("àncora"), QStringLiteral("anchor"), {}},                                // 9
      {QStringLiteral("porta"), QStringLiteral("door"), QStringLiteral("seconda")},            // 10
      {{}, QStringLiteral("senza italiano"), {}},                                              // 11
      {QStringLiteral("senza inglese"), {}, {}},                                               // 12
      {QStringLiteral("CANE"), QStringLiteral("hound"), {}},                                   // 13
      {QStringLiteral("casa "), QStringLiteral("house"), {}},                                  // 14
      {QStringLiteral("strada"), QStringLiteral("Straße"), {}},                                // 15
      {QStringLiteral("ultima"), QStringLiteral("last"), QStringLiteral("ultima nota")},       // 16
  };
}

// The byte of the code page for each character of `testo` (all of them must have one).
QByteArray Byte1252(const QString& testo) {
  QByteArray byte;
  for (QChar c : testo) {
    const int b = ByteDaCarattere1252(c.unicode());
    if (b < 0) qFatal("no code-page byte for U+%04X", c.unicode());
    byte.append(static_cast<char>(b));
  }
  return byte;
}

bool Uguale(const QByteArray& campo, const QString& maiuscolo) {
  return UgualeInMaiuscolo(reinterpret_cast<const unsigned char*>(campo.constData()),
                           static_cast<int>(campo.size()), maiuscolo);
}

// Whether a filter of the upper-case forms made for `testi` lets `campo` through.
bool Ammesso(const QByteArray& campo, const QStringList& testi) {
  FiltroCampi filtro(MaiuscoleDeiByte());
  for (const QString& t : testi) filtro.Aggiungi(t);
  // An empty field's pointer still points at a byte, as in a slot.
  const QByteArray byte = campo.isEmpty() ? QByteArray(1, 'x') : campo;
  return filtro.Ammette(reinterpret_cast<const unsigned char*>(byte.constData()),
                        static_cast<int>(campo.size()));
}

// The texts and the record numbers of a scan's rows, in order.
QStringList Testi(const EsitoRicerca& esito) {
  QStringList testi;
  for (const RigaRisultati& r : esito.righe) testi << r.Testo;
  return testi;
}
QList<int> Record(const EsitoRicerca& esito) {
  QList<int> record;
  for (const RigaRisultati& r : esito.righe) record << r.Record;
  return record;
}

// Scans records 4 to `ultimo` of the dictionary open as kArchivio. The rows
// are the list the window shows and the table its lookups go through, so
// they must come in record order, each record once.
EsitoRicerca Cerca(int ultimo, const QString& testo, Direzione direzione) {
  EsitoRicerca esito = CercaTermine(kArchivio, ultimo, testo, direzione);
  for (qsizetype i = 1; i < esito.righe.size(); ++i)
    if (esito.righe[i].Record <= esito.righe[i - 1].Record)
      qFatal("row %d (record %d) after record %d", int(i + 1), esito.righe[i].Record,
             esito.righe[i - 1].Record);
  return esito;
}

// Writes `voci` as the dictionary, opens it as kArchivio and counts it.
int ApriDizionario(const Fixture::Cartella& c, const QList<Voce>& voci) {
  c.ScriviDizionario(voci);
  ApriFile(kArchivio, c.Percorso());
  return ContaArchivio(kArchivio).record;
}

// `n` entries whose Ita is "uguale" and whose Ing is "engK", then `dopo`
// entries that do not match.
QList<Voce> Uguali(int n, int dopo) {
  QList<Voce> voci;
  for (int k = 1; k <= n; ++k)
    voci.append({QStringLiteral("uguale"), QStringLiteral("eng%1").arg(k), {}});
  for (int k = 1; k <= dopo; ++k)
    voci.append({QStringLiteral("altro%1").arg(k), QStringLiteral("x"), {}});
  return Fixture::Dizionario(voci);
}

// The bytes this process has read from files so far (rchar of /proc/self/io).
// Reading it adds its own length, which is kept in `*proprie`.
qint64 ByteLetti(qint64* proprie) {
  const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  if (fd < 0) qFatal("/proc/self/io cannot be opened");
  char testo[1024];
  const ssize_t n = ::read(fd, testo, sizeof testo - 1);
  ::close(fd);
  if (n <= 0) qFatal("/proc/self/io cannot be read");
  *proprie = n;
  const QByteArray righe(testo, n);
  for (const QByteArray& riga : righe.split('\n'))
    if (riga.startsWith("rchar:")) return riga.mid(6).trimmed().toLongLong();
  qFatal("no rchar in /proc/self/io");
}

}  // namespace

class TestCercaTermine : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();

  void ricerca_data();
  void ricerca();
  void soloIntestazione();
  void limiteRisultati_data();
  void limiteRisultati();
  void letturaUnica_data();
  void letturaUnica();
  void fileCambiatoDaUnAltroProgramma_data();
  void fileCambiatoDaUnAltroProgramma();
  void voceAccodataTrovataDallaRicercaSuccessiva();
  void recordDanneggiati_data();
  void recordDanneggiati();
  void fileAccorciatoDopoIlConteggio();

  void confrontoVeloceSuOgniByte();
  void confrontoVeloceSuParole_data();
  void confrontoVeloceSuParole();
  void filtroDeiCampi_data();
  void filtroDeiCampi();

 private:
  // Dictionaries left unchanged for longer than the file layer needs to
  // trust a copy of them, one per row of fileCambiatoDaUnAltroProgramma.
  QTemporaryDir fermi_;
};

namespace {

// The rows of fileCambiatoDaUnAltroProgramma: what another program does to
// the dictionary between two searches.
const char* const kCambiamenti[] = {
    "an entry rewritten in place, its times put back",
    "cut short",
    "emptied and written again, shorter",
    "an entry appended",
    "an entry rewritten by this program through another handle",
};

QString PercorsoFermo(const QTemporaryDir& d, int riga) {
  return d.filePath(QStringLiteral("fermo%1.dat").arg(riga));
}

// Runs `cambia` in a child process, as another program would, and waits for it.
void InUnAltroProcesso(const std::function<bool()>& cambia) {
  const pid_t figlio = ::fork();
  QVERIFY(figlio >= 0);
  if (figlio == 0) ::_exit(cambia() ? 0 : 1);
  int stato = 0;
  QCOMPARE(::waitpid(figlio, &stato, 0), figlio);
  QVERIFY(WIFEXITED(stato) && WEXITSTATUS(stato) == 0);
}

}  // namespace

void TestCercaTermine::initTestCase() {
  QVERIFY(fermi_.isValid());
  for (int riga = 0; riga < int(std::size(kCambiamenti)); ++riga)
    Fixture::Scrivi(PercorsoFermo(fermi_, riga), Fixture::File(Fixture::Dizionario(Voci())));
  // Past the grain of the coarsest file times the file layer allows for.
  QTest::qSleep(2500);
}

void TestCercaTermine::cleanup() { Fixture::FineProva(); }

void TestCercaTermine::ricerca_data() {
  QTest::addColumn<QString>("testo");
  QTest::addColumn<Direzione>("direzione");
  QTest::addColumn<QStringList>("righe");
  QTest::addColumn<QList<int>>("record");
  const Direzione ii = Direzione::ItaIng;
  const Direzione ie = Direzione::IngIta;
  using L = QStringList;
  using R = QList<int>;
  QTest::newRow("first language, exact") << "gatto" << ii << L{"cat"} << R{7};
  QTest::newRow("letter case ignored on both sides")
      << "Cane" << ii << L{"dog", "hound"} << R{4, 13};
  QTest::newRow("accented letter, search in capitals") << "CITTÀ" << ii << L{"city"} << R{5};
  QTest::newRow("accented letter, as stored") << "città" << ii << L{"city"} << R{5};
  QTest::newRow("accented capital at the start") << "ÀNCORA" << ii << L{"anchor"} << R{9};
  QTest::newRow("plain letter does not find the accented one")
      << "citta" << ii << L{"town"} << R{6};
  QTest::newRow("other accent finds nothing") << "cittá" << ii << L{} << R{};
  QTest::newRow("accented letter does not find the plain one") << "àncora " << ii << L{} << R{};
  QTest::newRow("leading space") << " cane" << ii << L{} << R{};
  QTest::newRow("trailing space") << "cane " << ii << L{} << R{};
  QTest::newRow("stored trailing space needs it") << "casa" << ii << L{} << R{};
  QTest::newRow("stored trailing space, typed too") << "CASA " << ii << L{"house"} << R{14};
  QTest::newRow("prefix does not match") << "gat" << ii << L{} << R{};
  QTest::newRow("longer than the field") << "gattoo" << ii << L{} << R{};
  QTest::newRow("second language, same translation twice")
      << "DOOR" << ie << L{"porta", "porta"} << R{8, 10};
  QTest::newRow("second language does not look at the first") << "cane" << ie << L{} << R{};
  QTest::newRow("first language does not look at the second") << "dog" << ii << L{} << R{};
  QTest::newRow("sharp s upper-cases to SS") << "STRASSE" << ie << L{"strada"} << R{15};
  QTest::newRow("sharp s typed as stored") << "straße" << ie << L{"strada"} << R{15};
  QTest::newRow("empty text finds empty first-language fields")
      << "" << ii << L{"senza italiano"} << R{11};
  QTest::newRow("empty text finds empty second-language fields")
      << "" << ie << L{"senza inglese"} << R{12};
  QTest::newRow("last entry") << "Ultima" << ii << L{"last"} << R{16};
}

void TestCercaTermine::ricerca() {
  QFETCH(QString, testo);
  QFETCH(Direzione, direzione);
  QFETCH(QStringList, righe);
  QFETCH(QList<int>, record);
  Fixture::Cartella c;
  const QList<Voce> voci = Fixture::Dizionario(Voci());
  const int ultimo = ApriDizionario(c, voci);

  const EsitoRicerca esito = Cerca(ultimo, testo, direzione);
  QCOMPARE(Testi(esito), righe);
  QCOMPARE(Record(esito), record);
  QVERIFY(!esito.troncata);
  QVERIFY(esito.recordDanneggiati.isEmpty());
  // The last record read, whether it matched or not.
  QCOMPARE(esito.ultimoLetto, voci.last());
  QCOMPARE(c.Dizionario(), Fixture::File(voci));
}

void TestCercaTermine::soloIntestazione() {
  Fixture::Cartella c;
  const int ultimo = ApriDizionario(c, Fixture::Dizionario({}));
  QCOMPARE(ultimo, 3);
  const EsitoRicerca esito = Cerca(ultimo, QString(), Direzione::ItaIng);
  QVERIFY(esito.righe.isEmpty());
  QVERIFY(!esito.troncata);
  QCOMPARE(esito.ultimoLetto, Voce{});  // no record was read
}

void TestCercaTermine::limiteRisultati_data() {
  QTest::addColumn<int>("uguali");
  QTest::addColumn<int>("dopo");
  QTest::newRow("no match") << 0 << 5;
  QTest::newRow("99 matches") << 99 << 3;
  QTest::newRow("exactly 100 matches, the last entry among them") << 100 << 0;
  QTest::newRow("exactly 100 matches, others after them") << 100 << 20;
  QTest::newRow("101 matches") << 101 << 0;
  QTest::newRow("250 matches") << 250 << 10;
}

void TestCercaTermine::limiteRisultati() {
  QFETCH(int, uguali);
  QFETCH(int, dopo);
  Fixture::Cartella c;
  const QList<Voce> voci = Uguali(uguali, dopo);
  const int ultimo = ApriDizionario(c, voci);

  const EsitoRicerca esito = Cerca(ultimo, QStringLiteral("UGUALE"), Direzione::ItaIng);
  const int attesi = qMin(uguali, kRisultatiMassimi);
  QCOMPARE(esito.righe.size(), attesi);
  QCOMPARE(esito.troncata, uguali > kRisultatiMassimi);
  // Every listed row carries its own record.
  for (int k = 1; k <= attesi; ++k) {
    QCOMPARE(esito.righe[k - 1].Testo, QStringLiteral("eng%1").arg(k));
    QCOMPARE(esito.righe[k - 1].Record, k + 3);
  }
  QVERIFY(!Testi(esito).contains(QStringLiteral("eng%1").arg(kRisultatiMassimi + 1)));
  QCOMPARE(esito.ultimoLetto, voci.last());
}

void TestCercaTermine::letturaUnica_data() {
  QTest::addColumn<int>("uguali");
  QTest::addColumn<int>("dopo");
  // Far more records than one read brings in, so that a second pass over the
  // file would have to read it again.
  QTest::newRow("the scan runs to the last record") << 3 << 3000;
  QTest::newRow("the scan stops at the match past the table") << kRisultatiMassimi + 1 << 3000;
}

void TestCercaTermine::letturaUnica() {
  QFETCH(int, uguali);
  QFETCH(int, dopo);
  Fixture::Cartella c;
  const QList<Voce> voci = Uguali(uguali, dopo);
  const int ultimo = ApriDizionario(c, voci);
  const qint64 byteVoci = qint64(ultimo - 3) * kDimensioneSlot;

  qint64 proprie = 0;
  const qint64 prima = ByteLetti(&proprie);
  const EsitoRicerca esito = Cerca(ultimo, QStringLiteral("uguale"), Direzione::ItaIng);
  qint64 ancora = 0;
  const qint64 letti = ByteLetti(&ancora) - prima - proprie;

  QCOMPARE(esito.troncata, uguali > kRisultatiMassimi);
  QCOMPARE(esito.ultimoLetto, voci.last());
  // Each entry's slot read once; a scan that stops early reads the last
  // record once more, for the buffer.
  QCOMPARE(letti, byteVoci + (esito.troncata ? kDimensioneSlot : 0));

  // A file written a moment ago could change again with the same times, so
  // the next search reads it again instead of trusting what it kept.
  const qint64 primaDiNuovo = ByteLetti(&proprie);
  QCOMPARE(Record(Cerca(ultimo, QStringLiteral("uguale"), Direzione::ItaIng)), Record(esito));
  QCOMPARE(ByteLetti(&ancora) - primaDiNuovo - proprie, letti);
}

void TestCercaTermine::fileCambiatoDaUnAltroProgramma_data() {
  QTest::addColumn<int>("riga");
  for (int riga = 0; riga < int(std::size(kCambiamenti)); ++riga)
    QTest::newRow(kCambiamenti[riga]) << riga;
}

// A search keeps what it read of a file that has not changed for a while; the
// next search uses it only while the file is unchanged, whatever another
// program does to it.
void TestCercaTermine::fileCambiatoDaUnAltroProgramma() {
  QFETCH(int, riga);
  const QString cambiamento = QString::fromLatin1(kCambiamenti[riga]);
  const QString percorso = PercorsoFermo(fermi_, riga);
  const QByteArray nome = QFile::encodeName(percorso);
  const QList<Voce> voci = Fixture::Dizionario(Voci());
  ApriFile(kArchivio, percorso);
  const int contati = ContaArchivio(kArchivio).record;
  QCOMPARE(contati, voci.size());

  qint64 proprie = 0;
  qint64 ancora = 0;
  const qint64 prima = ByteLetti(&proprie);
  QCOMPARE(Record(Cerca(contati, QStringLiteral("cane"), Direzione::ItaIng)), (QList<int>{4, 13}));
  QCOMPARE(Record(Cerca(contati, QStringLiteral("dog"), Direzione::IngIta)), QList<int>{4});
  // Both searches worked on what the count had read.
  QCOMPARE(ByteLetti(&ancora) - prima - proprie, 0);

  const Voce lupo{QStringLiteral("lupo"), QStringLiteral("wolf"), {}};
  const QByteArray slotLupo = Fixture::Slot(lupo);
  QList<Voce> dopo = voci;
  if (cambiamento.startsWith(QStringLiteral("an entry rewritten in place"))) {
    // Same size, same modification time: only the change time tells.
    InUnAltroProcesso([&] {
      const int fd = ::open(nome.constData(), O_WRONLY | O_CLOEXEC);
      struct stat st {};
      if (fd < 0 || ::fstat(fd, &st) != 0) return false;
      const timespec tempi[2] = {st.st_atim, st.st_mtim};
      const bool fatto = ::pwrite(fd, slotLupo.constData(), kDimensioneSlot,
                                  12 * kDimensioneSlot) == kDimensioneSlot &&
                         ::futimens(fd, tempi) == 0;
      return ::close(fd) == 0 && fatto;
    });
    dopo[12] = lupo;
  } else if (cambiamento == QStringLiteral("cut short")) {
    InUnAltroProcesso([&] { return ::truncate(nome.constData(), 12 * kDimensioneSlot) == 0; });
    dopo = dopo.mid(0, 12);
  } else if (cambiamento.startsWith(QStringLiteral("emptied"))) {
    dopo = Fixture::Dizionario({lupo});
    const QByteArray byte = Fixture::File(dopo);
    InUnAltroProcesso([&] {
      const int fd = ::open(nome.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      const bool fatto = fd >= 0 && ::write(fd, byte.constData(), byte.size()) == byte.size();
      return ::close(fd) == 0 && fatto;
    });
  } else if (cambiamento == QStringLiteral("an entry appended")) {
    InUnAltroProcesso([&] {
      const int fd = ::open(nome.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
      const bool fatto =
          fd >= 0 && ::write(fd, slotLupo.constData(), kDimensioneSlot) == kDimensioneSlot;
      return ::close(fd) == 0 && fatto;
    });
    dopo << lupo;
  } else {
    ApriFile(2, percorso);
    ScriviRecord(2, 13, lupo);
    ChiudiFile(2);
    dopo[12] = lupo;
  }
  QCOMPARE(Fixture::Leggi(percorso), Fixture::File(dopo));
  // A record read on its own sees the change, as does the next search.
  Voce letta;
  LeggiRecord(kArchivio, 13, letta);
  QCOMPARE(letta, 13 <= dopo.size() ? dopo[12] : Voce{});

  // The count the windows hold is the old one: records gone read as empty.
  const int ultimo = qMax(contati, static_cast<int>(dopo.size()));
  QList<int> cani;
  QList<int> lupi;
  for (int n = kPrimaVoce; n <= static_cast<int>(dopo.size()); ++n) {
    if (dopo[n - 1].Ita.toUpper() == QStringLiteral("CANE")) cani << n;
    if (dopo[n - 1] == lupo) lupi << n;
  }
  const EsitoRicerca cane = Cerca(ultimo, QStringLiteral("cane"), Direzione::ItaIng);
  QCOMPARE(Record(cane), cani);
  QCOMPARE(cane.ultimoLetto, ultimo <= dopo.size() ? dopo[ultimo - 1] : Voce{});
  QCOMPARE(Record(Cerca(ultimo, QStringLiteral("WOLF"), Direzione::IngIta)), lupi);
  // The header read, the count goes on from record 2.
  LeggiRecord(kArchivio, 1, letta);
  QCOMPARE(letta, dopo[0]);
  const Conteggio conteggio = ContaArchivio(kArchivio);
  QCOMPARE(conteggio.record, dopo.size());
  QCOMPARE(conteggio.ultimo, std::optional<Voce>(dopo.last()));
}

void TestCercaTermine::voceAccodataTrovataDallaRicercaSuccessiva() {
  Fixture::Cartella c;
  const int contati = ApriDizionario(c, Fixture::Dizionario(Voci()));
  QVERIFY(Cerca(contati, QStringLiteral("nuovo"), Direzione::ItaIng).righe.isEmpty());
  const Voce nuova{QStringLiteral("nuovo"), QStringLiteral("new"), QStringLiteral("aggiunta")};
  const int ultimo = AccodaVoce(kArchivio, contati, nuova).record;
  QCOMPARE(ultimo, contati + 1);
  const EsitoRicerca esito = Cerca(ultimo, QStringLiteral("nuovo"), Direzione::ItaIng);
  QCOMPARE(Testi(esito), QStringList{"new"});
  QCOMPARE(esito.righe[0].Record, ultimo);
  QCOMPARE(esito.ultimoLetto, nuova);
}

void TestCercaTermine::recordDanneggiati_data() {
  QTest::addColumn<QList<int>>("danneggiati");
  QTest::addColumn<QStringList>("righe");
  QTest::addColumn<QList<int>>("record");
  // "Cane" matches records 4 and 13.
  QTest::newRow("damaged entry between the matches")
      << QList<int>{7} << QStringList{"dog", "hound"} << QList<int>{4, 13};
  QTest::newRow("a damaged match is left out")
      << QList<int>{4} << QStringList{"hound"} << QList<int>{13};
  QTest::newRow("several, the last entry among them")
      << QList<int>{5, 13, 16} << QStringList{"dog"} << QList<int>{4};
}

void TestCercaTermine::recordDanneggiati() {
  QFETCH(QList<int>, danneggiati);
  QFETCH(QStringList, righe);
  QFETCH(QList<int>, record);
  Fixture::Cartella c;
  QByteArray byte = Fixture::File(Fixture::Dizionario(Voci()));
  // The second length field runs past the end of the slot.
  for (int n : danneggiati) {
    const qsizetype inizio = qsizetype(n - 1) * kDimensioneSlot;
    const int lIta = static_cast<unsigned char>(byte[inizio]);
    byte[inizio + 2 + lIta] = char(127);
  }
  Fixture::Scrivi(c.Percorso(), byte);
  ApriFile(kArchivio, c.Percorso());
  const int ultimo = ContaArchivio(kArchivio).record;

  const EsitoRicerca esito = Cerca(ultimo, QStringLiteral("Cane"), Direzione::ItaIng);
  QCOMPARE(Testi(esito), righe);
  QCOMPARE(esito.recordDanneggiati, danneggiati);
  QCOMPARE(Record(esito), record);
  QCOMPARE(Fixture::Leggi(c.Percorso()), byte);
}

void TestCercaTermine::fileAccorciatoDopoIlConteggio() {
  Fixture::Cartella c;
  const QList<Voce> voci = Fixture::Dizionario(Voci());
  const int ultimo = ApriDizionario(c, voci);
  // Another program cuts the last two records off; the count still has them.
  ChiudiFile(kArchivio);
  Fixture::Scrivi(c.Percorso(), Fixture::File(voci.mid(0, voci.size() - 2)));
  ApriFile(kArchivio, c.Percorso());
  const EsitoRicerca esito = Cerca(ultimo, QString(), Direzione::IngIta);
  // A missing record reads as three empty texts, as a plain record read gives.
  QCOMPARE(Testi(esito), (QStringList{"senza inglese", "", ""}));
  QCOMPARE(esito.righe[2].Record, ultimo);
  QCOMPARE(esito.ultimoLetto, Voce{});
}

void TestCercaTermine::confrontoVeloceSuOgniByte() {
  QStringList diversi;
  for (int a = 0; a < 256; ++a) {
    const unsigned char campo = static_cast<unsigned char>(a);
    const QString maiuscoloCampo = QString(QChar(CarattereDaByte1252(campo))).toUpper();
    for (int b = 0; b < 256; ++b) {
      const QString cercato =
          QString(QChar(CarattereDaByte1252(static_cast<unsigned char>(b)))).toUpper();
      const bool atteso = maiuscoloCampo == cercato;
      if (UgualeInMaiuscolo(&campo, 1, cercato) != atteso)
        diversi << QStringLiteral("%1/%2")
                       .arg(a, 2, 16, QLatin1Char('0'))
                       .arg(b, 2, 16, QLatin1Char('0'));
    }
    // A byte always matches itself in upper case.
    QVERIFY2(UgualeInMaiuscolo(&campo, 1, maiuscoloCampo), qPrintable(QString::number(a, 16)));
  }
  QVERIFY2(diversi.isEmpty(), qPrintable(diversi.join(u' ')));
}

void TestCercaTermine::confrontoVeloceSuParole_data() {
  QTest::addColumn<QString>("campo");
  QTest::addColumn<QString>("cercato");
  QTest::addColumn<bool>("uguali");
  QTest::newRow("sharp s against SS") << "Straße"
                                      << "STRASSE" << true;
  QTest::newRow("sharp s against one S") << "ß"
                                         << "S" << false;
  QTest::newRow("sharp s against three S") << "ß"
                                           << "SSS" << false;
  QTest::newRow("SS against sharp s") << "SS"
                                      << "ß" << true;
  QTest::newRow("y with diaeresis") << "ÿ"
                                    << "Ÿ" << true;
  QTest::newRow("accented capitals") << "ÀÈÉÌÒÙ"
                                     << "àèéìòù" << true;
  QTest::newRow("acute against grave") << "perché"
                                       << "PERCHÈ" << false;
  QTest::newRow("ligature oe") << "Œuvre"
                               << "œUVRE" << true;
  QTest::newRow("micro sign against Greek capital mu") << "µ"
                                                       << "Μ" << true;
  QTest::newRow("micro sign against Greek small mu") << "µ"
                                                     << "μ" << true;
  QTest::newRow("s caron") << "š"
                           << "Š" << true;
  QTest::newRow("empty field, empty text") << ""
                                           << "" << true;
  QTest::newRow("empty field, text") << ""
                                     << "a" << false;
  QTest::newRow("field, empty text") << "a"
                                     << "" << false;
  QTest::newRow("digits and signs") << "3 €, 50%"
                                    << "3 €, 50%" << true;
  QTest::newRow("dotless and dotted i stay apart") << "i"
                                                   << "İ" << false;
}

void TestCercaTermine::confrontoVeloceSuParole() {
  QFETCH(QString, campo);
  QFETCH(QString, cercato);
  QFETCH(bool, uguali);
  QCOMPARE(campo.toUpper() == cercato.toUpper(), uguali);  // the row itself is right
  QCOMPARE(Uguale(Byte1252(campo), cercato.toUpper()), uguali);
  // The scans' filter never keeps back a field that matches.
  if (uguali) QVERIFY(Ammesso(Byte1252(campo), {cercato.toUpper()}));
}

void TestCercaTermine::filtroDeiCampi_data() {
  QTest::addColumn<QString>("campo");
  QTest::addColumn<QStringList>("testi");
  QTest::addColumn<bool>("ammesso");
  using L = QStringList;
  QTest::newRow("same first letter and length, other letters") << "txxxx" << L{"TEMPO"} << true;
  QTest::newRow("first letter in either case") << "Tempo" << L{"TEMPO"} << true;
  QTest::newRow("one byte longer") << "tempoo" << L{"TEMPO"} << false;
  QTest::newRow("one byte shorter") << "temp" << L{"TEMPO"} << false;
  QTest::newRow("other first letter") << "sempo" << L{"TEMPO"} << false;
  QTest::newRow("accented first letter") << "èmpo" << L{"EMPO"} << false;
  QTest::newRow("sharp s, one byte for two letters") << "straße" << L{"STRASSE"} << true;
  QTest::newRow("sharp s spelt out") << "strasse" << L{"STRASSE"} << true;
  QTest::newRow("too short even with a sharp s") << "stras" << L{"STRASSE"} << false;
  QTest::newRow("two sharp s") << "ßß" << L{"SSSS"} << true;
  QTest::newRow("one sharp s among four S") << "sßs" << L{"SSSS"} << true;
  QTest::newRow("four S in one byte") << "ß" << L{"SSSS"} << false;
  QTest::newRow("four S in five bytes") << "sssss" << L{"SSSS"} << false;
  QTest::newRow("sharp s first") << "ßa" << L{"SSA"} << true;
  QTest::newRow("sharp s first, a byte too many") << "ßaa" << L{"SSA"} << false;
  QTest::newRow("a text that no byte spells") << "i" << L{"İ"} << false;
  QTest::newRow("the length of the other text") << "tim" << L{"TEMPO", "TIME", "TE"} << false;
  QTest::newRow("one of several texts") << "time" << L{"TEMPO", "TIME"} << true;
  QTest::newRow("empty field, text") << "" << L{"A"} << false;
  QTest::newRow("empty field, empty text") << "" << L{""} << true;
  QTest::newRow("field, empty text") << "a" << L{""} << false;
  QTest::newRow("no text") << "a" << L{} << false;
}

void TestCercaTermine::filtroDeiCampi() {
  QFETCH(QString, campo);
  QFETCH(QStringList, testi);
  QFETCH(bool, ammesso);
  QCOMPARE(Ammesso(Byte1252(campo), testi), ammesso);
}

QTEST_GUILESS_MAIN(TestCercaTermine)
#include "tst_cercatermine.moc"
