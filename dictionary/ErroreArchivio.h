#pragma once

#include <QString>
#include <cerrno>
#include <stdexcept>

// A file operation that could not be carried out. The message is written for
// the user (Italian, names the file and the problem); no layer in between
// handles it, the window services show it at the edge of the window event.
// The reason is for the code: callers and tests decide on it, never on the
// wording, which may change.
class ErroreArchivio : public std::runtime_error {
 public:
  enum class Causa {
    Altra,               // none of those below, or the system gave no reason we tell apart
    NonTrovato,          // the file, its folder or a link's target does not exist
    AccessoNegato,       // the system refused access (EACCES, EPERM)
    SolaLettura,         // the disk or the file may only be read
    DiscoPieno,          // no space left, or the disk took only part of the data
    ErroreDisco,         // the disk failed to read or write (EIO)
    InUso,               // another program, or a running Quirlo, holds the file
    TroppiFileAperti,    // no handle or descriptor left to open one more file
    NonUnFile,           // a folder or a device where a regular file should be
    TroppoGrande,        // a file larger than the program reads or the system allows
    Danneggiato,         // bytes the record format does not allow, or a file cut short
    TroppiRecord,        // more records than a dictionary may hold
    Pieno,               // the dictionary already holds the most records it may
    TroppoLungo,         // a record's texts do not fit its 122 bytes
    NonRappresentabile,  // a character the file's code page cannot hold
    // The file at the handle's path is no longer the file the handle has
    // open: replaced, moved or deleted by another program.
    Sostituito,
    Accorciato,       // another program cut records off the end of the file
    TipoSbagliato,    // not the kind of file the operation takes (not a dictionary…)
    DatiNonValidi,    // a text input with lines that cannot be read as entries
    NonConsentito,    // the action does not apply in the program's present state
    NumeroNonValido,  // a record number below 1
    Interno,          // the program asked for something it never should
  };
  ErroreArchivio(const QString& messaggio, Causa causa)
      : std::runtime_error(messaggio.toStdString()), messaggio_(messaggio), causa_(causa) {}
  const QString& Messaggio() const { return messaggio_; }
  Causa Motivo() const { return causa_; }

  // The reason behind a system call's errno.
  static Causa DaErrno(int err) {
    switch (err) {
      case ENOENT:
      case ENOTDIR:
        return Causa::NonTrovato;
      case EACCES:
      case EPERM:
        return Causa::AccessoNegato;
      case EROFS:
        return Causa::SolaLettura;
      case ENOSPC:
      case EDQUOT:
        return Causa::DiscoPieno;
      case EIO:
        return Causa::ErroreDisco;
      case ETXTBSY:
      case EBUSY:
      case EWOULDBLOCK:
        return Causa::InUso;
      case EMFILE:
      case ENFILE:
        return Causa::TroppiFileAperti;
      case EISDIR:
        return Causa::NonUnFile;
      case EFBIG:
      case EOVERFLOW:
        return Causa::TroppoGrande;
      default:
        return Causa::Altra;
    }
  }

 private:
  QString messaggio_;
  Causa causa_;
};
