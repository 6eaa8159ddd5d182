#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "tools/CreaDizionario.h"

namespace {

void Stampa(std::FILE* dove, const QString& testo) {
  std::fputs(qUtf8Printable(testo + u'\n'), dove);
}

const QString kUso = QStringLiteral(
    "Uso: quirlo-crea-dizionario [--autore NOME] SORGENTE.tsv DESTINAZIONE.dat\n"
    "Crea un nuovo file di dizionario dalle voci di SORGENTE (UTF-8, una voce per riga:\n"
    "termine italiano, tabulazione, termine inglese, e facoltativamente tabulazione e nota).\n"
    "  --autore NOME  autore scritto nel primo record (predefinito: %1)");

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QStringList argomenti = app.arguments().mid(1);
  QString autore = kAutorePredefinito;
  QStringList percorsi;
  bool soloPercorsi = false;
  while (!argomenti.isEmpty()) {
    const QString a = argomenti.takeFirst();
    if (soloPercorsi || !a.startsWith(u'-') || a == u"-") {
      percorsi << a;
    } else if (a == u"--") {
      soloPercorsi = true;
    } else if (a == u"-h" || a == u"--help") {
      Stampa(stdout, kUso.arg(kAutorePredefinito));
      return 0;
    } else if (a.startsWith(u"--autore=")) {
      autore = a.mid(a.indexOf(u'=') + 1);
    } else if (a == u"--autore" && !argomenti.isEmpty()) {
      autore = argomenti.takeFirst();
    } else {
      Stampa(stderr,
             QStringLiteral("Opzione non valida: %1\n").arg(a) + kUso.arg(kAutorePredefinito));
      return 2;
    }
  }
  if (percorsi.size() != 2) {
    Stampa(stderr,
           QStringLiteral("Servono due percorsi: il file di testo e il dizionario da creare.\n") +
               kUso.arg(kAutorePredefinito));
    return 2;
  }
  const EsitoCreazione esito = CreaDizionario(percorsi[0], percorsi[1], autore);
  if (!esito.Riuscita()) {
    Stampa(stderr, esito.errore);
    return 1;
  }
  Stampa(stdout,
         QStringLiteral("Dizionario «%1» creato: %2 voci.").arg(percorsi[1]).arg(esito.voci));
  return 0;
}
