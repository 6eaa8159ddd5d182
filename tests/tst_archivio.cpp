#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <cerrno>
#include <cstring>

#include "dictionary/Archivio.h"
#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"
#include "dictionary/Guasti.h"
#include "supporto/Fixture.h"
#include "windows/Modulo1.h"

namespace {

// Changes one byte of a dictionary file in place.
void CambiaByte(const QString& percorso, qint64 offset, char valore) {
  QByteArray byte = Fixture::Leggi(percorso);
  byte[offset] = valore;
  Fixture::Scrivi(percorso, byte);
}

// Where two files first differ, -1 when they are the same: a failed comparison
// then names the offset instead of printing the first bytes of both.
qsizetype PrimaDifferenza(const QByteArray& a, const QByteArray& b) {
  const qsizetype comuni = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < comuni; ++i)
    if (a[i] != b[i]) return i;
  return a.size() == b.size() ? -1 : comuni;
}

using Causa = ErroreArchivio::Causa;
using Fixture::Arma;
using Fixture::ErroreDi;
using Fixture::Guasto;
using Fixture::SalvataggioFallito;
using Fixture::ScritturaBreve;
using Fixture::ScritturaFallita;
using Fixture::TroncamentoFallito;

// Where a write lands in the six-record dictionary of the fault tests.
enum class Dove {
  Riscrittura,  // record 5, an entry
  Accodamento,  // record 7, right after the last one
};

// Arms `guasti`, then writes "cane"/"dog" where `dove` says: as the editor's
// append through AccodaVoce, after the file's 6 records, when `accoda`, else
// through ScriviRecord. The append stores the count it found in `*nelFile`.
// Returns the error message, empty when nothing was thrown.
std::optional<ErroreArchivio> ScriviConGuasti(Dove dove, const QList<Guasto>& guasti, bool accoda,
                                              int* nelFile = nullptr) {
  Arma(guasti);
  const int n = dove == Dove::Riscrittura ? 5 : 7;
  const Voce nuova{"cane", "dog", ""};
  return Fixture::ErroreDi(
      [&] { accoda ? (void)AccodaVoce(1, 6, nuova, nelFile) : ScriviRecord(1, n, nuova); });
}

// A dictionary of five entries in `c`, open as handle 1; returns its count.
int ApriDizionarioContato(const Fixture::Cartella& c) {
  c.ScriviDizionario(Fixture::DizionarioNumerato(5));
  ApriFile(1, c.Percorso());
  return ContaArchivio(1).record;
}

// Another program writes the dictionary of `c` again: `nelFile` whole
// records, then `residui` bytes of a partial slot.
void RiscriviDaFuori(const Fixture::Cartella& c, int nelFile, int residui) {
  Fixture::Scrivi(c.Percorso(), Fixture::File(Fixture::DizionarioNumerato(nelFile - 3)) +
                                    QByteArray(residui, 'x'));
}

// Builds in `c` the situation `caso` names for an open of `percorso`, which
// it may move elsewhere: "cartella" (folder missing), "dir" (a folder in the
// file's place), "fifo", "ciclo" (links to each other), "lungo" (name too
// long), "noncartella" (a file where a folder should be), "permesso" (a file
// no one may read or write).
void Prepara(const Fixture::Cartella& c, const QString& caso, QString& percorso) {
  percorso = c.Percorso();
  if (caso == "cartella") percorso = c.Percorso(QStringLiteral("manca/quirlo.dat"));
  if (caso == "dir") QVERIFY(QDir().mkdir(percorso));
  if (caso == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(percorso).constData(), 0644), 0);
  if (caso == "ciclo") {
    QVERIFY(QFile::link(c.Percorso(QStringLiteral("b")), percorso));
    QVERIFY(QFile::link(percorso, c.Percorso(QStringLiteral("b"))));
  }
  if (caso == "lungo") percorso = c.Percorso(QString(300, QLatin1Char('x')));
  if (caso == "noncartella") {
    Fixture::Scrivi(c.Percorso(QStringLiteral("file")), "x");
    percorso = c.Percorso(QStringLiteral("file/quirlo.dat"));
  }
  if (caso == "permesso") {
    Fixture::Scrivi(percorso, "x");
    QFile::setPermissions(percorso, {});
  }
}

}  // namespace

Q_DECLARE_METATYPE(Dove)

class TestArchivio : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void conteggio_data();
  void conteggio();
  void conteggioFileVuotoSenzaUltimoRecord();
  void conteggioTroppoGrande();
  void conteggioSlotDanneggiati_data();
  void conteggioSlotDanneggiati();
  void conteggioVociVuote_data();
  void conteggioVociVuote();

  void letturaOltreLaFine();
  void letturaSequenziale();
  void letturaDopoScrittura();
  void scritturaSlotEsatto();
  void scritturaRifiutata_data();
  void scritturaRifiutata();

  void handle();
  void aperturaFallita_data();
  void aperturaFallita();
  void aperturaInCartellaSolaLettura();
  void creazioneSalvaLaCartella();
  void dizionarioSolaLettura_data();
  void dizionarioSolaLettura();
  void dizionarioScrivibile();
  void collegamentoInterrotto_data();
  void collegamentoInterrotto();
  void motivoDiSistema_data();
  void motivoDiSistema();
  void motivoNonPrevisto();
  void motivoQtSenzaMotivoDiSistema();

  void accoda();
  void accodaRecordDopoUnAltroProgramma_data();
  void accodaRecordDopoUnAltroProgramma();
  void accodaRifiutato_data();
  void accodaRifiutato();
  void accodaDopoUnAltroProgramma_data();
  void accodaDopoUnAltroProgramma();
  void codaParzialeConservata_data();
  void codaParzialeConservata();
  void discoPieno();

  void fileSostituito_data();
  void fileSostituito();
  void accodaSenzaIntestazioneConGuasti_data();
  void accodaSenzaIntestazioneConGuasti();
  void scritturaFallita_data();
  void scritturaFallita();
  void ripristinoFallito_data();
  void ripristinoFallito();
  // Run in this order: the first leaves a fault armed that the second must not meet.
  void guastoLasciatoArmato();
  void guastoNonPassaAlTestSeguente();
  void guastiContatiPerChiamata();
};

void TestArchivio::init() {
  Fixture::InizioProva();
  // The windows' wrappers tested here start from the state of a fresh run.
  Modulo1::Reimposta();
}

void TestArchivio::cleanup() { Fixture::FineProva(); }

void TestArchivio::conteggio_data() {
  QTest::addColumn<int>("record");
  for (int n : {0, 1, 2, 3, 4, 253, 32766})
    QTest::newRow(qPrintable(QStringLiteral("%1 records").arg(n))) << n;
}

void TestArchivio::conteggio() {
  QFETCH(int, record);
  Fixture::Cartella c;
  QList<Voce> voci = Fixture::DizionarioNumerato(qMax(0, record - 3));
  voci = voci.mid(0, record);
  c.ScriviDizionario(voci);
  ApriFile(1, c.Percorso());
  const Conteggio conteggio = ContaArchivio(1);
  QCOMPARE(conteggio.record, record);
  QCOMPARE(PosizioneFile(1), record + 1);
  QCOMPARE(conteggio.ultimo.has_value(), record > 0);
  if (record > 0) QCOMPARE(*conteggio.ultimo, voci.last());
  QVERIFY(conteggio.Nessuna());
}

void TestArchivio::conteggioFileVuotoSenzaUltimoRecord() {
  Fixture::Cartella c;
  ApriFile(1, c.Percorso());  // missing: created empty
  const Conteggio conteggio = ContaArchivio(1);
  QCOMPARE(conteggio.record, 0);
  QVERIFY(!conteggio.ultimo);
  QVERIFY(QFileInfo::exists(c.Percorso()));
  QCOMPARE(QFileInfo(c.Percorso()).size(), 0);
}

void TestArchivio::conteggioTroppoGrande() {
  Fixture::Cartella c;
  const QByteArray byte = Fixture::File(Fixture::DizionarioNumerato(32767 - 3));
  Fixture::Scrivi(c.Percorso(), byte);
  ApriFile(1, c.Percorso());
  const auto e = ErroreDi([] { ContaArchivio(1); });
  QVERIFY(e);
  QCOMPARE(e->Motivo(), Causa::TroppiRecord);
  QVERIFY2(e->Messaggio().contains(c.Percorso()), qPrintable(e->Messaggio()));
  // Refused before reading anything: the handle is where it was.
  QCOMPARE(PosizioneFile(1), 1);
  // Nothing can be written to it either, not even in place of an existing record's successor.
  const auto scrittura = ErroreDi([] { ScriviRecord(1, 32767, Voce{}); });
  QVERIFY(scrittura);
  QCOMPARE(scrittura->Motivo(), Causa::TroppiRecord);
  QCOMPARE(Fixture::Leggi(c.Percorso()), byte);
}

void TestArchivio::conteggioSlotDanneggiati_data() {
  QTest::addColumn<QList<int>>("danneggiati");
  QTest::addColumn<int>("residui");
  QTest::addColumn<QString>("frase");
  QTest::newRow("one damaged entry")
      << QList<int>{5} << 0 << QStringLiteral("Il record 5 del file");
  QTest::newRow("damaged header and last record")
      << QList<int>{1, 8} << 0 << QStringLiteral("I record 1, 8 del file");
  QTest::newRow("trailing partial slot")
      << QList<int>{} << 77 << QStringLiteral("termina con 77 byte");
  QTest::newRow("damaged record and partial slot")
      << QList<int>{6} << 1 << QStringLiteral("termina con 1 byte");
}

void TestArchivio::conteggioSlotDanneggiati() {
  QFETCH(QList<int>, danneggiati);
  QFETCH(int, residui);
  QFETCH(QString, frase);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(5));  // 8 records
  for (int r : danneggiati) CambiaByte(c.Percorso(), (r - 1) * kDimensioneSlot, '\x7f');
  Fixture::Scrivi(c.Percorso(), c.Dizionario() + QByteArray(residui, 'x'));
  const QByteArray prima = c.Dizionario();

  ApriFile(1, c.Percorso());
  const Conteggio conteggio = ContaArchivio(1);
  QCOMPARE(conteggio.record, 8);
  QCOMPARE(conteggio.recordDanneggiati, danneggiati);
  QCOMPARE(conteggio.byteResidui, residui);
  // What the windows tell the user of it, through their told-once state.
  const QString descrizione =
      AvvisoDanni(PercorsoFile(1), conteggio.recordDanneggiati, conteggio.byteResidui);
  QVERIFY2(descrizione.contains(frase) && descrizione.contains(c.Percorso()),
           qPrintable(descrizione));
  // The user learns how to get a repaired copy.
  QVERIFY2(descrizione.contains(QStringLiteral("quirlo-tool repair '%1' -o '%2'")
                                    .arg(c.Percorso(), c.Percorso("quirlo-riparato.dat"))),
           qPrintable(descrizione));
  // Told once: the same damage met again says nothing new.
  QCOMPARE(AvvisoDanni(c.Percorso(), danneggiati, residui), QString());
  for (int r : danneggiati) {
    Voce v{"x", "y", "z"};
    const auto e = ErroreDi([&] { LeggiRecord(1, r, v); });
    QVERIFY(e);
    QCOMPARE(e->Motivo(), Causa::Danneggiato);
    QVERIFY2(e->Messaggio().contains(QStringLiteral("record %1").arg(r)),
             qPrintable(e->Messaggio()));
    QCOMPARE(v, Voce{});
  }
  // Every other record still reads.
  Voce v;
  LeggiRecord(1, 7, v);
  if (!danneggiati.contains(7)) QCOMPARE(v.Ita, QStringLiteral("ita4"));
  QCOMPARE(c.Dizionario(), prima);
}

void TestArchivio::conteggioVociVuote_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QList<int>>("vuote");
  QTest::addColumn<QString>("frase");
  const QByteArray spedito = Fixture::File(Fixture::DizionarioNumerato(3));  // 6 records
  const QByteArray zeri(kDimensioneSlot, '\0');
  QTest::newRow("slot of zeros after the shipped entries")
      << spedito + zeri << QList<int>{7}
      << QStringLiteral("contiene una voce aggiunta vuota, senza nessun testo, al record 7");
  QTest::newRow("empty added entries among others")
      << spedito + zeri + Fixture::File(Fixture::Numerate(4, 4)) + zeri << QList<int>{7, 9}
      << QStringLiteral("contiene 2 voci aggiunte vuote, senza nessun testo, ai record 7, 9");
  QTest::newRow("empty shipped entry is the shipped data")
      << Fixture::File(Fixture::Dizionario({{"a", "b", {}}, {}}, QStringLiteral("A"), 2))
      << QList<int>{} << QString();
  // The first entry after a count of 0 is added.
  QTest::newRow("record 2 counts no shipped entry")
      << Fixture::File(Fixture::Dizionario({{}, {"a", "b", {}}}, QStringLiteral("A"), 0))
      << QList<int>{4} << QStringLiteral("al record 4");
  QTest::newRow("record 2 holds no count")
      << Fixture::File(Fixture::ConRecord2(Fixture::Numerate(1, 2), QStringLiteral("-1"))) + zeri
      << QList<int>{} << QString();
  QByteArray rotto2 = spedito + zeri;
  rotto2[kDimensioneSlot] = '\x7f';  // record 2 runs past its slot
  QTest::newRow("record 2 damaged") << rotto2 << QList<int>{} << QString();
}

void TestArchivio::conteggioVociVuote() {
  QFETCH(QByteArray, file);
  QFETCH(QList<int>, vuote);
  QFETCH(QString, frase);
  Fixture::Cartella c;
  Fixture::Scrivi(c.Percorso(), file);
  ApriFile(1, c.Percorso());
  const Conteggio conteggio = ContaArchivio(1);
  QCOMPARE(conteggio.record, file.size() / kDimensioneSlot);
  QCOMPARE(conteggio.vociVuote, vuote);
  const QString avviso = AvvisoVociVuote(c.Percorso(), conteggio.vociVuote);
  QCOMPARE(avviso.isEmpty(), frase.isEmpty());
  if (!frase.isEmpty()) {
    QVERIFY2(avviso.contains(frase) && avviso.contains(c.Percorso()) &&
                 avviso.contains(QStringLiteral("salvataggio interrotto")) &&
                 avviso.contains(QStringLiteral("quirlo-tool repair '%1'").arg(c.Percorso())),
             qPrintable(avviso));
  }
  // Told at the first count of the run only, whatever it found: an empty
  // entry saved later is the user's own.
  QCOMPARE(AvvisoVociVuote(c.Percorso(), {4, 7, 9}), QString());
  QCOMPARE(c.Dizionario(), file);
}

void TestArchivio::letturaOltreLaFine() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(0));
  Fixture::Scrivi(c.Percorso(), c.Dizionario() + QByteArray(100, '\x05'));  // partial 4th slot
  ApriFile(1, c.Percorso());
  Voce v{"x", "y", "z"};
  LeggiRecord(1, 4, v);
  QCOMPARE(v, Voce{});
  QCOMPARE(PosizioneFile(1), 5);
  LeggiRecord(1, 1000, v);
  QCOMPARE(v, Voce{});
  const auto e = ErroreDi([&] { LeggiRecord(1, 0, v); });
  QVERIFY(e);
  QCOMPARE(e->Motivo(), Causa::NumeroNonValido);
}

void TestArchivio::letturaSequenziale() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(2));
  ApriFile(1, c.Percorso());
  Voce v;
  LeggiRecord(1, 4, v);
  LeggiRecordSuccessivo(1, v);
  QCOMPARE(v.Ing, QStringLiteral("eng2"));
  ScriviRecord(1, 2, Voce{"7", "", ""});  // a write moves the position too
  v = Voce{"x", "y", "z"};
  LeggiRecordSuccessivo(1, v);
  QCOMPARE(v, Voce{});  // record 3, the empty header record
  QCOMPARE(PosizioneFile(1), 4);
}

void TestArchivio::letturaDopoScrittura() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(600));
  ApriFile(1, c.Percorso());
  ApriFile(2, c.Percorso());
  Voce v;
  LeggiRecord(1, 10, v);  // fills the read window of handle 1
  LeggiRecord(2, 11, v);  // and of handle 2
  ScriviRecord(1, 11, Voce{"nuovo", "new", ""});
  ScriviRecord(2, 12, Voce{"altro", "other", ""});
  LeggiRecord(1, 12, v);
  QCOMPARE(v.Ita, QStringLiteral("altro"));
  LeggiRecord(2, 11, v);
  QCOMPARE(v.Ita, QStringLiteral("nuovo"));
  ScriviRecord(1, 604, Voce{"in fondo", "", ""});  // grows the file by one slot
  LeggiRecord(2, 604, v);
  QCOMPARE(v.Ita, QStringLiteral("in fondo"));
}

void TestArchivio::scritturaSlotEsatto() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(3));  // 6 records
  const QByteArray prima = c.Dizionario();
  ApriFile(1, c.Percorso());
  ScriviRecord(1, 5, Voce{"cane", "dog", ""});
  const QByteArray dopo = c.Dizionario();
  QCOMPARE(dopo.size(), prima.size());
  QCOMPARE(dopo.left(4 * kDimensioneSlot), prima.left(4 * kDimensioneSlot));
  QCOMPARE(dopo.mid(4 * kDimensioneSlot, 13).toHex(' '),
           QByteArray::fromHex("04006361 6e650300 646f6700 00").toHex(' '));
  QCOMPARE(dopo.mid(5 * kDimensioneSlot), prima.mid(5 * kDimensioneSlot));
  QCOMPARE(PosizioneFile(1), 6);
}

void TestArchivio::scritturaRifiutata_data() {
  QTest::addColumn<int>("record");
  QTest::addColumn<Voce>("voce");
  QTest::addColumn<Causa>("motivo");
  QTest::addColumn<QString>("frase");  // what the user must read to mend it; empty: nothing
  QTest::newRow("123 bytes of text")
      << 5 << Voce{QString(123, 'a'), "", ""} << Causa::TroppoLungo << QString();
  // The character is named, so that the user can find it.
  QTest::newRow("character outside the code page")
      << 7 << Voce{"ok", QStringLiteral("日本"), ""} << Causa::NonRappresentabile
      << QStringLiteral("«日» (U+65E5)");
  QTest::newRow("record 0") << 0 << Voce{} << Causa::NumeroNonValido << QString();
  QTest::newRow("a gap after the last record") << 9 << Voce{} << Causa::Interno << QString();
  QTest::newRow("past the largest file")
      << 32767 << Voce{} << Causa::TroppiRecord << QStringLiteral("32766");
}

void TestArchivio::scritturaRifiutata() {
  QFETCH(int, record);
  QFETCH(Voce, voce);
  QFETCH(Causa, motivo);
  QFETCH(QString, frase);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(4));  // 7 records
  const QByteArray prima = c.Dizionario();
  ApriFile(1, c.Percorso());
  const auto e = ErroreDi([&] { ScriviRecord(1, record, voce); });
  QVERIFY(e);
  QCOMPARE(e->Motivo(), motivo);
  QVERIFY2(e->Messaggio().contains(frase), qPrintable(e->Messaggio()));
  QCOMPARE(c.Dizionario(), prima);
}

void TestArchivio::handle() {
  Fixture::Cartella c;
  QCOMPARE(FileLibero(), 1);
  ApriFile(1, c.Percorso());
  QCOMPARE(FileLibero(), 2);
  ApriFile(2, c.Percorso(QStringLiteral("Export.dat")));
  QCOMPARE(FileLibero(), 3);
  ChiudiFile(1);
  QCOMPARE(FileLibero(), 1);
  ChiudiFile(1);  // not open: nothing happens
  Voce v;
  for (const auto& e :
       {ErroreDi([&] { ApriFile(2, c.Percorso()); }), ErroreDi([&] { LeggiRecord(3, 1, v); }),
        ErroreDi([&] { ScriviRecord(3, 1, v); })}) {
    QVERIFY(e);
    QCOMPARE(e->Motivo(), Causa::Interno);
  }
}

void TestArchivio::aperturaFallita_data() {
  QTest::addColumn<QString>("caso");
  QTest::addColumn<Causa>("causa");
  QTest::addColumn<QString>("frase");  // how the user is told, as for a Qt file
  QTest::newRow("folder does not exist")
      << "cartella" << Causa::NonTrovato << QStringLiteral("la cartella non esiste");
  QTest::newRow("a folder in the file's place")
      << "dir" << Causa::NonUnFile << QStringLiteral("c'è una cartella");
  QTest::newRow("a named pipe in the file's place")
      << "fifo" << Causa::NonUnFile << QStringLiteral("non è un file normale");
  QTest::newRow("no permission at all")
      << "permesso" << Causa::AccessoNegato << QStringLiteral("accesso negato");
  QTest::newRow("links that point at each other")
      << "ciclo" << Causa::Altra << QStringLiteral("ciclo");
}

void TestArchivio::aperturaFallita() {
  QFETCH(QString, caso);
  QFETCH(Causa, causa);
  QFETCH(QString, frase);
  Fixture::Cartella c;
  QString percorso;
  Prepara(c, caso, percorso);
  if (QTest::currentTestFailed()) return;
  Fixture::PermessiDaUtente permessi;
  RICHIEDI_PERMESSI(permessi);
  const auto e = ErroreDi([&] { ApriFile(1, percorso); });
  QVERIFY(e);
  QCOMPARE(e->Motivo(), causa);
  const QString m = e->Messaggio();
  QVERIFY2(m.contains(frase) && m.contains(percorso), qPrintable(m));
  QCOMPARE(FileLibero(), 1);
  // The same reason where a Qt file met it, as the export and the tool do.
  if (caso == "fifo") return;  // a pipe opens for Qt
  QFile file(percorso);
  QVERIFY(!file.open(QIODevice::ReadWrite));
  const QString motivo = DescriviErroreFile(file);
  QVERIFY2(m.contains(motivo) && !motivo.contains(file.errorString()), qPrintable(motivo));
}

void TestArchivio::aperturaInCartellaSolaLettura() {
  Fixture::Cartella c;
  const QString cartella = QFileInfo(c.Percorso()).path();
  QFile::setPermissions(cartella, QFile::ReadOwner | QFile::ExeOwner);
  std::optional<ErroreArchivio> e;
  {
    Fixture::PermessiDaUtente permessi;
    RICHIEDI_PERMESSI(permessi);
    e = ErroreDi([&] { ApriFile(1, c.Percorso()); });
  }
  QFile::setPermissions(cartella, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QVERIFY(e);
  QCOMPARE(e->Motivo(), Causa::AccessoNegato);
  // The folder is the problem, not a file, which does not exist.
  QCOMPARE(e->Messaggio(),
           QStringLiteral("Impossibile creare il file «%1»: nella cartella non si possono "
                          "creare file.")
               .arg(c.Percorso()));
  QCOMPARE(FileLibero(), 1);
  QVERIFY(!QFileInfo::exists(c.Percorso()));
}

void TestArchivio::dizionarioSolaLettura_data() {
  QTest::addColumn<bool>("protetto");
  QTest::newRow("a file the user may only read") << true;
  QTest::newRow("a writable file opened for reading") << false;
}

void TestArchivio::dizionarioSolaLettura() {
  QFETCH(bool, protetto);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(2));
  const QByteArray prima = c.Dizionario();
  if (protetto)
    QFile::setPermissions(c.Percorso(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  Fixture::PermessiDaUtente permessi;
  RICHIEDI_PERMESSI(permessi);
  protetto ? ApriFile(1, c.Percorso()) : ApriFileInLettura(1, c.Percorso());
  ChiusuraHandle chiusura{1};
  QVERIFY(SolaLettura(1));
  QCOMPARE(ContaArchivio(1).record, 5);
  Voce v;
  LeggiRecord(1, 5, v);
  QCOMPARE(v.Ing, QStringLiteral("eng2"));
  int nelFile = -1;
  const Voce nuova{"cane", "dog", ""};
  for (const auto& e : {ErroreDi([&] { ScriviRecord(1, 4, nuova); }),
                        ErroreDi([&] { AccodaVoce(1, 5, nuova, &nelFile); })}) {
    QVERIFY(e);
    QCOMPARE(e->Motivo(), Causa::SolaLettura);
    QVERIFY2(e->Messaggio().contains(c.Percorso()), qPrintable(e->Messaggio()));
  }
  QCOMPARE(nelFile, 5);
  QCOMPARE(c.Dizionario(), prima);
}

void TestArchivio::dizionarioScrivibile() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(1));
  ApriFile(1, c.Percorso());
  ChiusuraHandle chiusura{1};
  QVERIFY(!SolaLettura(1));
}

void TestArchivio::collegamentoInterrotto_data() {
  QTest::addColumn<bool>("traUnAltro");
  QTest::newRow("a link to a missing file") << false;
  QTest::newRow("a link to a link to a missing file") << true;
}

void TestArchivio::collegamentoInterrotto() {
  QFETCH(bool, traUnAltro);
  Fixture::Cartella c;
  // The target's folder exists, so an open that follows the link would create it.
  const QString bersaglio = c.Percorso(QStringLiteral("altrove.dat"));
  QString collegamento = c.Percorso();
  if (traUnAltro) {
    QVERIFY(QFile::link(bersaglio, c.Percorso(QStringLiteral("intermedio"))));
    QVERIFY(QFile::link(c.Percorso(QStringLiteral("intermedio")), collegamento));
  } else {
    QVERIFY(QFile::link(bersaglio, collegamento));
  }
  const auto e = ErroreDi([&] { ApriFile(1, collegamento); });
  QVERIFY(e);
  QCOMPARE(e->Motivo(), Causa::NonTrovato);
  // Both named: the user must see which link leads nowhere, and where it leads.
  QVERIFY2(e->Messaggio().contains(collegamento) && e->Messaggio().contains(bersaglio),
           qPrintable(e->Messaggio()));
  QVERIFY(!QFileInfo::exists(bersaglio));
  QCOMPARE(FileLibero(), 1);
  // A plain missing file is still created.
  ApriFile(1, c.Percorso(QStringLiteral("nuovo.dat")));
  ChiudiFile(1);
  QVERIFY(QFileInfo::exists(c.Percorso(QStringLiteral("nuovo.dat"))));
}

void TestArchivio::motivoDiSistema_data() {
  QTest::addColumn<QString>("caso");
  QTest::addColumn<int>("errore");
  QTest::addColumn<QString>("frase");
  QTest::addColumn<Causa>("motivo");
  // Made for real through an open; the rest, which need a full or broken disk,
  // through the reason itself.
  QTest::newRow("links that point at each other")
      << "ciclo" << ELOOP << QStringLiteral("collegamenti formano un ciclo") << Causa::Altra;
  QTest::newRow("file name too long")
      << "lungo" << ENAMETOOLONG << QStringLiteral("troppo lungo") << Causa::Altra;
  QTest::newRow("a file where a folder should be")
      << "noncartella" << ENOTDIR << QStringLiteral("non porta a una cartella")
      << Causa::NonTrovato;
  QTest::newRow("no permission at all")
      << "permesso" << EACCES << QStringLiteral("accesso negato") << Causa::AccessoNegato;
  QTest::newRow("full disk") << "" << ENOSPC << QStringLiteral("il disco è pieno")
                             << Causa::DiscoPieno;
  QTest::newRow("quota exceeded") << "" << EDQUOT << QStringLiteral("spazio disponibile")
                                  << Causa::DiscoPieno;
  QTest::newRow("read-only filesystem")
      << "" << EROFS << QStringLiteral("sola lettura") << Causa::SolaLettura;
  QTest::newRow("input/output error")
      << "" << EIO << QStringLiteral("errore di lettura") << Causa::ErroreDisco;
  QTest::newRow("operation not permitted")
      << "" << EPERM << QStringLiteral("accesso negato") << Causa::AccessoNegato;
  QTest::newRow("file too large") << "" << EFBIG << QStringLiteral("troppo grande")
                                  << Causa::TroppoGrande;
  QTest::newRow("too many open files")
      << "" << EMFILE << QStringLiteral("troppi file aperti") << Causa::TroppiFileAperti;
  QTest::newRow("file in use") << "" << EBUSY << QStringLiteral("in uso") << Causa::InUso;
}

// The words the user reads for a system error, and the reason the code decides on.
void TestArchivio::motivoDiSistema() {
  QFETCH(QString, caso);
  QFETCH(int, errore);
  QFETCH(QString, frase);
  QFETCH(Causa, motivo);
  QCOMPARE(ErroreArchivio::DaErrno(errore), motivo);
  QString m = DescriviErrno(errore);
  if (!caso.isEmpty()) {
    Fixture::Cartella c;
    QString percorso;
    Prepara(c, caso, percorso);
    if (QTest::currentTestFailed()) return;
    Fixture::PermessiDaUtente permessi;
    RICHIEDI_PERMESSI(permessi);
    const auto e = ErroreDi([&] { ApriFile(1, percorso); });
    QVERIFY(e);
    QCOMPARE(e->Motivo(), motivo);
    m = e->Messaggio();
    QVERIFY2(m.contains(percorso), qPrintable(m));
  }
  QVERIFY2(m.contains(frase), qPrintable(m));
  const QString inglese = QString::fromLocal8Bit(std::strerror(errore));
  QVERIFY2(!m.contains(inglese, Qt::CaseInsensitive), qPrintable(m));
  QCOMPARE(FileLibero(), 1);
}

void TestArchivio::motivoNonPrevisto() {
  // Nothing the program can meet, so the user sees the number to look up.
  QCOMPARE(ErroreArchivio::DaErrno(EXDEV), Causa::Altra);
  const QString m = DescriviErrno(EXDEV);
  QVERIFY2(m.contains(QString::number(EXDEV)) &&
               m.contains(QString::fromLocal8Bit(std::strerror(EXDEV))),
           qPrintable(m));
}

void TestArchivio::motivoQtSenzaMotivoDiSistema() {
  // A file never opened holds Qt's "Unknown error" and no system reason.
  QFile file;
  const QString m = DescriviErroreFile(file);
  QVERIFY2(
      m.contains(QStringLiteral("non ha indicato il motivo")) && !m.contains(file.errorString()),
      qPrintable(m));
}

// The editor's append through the windows' wrapper, which keeps NumRecord
// and RecordCorrente on the new record.
void TestArchivio::accoda() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(2));  // 5 records
  ApriFile(1, c.Percorso());
  Modulo1::NumRecord = ContaRecord(1);
  AccodaRecord(1, Voce{"uno", "one", ""});
  QCOMPARE(Modulo1::NumRecord, 6);
  QCOMPARE(Modulo1::RecordCorrente, std::optional<int>(6));
  AccodaRecord(1, Voce{"due", "two", ""});
  QCOMPARE(Modulo1::NumRecord, 7);
  ChiudiFile(1);
  ApriFile(1, c.Percorso());
  const Conteggio conteggio = ContaArchivio(1);
  QCOMPARE(conteggio.record, 7);
  QCOMPARE(conteggio.ultimo, std::optional<Voce>(Voce{"due", "two", ""}));
  QCOMPARE(c.Dizionario().size(), 7 * kDimensioneSlot);
}

void TestArchivio::accodaRecordDopoUnAltroProgramma_data() {
  QTest::addColumn<int>("nelFile");  // whole records the file holds at the add
  QTest::addColumn<int>("residui");  // bytes of a trailing partial slot
  QTest::addColumn<bool>("lunga");   // texts too long for a slot
  QTest::addColumn<QList<Guasto>>("guasti");
  QTest::addColumn<std::optional<Causa>>("motivo");  // why the add is refused; empty: it succeeds
  QTest::addColumn<int>("numDopo");                  // NumRecord afterwards
  const QList<Guasto> nessuno;
  // Counted at 8 records each time.
  QTest::newRow("grew by one record") << 9 << 0 << false << nessuno << std::optional<Causa>() << 10;
  QTest::newRow("texts too long") << 8 << 0 << true << nessuno << std::optional(Causa::TroppoLungo)
                                  << 8;
  QTest::newRow("write fails") << 8 << 0 << false << QList<Guasto>{ScritturaFallita(ENOSPC)}
                               << std::optional(Causa::DiscoPieno) << 8;
  QTest::newRow("ends with a partial slot")
      << 8 << 5 << false << nessuno << std::optional(Causa::Danneggiato) << 8;
  QTest::newRow("shrank") << 6 << 0 << false << nessuno << std::optional(Causa::Accorciato) << 6;
  QTest::newRow("shrank and ends with a partial slot")
      << 6 << 100 << false << nessuno << std::optional(Causa::Danneggiato) << 6;
  QTest::newRow("grew to the most records a dictionary holds")
      << 32766 << 0 << false << nessuno << std::optional(Causa::Pieno) << 32766;
  QTest::newRow("grew past what can be counted")
      << 32767 << 0 << false << nessuno << std::optional(Causa::TroppiRecord) << 8;
}

// An append through the windows' wrapper after the file changed: NumRecord
// takes the file's count when one was found, the editor moves to the new
// record only when it was saved, and the names read from the header stay as
// they were.
void TestArchivio::accodaRecordDopoUnAltroProgramma() {
  QFETCH(int, nelFile);
  QFETCH(int, residui);
  QFETCH(bool, lunga);
  QFETCH(QList<Guasto>, guasti);
  QFETCH(std::optional<Causa>, motivo);
  QFETCH(int, numDopo);
  Fixture::Cartella c;
  Modulo1::NumRecord = static_cast<qint16>(ApriDizionarioContato(c));
  ChiusuraHandle chiusura{1};
  QCOMPARE(Modulo1::NumRecord, 8);
  RiscriviDaFuori(c, nelFile, residui);
  const QByteArray prima = c.Dizionario();
  Modulo1::RecordCorrente = 4;
  Modulo1::Lingua1 = QStringLiteral("prima");
  const Voce nuova =
      lunga ? Voce{QString(100, 'a'), QString(23, 'b'), ""} : Voce{"gatto", "cat", ""};
  Arma(guasti);
  const auto e = ErroreDi([&] { AccodaRecord(1, nuova); });
  QCOMPARE(e ? std::optional(e->Motivo()) : std::nullopt, motivo);
  QCOMPARE(Guasti::Pendenti(), 0);
  QCOMPARE(static_cast<int>(Modulo1::NumRecord), numDopo);
  QCOMPARE(Modulo1::RecordCorrente, std::optional<int>(motivo ? 4 : numDopo));
  QCOMPARE(Modulo1::Lingua1, QStringLiteral("prima"));
  QCOMPARE(PrimaDifferenza(c.Dizionario(), motivo ? prima : prima + Fixture::Slot(nuova)), -1);
}

void TestArchivio::accodaRifiutato_data() {
  QTest::addColumn<int>("entries");
  QTest::addColumn<int>("numRecord");
  QTest::addColumn<Voce>("voce");
  QTest::addColumn<Causa>("motivo");
  QTest::newRow("dictionary full at 32766 records")
      << 32763 << 32766 << Voce{"a", "b", ""} << Causa::Pieno;
  QTest::newRow("texts too long") << 5 << 8 << Voce{QString(100, 'a'), QString(23, 'b'), ""}
                                  << Causa::TroppoLungo;
}

void TestArchivio::accodaRifiutato() {
  QFETCH(int, entries);
  QFETCH(int, numRecord);
  QFETCH(Voce, voce);
  QFETCH(Causa, motivo);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(entries));
  const QByteArray prima = c.Dizionario();
  ApriFile(1, c.Percorso());
  int nelFile = -1;
  const auto e = ErroreDi([&] { AccodaVoce(1, numRecord, voce, &nelFile); });
  QVERIFY(e);
  QCOMPARE(e->Motivo(), motivo);
  QCOMPARE(nelFile, numRecord);
  QCOMPARE(c.Dizionario(), prima);
}

void TestArchivio::accodaDopoUnAltroProgramma_data() {
  QTest::addColumn<int>("nelFile");                  // whole records the file holds at the add
  QTest::addColumn<int>("residui");                  // bytes of a trailing partial slot
  QTest::addColumn<std::optional<Causa>>("motivo");  // why the add is refused; empty: it succeeds
  QTest::addColumn<QString>("frase");    // what the user must be told of the file beside the reason
  QTest::addColumn<int>("numDopo");      // the file's own count afterwards, as the append tells it
  QTest::addColumn<bool>("riprovando");  // a second add then succeeds
  const std::optional<Causa> riesce;
  // Counted at 8 records each time.
  QTest::newRow("grew by one record") << 9 << 0 << riesce << QString() << 10 << false;
  QTest::newRow("grew by many records") << 40 << 0 << riesce << QString() << 41 << false;
  QTest::newRow("grew to the most records a dictionary holds")
      << 32766 << 0 << std::optional(Causa::Pieno) << QString() << 32766 << false;
  QTest::newRow("grew past what can be counted")
      << 32767 << 0 << std::optional(Causa::TroppiRecord) << QStringLiteral("contiene 32767 record")
      << 8 << false;
  QTest::newRow("grew and ends with a partial slot")
      << 9 << 5 << std::optional(Causa::Danneggiato) << QString() << 9 << false;
  QTest::newRow("shrank") << 6 << 0 << std::optional(Causa::Accorciato)
                          << QStringLiteral(
                                 "ora contiene 6 record, mentre ne aveva 8, e "
                                 "i record da 7 a 8 non ci sono più")
                          << 6 << true;
  QTest::newRow("shrank and ends with a partial slot")
      << 6 << 100 << std::optional(Causa::Danneggiato) << QString() << 6 << false;
}

// Another program changed the file after it was counted: the add goes after
// the file's true last record, or says what happened and what to do.
void TestArchivio::accodaDopoUnAltroProgramma() {
  QFETCH(int, nelFile);
  QFETCH(int, residui);
  QFETCH(std::optional<Causa>, motivo);
  QFETCH(QString, frase);
  QFETCH(int, numDopo);
  QFETCH(bool, riprovando);
  Fixture::Cartella c;
  const int contati = ApriDizionarioContato(c);
  ChiusuraHandle chiusura{1};
  QCOMPARE(contati, 8);
  RiscriviDaFuori(c, nelFile, residui);
  const QByteArray prima = c.Dizionario();
  const Voce nuova{"gatto", "cat", ""};
  // As the windows' wrapper does: the count it had stays unless a new one is found.
  int nelFileDopo = contati;
  std::optional<Accodamento> fatto;
  const auto e = ErroreDi([&] { fatto = AccodaVoce(1, contati, nuova, &nelFileDopo); });
  QCOMPARE(fatto ? fatto->record : nelFileDopo, numDopo);
  if (!motivo) {
    QVERIFY2(!e, qPrintable(e ? e->Messaggio() : QString()));
    QCOMPARE(nelFileDopo, nelFile);
    QCOMPARE(fatto->record, nelFile + 1);
    QCOMPARE(fatto->intestazioniAggiunte, 0);
    QCOMPARE(PrimaDifferenza(c.Dizionario(), prima + Fixture::Slot(nuova)), -1);
    return;
  }
  QVERIFY(e);
  QCOMPARE(e->Motivo(), *motivo);
  const QString m = e->Messaggio();
  QVERIFY2(m.contains(frase) && m.contains(c.Percorso()), qPrintable(m));
  QVERIFY(!fatto);
  QCOMPARE(PrimaDifferenza(c.Dizionario(), prima), -1);
  if (!riprovando) return;
  // The message tells the user to save again: the entry then goes after the
  // records that are left.
  QVERIFY2(m.contains(QStringLiteral("salvate di nuovo la voce: sarà aggiunta dopo l'ultimo "
                                     "record rimasto, come record 7.")),
           qPrintable(m));
  QCOMPARE(AccodaVoce(1, nelFileDopo, nuova).record, nelFile + 1);
  QCOMPARE(PrimaDifferenza(c.Dizionario(), prima + Fixture::Slot(nuova)), -1);
}

void TestArchivio::codaParzialeConservata_data() {
  QTest::addColumn<int>("residui");
  QTest::addColumn<bool>("accoda");  // through AccodaVoce, else ScriviRecord
  for (int residui : {1, 50, 127}) {
    QTest::addRow("%d bytes after the last record: editor's append", residui) << residui << true;
    QTest::addRow("%d bytes after the last record: record write", residui) << residui << false;
  }
}

void TestArchivio::codaParzialeConservata() {
  QFETCH(int, residui);
  QFETCH(bool, accoda);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(3));  // 6 records
  // As a header record cut short by its last bytes: its texts are all there.
  const QByteArray coda = Fixture::Slot({"Italiano", "Inglese", "Autore"}).left(residui);
  Fixture::Scrivi(c.Percorso(), c.Dizionario() + coda);
  const QByteArray prima = c.Dizionario();
  ApriFile(1, c.Percorso());
  const Conteggio conteggio = ContaArchivio(1);
  QCOMPARE(conteggio.record, 6);
  QCOMPARE(conteggio.byteResidui, residui);
  int nelFile = accoda ? -1 : 6;
  const Voce nuova{"gatto", "cat", ""};
  const auto e = ErroreDi(
      [&] { accoda ? (void)AccodaVoce(1, 6, nuova, &nelFile) : ScriviRecord(1, 7, nuova); });
  QVERIFY(e);
  QCOMPARE(e->Motivo(), Causa::Danneggiato);
  // The user is told how to get a copy that takes new entries.
  const QString m = e->Messaggio();
  QVERIFY2(m.contains(QStringLiteral("«%1» termina con %2 byte").arg(c.Percorso()).arg(residui)) &&
               m.contains(QStringLiteral("quirlo-tool repair '%1' -o '%2'")
                              .arg(c.Percorso(), c.Percorso("quirlo-riparato.dat"))) &&
               m.contains(QStringLiteral("rimasto com'era")),
           qPrintable(m));
  QCOMPARE(PrimaDifferenza(c.Dizionario(), prima), -1);
  QCOMPARE(nelFile, 6);
  // Records before the partial slot can still be corrected, and it stays as it was.
  ScriviRecord(1, 6, nuova);
  const QByteArray dopo = c.Dizionario();
  QCOMPARE(dopo.size(), prima.size());
  QCOMPARE(dopo.mid(5 * kDimensioneSlot, kDimensioneSlot), Fixture::Slot(nuova));
  QCOMPARE(dopo.right(residui), coda);
}

void TestArchivio::discoPieno() {
  Fixture::DiscoPiccolo disco(64 * 1024);
  if (!disco.Montato()) QSKIP("cannot mount a small filesystem here (needs root)");
  const QString percorso = disco.Percorso(QStringLiteral("quirlo.dat"));
  Fixture::Scrivi(percorso, Fixture::File(Fixture::DizionarioNumerato(29)));  // 4096 bytes
  // Room for 32 more records, not 33.
  disco.Riempi(4096);
  QCOMPARE(disco.Liberi(), qint64{4096});
  ApriFile(1, percorso);
  int numRecord = ContaArchivio(1).record;
  QCOMPARE(numRecord, 32);
  std::optional<ErroreArchivio> e;
  int aggiunte = 0;
  for (; aggiunte < 40 && !e; ++aggiunte)
    e = ErroreDi([&] {
      const Voce voce{QStringLiteral("nuova%1").arg(aggiunte), "", ""};
      numRecord = AccodaVoce(1, numRecord, voce, &numRecord).record;
    });
  QCOMPARE(aggiunte, 33);
  QVERIFY(e);
  QCOMPARE(e->Motivo(), Causa::DiscoPieno);
  const QString m = e->Messaggio();
  QVERIFY2(m.contains(percorso) && m.contains(QStringLiteral("rimasto com'era")), qPrintable(m));
  const QByteArray file = Fixture::Leggi(percorso);
  QCOMPARE(file.size(), 64 * kDimensioneSlot);
  QCOMPARE(numRecord, 64);
  QCOMPARE(RecordNelFile(1), 64);
  QCOMPARE(file.right(kDimensioneSlot), Fixture::Slot({QStringLiteral("nuova31"), "", ""}));
  // A record written over in its place needs no new space.
  ScriviRecord(1, 5, Voce{"corretta", "fixed", ""});
  ChiudiFile(1);
  ApriFile(1, percorso);
  const Conteggio conteggio = ContaArchivio(1);
  QCOMPARE(conteggio.record, 64);
  QVERIFY(conteggio.Nessuna());
  Voce v;
  LeggiRecord(1, 5, v);
  QCOMPARE(v, (Voce{"corretta", "fixed", ""}));
}

void TestArchivio::scritturaFallita_data() {
  QTest::addColumn<Dove>("dove");
  QTest::addColumn<QList<Guasto>>("guasti");
  QTest::addColumn<Causa>("motivo");
  QTest::addColumn<QString>("frase");  // what the user learns of the failure
  const std::pair<Dove, const char*> luoghi[] = {{Dove::Riscrittura, "rewrite"},
                                                 {Dove::Accodamento, "append"}};
  const QString breve = QStringLiteral("non ha accettato il record intero");
  for (const auto& [dove, nome] : luoghi) {
    QTest::addRow("%s: write fails, disk full", nome)
        << dove << QList<Guasto>{ScritturaFallita(ENOSPC)} << Causa::DiscoPieno
        << QStringLiteral("il disco è pieno");
    QTest::addRow("%s: write fails, I/O error", nome)
        << dove << QList<Guasto>{ScritturaFallita(EIO)} << Causa::ErroreDisco
        << QStringLiteral("errore di lettura o scrittura del disco");
    for (int byte : {0, 1, 64, 127})
      QTest::addRow("%s: write stops after %d bytes", nome, byte)
          << dove << QList<Guasto>{ScritturaBreve(byte)} << Causa::DiscoPieno << breve;
    QTest::addRow("%s: flush fails", nome)
        << dove << QList<Guasto>{SalvataggioFallito(EIO)} << Causa::ErroreDisco
        << QStringLiteral("salvare su disco");
  }
  QTest::newRow("rewrite: write stops short, putting the slot back takes two writes")
      << Dove::Riscrittura << QList<Guasto>{ScritturaBreve(64), ScritturaBreve(10, 2)}
      << Causa::DiscoPieno << breve;
}

void TestArchivio::scritturaFallita() {
  QFETCH(Dove, dove);
  QFETCH(QList<Guasto>, guasti);
  QFETCH(Causa, motivo);
  QFETCH(QString, frase);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(3));  // 6 records
  const QByteArray prima = c.Dizionario();
  const int n = dove == Dove::Riscrittura ? 5 : 7;
  const Voce vecchia = dove == Dove::Riscrittura ? Voce{"ita2", "eng2", "nota2"} : Voce{};
  ApriFile(1, c.Percorso());
  QCOMPARE(ContaArchivio(1).record, 6);
  // An append is tried both as a plain record write and as the editor's append.
  for (bool accoda : dove == Dove::Riscrittura ? QList<bool>{false} : QList<bool>{false, true}) {
    int nelFile = accoda ? -1 : 6;
    const auto e = ScriviConGuasti(dove, guasti, accoda, &nelFile);
    QVERIFY(e);
    QCOMPARE(e->Motivo(), motivo);
    const QString m = e->Messaggio();
    QVERIFY2(m.contains(frase) && m.contains(c.Percorso()) &&
                 m.contains(QStringLiteral("rimasto com'era")),
             qPrintable(m));
    QCOMPARE(Guasti::Pendenti(), 0);
    QCOMPARE(PrimaDifferenza(c.Dizionario(), prima), -1);
    Voce v{"x", "y", "z"};
    LeggiRecord(1, n, v);
    QCOMPARE(v, vecchia);
    QCOMPARE(nelFile, 6);
    QCOMPARE(RecordNelFile(1), 6);
  }
}

void TestArchivio::fileSostituito_data() {
  QTest::addColumn<QString>("come");  // what another program did to the open file
  QTest::addColumn<bool>("accoda");   // an append, else a rewrite of record 5
  for (bool accoda : {false, true})
    for (const char* come : {"a new file renamed over it", "moved away", "removed",
                             "a link to a copy put in its place"})
      QTest::addRow("%s, %s", come, accoda ? "append" : "rewrite")
          << QString::fromLatin1(come) << accoda;
}

// A write through a handle whose file is no longer the one at its path writes
// nothing anywhere, and says why; the dictionary opened again is the new file.
void TestArchivio::fileSostituito() {
  QFETCH(QString, come);
  QFETCH(bool, accoda);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(3));  // 6 records
  const QByteArray vecchio = c.Dizionario();
  const QByteArray nuovo = Fixture::File(Fixture::Dizionario(Fixture::Numerate(1, 4), "Altro"));
  ApriFile(1, c.Percorso());
  Modulo1::NumRecord = ContaRecord(1);
  Modulo1::RecordCorrente = 5;
  const QByteArray percorso = QFile::encodeName(c.Percorso());
  const QString altrove = c.Percorso(QStringLiteral("altrove.dat"));
  // The old file, wherever it goes, is still read through this descriptor.
  const int fdVecchio = ::open(percorso.constData(), O_RDONLY | O_CLOEXEC);
  QVERIFY(fdVecchio >= 0);
  const auto chiusura = qScopeGuard([fdVecchio] { ::close(fdVecchio); });
  if (come.startsWith(QStringLiteral("a new file"))) {
    Fixture::Scrivi(altrove, nuovo);
    QCOMPARE(::rename(QFile::encodeName(altrove).constData(), percorso.constData()), 0);
  } else if (come == QStringLiteral("moved away")) {
    QCOMPARE(::rename(percorso.constData(), QFile::encodeName(altrove).constData()), 0);
  } else if (come == QStringLiteral("removed")) {
    QCOMPARE(::unlink(percorso.constData()), 0);
  } else {
    Fixture::Scrivi(altrove, nuovo);
    QCOMPARE(::unlink(percorso.constData()), 0);
    QVERIFY(QFile::link(altrove, c.Percorso()));
  }
  const QStringList contenuto = Fixture::Contenuto(QFileInfo(c.Percorso()).path());

  const Voce voce{"cane", "dog", ""};
  try {
    accoda ? (void)AccodaRecord(1, voce) : ScriviRecord(1, 5, voce);
    QFAIL("the write went through");
  } catch (const ErroreArchivio& e) {
    QCOMPARE(e.Motivo(), ErroreArchivio::Causa::Sostituito);
    QVERIFY2(e.Messaggio().contains(QStringLiteral("non è stata salvata")) &&
                 e.Messaggio().contains(c.Percorso()),
             qPrintable(e.Messaggio()));
  }
  QByteArray restato(vecchio.size() + 1, '\0');
  QCOMPARE(::pread(fdVecchio, restato.data(), restato.size(), 0), ssize_t(vecchio.size()));
  QCOMPARE(restato.left(vecchio.size()), vecchio);
  QCOMPARE(Fixture::Contenuto(QFileInfo(c.Percorso()).path()), contenuto);
  if (QFileInfo::exists(altrove) && come != QStringLiteral("moved away"))
    QCOMPARE(Fixture::Leggi(altrove), nuovo);
  QCOMPARE(static_cast<int>(Modulo1::NumRecord), 6);
  QCOMPARE(Modulo1::RecordCorrente, std::optional<int>(5));

  // Opened again, the handle is what stands at the path now: a missing file
  // is created empty, as at a start.
  const bool presente = come.startsWith(QStringLiteral("a "));
  const QString avviso = RiapriArchivio(1);
  QVERIFY2(presente
               ? avviso.contains(QStringLiteral("il file che si trova al suo posto, con 4 voci"))
               : avviso.contains(QStringLiteral("è stato cancellato o spostato: Quirlo ne ha "
                                                "creato uno nuovo, vuoto")) &&
                     !avviso.contains(QStringLiteral("il file che si trova al suo posto")),
           qPrintable(avviso));
  QCOMPARE(static_cast<int>(Modulo1::NumRecord), presente ? 7 : 0);
  if (presente) QCOMPARE(Modulo1::Autore, QStringLiteral("Altro"));
  if (presente) {
    ScriviRecord(1, 5, voce);
    QCOMPARE(Fixture::Leggi(c.Percorso()).mid(4 * kDimensioneSlot, 13),
             Fixture::Slot(voce).left(13));
  }
}

// A dictionary the open creates is made to last: its folder is flushed, and a
// folder that cannot be is a failed creation that leaves no file.
void TestArchivio::creazioneSalvaLaCartella() {
  Fixture::Cartella c;
  QVERIFY(!QFileInfo::exists(c.Percorso()));
  Guasti::Programma(Guasti::Chiamata::SincronizzazioneCartella, EIO);
  const auto e = ErroreDi([&] { ApriFile(1, c.Percorso()); });
  QCOMPARE(Guasti::Pendenti(), 0);
  QVERIFY(e);
  QCOMPARE(e->Motivo(), Causa::ErroreDisco);
  QVERIFY2(e->Messaggio().contains(QStringLiteral("Impossibile creare")) &&
               e->Messaggio().contains(QStringLiteral("errore di lettura o scrittura del disco")),
           qPrintable(e->Messaggio()));
  QVERIFY(!QFileInfo::exists(c.Percorso()));
  QCOMPARE(FileLibero(), 1);
  // An existing file is no creation: its folder is not flushed again.
  ApriFile(1, c.Percorso());
  ChiudiFile(1);
  Guasti::Programma(Guasti::Chiamata::SincronizzazioneCartella, EIO);
  ApriFile(1, c.Percorso());
  QCOMPARE(Guasti::Pendenti(), 1);
  Guasti::Azzera();
}

void TestArchivio::accodaSenzaIntestazioneConGuasti_data() {
  QTest::addColumn<int>("record");  // records in the file, all of them header records
  QTest::addColumn<QList<Guasto>>("guasti");
  QTest::addColumn<Causa>("motivo");
  QTest::addColumn<QString>("frase");
  for (int record : {0, 1, 2}) {
    // The missing header records and the entry make one write of this many bytes.
    const int byte = (kPrimaVoce - record) * kDimensioneSlot;
    QTest::addRow("%d records: write fails", record)
        << record << QList<Guasto>{ScritturaFallita(ENOSPC)} << Causa::DiscoPieno
        << QStringLiteral("il disco è pieno");
    QTest::addRow("%d records: the header records written, the entry not", record)
        << record << QList<Guasto>{ScritturaBreve(byte - kDimensioneSlot)} << Causa::DiscoPieno
        << QStringLiteral("non ha accettato il record intero");
    QTest::addRow("%d records: all but the last byte written", record)
        << record << QList<Guasto>{ScritturaBreve(byte - 1)} << Causa::DiscoPieno
        << QStringLiteral("non ha accettato il record intero");
    QTest::addRow("%d records: flush fails", record)
        << record << QList<Guasto>{SalvataggioFallito(EIO)} << Causa::ErroreDisco
        << QStringLiteral("salvare su disco");
    // The file may be one the program has just created: until its folder is on
    // the disk, a power cut can take the file and the entry with it.
    QTest::addRow("%d records: the folder cannot be flushed", record)
        << record << QList<Guasto>{{Guasti::Chiamata::SincronizzazioneCartella, EIO}}
        << Causa::ErroreDisco << QStringLiteral("la cartella che lo contiene");
  }
}

// The header records an add completes go to the file with the entry, all or
// nothing: a failed add leaves the short file as it was, and the next one
// completes it.
void TestArchivio::accodaSenzaIntestazioneConGuasti() {
  QFETCH(int, record);
  QFETCH(QList<Guasto>, guasti);
  QFETCH(Causa, motivo);
  QFETCH(QString, frase);
  Fixture::Cartella c;
  const QList<Voce> propri = {{"Deutsch", "Englisch", "Chi"}, {"12", "", ""}};
  c.ScriviDizionario(propri.mid(0, record));
  const QByteArray prima = c.Dizionario();
  ApriFile(1, c.Percorso());
  Modulo1::NumRecord = ContaRecord(1);
  Modulo1::RecordCorrente.reset();
  Modulo1::Lingua1 = QStringLiteral("prima");
  const Voce nuova{"cane", "dog", ""};
  Arma(guasti);
  const auto e = ErroreDi([&] { AccodaRecord(1, nuova); });
  QVERIFY(e);
  QCOMPARE(e->Motivo(), motivo);
  const QString m = e->Messaggio();
  QVERIFY2(m.contains(frase) && m.contains(QStringLiteral("record 4 non è stato salvato")) &&
               m.contains(QStringLiteral("rimasto com'era")),
           qPrintable(m));
  QCOMPARE(Guasti::Pendenti(), 0);
  QCOMPARE(c.Dizionario(), prima);
  QCOMPARE(static_cast<int>(Modulo1::NumRecord), record);
  QCOMPARE(Modulo1::RecordCorrente, std::nullopt);
  QCOMPARE(Modulo1::Lingua1, QStringLiteral("prima"));

  QCOMPARE(AccodaRecord(1, nuova), kRecordIntestazione - record);
  const QList<Voce> nuovi = {{"Italiano", "Inglese", ""}, {"0", "", ""}, {}};
  QCOMPARE(c.Dizionario(),
           Fixture::File(propri.mid(0, record) + nuovi.mid(record) + QList<Voce>{nuova}));
  QCOMPARE(static_cast<int>(Modulo1::NumRecord), kPrimaVoce);
  QCOMPARE(Modulo1::RecordCorrente, std::optional<int>(kPrimaVoce));
  QCOMPARE(Modulo1::Lingua1, record >= 1 ? QStringLiteral("Deutsch") : QStringLiteral("Italiano"));
  // From then on an add is one record, and says so.
  QCOMPARE(AccodaRecord(1, nuova), 0);
  QCOMPARE(static_cast<int>(Modulo1::NumRecord), kPrimaVoce + 1);
}

void TestArchivio::ripristinoFallito_data() {
  QTest::addColumn<Dove>("dove");
  QTest::addColumn<QList<Guasto>>("guasti");
  QTest::addColumn<Causa>("motivo");
  QTest::newRow("rewrite: write stops short, putting the slot back fails")
      << Dove::Riscrittura << QList<Guasto>{ScritturaBreve(64), ScritturaFallita(EIO, 2)}
      << Causa::DiscoPieno;
  QTest::newRow("rewrite: write stops short, putting the slot back stops short, then fails")
      << Dove::Riscrittura
      << QList<Guasto>{ScritturaBreve(64), ScritturaBreve(10, 2), ScritturaFallita(ENOSPC, 3)}
      << Causa::DiscoPieno;
  QTest::newRow("rewrite: flush fails, and again after putting the slot back")
      << Dove::Riscrittura << QList<Guasto>{SalvataggioFallito(EIO), SalvataggioFallito(EIO, 2)}
      << Causa::ErroreDisco;
  QTest::newRow("append: write stops short, cutting the file back fails")
      << Dove::Accodamento << QList<Guasto>{ScritturaBreve(64), TroncamentoFallito(EIO)}
      << Causa::DiscoPieno;
}

void TestArchivio::ripristinoFallito() {
  QFETCH(Dove, dove);
  QFETCH(QList<Guasto>, guasti);
  QFETCH(Causa, motivo);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(3));  // 6 records
  const int n = dove == Dove::Riscrittura ? 5 : 7;
  ApriFile(1, c.Percorso());
  QCOMPARE(ContaArchivio(1).record, 6);
  const bool accoda = dove != Dove::Riscrittura;
  int nelFile = accoda ? -1 : 6;
  const auto e = ScriviConGuasti(dove, guasti, accoda, &nelFile);
  QVERIFY(e);
  // The reason is the failure's; the message adds that the record may be damaged.
  QCOMPARE(e->Motivo(), motivo);
  const QString m = e->Messaggio();
  QVERIFY2(m.contains(QStringLiteral("record %1 del file «%2» potrebbe essere danneggiato")
                          .arg(n)
                          .arg(c.Percorso())) &&
               !m.contains(QStringLiteral("rimasto com'era")),
           qPrintable(m));
  QCOMPARE(Guasti::Pendenti(), 0);
  QCOMPARE(nelFile, 6);
  QCOMPARE(RecordNelFile(1), 6);
  // Once the disk works again, saving the entry again repairs the slot.
  const auto ancora = ScriviConGuasti(dove, {}, accoda);
  QVERIFY2(!ancora, qPrintable(ancora ? ancora->Messaggio() : QString()));
  Voce v;
  LeggiRecord(1, n, v);
  QCOMPARE(v, (Voce{"cane", "dog", ""}));
  QCOMPARE(c.Dizionario().size(), (dove == Dove::Riscrittura ? 6 : 7) * kDimensioneSlot);
}

void TestArchivio::guastoLasciatoArmato() {
  Guasti::Programma(Guasti::Chiamata::Scrittura, EIO);
  Guasti::Programma(Guasti::Chiamata::Sincronizzazione, EIO, 3);
  QCOMPARE(Guasti::Pendenti(), 2);
}

void TestArchivio::guastoNonPassaAlTestSeguente() {
  QCOMPARE(Guasti::Pendenti(), 0);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(1));
  ApriFile(1, c.Percorso());
  for (int i = 0; i < 3; ++i) ScriviRecord(1, 4, Voce{"sano", "sound", ""});
  Voce v;
  LeggiRecord(1, 4, v);
  QCOMPARE(v.Ita, QStringLiteral("sano"));
}

void TestArchivio::guastiContatiPerChiamata() {
  Fixture::Cartella c;
  const QByteArray a = QFile::encodeName(c.Percorso(QStringLiteral("a")));
  const QByteArray b = QFile::encodeName(c.Percorso(QStringLiteral("b")));
  Fixture::Scrivi(c.Percorso(QStringLiteral("a")), "x");
  // The second rename fails; writes, flushes and truncations do not count towards it.
  Guasti::Programma(Guasti::Chiamata::Rinomina, EXDEV, 2);
  ApriFile(1, c.Percorso());
  ScriviRecord(1, 1, Voce{});
  QCOMPARE(Guasti::Rinomina(a.constData(), b.constData()), 0);
  errno = 0;
  QCOMPARE(Guasti::Rinomina(b.constData(), a.constData()), -1);
  QCOMPARE(errno, EXDEV);
  QVERIFY(QFileInfo::exists(c.Percorso(QStringLiteral("b"))));
  QCOMPARE(Guasti::Pendenti(), 0);
  QCOMPARE(Guasti::Rinomina(b.constData(), a.constData()), 0);
  QCOMPARE(Fixture::Leggi(c.Percorso(QStringLiteral("a"))), QByteArray("x"));
}

QTEST_GUILESS_MAIN(TestArchivio)
#include "tst_archivio.moc"
