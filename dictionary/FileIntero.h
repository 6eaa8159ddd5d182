#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

#include "dictionary/ErroreArchivio.h"

// The one writer of whole files: a file is written beside the one it
// replaces, flushed to the disk and only then renamed over it, so that at
// every moment the path holds the old file or the whole new one. Where the
// filesystem allows, the new file has no name at all until it is whole, so
// that a writer killed half-way leaves nothing behind; elsewhere it has one
// of the program's own names (".NOME.quirlo-tmp.a1B2c3"), and what such a
// writer left is removed by the next one. The new file takes the old one's
// permissions, or those of any new file. Every call that writes, flushes,
// links or renames goes through the fault seam (Guasti).

// How a file is replaced.
struct OpzioniFileIntero {
  // A chain of links is followed and the file it ends at replaced, so that the
  // links stay; otherwise a link at the path is replaced by the new file.
  bool seguiCollegamenti = false;
  // An existing file is locked as a running Quirlo locks its dictionary
  // (flock), and held so until it has been replaced: one that Quirlo holds
  // is refused, since Quirlo would go on saving into the old, deleted file.
  bool bloccaEsistente = false;
};

// A step of the writing that failed, with the system's reason. The message
// names the step and the file; a caller that tells the user otherwise reads
// the step and the reason.
class ErroreScrittura : public ErroreArchivio {
 public:
  enum class Passo {
    Blocco,        // the file is held by a running Quirlo (EWOULDBLOCK)
    Creazione,     // the new file could not be made beside the old one
    Scrittura,     // the data did not all reach the new file
    Salvataggio,   // the new file could not be flushed to the disk
    Sostituzione,  // the new file could not take the old one's place
    // The new file is in place, but its folder could not be flushed: a power
    // cut may still bring back the old file.
    SalvataggioCartella,
  };
  // `messaggio` empty: the step's own, naming `percorso` and the reason.
  ErroreScrittura(Passo passo, int errore, const QString& percorso, const QString& messaggio = {});
  Passo Fase() const { return passo_; }
  int Errno() const { return errore_; }

 private:
  Passo passo_;
  int errore_;
};

// A new file for `percorso`, written in pieces and put in its place at the
// end. Dropped before Sostituisci, it leaves no file behind and the old one
// as it was. Every failure throws ErroreScrittura; every one but
// SalvataggioCartella leaves the old file as it was.
class FileIntero {
 public:
  explicit FileIntero(const QString& percorso, OpzioniFileIntero opzioni = {});
  ~FileIntero();
  FileIntero(const FileIntero&) = delete;
  FileIntero& operator=(const FileIntero&) = delete;

  // Appends `quanti` bytes to the new file.
  void Scrivi(const unsigned char* dati, size_t quanti);
  // Flushes the new file, puts it in the old one's place with one rename and
  // flushes the folder; only this last failure leaves the new file in place.
  void Sostituisci();

 private:
  void Crea();
  // Closes what it holds and removes the new file unless it is in place.
  void Rilascia();
  void Nomina();

  QString percorso_;      // as the caller named it, for the messages
  QByteArray bersaglio_;  // the file replaced
  QByteArray prefisso_;   // the folder and the start of the program's own names
  QByteArray nome_;       // the new file's name; empty while it has none
  int fd_ = -1;
  int blocco_ = -1;  // the lock on the old file, while held
  off_t scritti_ = 0;
  bool sostituito_ = false;
};

// Writes `byte` as `percorso` whole, through FileIntero.
void ScriviFileIntero(const QString& percorso, const QByteArray& byte,
                      OpzioniFileIntero opzioni = {});
