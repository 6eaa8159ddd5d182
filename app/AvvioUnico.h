#pragma once

#include <QString>
#include <memory>

// Held for the whole run, so that a second copy of the program does not count
// the same dictionary and append over the first copy's new entries. The lock
// goes with the process that holds it, however that process ends: nothing is
// left behind that could block a later start.
class AvvioUnico {
 public:
  explicit AvvioUnico(const QString& cartellaProgramma);
  ~AvvioUnico();
  AvvioUnico(const AvvioUnico&) = delete;
  AvvioUnico& operator=(const AvvioUnico&) = delete;
  // False only when another copy works on the same dictionary. A dictionary
  // that cannot be opened at all takes no lock and is no reason to refuse the
  // start: the main window then tells the user what is wrong with it.
  bool Acquisito() const { return acquisito_; }
  // Why the lock was not taken, for the user.
  QString Messaggio() const { return messaggio_; }

  // Another program put a new file at the dictionary's path: the lock moves
  // to it, so that a second copy started now meets it there. Returns what to
  // tell the user when it cannot: the old file's lock is then kept.
  QString SeguiDizionario(const QString& percorso);

 private:
  // Takes the lock on `fd`; false, with the message set, when it is not taken.
  bool Blocca(int fd, const QString& percorso);
  int cartella_ = -1;
  int file_ = -1;
  bool acquisito_ = false;
  QString messaggio_;
};

// What the program does once the application exists: takes the lock of the
// dictionary in the program's folder and shows the main window. While the
// lock lives, it follows the dictionary when it is replaced on disk. Null, after
// telling the user, when another copy already works on that dictionary;
// otherwise the lock, to be held until the program ends.
std::unique_ptr<AvvioUnico> AvviaProgramma();
