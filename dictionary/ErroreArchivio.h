#pragma once

#include <QString>
#include <stdexcept>

// A file operation that could not be carried out. The message is written for
// the user (Italian, names the file and the problem); no layer in between
// handles it, the window services show it at the edge of the window event.
class ErroreArchivio : public std::runtime_error {
 public:
  // What a caller may have to act on, beyond telling the user.
  enum class Causa {
    Altra,
    // The file at the handle's path is no longer the file the handle has open.
    FileSostituito,
  };
  explicit ErroreArchivio(const QString& messaggio, Causa causa = Causa::Altra)
      : std::runtime_error(messaggio.toStdString()), messaggio_(messaggio), causa_(causa) {}
  const QString& Messaggio() const { return messaggio_; }
  Causa Motivo() const { return causa_; }

 private:
  QString messaggio_;
  Causa causa_;
};
