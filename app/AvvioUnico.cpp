#include "app/AvvioUnico.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>

#include "windows/frmMain.h"
#include "dictionary/CartellaProgramma.h"
#include "dictionary/FileArchivio.h"
#include "windows/Modulo1.h"
#include "ui/Finestre.h"
#include "ui/MessaggiBox.h"

namespace {

// The lock the dictionary's replacement moves: the last one taken.
AvvioUnico* attivo = nullptr;

}  // namespace

// The lock is flock(2) on the dictionary file itself, held on a descriptor
// kept open for the whole run. Why the file and not a lock file beside it or
// in the temporary folder:
// - it is keyed on the file, not on a name: links, linked folders and hard
//   links to one dictionary all meet at one lock, whoever runs the program;
// - the system drops it when the holder ends, even by a crash or a kill, so
//   it cannot go stale, and there is no file that another user could own,
//   leave behind, pre-create or have cleaned away while a copy runs;
// - reading the file is enough to take it, and a user who cannot read the
//   dictionary cannot use it anyway.
// The program folder is locked the same way: while the dictionary is missing
// and this user cannot create it, the folder is where a copy run by a user
// who can create it meets this one.
// flock and not fcntl locks: these are dropped as soon as the process closes
// any descriptor of the file, and the windows open and close it all the time.
AvvioUnico::AvvioUnico(const QString& cartellaProgramma) {
  const QString percorso =
      QDir(cartellaProgramma).absoluteFilePath(QString::fromLatin1(kNomeArchivio));
  cartella_ =
      ::open(QFile::encodeName(cartellaProgramma).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (cartella_ >= 0 && !Blocca(cartella_, cartellaProgramma)) return;
  const QByteArray nome = QFile::encodeName(percorso);
  // Non-blocking, so that a FIFO in the dictionary's place cannot hang the start.
  const int lettura = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  file_ = ::open(nome.constData(), lettura);
  if (file_ < 0 && errno == ENOENT) {
    // Created now, as the main window's load would at once, so that copies
    // reaching it through other folders find a file to meet at. With O_EXCL a
    // link to a missing file is not followed: the main window refuses it.
    file_ = ::open(nome.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0644);
    // Its name made durable at once; a flush that fails is told by the first
    // save, which flushes the folder again before it reports success.
    if (file_ >= 0) SalvaCartellaDi(percorso);
    if (file_ < 0 && errno == EEXIST) file_ = ::open(nome.constData(), lettura);
  }
  struct stat st {};
  if (file_ >= 0 && (::fstat(file_, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(file_);
    file_ = -1;
  }
  // No dictionary this program could open has nothing to write through: the
  // main window names the problem.
  acquisito_ = file_ < 0 || Blocca(file_, percorso);
  if (!acquisito_) return;
  attivo = this;
  AlRiaprireArchivio = [this](const QString& dizionario) {
    return SeguiDizionario(dizionario);
  };
}

bool AvvioUnico::Blocca(int fd, const QString& percorso) {
  int esito = 0;
  do {
    esito = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (esito != 0 && errno == EINTR);
  if (esito == 0) return true;
  const int err = errno;
  messaggio_ = err == EWOULDBLOCK
                   ? QStringLiteral("Quirlo è già in esecuzione: usate la finestra già aperta.")
                   : QStringLiteral(
                         "Quirlo non può controllare se è già in esecuzione "
                         "(impossibile bloccare «%1»: %2).")
                         .arg(QDir::toNativeSeparators(percorso), DescriviErrno(err));
  return false;
}

AvvioUnico::~AvvioUnico() {
  for (int fd : {file_, cartella_})
    if (fd >= 0) ::close(fd);
  if (attivo != this) return;
  attivo = nullptr;
  AlRiaprireArchivio = nullptr;
}

QString AvvioUnico::SeguiDizionario(const QString& percorso) {
  const int fd =
      ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && Blocca(fd, percorso)) {
    if (file_ >= 0) ::close(file_);
    file_ = fd;
    return {};
  }
  if (fd >= 0) ::close(fd);
  return messaggio_.startsWith(QStringLiteral("Quirlo è già in esecuzione"))
             ? QStringLiteral(
                   "Un'altra copia di Quirlo sta già usando il nuovo file: chiudete "
                   "questa e usate l'altra.")
             : QStringLiteral("Quirlo non può impedire che un'altra copia apra il nuovo file.");
}

std::unique_ptr<AvvioUnico> AvviaProgramma() {
  auto blocco = std::make_unique<AvvioUnico>(PercorsoApplicazione());
  if (!blocco->Acquisito()) {
    // Also for whoever started it from a terminal, where no window may show.
    std::fprintf(stderr, "%s\n", blocco->Messaggio().toLocal8Bit().constData());
    std::fflush(stderr);
    MsgBox(blocco->Messaggio(), vbOKOnly | vbExclamation);
    return nullptr;
  }
  Mostra(Riferisci<FrmMain>());
  return blocco;
}
