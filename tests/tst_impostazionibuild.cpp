/*
 * Checks that text compiled into the generated header matches, character for character, what each
 * table row expects. The data slot decodes the constants as UTF-8, and the comparison runs once
 * per row.
 */
#include <QtTest>

// Generated for this test by quirlo_genera_impostazioni from the awkward
// values in tests/CMakeLists.txt, in place of the program's own settings.
#include "ImpostazioniBuild.h"

class TestImpostazioniBuild : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs this with testi() by the _data suffix, so rename both together.
  void testi_data();
  void testi();
};

void TestImpostazioniBuild::testi_data() {
  QTest::addColumn<QString>("letto");
  QTest::addColumn<QString>("atteso");
  QTest::newRow("double quotes and a lone backslash")
      << QString::fromUtf8(ImpostazioniBuild::kAutore)
      << QStringLiteral("Ditta \"Le Virgolette\" \\ Figli");
  QTest::newRow("trailing backslash does not swallow the closing quote")
      << QString::fromUtf8(ImpostazioniBuild::kSito) << QStringLiteral("C:\\siti\\quirlo\\");
  // The expected text holds a backslash followed by the letter n, two characters; unescaping it
  // once too often would give a line break and fail.
  QTest::newRow("escape-like text, semicolon and configure markers stay literal")
      << QString::fromUtf8(ImpostazioniBuild::kEmail)
      << QStringLiteral("a;b@esempio.it \\\"già\\\" \\n @QUIRLO_SITO@ ${x}");
  // Here \n is a real line break.
  QTest::newRow("line break and non-ASCII letters")
      << QString::fromUtf8(ImpostazioniBuild::kAvviso)
      << QStringLiteral("Copyright © 2026 \"Quirlo\"\nSeconda riga\\");
}

void TestImpostazioniBuild::testi() {
  QFETCH(QString, letto);
  QFETCH(QString, atteso);
  QCOMPARE(letto, atteso);
}

QTEST_GUILESS_MAIN(TestImpostazioniBuild)
#include "tst_impostazionibuild.moc"
