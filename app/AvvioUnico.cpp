#include "app/AvvioUnico.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

bool Prova(std::unique_ptr<QLockFile>& blocco, const QString& percorso) {
  blocco = std::make_unique<QLockFile>(percorso);
  // A lock is never considered stale by age: the run that holds it may last
  // for days. A dead holder is still detected through its process id.
  blocco->setStaleLockTime(0);
  return blocco->tryLock(0);
}

}  // namespace

AvvioUnico::AvvioUnico(const QString& cartellaProgramma) {
  const QString cartella = QFileInfo(cartellaProgramma).absoluteFilePath();
  acquisito_ = Prova(blocco_, QDir(cartella).filePath(QStringLiteral("quirlo.lock")));
  if (!acquisito_ && blocco_->error() != QLockFile::LockFailedError) {
    // The program's folder may be read-only while the dictionary in it is
    // writable: lock in the temporary folder instead, keyed by the folder.
    const QByteArray chiave =
        QCryptographicHash::hash(QFile::encodeName(cartella), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    acquisito_ = Prova(
        blocco_, QDir(QDir::tempPath())
                     .filePath(QStringLiteral("quirlo-%1.lock").arg(QString::fromLatin1(chiave))));
  }
  if (!acquisito_)
    messaggio_ = blocco_->error() == QLockFile::LockFailedError
                     ? QStringLiteral("Quirlo è già in esecuzione: usate la finestra già aperta.")
                     : QStringLiteral(
                           "Quirlo non può controllare se è già in esecuzione "
                           "(impossibile creare il file di blocco in «%1»).")
                           .arg(QDir::toNativeSeparators(cartella));
}
