#include "app/AvvioUnico.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include "dictionary/FileArchivio.h"

namespace {

// The dictionary as the system finds it, links resolved, so that every way
// of reaching one file gives one path; for a file not there yet, its
// folder's resolved path and its name.
QString PercorsoDizionario(const QString& cartellaProgramma) {
  const QFileInfo info(
      BersaglioFinale(QDir(cartellaProgramma).absoluteFilePath(QStringLiteral("quirlo.dat"))));
  if (const QString canonico = info.canonicalFilePath(); !canonico.isEmpty()) return canonico;
  const QString cartella = QFileInfo(info.absolutePath()).canonicalFilePath();
  return QDir(cartella.isEmpty() ? info.absolutePath() : cartella).filePath(info.fileName());
}

}  // namespace

QString AvvioUnico::PercorsoBlocco(const QString& cartellaProgramma) {
  // In the temporary folder every user can reach, so that copies run by
  // different users, or from different folders, meet at one lock.
  const QByteArray chiave =
      QCryptographicHash::hash(QFile::encodeName(PercorsoDizionario(cartellaProgramma)),
                               QCryptographicHash::Sha1)
          .toHex()
          .left(16);
  return QDir(QDir::tempPath())
      .filePath(QStringLiteral("quirlo-%1.lock").arg(QString::fromLatin1(chiave)));
}

AvvioUnico::AvvioUnico(const QString& cartellaProgramma) {
  const QString percorso = PercorsoBlocco(cartellaProgramma);
  blocco_ = std::make_unique<QLockFile>(percorso);
  // A lock is never considered stale by age: the run that holds it may last
  // for days. A dead holder is still detected through its process id.
  blocco_->setStaleLockTime(0);
  acquisito_ = blocco_->tryLock(0);
  if (!acquisito_)
    messaggio_ = blocco_->error() == QLockFile::LockFailedError
                     ? QStringLiteral("Quirlo è già in esecuzione: usate la finestra già aperta.")
                     : QStringLiteral(
                           "Quirlo non può controllare se è già in esecuzione "
                           "(impossibile creare il file di blocco «%1»).")
                           .arg(QDir::toNativeSeparators(percorso));
}
