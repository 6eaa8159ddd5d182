#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

// What a job has to say: `rapporto` is data for standard output, `messaggi`
// lines for standard error; `stato` is 0, or 1 when the data have a problem.
struct Esito {
  int stato = 0;
  QString rapporto;
  QStringList messaggi;
};

// Where a command writes: nowhere but standard output, a file it must be
// given with -o, or a file or else (no -o, or -o -) standard output.
enum class UscitaComando { Nessuna, File, FileOStandard };

// What the command line gave a command, checked by main: the number of file
// arguments, the inputs readable, the output neither an input nor an existing
// file without --force. `uscita` is empty for standard output.
struct ChiamataComando {
  const QCommandLineParser& parser;
  QStringList file;
  QString uscita;
  // For a command that answers as it reads (cerca), instead of in its Esito:
  // each writes at once and flushes, ending the line. scriviDati is false when
  // not every byte got to standard output; the reason is then on standard
  // error already.
  bool (*scriviDati)(const QString& testo) = nullptr;
  void (*scriviMessaggio)(const QString& testo) = nullptr;
};

// One verb of quirlo-tool: its help, its own options and its handler. main
// adds -h and, with an output, -o and --force to every command that has one.
struct Comando {
  const char* nome;
  const char* sintassi;  // after "quirlo-tool "
  const char* breve;     // one line in the general help
  const char* descrizione;
  int minimi;   // file arguments
  int massimi;  // -1: any number
  UscitaComando uscita;
  // Its own options, and their lines of help (each ending its line); may be
  // null when it has none.
  QList<QCommandLineOption> (*opzioni)() = nullptr;
  QString (*aiutoOpzioni)() = nullptr;
  // The files its options name for reading (build's errata), checked as the
  // file arguments are; may be null.
  QStringList (*altriIngressi)(const QCommandLineParser& parser) = nullptr;
  // Every file that reading the file argument `file` reads; null: that file.
  QStringList (*letti)(const QString& file) = nullptr;
  Esito (*esegui)(const ChiamataComando& chiamata) = nullptr;
  // How many arguments, from the first, are files to read; -1: all of them.
  // The others are the command's own words (cerca's terms).
  int fileLetti = -1;
  // Why the options, once parsed, make no sense together (empty when they
  // do): a wrong use, told before any file is read; may be null.
  QString (*usoSbagliato)(const QCommandLineParser& parser) = nullptr;
};
