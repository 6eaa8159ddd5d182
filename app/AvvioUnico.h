#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// Held for the whole run, so that a second copy of the program does not count
// the same dictionary and append over the first copy's new entries. A copy
// that crashed leaves a stale lock, which the next start takes over.
class AvvioUnico {
 public:
  explicit AvvioUnico(const QString& cartellaProgramma);
  // Where the lock of the dictionary in `cartellaProgramma` is kept.
  static QString PercorsoBlocco(const QString& cartellaProgramma);
  bool Acquisito() const { return acquisito_; }
  // Why the lock was not taken, for the user.
  QString Messaggio() const { return messaggio_; }

 private:
  std::unique_ptr<QLockFile> blocco_;
  bool acquisito_ = false;
  QString messaggio_;
};
