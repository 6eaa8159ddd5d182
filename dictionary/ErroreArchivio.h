#pragma once

#include <QString>
#include <stdexcept>

// A file operation that could not be carried out. The message is written for
// the user (Italian, names the file and the problem); no layer in between
// handles it, the window services show it at the edge of the window event.
class ErroreArchivio : public std::runtime_error {
 public:
  explicit ErroreArchivio(const QString& messaggio)
      : std::runtime_error(messaggio.toStdString()), messaggio_(messaggio) {}
  const QString& Messaggio() const { return messaggio_; }

 private:
  QString messaggio_;
};
