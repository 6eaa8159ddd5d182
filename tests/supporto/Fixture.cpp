#include "supporto/Fixture.h"

#include <grp.h>
#include <zlib.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QtTest>

#include "dictionary/FileArchivio.h"
#include "search/Forme.h"

#ifdef QUIRLO_CON_FINESTRE
#include "ui/Finestre.h"
#include "ui/MessaggiBox.h"
#include "windows/Modulo1.h"
#include "windows/frmCerca.h"
#include "windows/frmMain.h"
#include "windows/frmModifica.h"
#endif

namespace Fixture {

void InizioProva() {
  Guasti::Azzera();
#ifdef QUIRLO_CON_FINESTRE
  ProvaMsgBox::Attiva(true);
  ImpostaUscitaAllaFine(false);
#endif
}

void FineProva(bool handleDellaProva) {
#ifdef QUIRLO_CON_FINESTRE
  if (Caricata<FrmModifica>()) Scarica(Riferisci<FrmModifica>());
  if (Caricata<FrmCerca>()) Scarica(Riferisci<FrmCerca>());
  if (Caricata<FrmMain>()) Scarica(Riferisci<FrmMain>());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const int caricate = FinestreCaricate();
  const int libero = FileLibero();
#endif
  for (int h = 1; h <= kHandleMassimo; ++h) ChiudiFile(h);
  Guasti::Azzera();
#ifdef QUIRLO_CON_FINESTRE
  QCOMPARE(caricate, 0);
  if (!handleDellaProva) QCOMPARE(libero, 1);
#else
  Q_UNUSED(handleDellaProva);
#endif
}

QByteArray Slot(const Voce& voce) {
  ::Slot s{};
  CodificaVoce(voce, s);
  return QByteArray(reinterpret_cast<const char*>(s.data()), kDimensioneSlot);
}

QByteArray File(const QList<Voce>& voci) {
  QByteArray byte;
  for (const Voce& v : voci) byte += Slot(v);
  return byte;
}

QList<Voce> Dizionario(const QList<Voce>& voci, const QString& autore, int spedite) {
  QList<Voce> tutte{{QStringLiteral("Italiano"), QStringLiteral("Inglese"), autore},
                    {QString::number(spedite < 0 ? voci.size() : spedite), {}, {}},
                    {}};
  tutte += voci;
  return tutte;
}

QList<Voce> DizionarioNumerato(int n) { return Dizionario(Numerate(1, n)); }

QList<Voce> Numerate(int da, int a, bool conNota) {
  QList<Voce> voci;
  voci.reserve(qMax(0, a - da + 1));
  for (int i = da; i <= a; ++i)
    voci.append({QStringLiteral("ita%1").arg(i), QStringLiteral("eng%1").arg(i),
                 conNota ? QStringLiteral("nota%1").arg(i) : QString()});
  return voci;
}

QList<Voce> ConRecord2(const QList<Voce>& voci, const QString& record2) {
  QList<Voce> dizionario = Dizionario(voci);
  dizionario[1].Ita = record2;
  return dizionario;
}

QStringList Contenuto(const QString& cartella) {
  return QDir(cartella).entryList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray TabellaForme(QList<QByteArray> righe) {
  std::sort(righe.begin(), righe.end());
  QByteArray dati;
  for (const QByteArray& r : righe) dati += r + '\n';
  // One index line whose key sorts before every form: the whole data are its block.
  const QByteArray indice = righe.isEmpty() ? QByteArray() : QByteArray("\t0\n");
  return QByteArray(kMagiaTabellaForme) + '\n' + QByteArray::number(indice.size()) + '\n' +
         indice + dati;
}

QByteArray Gzip(const QByteArray& dati, int volte) {
  z_stream zs{};
  deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  QByteArray uscita;
  char buffer[1 << 16];
  for (int i = 0; i < volte; ++i) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dati.constData()));
    zs.avail_in = static_cast<uInt>(dati.size());
    const int flush = i + 1 == volte ? Z_FINISH : Z_NO_FLUSH;
    do {
      zs.next_out = reinterpret_cast<Bytef*>(buffer);
      zs.avail_out = sizeof buffer;
      deflate(&zs, flush);
      uscita.append(buffer, static_cast<qsizetype>(sizeof buffer - zs.avail_out));
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);
  return uscita;
}

QByteArray Leggi(const QString& percorso) {
  QFile f(percorso);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

std::optional<ErroreArchivio> ErroreDi(const std::function<void()>& operazione) {
  try {
    operazione();
  } catch (const ErroreArchivio& e) {
    return e;
  }
  return std::nullopt;
}

void Scrivi(const QString& percorso, const QByteArray& byte) {
  QFile f(percorso);
  QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(percorso));
  QCOMPARE(f.write(byte), byte.size());
}

Cartella::Cartella() : dir_(std::make_unique<QTemporaryDir>()) {
#ifdef QUIRLO_CON_FINESTRE
  Modulo1::Reimposta();
  ImpostaPercorsoApplicazione(dir_->path());
#endif
}

QString Cartella::Percorso(const QString& nome) const { return dir_->filePath(nome); }

void Cartella::ScriviDizionario(const QList<Voce>& voci) const { Scrivi(Percorso(), File(voci)); }

QByteArray Cartella::Dizionario() const { return Leggi(Percorso()); }

PermessiDaUtente::PermessiDaUtente() {
  if (::geteuid() != 0) {
    attivi_ = true;
    return;
  }
  attivi_ = daRipristinare_ = Imposta(false);
}

PermessiDaUtente::~PermessiDaUtente() {
  if (daRipristinare_) Imposta(true);
}

bool PermessiDaUtente::Imposta(bool ignora) {
  __user_cap_header_struct intestazione{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct dati[2]{};
  if (::syscall(SYS_capget, &intestazione, dati) != 0) return false;
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    const unsigned bit = 1u << (cap % 32);
    if (ignora)
      dati[cap / 32].effective |= dati[cap / 32].permitted & bit;
    else
      dati[cap / 32].effective &= ~bit;
  }
  return ::syscall(SYS_capset, &intestazione, dati) == 0;
}

bool Root() { return ::geteuid() == 0; }

void CediA(const QString& percorso) {
  QVERIFY2(::chown(QFile::encodeName(percorso).constData(), kUtenteAltro, kUtenteAltro) == 0,
           qPrintable(percorso));
}

namespace {

// This program copied once into a folder every user can reach: the build
// folder may be out of reach of kUtenteAltro.
QString ProgrammaRaggiungibile() {
  static QTemporaryDir cartella;
  static const QString copia = [] {
    const QString nome = cartella.filePath(QStringLiteral("prova"));
    QFile::copy(QCoreApplication::applicationFilePath(), nome);
    ::chmod(QFile::encodeName(cartella.path()).constData(), 0755);
    ::chmod(QFile::encodeName(nome).constData(), 0755);
    return nome;
  }();
  return copia;
}

}  // namespace

void AvviaFiglio(QProcess& figlio, const QStringList& argomenti,
                 const QProcessEnvironment& ambiente, const QString& cartella, bool altroUtente) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Another user's runtime folder would only draw warnings.
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  env.insert(ambiente);
  figlio.setProcessEnvironment(env);
  figlio.setWorkingDirectory(cartella);
  figlio.setProcessChannelMode(QProcess::MergedChannels);
  const bool cambia = altroUtente && Root();
  if (cambia) {
    figlio.setChildProcessModifier([] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kUtenteAltro) != 0 ||
          ::setuid(kUtenteAltro) != 0)
        ::_exit(125);
    });
  }
  figlio.start(cambia ? ProgrammaRaggiungibile() : QCoreApplication::applicationFilePath(),
               argomenti);
}

Guasto ScritturaFallita(int errore, int ennesima) {
  return {Guasti::Chiamata::Scrittura, errore, -1, ennesima};
}
Guasto ScritturaBreve(int byte, int ennesima) {
  return {Guasti::Chiamata::Scrittura, 0, byte, ennesima};
}
Guasto SalvataggioFallito(int errore, int ennesima) {
  return {Guasti::Chiamata::Sincronizzazione, errore, -1, ennesima};
}
Guasto TroncamentoFallito(int errore) { return {Guasti::Chiamata::Troncamento, errore}; }

void Arma(const QList<Guasto>& guasti) {
  for (const Guasto& g : guasti) {
    if (g.breve >= 0)
      Guasti::ProgrammaScritturaBreve(g.breve, g.ennesima);
    else
      Guasti::Programma(g.chiamata, g.errore, g.ennesima);
  }
}

DiscoPiccolo::DiscoPiccolo(int byte) {
  if (!dir_.isValid()) return;
  const QByteArray opzioni = "size=" + QByteArray::number(byte) + ",mode=0700";
  montato_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                     MS_NOSUID | MS_NODEV, opzioni.constData()) == 0;
}

DiscoPiccolo::~DiscoPiccolo() {
  // Lazily, so that a file a failed test left open cannot keep it mounted.
  if (montato_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

QString DiscoPiccolo::Percorso(const QString& nome) const { return dir_.filePath(nome); }

qint64 DiscoPiccolo::Liberi() const {
  struct statvfs sv {};
  if (::statvfs(QFile::encodeName(dir_.path()).constData(), &sv) != 0) return -1;
  return static_cast<qint64>(sv.f_bavail) * static_cast<qint64>(sv.f_frsize);
}

void DiscoPiccolo::Riempi(qint64 liberi) const {
  QFile riempitivo(Percorso(QStringLiteral("riempitivo")));
  if (!riempitivo.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
  const QByteArray blocco(qMax<qint64>(Liberi() - liberi, 0), 'r');
  riempitivo.write(blocco);
}

}  // namespace Fixture

char* toString(ErroreArchivio::Causa causa) {
  using C = ErroreArchivio::Causa;
  switch (causa) {
    case C::Altra:
      return qstrdup("Altra");
    case C::NonTrovato:
      return qstrdup("NonTrovato");
    case C::AccessoNegato:
      return qstrdup("AccessoNegato");
    case C::SolaLettura:
      return qstrdup("SolaLettura");
    case C::DiscoPieno:
      return qstrdup("DiscoPieno");
    case C::ErroreDisco:
      return qstrdup("ErroreDisco");
    case C::InUso:
      return qstrdup("InUso");
    case C::TroppiFileAperti:
      return qstrdup("TroppiFileAperti");
    case C::NonUnFile:
      return qstrdup("NonUnFile");
    case C::TroppoGrande:
      return qstrdup("TroppoGrande");
    case C::Danneggiato:
      return qstrdup("Danneggiato");
    case C::TroppiRecord:
      return qstrdup("TroppiRecord");
    case C::Pieno:
      return qstrdup("Pieno");
    case C::TroppoLungo:
      return qstrdup("TroppoLungo");
    case C::NonRappresentabile:
      return qstrdup("NonRappresentabile");
    case C::Sostituito:
      return qstrdup("Sostituito");
    case C::Accorciato:
      return qstrdup("Accorciato");
    case C::TipoSbagliato:
      return qstrdup("TipoSbagliato");
    case C::DatiNonValidi:
      return qstrdup("DatiNonValidi");
    case C::NonConsentito:
      return qstrdup("NonConsentito");
    case C::NumeroNonValido:
      return qstrdup("NumeroNonValido");
    case C::Interno:
      return qstrdup("Interno");
  }
  return qstrdup(QByteArray::number(static_cast<int>(causa)).constData());
}

char* toString(const std::optional<ErroreArchivio::Causa>& causa) {
  return causa ? toString(*causa) : qstrdup("nessuna");
}
