#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <new>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"
#include "tools/comandi/Anki.h"
#include "tools/comandi/Build.h"
#include "tools/comandi/Cerca.h"
#include "tools/comandi/Check.h"
#include "tools/comandi/Comando.h"
#include "tools/comandi/Dump.h"
#include "tools/comandi/Forme.h"
#include "tools/comandi/Merge.h"
#include "tools/comandi/Repair.h"

namespace {

constexpr int kProblemaNeiDati = 1;
constexpr int kUsoSbagliato = 2;

// Every command of the tool, in the order the general help lists them.
const Comando* const kComandi[] = {&kBuild, &kCheck, &kDump, &kRepair, &kMerge, &kCerca, &kForme,
                                    &kAnki};

void Stampa(std::FILE* dove, const QString& testo) {
  const QByteArray byte = testo.toUtf8();
  std::fwrite(byte.constData(), 1, static_cast<size_t>(byte.size()), dove);
  if (!testo.endsWith(u'\n')) std::fputc('\n', dove);
}

// Standard output was closed when the tool started. Its descriptor then holds
// /dev/null, so that no file the tool opens can take its number.
bool stdoutChiuso = false;

void RiservaStdout() {
  if (::fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF) return;
  stdoutChiuso = true;
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd >= 0 && fd != STDOUT_FILENO) {
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  }
}

// Writes `testo` to standard output, ending its line. A file cut short must
// not pass for a whole one: when not every byte gets there (a full disk, a
// closed output), the reason goes to standard error and the result is
// kProblemaNeiDati; 0 otherwise.
int ScriviDati(const QString& testo) {
  QByteArray byte = testo.toUtf8();
  if (!byte.endsWith('\n')) byte += '\n';
  int err = stdoutChiuso ? EBADF : 0;
  errno = 0;
  if (!err && (std::fwrite(byte.constData(), 1, static_cast<size_t>(byte.size()), stdout) !=
                   static_cast<size_t>(byte.size()) ||
               std::fflush(stdout) != 0 || std::ferror(stdout)))
    err = errno ? errno : EIO;
  if (!err) return 0;
  Stampa(stderr, QStringLiteral("Impossibile scrivere sullo standard output: %1.")
                     .arg(err == EBADF ? QStringLiteral("lo standard output è chiuso")
                                       : DescriviErrno(err)));
  return kProblemaNeiDati;
}

// Laid out as help2man reads it: the "Uso:" and "o:" lines become the
// synopsis, "Opzioni:" the options of the manual page.
QString Uso() {
  QString testo;
  for (const Comando* c : kComandi)
    testo += QStringLiteral("%1 quirlo-tool %2\n")
                 .arg(testo.isEmpty() ? QStringLiteral("Uso:") : QStringLiteral("  o:"),
                      QString::fromUtf8(c->sintassi));
  testo += QStringLiteral(
      "  o: quirlo-tool COMANDO --help\n\n"
      "Controlla, ripara, esporta e unisce i dizionari di Quirlo (quirlo.dat) e i file\n"
      "delle voci esportate (Export.dat), vi cerca termini e ne scrive mazzi di studio per\n"
      "Anki. Non cambia mai i file che legge e scrive i file nuovi per intero o per niente.\n\n"
      "Uscita: 0 tutto bene, 1 problema nei dati (per cerca, anche un termine senza\n"
      "traduzioni), 2 uso sbagliato.\n\n"
      "Comandi:\n");
  for (const Comando* c : kComandi)
    testo += QStringLiteral("  %1%2\n")
                 .arg(QString::fromUtf8(c->nome), -8)
                 .arg(QString::fromUtf8(c->breve));
  testo += QStringLiteral(
      "\nOpzioni:\n"
      "  -h, --help     mostra l'aiuto (anche di un comando: quirlo-tool check --help)\n"
      "  --version      mostra la versione\n"
      "  --force        sostituisce un file d'uscita che esiste già");
  return testo;
}

QString AiutoComando(const Comando& c) {
  QString testo = QStringLiteral("Uso: quirlo-tool %1\n\n%2\n\nOpzioni:\n")
                      .arg(QString::fromUtf8(c.sintassi), QString::fromUtf8(c.descrizione));
  if (c.uscita != UscitaComando::Nessuna)
    testo += QStringLiteral(
        "  -o, --output FILE  il file da scrivere\n"
        "  --force            sostituisce FILE se esiste già\n");
  if (c.aiutoOpzioni) testo += c.aiutoOpzioni();
  testo += QStringLiteral("  -h, --help         mostra questo aiuto");
  return testo;
}

// One line for what is wrong and one for where the help is: the whole help
// would bury the line that matters.
int UsoSbagliato(const QString& messaggio, const QString& verbo = {}) {
  const QString aiuto = verbo.isEmpty() ? QStringLiteral("quirlo-tool --help")
                                        : QStringLiteral("quirlo-tool %1 --help").arg(verbo);
  Stampa(stderr, messaggio + QStringLiteral("\nPer l'aiuto: «%1».").arg(aiuto));
  return kUsoSbagliato;
}

// Why `percorso` cannot be read as an input, or empty when it is a regular
// file; a missing or unreadable file is a problem with the data, not a wrong use.
QString ProblemaIngresso(const QString& percorso) {
  struct stat st {};
  if (::stat(QFile::encodeName(percorso).constData(), &st) != 0)
    return errno == ENOENT ? QStringLiteral("il file non esiste") : DescriviErrno(errno);
  if (!S_ISREG(st.st_mode)) return QStringLiteral("non è un file normale");
  return {};
}

// The same file, also under another name or through a link.
bool StessoFile(const QString& a, const QString& b) {
  struct stat sa {
  }, sb{};
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
      ::stat(QFile::encodeName(b).constData(), &sb) != 0)
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

int main(int argc, char* argv[]) {
  RiservaStdout();
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("quirlo-tool"));
  QCoreApplication::setApplicationVersion(QStringLiteral(QUIRLO_VERSIONE));
  const QStringList argomenti = app.arguments();
  if (argomenti.size() < 2) return UsoSbagliato(QStringLiteral("Manca il comando."));
  const QString verbo = argomenti[1];
  if (verbo == u"-h" || verbo == u"--help" || verbo == u"help") {
    return ScriviDati(Uso());
  }
  if (verbo == u"--version") {
    return ScriviDati(QStringLiteral("quirlo-tool %1").arg(QCoreApplication::applicationVersion()));
  }
  const Comando* comando = nullptr;
  for (const Comando* c : kComandi)
    if (verbo == QString::fromUtf8(c->nome)) comando = c;
  if (!comando) return UsoSbagliato(QStringLiteral("Comando sconosciuto: %1").arg(verbo));

  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption optAiuto({QStringLiteral("h"), QStringLiteral("help")}, {});
  const QCommandLineOption optUscita({QStringLiteral("o"), QStringLiteral("output")}, {},
                                     QStringLiteral("FILE"));
  const QCommandLineOption optForza(QStringLiteral("force"), {});
  const QString nome = verbo;
  const bool conUscita = comando->uscita != UscitaComando::Nessuna;
  parser.addOption(optAiuto);
  if (conUscita) {
    parser.addOption(optUscita);
    parser.addOption(optForza);
  }
  if (comando->opzioni) parser.addOptions(comando->opzioni());
  // The verb stands where the parser expects the program's name.
  if (!parser.parse(argomenti.mid(1))) {
    QString errore;
    QStringList sconosciute;
    for (const QString& o : parser.unknownOptionNames())
      sconosciute << (o.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + o;
    if (!sconosciute.isEmpty())
      errore = QStringLiteral("Opzione sconosciuta per %1: %2")
                   .arg(nome, sconosciute.join(QStringLiteral(", ")));
    else
      errore = QStringLiteral("Argomenti non validi per %1: a un'opzione manca il valore (%2).")
                   .arg(nome, parser.errorText());
    return UsoSbagliato(errore, nome);
  }
  if (parser.isSet(optAiuto)) {
    return ScriviDati(AiutoComando(*comando));
  }
  const QStringList file = parser.positionalArguments();
  const QStringList altri = comando->altriIngressi ? comando->altriIngressi(parser) : QStringList();
  if (file.size() < comando->minimi || (comando->massimi >= 0 && file.size() > comando->massimi))
    return UsoSbagliato(
        file.size() < comando->minimi
            ? QStringLiteral("Mancano dei file per %1.").arg(nome)
            : QStringLiteral("Troppi file per %1: %2.").arg(nome, file.join(QStringLiteral(" "))),
        nome);
  if (comando->usoSbagliato)
    if (const QString errore = comando->usoSbagliato(parser); !errore.isEmpty())
      return UsoSbagliato(errore, nome);
  const QStringList letti =
      comando->fileLetti < 0 ? file : file.mid(0, comando->fileLetti);
  QString uscita = conUscita ? parser.value(optUscita) : QString();
  if (comando->uscita == UscitaComando::File && uscita.isEmpty())
    return UsoSbagliato(QStringLiteral("Manca il file d'uscita: -o FILE."), nome);
  // "-" is standard output, which only text can go to.
  if (uscita == u"-") {
    if (comando->uscita != UscitaComando::FileOStandard) {
      QStringList testuali;
      for (const Comando* c : kComandi)
        if (c->uscita == UscitaComando::FileOStandard) testuali << QString::fromUtf8(c->nome);
      return UsoSbagliato(QStringLiteral("%1 scrive un file, non lo standard output: «-o -» vale "
                                         "solo per %2.")
                              .arg(nome, testuali.join(QStringLiteral(" e "))),
                          nome);
    }
    uscita.clear();
  }
  for (const QString& f : letti + altri)
    if (const QString problema = ProblemaIngresso(f); !problema.isEmpty()) {
      Stampa(
          stderr,
          QStringLiteral("Impossibile leggere il file «%1»: %2.").arg(PercorsoNativo(f), problema));
      return kProblemaNeiDati;
    }
  if (!uscita.isEmpty()) {
    QStringList tuttiLetti = altri;
    for (const QString& f : letti)
      tuttiLetti += comando->letti ? comando->letti(f) : QStringList{f};
    for (const QString& f : tuttiLetti)
      if (StessoFile(f, uscita))
        return UsoSbagliato(
            QStringLiteral("Il file d'uscita %1 è anche uno dei file letti: scegliete un altro "
                           "nome.")
                .arg(PercorsoNativo(uscita)),
            nome);
    const QFileInfo info(uscita);
    // A folder is never replaced, --force or not: the writer says so.
    if ((info.exists() || info.isSymLink()) && !info.isDir() && !parser.isSet(optForza))
      return UsoSbagliato(QStringLiteral("Il file %1 esiste già: non viene sostituito senza "
                                         "--force.")
                              .arg(PercorsoNativo(uscita)),
                          nome);
  }

  try {
    const Esito esito =
        comando->esegui({parser, file, uscita, [](const QString& t) { return ScriviDati(t) == 0; },
                         [](const QString& t) { Stampa(stderr, t); }});
    if (!esito.rapporto.isEmpty() && ScriviDati(esito.rapporto) != 0) return kProblemaNeiDati;
    if (!esito.messaggi.isEmpty()) Stampa(stderr, esito.messaggi.join(u'\n'));
    return esito.stato;
  } catch (const ErroreArchivio& e) {
    Stampa(stderr, e.Messaggio());
    return kProblemaNeiDati;
  } catch (const std::bad_alloc&) {
    Stampa(stderr, QStringLiteral("Impossibile completare %1: memoria insufficiente. Nessun file "
                                  "è stato creato o modificato.")
                       .arg(nome));
    return kProblemaNeiDati;
  }
}
