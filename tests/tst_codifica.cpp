#include <iconv.h>

#include <QtTest>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/Voce.h"

namespace {

QByteArray Esadecimale(const char* hex) { return QByteArray::fromHex(hex); }

QByteArray Codifica(const Voce& v) {
  Slot s{};
  CodificaVoce(v, s);
  return QByteArray(reinterpret_cast<const char*>(s.data()), kDimensioneSlot);
}

Voce Decodifica(const QByteArray& byte) {
  Voce v{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
  DecodificaVoce(reinterpret_cast<const unsigned char*>(byte.constData()), v);
  return v;
}

// The system's conversion of one byte, or -1 where it has none.
int Iconv1252(unsigned char b) {
  iconv_t cd = iconv_open("UTF-32LE", "CP1252");
  if (cd == reinterpret_cast<iconv_t>(-1)) return -2;
  char in[1] = {static_cast<char>(b)};
  char out[8] = {};
  char* pin = in;
  char* pout = out;
  size_t lin = 1, lout = sizeof out;
  const size_t r = iconv(cd, &pin, &lin, &pout, &lout);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || lout != 4) return -1;
  return static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8) |
         (static_cast<unsigned char>(out[2]) << 16);
}

QString Ripeti(char c, int n) { return QString(n, QLatin1Char(c)); }

}  // namespace

class TestCodifica : public QObject {
  Q_OBJECT

 private slots:
  void esempi_data();
  void esempi();
  void lunghezze_data();
  void lunghezze();
  void codepage_comeIconv();
  void codepage_byteNonDefinitiTornanoUguali();
  void carattereNonRappresentabile_data();
  void carattereNonRappresentabile();
  void slotMalformati_data();
  void slotMalformati();
  void riempitivoIgnorato();
};

void TestCodifica::esempi_data() {
  QTest::addColumn<Voce>("voce");
  QTest::addColumn<QByteArray>("inizio");
  QTest::newRow("cane, dog, empty note")
      << Voce{"cane", "dog", ""} << Esadecimale("0400 63616e65 0300 646f67 0000");
  QTest::newRow("città is five bytes, à as E0")
      << Voce{QStringLiteral("città"), "", ""} << Esadecimale("0500 63697474e0 0000 0000");
  QTest::newRow("three empty texts") << Voce{} << Esadecimale("000000000000");
  QTest::newRow("note line break is CR LF")
      << Voce{"a", "b", "x\r\ny"} << Esadecimale("0100 61 0100 62 0400 780d0a79");
  QTest::newRow("accented vowels one byte each")
      << Voce{QStringLiteral("àèéìòù"), QStringLiteral("€"), ""}
      << Esadecimale("0600 e0e8e9ecf2f9 0100 80 0000");
}

void TestCodifica::esempi() {
  QFETCH(Voce, voce);
  QFETCH(QByteArray, inizio);
  const QByteArray slot = Codifica(voce);
  QCOMPARE(slot.size(), kDimensioneSlot);
  QCOMPARE(slot.left(inizio.size()).toHex(' '), inizio.toHex(' '));
  QVERIFY(SlotBenFormato(reinterpret_cast<const unsigned char*>(slot.constData())));
  QCOMPARE(Decodifica(slot), voce);
}

void TestCodifica::lunghezze_data() {
  QTest::addColumn<Voce>("voce");
  QTest::addColumn<bool>("entra");
  QTest::newRow("122 bytes: 12 + 10 + 100")
      << Voce{Ripeti('a', 12), Ripeti('b', 10), Ripeti('c', 100)} << true;
  QTest::newRow("123 bytes: 12 + 10 + 101")
      << Voce{Ripeti('a', 12), Ripeti('b', 10), Ripeti('c', 101)} << false;
  QTest::newRow("122 bytes in the first field") << Voce{Ripeti('a', 122), "", ""} << true;
  QTest::newRow("122 bytes in the second field") << Voce{"", Ripeti('b', 122), ""} << true;
  QTest::newRow("123 bytes in the note") << Voce{"", "", Ripeti('c', 123)} << false;
  QTest::newRow("accented letters count one byte")
      << Voce{QString(61, QChar(0xE0)), QString(61, QChar(0xF9)), ""} << true;
  QTest::newRow("line breaks count two bytes")
      << Voce{"", "", QStringLiteral("\r\n").repeated(61)} << true;
  QTest::newRow("one line break too many")
      << Voce{"x", "", QStringLiteral("\r\n").repeated(61)} << false;
  QTest::newRow("very long text") << Voce{Ripeti('a', 70000), "", ""} << false;
}

void TestCodifica::lunghezze() {
  QFETCH(Voce, voce);
  QFETCH(bool, entra);
  Slot s;
  s.fill(0xAB);
  const Slot prima = s;
  if (entra) {
    CodificaVoce(voce, s);
    QCOMPARE(Decodifica(QByteArray(reinterpret_cast<const char*>(s.data()), kDimensioneSlot)),
             voce);
  } else {
    QVERIFY_THROWS_EXCEPTION(ErroreArchivio, CodificaVoce(voce, s));
    QVERIFY(s == prima);
  }
}

void TestCodifica::codepage_comeIconv() {
  int confrontati = 0;
  for (int b = 0; b < 256; ++b) {
    const int sistema = Iconv1252(static_cast<unsigned char>(b));
    QVERIFY2(sistema != -2, "iconv has no CP1252");
    if (sistema < 0) continue;  // undefined in the code page: checked below
    ++confrontati;
    QCOMPARE(static_cast<int>(CarattereDaByte1252(static_cast<unsigned char>(b))), sistema);
    QCOMPARE(ByteDaCarattere1252(static_cast<char16_t>(sistema)), b);
  }
  QCOMPARE(confrontati, 251);  // all but the five undefined bytes
}

void TestCodifica::codepage_byteNonDefinitiTornanoUguali() {
  for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    QCOMPARE(Iconv1252(b), -1);
    const QString testo(QChar(CarattereDaByte1252(b)));
    const QByteArray slot = Codifica(Voce{testo, "", ""});
    QCOMPARE(static_cast<unsigned char>(slot[2]), b);
    QCOMPARE(Decodifica(slot).Ita, testo);
  }
}

void TestCodifica::carattereNonRappresentabile_data() {
  QTest::addColumn<Voce>("voce");
  QTest::addColumn<QString>("citato");
  QTest::newRow("Greek letter in the note")
      << Voce{"a", "b", QStringLiteral("α")} << QStringLiteral("«α» (U+03B1) nella nota");
  QTest::newRow("C1 control that the code page maps elsewhere")
      << Voce{QString(QChar(0x80)), "", ""} << QStringLiteral("(U+0080) nel primo termine");
  QTest::newRow("character outside the BMP")
      << Voce{"", QStringLiteral("ok \U0001F600"), ""}
      << QStringLiteral("«\U0001F600» (U+1F600) nel secondo termine");
}

void TestCodifica::carattereNonRappresentabile() {
  QFETCH(Voce, voce);
  QFETCH(QString, citato);
  Slot s{};
  try {
    CodificaVoce(voce, s);
    QFAIL("the character was written");
  } catch (const ErroreArchivio& e) {
    QCOMPARE(e.Motivo(), ErroreArchivio::Causa::NonRappresentabile);
    // Named and placed, so that the user can find it.
    QVERIFY2(e.Messaggio().contains(citato), qPrintable(e.Messaggio()));
  }
  QVERIFY(s == Slot{});
}

void TestCodifica::slotMalformati_data() {
  QTest::addColumn<QByteArray>("inizio");
  QTest::addColumn<bool>("valido");
  QTest::newRow("first length 123") << Esadecimale("7b00") << false;
  QTest::newRow("first length 126 leaves no room for the second") << Esadecimale("7e00") << false;
  QTest::newRow("first length 124, second length field fits, third does not")
      << Esadecimale("7c00") << false;
  QTest::newRow("high byte of a length set") << Esadecimale("0001") << false;
  QTest::newRow("second length past the end") << Esadecimale("0000 7b00") << false;
  QTest::newRow("third length past the end") << Esadecimale("0000 0000 7b00") << false;
  QTest::newRow("third length exactly to the end") << Esadecimale("0000 0000 7a00") << true;
  QTest::newRow("all zero") << QByteArray() << true;
}

void TestCodifica::slotMalformati() {
  QFETCH(QByteArray, inizio);
  QFETCH(bool, valido);
  QByteArray slot(kDimensioneSlot, '\0');
  slot.replace(0, inizio.size(), inizio);
  QCOMPARE(SlotBenFormato(reinterpret_cast<const unsigned char*>(slot.constData())), valido);
}

void TestCodifica::riempitivoIgnorato() {
  Slot s{};
  CodificaVoce(Voce{"lunghissimo", "longest", "una nota lunga"}, s);
  CodificaVoce(Voce{"a", "b", ""}, s);
  const QByteArray byte(reinterpret_cast<const char*>(s.data()), kDimensioneSlot);
  QVERIFY(byte.contains("nota lunga"));  // the old tail stays in the filler
  QCOMPARE(Decodifica(byte), (Voce{"a", "b", ""}));
}

QTEST_GUILESS_MAIN(TestCodifica)
#include "tst_codifica.moc"
