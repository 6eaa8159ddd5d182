#include <QtTest>

#include "dictionary/FileArchivio.h"
#include "windows/Modulo1.h"
#include "search/CercaTermine.h"
#include "supporto/Fixture.h"

using namespace Modulo1;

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

struct Scansione {
  QStringList righe;
  EsitoRicerca esito;
};

// Runs a scan, collecting the row action's texts. Each call also checks that
// the count is already raised and that the table row is not yet written.
Scansione Cerca(const QString& testo, Direzione direzione) {
  const RigaRisultati segnaposto{QStringLiteral("<prima della scansione>"), -7};
  Risultati.fill(segnaposto);
  Scansione s;
  s.esito = CercaTermine(testo, direzione, [&](const QString& riga) {
    s.righe.append(riga);
    if (NumRisultati != s.righe.size())
      qFatal("row action %d saw NumRisultati %d", int(s.righe.size()), int(NumRisultati));
    const RigaRisultati& r = Risultati[NumRisultati - 1];
    if (r.Testo != segnaposto.Testo || r.Record != segnaposto.Record)
      qFatal("table row %d written before its row action", int(NumRisultati));
  });
  return s;
}

QList<int> RecordTrovati(const QString& testo) {
  QList<int> record;
  TrovaRisultati(testo, [&](int n) { record.append(n); });
  return record;
}

void ApriDizionario(const Fixture::Cartella& c, const QList<Voce>& voci) {
  c.ScriviDizionario(voci);
  PercorsoArchivio = c.Percorso();
  ApriFile(kArchivio, c.Percorso());
  NumRecord = ContaRecord(kArchivio);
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

}  // namespace

class TestCercaTermine : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();

  void ricerca_data();
  void ricerca();
  void soloIntestazione();
  void limiteRisultati_data();
  void limiteRisultati();
  void ricercaPiuCortaDopoPiuLunga();
  void trovaRisultati_data();
  void trovaRisultati();
  void trovaPrimaDiOgniRicerca();
  void voceAccodataTrovataDallaRicercaSuccessiva();
  void recordDanneggiati_data();
  void recordDanneggiati();
  void fileAccorciatoDopoIlConteggio();

  void confrontoVeloceSuOgniByte();
  void confrontoVeloceSuParole_data();
  void confrontoVeloceSuParole();
  void descriviEsito_data();
  void descriviEsito();
};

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
  ApriDizionario(c, voci);
  VoceCorrente = Voce{QStringLiteral("prima della ricerca"), {}, {}};

  const Scansione s = Cerca(testo, direzione);
  QCOMPARE(s.righe, righe);
  QCOMPARE(int(NumRisultati), righe.size());
  for (int i = 0; i < righe.size(); ++i) {
    QCOMPARE(Risultati[i].Testo, righe[i]);
    QCOMPARE(Risultati[i].Record, record[i]);
  }
  QVERIFY(!s.esito.troncata);
  QVERIFY(s.esito.recordDanneggiati.isEmpty());
  // The buffer holds the last record read, whether it matched or not.
  QCOMPARE(VoceCorrente, voci.last());
  QCOMPARE(c.Dizionario(), Fixture::File(voci));
}

void TestCercaTermine::soloIntestazione() {
  Fixture::Cartella c;
  ApriDizionario(c, Fixture::Dizionario({}));
  QCOMPARE(int(NumRecord), 3);
  const Voce prima{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
  VoceCorrente = prima;
  NumRisultati = 5;
  const Scansione s = Cerca(QString(), Direzione::ItaIng);
  QVERIFY(s.righe.isEmpty());
  QCOMPARE(int(NumRisultati), 0);
  QCOMPARE(VoceCorrente, prima);  // no record was read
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
  ApriDizionario(c, voci);

  const Scansione s = Cerca(QStringLiteral("UGUALE"), Direzione::ItaIng);
  const int attesi = qMin(uguali, kRisultatiMassimi);
  QCOMPARE(s.righe.size(), attesi);
  QCOMPARE(int(NumRisultati), attesi);
  QCOMPARE(s.esito.troncata, uguali > kRisultatiMassimi);
  // Every listed row has its table row, and the lookup reaches its record.
  for (int k = 1; k <= attesi; ++k) {
    QCOMPARE(s.righe[k - 1], QStringLiteral("eng%1").arg(k));
    QCOMPARE(Risultati[k - 1].Testo, s.righe[k - 1]);
    QCOMPARE(RecordTrovati(s.righe[k - 1]), QList<int>{k + 3});
  }
  QCOMPARE(RecordTrovati(QStringLiteral("eng%1").arg(kRisultatiMassimi + 1)), QList<int>{});
  QCOMPARE(VoceCorrente, voci.last());
}

void TestCercaTermine::ricercaPiuCortaDopoPiuLunga() {
  Fixture::Cartella c;
  QList<Voce> voci;
  for (int k = 1; k <= 5; ++k)
    voci.append({QStringLiteral("cinque"), QStringLiteral("five%1").arg(k), {}});
  for (int k = 1; k <= 2; ++k)
    voci.append({QStringLiteral("due"), QStringLiteral("two%1").arg(k), {}});
  ApriDizionario(c, Fixture::Dizionario(voci));

  Cerca(QStringLiteral("cinque"), Direzione::ItaIng);
  QCOMPARE(int(NumRisultati), 5);
  CercaTermine(QStringLiteral("due"), Direzione::ItaIng, [](const QString&) {});
  QCOMPARE(int(NumRisultati), 2);
  QCOMPARE(Risultati[0].Testo, QStringLiteral("two1"));
  QCOMPARE(Risultati[1].Record, 10);
  // Older rows stay in the table, but the lookup no longer reaches them.
  QCOMPARE(Risultati[4].Testo, QStringLiteral("five5"));
  QCOMPARE(RecordTrovati(QStringLiteral("five5")), QList<int>{});
  QCOMPARE(RecordTrovati(QStringLiteral("two2")), QList<int>{10});
}

void TestCercaTermine::trovaRisultati_data() {
  QTest::addColumn<QString>("testo");
  QTest::addColumn<QList<int>>("record");
  QTest::newRow("the searched text is not a listed text") << "porta" << QList<int>{};
  QTest::newRow("same text twice: lower record first") << "door" << QList<int>{8, 10};
  QTest::newRow("letter case matters") << "Door" << QList<int>{};
  QTest::newRow("trailing space matters") << "door " << QList<int>{};
  QTest::newRow("empty text") << "" << QList<int>{};
}

void TestCercaTermine::trovaRisultati() {
  QFETCH(QString, testo);
  QFETCH(QList<int>, record);
  Fixture::Cartella c;
  ApriDizionario(c, Fixture::Dizionario(Voci()));
  Cerca(QStringLiteral("porta"), Direzione::ItaIng);
  QCOMPARE(RecordTrovati(testo), record);
}

void TestCercaTermine::trovaPrimaDiOgniRicerca() {
  Modulo1::Reimposta();
  Risultati[0] = {QStringLiteral("rimasto"), 4};
  QCOMPARE(RecordTrovati(QStringLiteral("rimasto")), QList<int>{});
}

void TestCercaTermine::voceAccodataTrovataDallaRicercaSuccessiva() {
  Fixture::Cartella c;
  ApriDizionario(c, Fixture::Dizionario(Voci()));
  QVERIFY(Cerca(QStringLiteral("nuovo"), Direzione::ItaIng).righe.isEmpty());
  const Voce nuova{QStringLiteral("nuovo"), QStringLiteral("new"), QStringLiteral("aggiunta")};
  AccodaRecord(kArchivio, nuova);
  QCOMPARE(Cerca(QStringLiteral("nuovo"), Direzione::ItaIng).righe, QStringList{"new"});
  QCOMPARE(Risultati[0].Record, int(NumRecord));
  QCOMPARE(VoceCorrente, nuova);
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
  PercorsoArchivio = c.Percorso();
  ApriFile(kArchivio, c.Percorso());
  NumRecord = ContaRecord(kArchivio);

  const Scansione s = Cerca(QStringLiteral("Cane"), Direzione::ItaIng);
  QCOMPARE(s.righe, righe);
  QCOMPARE(s.esito.recordDanneggiati, danneggiati);
  for (int i = 0; i < record.size(); ++i) QCOMPARE(Risultati[i].Record, record[i]);
  QCOMPARE(Fixture::Leggi(c.Percorso()), byte);
}

void TestCercaTermine::fileAccorciatoDopoIlConteggio() {
  Fixture::Cartella c;
  const QList<Voce> voci = Fixture::Dizionario(Voci());
  ApriDizionario(c, voci);
  // Another program cuts the last two records off; NumRecord still counts them.
  ChiudiFile(kArchivio);
  Fixture::Scrivi(c.Percorso(), Fixture::File(voci.mid(0, voci.size() - 2)));
  ApriFile(kArchivio, c.Percorso());
  const Scansione s = Cerca(QString(), Direzione::IngIta);
  // A missing record reads as three empty texts, as a plain record read gives.
  QCOMPARE(s.righe, (QStringList{"senza inglese", "", ""}));
  QCOMPARE(Risultati[2].Record, int(NumRecord));
  QCOMPARE(VoceCorrente, Voce{});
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
}

void TestCercaTermine::descriviEsito_data() {
  QTest::addColumn<bool>("troncata");
  QTest::addColumn<QList<int>>("danneggiati");
  QTest::addColumn<QStringList>("frasi");
  QTest::newRow("nothing to say") << false << QList<int>{} << QStringList{};
  QTest::newRow("one damaged record")
      << false << QList<int>{57}
      << QStringList{"Il record 57 del file", "è danneggiato", "quirlo.dat"};
  QTest::newRow("many damaged records")
      << false << QList<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}
      << QStringList{"I record 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 e altri 2 del file",
                     "sono danneggiati"};
  QTest::newRow("more than 100 matches")
      << true << QList<int>{} << QStringList{"solo le prime 100"};
}

void TestCercaTermine::descriviEsito() {
  QFETCH(bool, troncata);
  QFETCH(QList<int>, danneggiati);
  QFETCH(QStringList, frasi);
  PercorsoArchivio = QStringLiteral("cartella/quirlo.dat");
  const QString testo = DescriviEsito({troncata, danneggiati});
  QCOMPARE(testo.isEmpty(), frasi.isEmpty());
  for (const QString& frase : frasi) QVERIFY2(testo.contains(frase), qPrintable(testo));
}

QTEST_GUILESS_MAIN(TestCercaTermine)
#include "tst_cercatermine.moc"
