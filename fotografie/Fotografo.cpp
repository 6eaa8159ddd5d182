// quirlo-fotografo: makes the pictures of the user's guide and of the README
// from the real windows. It starts them as the program does, on a copy of a
// fixed sample dictionary in a temporary folder, drives them with real key
// presses and mouse clicks to each state and grabs each window offscreen.
//
//   quirlo-fotografo --esempio ESEMPIO.tsv [--distribuito DIZIONARIO] [--forme TABELLA] CARTELLA
//
// A dictionary is a .dat file, copied, or a text source, built as
// `quirlo-tool build` does. Exit status 0 when every picture was written.

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHash>
#include <QImageWriter>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>

#include "windows/frmAbout.h"
#include "windows/frmMain.h"
#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"
#include "dictionary/Guasti.h"
#include "windows/Modulo1.h"
#include "windows/frmModifica.h"
#include "search/Forme.h"
#include "windows/frmCerca.h"
#include "tools/comandi/Build.h"
#include "ui/Finestre.h"

namespace {

// Pause between two steps, so that what a step set off (a window shown, a
// deferred selection) has happened before the next one looks.
constexpr int kPausaMs = 20;
constexpr int kLimiteMs = 30000;
// Longest a step may take that is not meant to open a modal window: past it,
// one has opened where none was expected, and waits for an answer.
constexpr int kBloccoMs = 3000;
constexpr int kAltezzaBarra = 24;
// The program folder seen from the scenario's own current folder: the
// messages that name the dictionary show this short path, the same in every run.
const QString kCartellaProgramma = QStringLiteral("quirlo");

// A step that found the windows in another state than the picture needs.
struct Fallimento {
  QString motivo;
};

[[noreturn]] void Fallisci(const QString& motivo) { throw Fallimento{motivo}; }

void Verifica(bool condizione, const QString& motivo) {
  if (!condizione) Fallisci(motivo);
}

void Scrivi(std::FILE* dove, const QString& testo) {
  std::fputs((testo + QLatin1Char('\n')).toUtf8().constData(), dove);
}

// --- Pictures ------------------------------------------------------------------

// The window with a plain caption bar above it: offscreen windows have no
// frame, and the caption tells the reader which window and state this is.
QImage ConBarraTitolo(const QImage& corpo, const QString& titolo, const QIcon& icona) {
  QImage immagine(corpo.width() + 2, corpo.height() + kAltezzaBarra + 1, QImage::Format_RGB32);
  immagine.fill(QColor(0x45, 0x52, 0x66));
  QPainter pittore(&immagine);
  pittore.drawImage(1, kAltezzaBarra, corpo);
  icona.paint(&pittore, QRect(5, 4, 16, 16));
  QFont carattere = QApplication::font();
  carattere.setBold(true);
  pittore.setFont(carattere);
  pittore.setPen(Qt::white);
  const QRect spazio(26, 0, immagine.width() - 30, kAltezzaBarra);
  pittore.drawText(spazio, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(carattere).elidedText(titolo, Qt::ElideRight, spazio.width()));
  return immagine;
}

// The picture in an 8-bit palette of its most frequent colours: with 256 or
// fewer every colour is kept exactly; past that the rarest ones, in
// anti-aliased edges, go to the nearest colour kept.
QImage InTavolozza(const QImage& originale) {
  const QImage immagine = originale.convertToFormat(QImage::Format_RGB32);
  QHash<QRgb, qsizetype> frequenze;
  for (int y = 0; y < immagine.height(); ++y) {
    const auto* riga = reinterpret_cast<const QRgb*>(immagine.constScanLine(y));
    for (int x = 0; x < immagine.width(); ++x) ++frequenze[riga[x]];
  }
  QList<QRgb> colori = frequenze.keys();
  // Ties broken by the colour itself, so that the palette is the same every run.
  std::sort(colori.begin(), colori.end(), [&](QRgb a, QRgb b) {
    return frequenze[a] != frequenze[b] ? frequenze[a] > frequenze[b] : a < b;
  });
  colori.resize(qMin<qsizetype>(colori.size(), 256));
  return immagine.convertToFormat(QImage::Format_Indexed8, colori, Qt::ThresholdDither);
}

class Fotografo {
 public:
  explicit Fotografo(const QString& cartella) : cartella_(cartella) {}

  // Grabs `finestra` with its caption as "<nome>.png", in an 8-bit palette.
  void Fotografa(QWidget& finestra, const QString& nome) {
    AttendiAttiva(finestra, nome);
    Salva(ConBarraTitolo(finestra.grab().toImage(), finestra.windowTitle(), finestra.windowIcon()),
          nome);
  }

  // As Fotografa, with the popup menu `menu` drawn where it stands over the
  // window: offscreen, a popup is a window of its own, which no grab of the
  // window under it shows. The menu must lie within the window.
  void FotografaConMenu(QWidget& finestra, QWidget& menu, const QString& nome) {
    AttendiAttiva(finestra, nome);
    QImage corpo = finestra.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint dove = menu.mapToGlobal(QPoint(0, 0)) - finestra.mapToGlobal(QPoint(0, 0));
    const QImage tendina = menu.grab().toImage();
    Verifica(corpo.rect().contains(QRect(dove, tendina.size())),
             QStringLiteral("%1: il menu esce dalla finestra").arg(nome));
    QPainter(&corpo).drawImage(dove, tendina);
    Salva(ConBarraTitolo(corpo, finestra.windowTitle(), finestra.windowIcon()), nome);
  }

  QStringList Scattate() const { return scattate_; }

 private:
  // The platform activates a window some time after it is shown, and only
  // the active window draws its focus.
  static void AttendiAttiva(QWidget& finestra, const QString& nome) {
    Verifica(QTest::qWaitFor([&] { return finestra.isActiveWindow(); }),
             QStringLiteral("%1: la finestra non è diventata attiva").arg(nome));
  }

  void Salva(const QImage& immagine, const QString& nome) {
    const QString percorso = QDir(cartella_).filePath(nome + QStringLiteral(".png"));
    QImageWriter scrittore(percorso, "png");
    scrittore.setQuality(0);  // the smallest file: zlib at its highest level
    if (!scrittore.write(InTavolozza(immagine)))
      Fallisci(QStringLiteral("%1: %2").arg(percorso, scrittore.errorString()));
    scattate_ << nome;
  }

  QString cartella_;
  QStringList scattate_;
};

// --- Driving the windows ---------------------------------------------------------

// Window F, which must be loaded already: a step never loads a window by looking.
template <class F>
F& Aperta() {
  Verifica(Caricata<F>(), QStringLiteral("la finestra %1 non è aperta")
                              .arg(QString::fromLatin1(F::staticMetaObject.className())));
  return Riferisci<F>();
}

void Clic(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// Replaces the text of a box by typing, as a user does after selecting it all.
void Digita(QWidget* casella, const QString& testo) {
  Clic(casella);
  // What the click set off (the editor selects a note once it has the focus)
  // happens before the first key, as between a user's click and typing.
  QCoreApplication::processEvents();
  QTest::keyClick(casella, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(casella, Qt::Key_Backspace);
  QTest::keyClicks(casella, testo);
}

void Cerca(FrmCerca& cerca, const QString& termine, bool itaIng) {
  Clic(itaIng ? cerca.optItaIng : cerca.optIngIta);
  Digita(cerca.txtCerca, termine);
  QTest::keyClick(cerca.txtCerca, Qt::Key_Return);
}

// Clicks, or double-clicks, the row of the result list that reads `testo`.
void ClicRiga(FrmCerca& cerca, const QString& testo, bool doppio) {
  const QList<QListWidgetItem*> righe = cerca.lstTrad->findItems(testo, Qt::MatchExactly);
  Verifica(righe.size() == 1, QStringLiteral("nessuna riga «%1» tra i risultati").arg(testo));
  const QPoint punto = cerca.lstTrad->visualItemRect(righe.first()).center();
  QWidget* area = cerca.lstTrad->viewport();
  QTest::mouseClick(area, Qt::LeftButton, {}, punto);
  if (doppio) {
    QTest::mouseDClick(area, Qt::LeftButton, {}, punto);
    QTest::mouseRelease(area, Qt::LeftButton, {}, punto);
  }
}

// The message box on screen, which must say `atteso`.
QMessageBox& Messaggio(const QString& atteso) {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  Verifica(box, QStringLiteral("nessun messaggio aperto, invece di «%1»").arg(atteso));
  Verifica(box->text().contains(atteso),
           QStringLiteral("il messaggio dice «%1», invece di «%2»").arg(box->text(), atteso));
  return *box;
}

// While it lives, root's right to pass over file permissions is off, so that a
// file without write permission is one for this process too. Nothing to do
// for any other user.
class PermessiDaUtente {
 public:
  PermessiDaUtente() { tolti_ = ::geteuid() == 0 && Scavalca(false); }
  ~PermessiDaUtente() {
    if (tolti_) Scavalca(true);
  }
  PermessiDaUtente(const PermessiDaUtente&) = delete;
  PermessiDaUtente& operator=(const PermessiDaUtente&) = delete;

 private:
  // Turns the capabilities that pass over permissions on or off in the
  // effective set; on only as far as the permitted set allows.
  static bool Scavalca(bool si) {
    __user_cap_header_struct intestazione{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct insiemi[2]{};
    if (::syscall(SYS_capget, &intestazione, insiemi) != 0) return false;
    for (const int capacita : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
      __user_cap_data_struct& insieme = insiemi[capacita / 32];
      const unsigned bit = 1u << (capacita % 32);
      insieme.effective =
          si ? insieme.effective | (insieme.permitted & bit) : insieme.effective & ~bit;
    }
    return ::syscall(SYS_capset, &intestazione, insiemi) == 0;
  }
  bool tolti_ = false;
};

// --- Scenarios -------------------------------------------------------------------

// A dictionary file made from `sorgente`: a .dat file copied, a text source built.
void PreparaDizionario(const QString& sorgente, const QString& destinazione) {
  if (sorgente.endsWith(QStringLiteral(".dat"))) {
    Verifica(QFile::copy(sorgente, destinazione),
             QStringLiteral("impossibile copiare «%1»").arg(sorgente));
    return;
  }
  try {
    const Esito esito = Costruisci({sorgente}, destinazione, OpzioniCostruzione{});
    Verifica(esito.stato == 0, esito.messaggi.join(QLatin1Char('\n')));
  } catch (const ErroreArchivio& errore) {
    Fallisci(errore.Messaggio());
  }
}

void ModificaFile(const QString& percorso, const std::function<void(QByteArray&)>& modifica) {
  QFile file(percorso);
  Verifica(file.open(QIODevice::ReadOnly),
           QStringLiteral("impossibile leggere «%1»").arg(percorso));
  QByteArray byte = file.readAll();
  file.close();
  modifica(byte);
  Verifica(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(byte) == byte.size(),
           QStringLiteral("impossibile scrivere «%1»").arg(percorso));
}

class Regia : public QObject {
 public:
  Regia(const QString& cartella, const QString& esempio, const QString& distribuito,
        const QString& forme)
      : foto_(cartella), esempio_(esempio), distribuito_(distribuito), forme_(forme) {
    bloccato_.setSingleShot(true);
    bloccato_.setInterval(kBloccoMs);
    connect(&bloccato_, &QTimer::timeout, this, [this] {
      QWidget* modale = QApplication::activeModalWidget();
      auto* box = qobject_cast<QMessageBox*>(modale);
      Scrivi(stderr, QStringLiteral("quirlo-fotografo, passo %1: resta fermo sulla finestra «%2»")
                         .arg(indice_)
                         .arg(box      ? box->text()
                              : modale ? modale->windowTitle()
                                       : QString()));
      Ferma();
    });
  }

  // Runs every step inside the program's event loop; 0 when all went through.
  int Esegui() {
    Programma();
    Pianifica();
    QTimer::singleShot(kLimiteMs, this, [this] {
      Scrivi(stderr, QStringLiteral("quirlo-fotografo: tempo scaduto al passo %1").arg(indice_));
      Ferma();
    });
    return QApplication::exec();
  }

  QStringList Scattate() const { return foto_.Scattate(); }

 private:
  struct Tappa {
    std::function<void()> lavoro;
    bool modale;
  };

  void Passo(std::function<void()> lavoro) { passi_.append({std::move(lavoro), false}); }
  // A step that opens a modal window: it returns only once the window has
  // closed, so the steps after it run inside the window's event loop.
  void PassoModale(std::function<void()> lavoro) { passi_.append({std::move(lavoro), true}); }

  void Pianifica() {
    QTimer::singleShot(kPausaMs, this, [this] { Prossima(); });
  }

  void Prossima() {
    if (fermata_) return;
    if (indice_ == passi_.size()) {
      QCoreApplication::exit(0);
      return;
    }
    const Tappa tappa = passi_.at(indice_++);
    if (tappa.modale)
      Pianifica();
    else
      bloccato_.start();
    try {
      tappa.lavoro();
    } catch (const Fallimento& f) {
      Scrivi(stderr, QStringLiteral("quirlo-fotografo, passo %1: %2").arg(indice_).arg(f.motivo));
      Ferma();
    }
    if (!tappa.modale) bloccato_.stop();
    if (!tappa.modale && !fermata_) Pianifica();
  }

  void Ferma() {
    fermata_ = true;
    QCoreApplication::exit(1);  // every event loop, the modal ones too
  }

  template <class F>
  void Foto(const QString& nome) {
    Passo([this, nome] { foto_.Fotografa(Aperta<F>(), nome); });
  }

  // A fresh run of the program on its own copy of `sorgente`, with
  // `prepara` applied to the file; the main window shown as main.cpp shows
  // it (no single-instance lock: each run has a folder of its own). Its Load
  // may stop on a message first.
  void Avvia(const QString& sorgente,
             const std::function<void(const QString&)>& prepara = nullptr) {
    PassoModale([this, sorgente, prepara] {
      scenario_ = std::make_unique<QTemporaryDir>();
      Verifica(scenario_->isValid() && QDir::setCurrent(scenario_->path()) &&
                   QDir().mkdir(kCartellaProgramma),
               QStringLiteral("impossibile preparare una cartella temporanea"));
      const QString dizionario = kCartellaProgramma + QStringLiteral("/quirlo.dat");
      PreparaDizionario(sorgente, dizionario);
      if (!forme_.isEmpty())
        Verifica(QFile::copy(forme_, kCartellaProgramma + u'/' + QString::fromLatin1(kNomeTabellaForme)),
                 QStringLiteral("impossibile copiare «%1»").arg(forme_));
      if (prepara) prepara(dizionario);
      Modulo1::Reimposta();
      ImpostaPercorsoApplicazione(kCartellaProgramma);
      Mostra(Riferisci<FrmMain>());
    });
  }

  void Chiudi() {
    Passo([this] {
      Scarica(Aperta<FrmMain>());
      QDir::setCurrent(QDir::tempPath());
      scenario_.reset();
    });
  }

  // Grabs the message box on screen, then answers it with `risposta`.
  void FotoMessaggio(const QString& nome, const QString& atteso,
                     QMessageBox::StandardButton risposta = QMessageBox::Ok) {
    Passo([this, nome, atteso, risposta] {
      QMessageBox& box = Messaggio(atteso);
      foto_.Fotografa(box, nome);
      Clic(box.button(risposta));
    });
  }

  // The editor opened for adding from the main window and saved; the file
  // cannot take the entry, and the message is grabbed as `nome`.
  void AggiuntaRifiutata(const QString& nome, const QString& atteso) {
    PassoModale([] { Clic(Aperta<FrmMain>().cmdAdd); });
    Passo([] { Digita(Aperta<FrmModifica>().txtIta, QStringLiteral("gatto")); });
    Passo([] { Digita(Aperta<FrmModifica>().txtIng, QStringLiteral("cat")); });
    PassoModale([] { QTest::keyClick(Aperta<FrmModifica>().txtIng, Qt::Key_Return); });
    FotoMessaggio(nome, atteso);
    Passo([] { Clic(Aperta<FrmModifica>().cmdAnnulla); });
  }

  void Programma() {
    // The sample: each window and the common messages, in the order of a
    // first session with the program.
    Avvia(esempio_);
    Foto<FrmMain>(QStringLiteral("principale"));
    PassoModale([] { Clic(Aperta<FrmMain>().cmdExport); });
    FotoMessaggio(QStringLiteral("esporta-niente"), QStringLiteral("Nessuna voce"));
    Passo([] { Clic(Aperta<FrmMain>().cmdInfo); });
    Foto<FrmAbout>(QStringLiteral("informazioni"));
    Passo([] { QTest::keyClick(&Aperta<FrmAbout>(), Qt::Key_Escape); });

    PassoModale([] { Clic(Aperta<FrmMain>().cmdAdd); });
    Passo([] { Digita(Aperta<FrmModifica>().txtIta, QStringLiteral("gatto")); });
    Passo([] { Digita(Aperta<FrmModifica>().txtIng, QStringLiteral("cat")); });
    Passo([] {
      Digita(Aperta<FrmModifica>().txtNota, QStringLiteral("il verso del gatto: miao = meow"));
    });
    Foto<FrmModifica>(QStringLiteral("aggiungi"));
    Passo([] { Clic(Aperta<FrmModifica>().cmdAggiorna); });

    Passo([] { Clic(Aperta<FrmMain>().cmdCerca); });
    Passo([] {
      FrmCerca& cerca = Aperta<FrmCerca>();
      Cerca(cerca, QStringLiteral("casa"), true);
      Verifica(cerca.lstTrad->count() == 3, QStringLiteral("«casa» non ha 3 traduzioni"));
    });
    Foto<FrmCerca>(QStringLiteral("cerca-ita-ing"));
    Passo([] {
      FrmCerca& cerca = Aperta<FrmCerca>();
      Cerca(cerca, QStringLiteral("room"), false);
      Verifica(cerca.lstTrad->count() == 3, QStringLiteral("«room» non ha 3 traduzioni"));
    });
    Foto<FrmCerca>(QStringLiteral("cerca-ing-ita"));
    Passo([] {
      FrmCerca& cerca = Aperta<FrmCerca>();
      ClicRiga(cerca, QStringLiteral("camera"), false);
      Verifica(cerca.lblNota->Caption().startsWith(QStringLiteral("falso amico")),
               QStringLiteral("la nota di «camera» non è visibile"));
    });
    Foto<FrmCerca>(QStringLiteral("nota"));

    Passo([] {
      FrmCerca& cerca = Aperta<FrmCerca>();
      Cerca(cerca, QStringLiteral("finestra"), true);
      ClicRiga(cerca, QStringLiteral("windw"), true);
      Verifica(Aperta<FrmModifica>().txtIng->text() == QStringLiteral("windw"),
               QStringLiteral("l'editor non mostra la voce scelta"));
    });
    Passo([] { Digita(Aperta<FrmModifica>().txtIng, QStringLiteral("window")); });
    Foto<FrmModifica>(QStringLiteral("modifica"));
    Passo([] { QTest::keyClick(Aperta<FrmModifica>().txtIng, Qt::Key_Return); });
    Passo([] { Aperta<FrmCerca>().close(); });  // as its close box does

    Passo([] { Clic(Aperta<FrmMain>().cmdCercaAggiungi); });
    PassoModale([] { Cerca(Aperta<FrmCerca>(), QStringLiteral("ombrello"), true); });
    FotoMessaggio(QStringLiteral("cerca-aggiungi-domanda"), QStringLiteral("'ombrello'"),
                  QMessageBox::Yes);
    Passo([] { Digita(Aperta<FrmModifica>().txtIng, QStringLiteral("umbrella")); });
    Foto<FrmModifica>(QStringLiteral("cerca-aggiungi"));
    Passo([] { QTest::keyClick(Aperta<FrmModifica>().txtIng, Qt::Key_Return); });
    Passo([] { Aperta<FrmCerca>().close(); });
    PassoModale([] { Clic(Aperta<FrmMain>().cmdExport); });
    FotoMessaggio(QStringLiteral("esporta-fatto"),
                  QStringLiteral("Esportazione di 2 termini completata"));
    Chiudi();

    // A search that finds nothing, and what it suggests instead.
    if (!forme_.isEmpty()) {
      Avvia(esempio_);
      Passo([] { Clic(Aperta<FrmMain>().cmdCerca); });
      Passo([] {
        FrmCerca& cerca = Aperta<FrmCerca>();
        Cerca(cerca, QStringLiteral("case"), true);
        Verifica(cerca.lstSuggerimenti->isVisible() && cerca.lstSuggerimenti->count() > 0 &&
                     cerca.lstSuggerimenti->item(0)->text().startsWith(QStringLiteral("«casa»")),
                 QStringLiteral("«case» non suggerisce «casa»"));
      });
      Foto<FrmCerca>(QStringLiteral("suggerimenti"));
      Passo([] { Aperta<FrmCerca>().close(); });
      Chiudi();
    }

    // A damaged record: told at start.
    Avvia(esempio_, [](const QString& dizionario) {
      ModificaFile(dizionario, [](QByteArray& byte) {
        byte[7 * kDimensioneSlot] = char(0xFF);  // record 8's first length, past the slot
      });
    });
    FotoMessaggio(QStringLiteral("danneggiato"), QStringLiteral("danneggiato"));
    Chiudi();

    // A file the user may not write.
    Passo([this] { permessi_ = std::make_unique<PermessiDaUtente>(); });
    Avvia(esempio_, [](const QString& dizionario) {
      Verifica(
          QFile::setPermissions(dizionario, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther),
          QStringLiteral("impossibile togliere il permesso di scrittura"));
      const int fd = ::open(QFile::encodeName(dizionario).constData(), O_RDWR);
      if (fd >= 0) ::close(fd);
      Verifica(fd < 0 && errno == EACCES,
               QStringLiteral("il dizionario resta scrivibile per questo processo"));
    });
    FotoMessaggio(QStringLiteral("sola-lettura"), QStringLiteral("sola lettura"));
    Chiudi();
    Passo([this] { permessi_.reset(); });

    // A dictionary at its largest number of records.
    Avvia(esempio_, [](const QString& dizionario) {
      ModificaFile(dizionario, [](QByteArray& byte) {
        Slot slot{};
        CodificaVoce(Voce{QStringLiteral("voce"), QStringLiteral("entry"), QString()}, slot);
        const QByteArray riempitivo(reinterpret_cast<const char*>(slot.data()), kDimensioneSlot);
        while (byte.size() < qsizetype{kRecordMassimi} * kDimensioneSlot) byte += riempitivo;
      });
    });
    AggiuntaRifiutata(QStringLiteral("pieno"), QStringLiteral("è pieno: contiene già"));
    Chiudi();

    // A full disk: the write of the new record fails as the system reports it.
    Avvia(esempio_);
    Passo([] { Guasti::Programma(Guasti::Chiamata::Scrittura, ENOSPC); });
    AggiuntaRifiutata(QStringLiteral("disco-pieno"), QStringLiteral("il disco è pieno"));
    Passo([] { Guasti::Azzera(); });
    Chiudi();

    // The README's picture: a real lookup in the shipped dictionary.
    if (distribuito_.isEmpty()) return;
    Avvia(distribuito_);
    Passo([] { Clic(Aperta<FrmMain>().cmdCerca); });
    Passo([] {
      FrmCerca& cerca = Aperta<FrmCerca>();
      Cerca(cerca, QStringLiteral("camera"), true);
      ClicRiga(cerca, QStringLiteral("room"), false);
      Verifica(!cerca.lblNota->Caption().isEmpty(),
               QStringLiteral("la nota di «camera» = «room» non è visibile"));
    });
    Foto<FrmCerca>(QStringLiteral("readme-ricerca"));
    // Each picture below in a search window of its own, with no status or
    // note left from the one before.
    Passo([] { Aperta<FrmCerca>().close(); });

    // Completion while typing: a few letters, no Enter, and the strip lists the
    // terms that begin with them once the keystroke has been drawn.
    Passo([] { Clic(Aperta<FrmMain>().cmdCerca); });
    Passo([] {
      FrmCerca& cerca = Aperta<FrmCerca>();
      Clic(cerca.optIngIta);
      Digita(cerca.txtCerca, QStringLiteral("temp"));
      Verifica(QTest::qWaitFor([&] { return cerca.lstSuggerimenti->isVisible(); }, kBloccoMs / 2) &&
                   cerca.lblSuggerimenti->Caption() == QStringLiteral("Completamenti (Alt+S):") &&
                   cerca.lstSuggerimenti->count() > 0 &&
                   cerca.lstSuggerimenti->item(0)->text().startsWith(QStringLiteral("temp")) &&
                   cerca.lstTrad->count() == 0,
               QStringLiteral("«temp» scritto non mostra i completamenti"));
    });
    Foto<FrmCerca>(QStringLiteral("completamenti"));
    Passo([] { Aperta<FrmCerca>().close(); });

    // The pronunciation item, in the menu of a translation's right click.
    Passo([] { Clic(Aperta<FrmMain>().cmdCerca); });
    Passo([this] {
      FrmCerca& cerca = Aperta<FrmCerca>();
      Cerca(cerca, QStringLiteral("telefono"), true);
      // A left click first, as a user chooses the row: its note shows, if any.
      ClicRiga(cerca, QStringLiteral("telephone"), false);
      const QList<QListWidgetItem*> righe =
          cerca.lstTrad->findItems(QStringLiteral("telephone"), Qt::MatchExactly);
      // Near the row's left end, so that the menu opens within the window.
      const QRect rettangolo = cerca.lstTrad->visualItemRect(righe.first());
      const QPoint punto(rettangolo.left() + rettangolo.width() / 5, rettangolo.center().y());
      // As the platform delivers a right click, to the window.
      QTest::mouseClick(cerca.windowHandle(), Qt::RightButton, {},
                        cerca.lstTrad->viewport()->mapTo(&cerca, punto));
      Verifica(QTest::qWaitFor(
                   [&] {
                     menu_ = cerca.findChild<QMenu*>(QStringLiteral("mnuTrad"));
                     return menu_ && menu_->isVisible();
                   },
                   kBloccoMs / 2),
               QStringLiteral("il clic destro su «telephone» non apre il menu"));
      auto* voce = menu_->findChild<QAction*>(QStringLiteral("mnuAscolta"));
      Verifica(voce && cerca.lstTrad->Text() == QStringLiteral("telephone"),
               QStringLiteral("il menu non ha «Ascolta la pronuncia» per «telephone»"));
      menu_->setActiveAction(voce);  // as under the pointer about to choose it
    });
    Passo([this] {
      Verifica(!menu_.isNull(), QStringLiteral("il menu si è chiuso prima della foto"));
      foto_.FotografaConMenu(Aperta<FrmCerca>(), *menu_, QStringLiteral("pronuncia"));
      menu_->close();
    });
    Passo([] { Aperta<FrmCerca>().close(); });
    Chiudi();

    // A term found as typed that is also a form of another: its rows, and the
    // other term below them.
    if (forme_.isEmpty()) return;
    Avvia(distribuito_);
    Passo([] { Clic(Aperta<FrmMain>().cmdCerca); });
    Passo([] {
      FrmCerca& cerca = Aperta<FrmCerca>();
      Cerca(cerca, QStringLiteral("fatto"), true);
      Verifica(cerca.lstTrad->count() > 0 && cerca.lstSuggerimenti->isVisible() &&
                   cerca.lstSuggerimenti->count() > 0 &&
                   cerca.lstSuggerimenti->item(0)->text().startsWith(QStringLiteral("«fare»")),
               QStringLiteral("«fatto» non trova le sue righe o non suggerisce anche «fare»"));
    });
    Foto<FrmCerca>(QStringLiteral("omografi"));
    Passo([] { Aperta<FrmCerca>().close(); });
    Chiudi();
  }

  Fotografo foto_;
  QString esempio_;
  QString distribuito_;
  QString forme_;  // the table of word forms put beside the program; none when empty
  QList<Tappa> passi_;
  qsizetype indice_ = 0;
  bool fermata_ = false;
  QTimer bloccato_;
  std::unique_ptr<QTemporaryDir> scenario_;
  QPointer<QMenu> menu_;  // the popup open for the next picture; it deletes itself on closing
  // As root, the permissions of a user, so that a read-only file is one.
  std::unique_ptr<PermessiDaUtente> permessi_;
};

// The program takes the desktop's style, palette and font; the pictures take
// fixed ones, so that they come out the same on every machine.
void FissaAspetto() {
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setPalette(QApplication::style()->standardPalette());
  const QFont carattere(QStringLiteral("DejaVu Sans"), 9);
  QApplication::setFont(carattere);
  if (QFontInfo(carattere).family() != carattere.family())
    Scrivi(stderr, QStringLiteral("quirlo-fotografo: manca il carattere %1 (fonts-dejavu-core): "
                                  "le immagini non saranno uguali a quelle distribuite")
                       .arg(carattere.family()));
  QApplication::setCursorFlashTime(0);  // a steady text cursor, not half the time gone
}

QtMessageHandler gestoreQt = nullptr;

// The offscreen platform says at every window shown that it cannot raise it
// or pass on size hints: true, and of no matter for a picture.
void FiltraMessaggi(QtMsgType tipo, const QMessageLogContext& contesto, const QString& testo) {
  if (testo.startsWith(QStringLiteral("This plugin does not support"))) return;
  gestoreQt(tipo, contesto, testo);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Never on the user's screen, and at the same scale everywhere.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  for (const char* variabile : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                                "QT_ENABLE_HIGHDPI_SCALING", "QT_STYLE_OVERRIDE"})
    qunsetenv(variabile);
  gestoreQt = qInstallMessageHandler(FiltraMessaggi);
  QApplication app(argc, argv);

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Crea le immagini della guida dalle finestre vere del programma."));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("esempio"),
                    QStringLiteral("Il dizionario di esempio delle immagini della guida."),
                    QStringLiteral("DIZIONARIO")});
  parser.addOption({QStringLiteral("distribuito"),
                    QStringLiteral("Il dizionario distribuito, per l'immagine del README."),
                    QStringLiteral("DIZIONARIO")});
  parser.addOption({QStringLiteral("forme"),
                    QStringLiteral("La tabella delle forme, per l'immagine dei suggerimenti."),
                    QStringLiteral("TABELLA")});
  parser.addPositionalArgument(QStringLiteral("CARTELLA"),
                               QStringLiteral("Dove scrivere le immagini PNG."));
  parser.process(app);
  if (parser.positionalArguments().size() != 1 || !parser.isSet(QStringLiteral("esempio"))) {
    Scrivi(stderr, parser.helpText());
    return 2;
  }
  // Every path is taken before each scenario moves into its own folder.
  const QString cartella = QDir(parser.positionalArguments().first()).absolutePath();
  const auto assoluto = [&](const QString& opzione) {
    const QString valore = parser.value(opzione);
    return valore.isEmpty() ? valore : QFileInfo(valore).absoluteFilePath();
  };
  if (!QDir().mkpath(cartella)) {
    Scrivi(stderr, QStringLiteral("quirlo-fotografo: impossibile creare «%1»").arg(cartella));
    return 1;
  }

  FissaAspetto();
  PreparaApplicazione();
  // The program ends with its last window; here the next scenario follows.
  ImpostaUscitaAllaFine(false);
  Regia regia(cartella, assoluto(QStringLiteral("esempio")),
              assoluto(QStringLiteral("distribuito")), assoluto(QStringLiteral("forme")));
  const int stato = regia.Esegui();
  if (stato == 0)
    Scrivi(stdout, QStringLiteral("%1 immagini in %2: %3")
                       .arg(regia.Scattate().size())
                       .arg(PercorsoNativo(cartella), regia.Scattate().join(u' ')));
  return stato;
}
