#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/Guasti.h"
#include "dictionary/Voce.h"

// Test helpers: dictionary files built record by record in a temporary folder
// that plays the program's folder.
namespace Fixture {

// The start and the end every test shares, called from its init() and
// cleanup(). InizioProva: no fault armed in the file layer; with the windows,
// message boxes answered by the test and the program kept running when its
// last window unloads. FineProva: with the windows, the editor, the search
// window and the main window unloaded in that order and deleted, after which
// the test fails when a window is still loaded or, unless the test opens the
// dictionary itself (`handleDellaProva`), a handle is still open: each window
// closes what it opened. Then, in any case, every handle is closed and no
// fault left armed, so that the next test starts clean.
void InizioProva();
void FineProva(bool handleDellaProva = false);

// The 128 bytes of one slot, filler zero.
QByteArray Slot(const Voce& voce);
// Slots with the given texts, in order.
QByteArray File(const QList<Voce>& voci);
// A dictionary: header (languages, author; shipped count in record 2), then entries.
QList<Voce> Dizionario(const QList<Voce>& voci,
                       const QString& autore = QStringLiteral("Autore di prova"), int spedite = -1);
// `n` entries "itaN"/"engN"/"notaN" after the standard header, shipped count n.
QList<Voce> DizionarioNumerato(int n);
// Entries "itaI"/"engI" for I from `da` to `a`, with the note "notaI" or none.
QList<Voce> Numerate(int da, int a, bool conNota = true);
// The dictionary as shipped with `voci`, with `record2` as the text of the shipped count.
QList<Voce> ConRecord2(const QList<Voce>& voci, const QString& record2);
// A table of word forms holding the data lines `righe` (L<TAB>forma<TAB>basi...),
// sorted as the table wants them, in one block.
QByteArray TabellaForme(QList<QByteArray> righe);

// `dati` `volte` times over, gzip-compressed a piece at a time: also a list or
// a bomb that expands to far more than a test ever holds.
QByteArray Gzip(const QByteArray& dati, int volte = 1);
// Every name in a folder, hidden ones too, sorted.
QStringList Contenuto(const QString& cartella);

QByteArray Leggi(const QString& percorso);
void Scrivi(const QString& percorso, const QByteArray& byte);

// The error `operazione` threw; empty when it returned.
std::optional<ErroreArchivio> ErroreDi(const std::function<void()>& operazione);

// A fresh temporary folder; with the windows, it is set as the program's
// folder and their shared state is reset. The folder goes away with the object.
class Cartella {
 public:
  Cartella();
  QString Percorso(const QString& nome = QStringLiteral("quirlo.dat")) const;
  void ScriviDizionario(const QList<Voce>& voci) const;
  QByteArray Dizionario() const;

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

// While it lives, the process does not bypass file permissions even as root,
// so that tests see read-only files and folders as other users do.
class PermessiDaUtente {
 public:
  PermessiDaUtente();
  ~PermessiDaUtente();
  bool Attivi() const { return attivi_; }

 private:
  bool Imposta(bool ignora);
  bool attivi_ = false;
  bool daRipristinare_ = false;
};

// Fails the test unless `permessi`, a PermessiDaUtente, took effect. It always
// can, as any user: dropping the bypass needs no privilege. A case about refused
// access that ran with the bypass on would pass without testing anything, so
// it fails rather than skips.
#define RICHIEDI_PERMESSI(permessi)                             \
  QVERIFY2((permessi).Attivi(),                                 \
           "file permissions are not enforced: the permission " \
           "bypass could not be dropped")

// The user a test becomes when a case needs someone other than root: nobody.
constexpr unsigned kUtenteAltro = 65534;
// Whether the test runs as root, and so can become kUtenteAltro and set up
// files as root for it.
bool Root();
// Gives `percorso` to kUtenteAltro (owner and group), so that it can reach it.
void CediA(const QString& percorso);

// Starts this test program again in `figlio`, with `argomenti` and with
// `ambiente` added to the environment, in the folder `cartella`. As
// kUtenteAltro when `altroUtente` and the test runs as root (groups, group and
// user all dropped before it runs); as the test's own user otherwise. The
// program file is run from a copy the other user can reach.
void AvviaFiglio(QProcess& figlio, const QStringList& argomenti,
                 const QProcessEnvironment& ambiente, const QString& cartella, bool altroUtente);

// One fault armed through the file layer's seam: a failure with `errore`, or
// for a write a short one of `breve` bytes.
struct Guasto {
  Guasti::Chiamata chiamata = Guasti::Chiamata::Scrittura;
  int errore = 0;
  int breve = -1;
  int ennesima = 1;
};
Guasto ScritturaFallita(int errore, int ennesima = 1);
Guasto ScritturaBreve(int byte, int ennesima = 1);
Guasto SalvataggioFallito(int errore, int ennesima = 1);
Guasto TroncamentoFallito(int errore);
void Arma(const QList<Guasto>& guasti);

// A filesystem of `byte` bytes (a tmpfs) mounted on a fresh folder while the
// object lives, for tests of a full disk. Mounting needs root: where it is
// not possible, Montato() is false and the test should skip.
class DiscoPiccolo {
 public:
  explicit DiscoPiccolo(int byte);
  ~DiscoPiccolo();
  DiscoPiccolo(const DiscoPiccolo&) = delete;
  DiscoPiccolo& operator=(const DiscoPiccolo&) = delete;
  bool Montato() const { return montato_; }
  QString Percorso(const QString& nome) const;
  // Fills the disk with a filler file until only `liberi` bytes are free.
  void Riempi(qint64 liberi) const;
  qint64 Liberi() const;

 private:
  QTemporaryDir dir_;
  bool montato_ = false;
};

}  // namespace Fixture

// A reason by its name where a comparison fails, not by its number.
char* toString(ErroreArchivio::Causa causa);
char* toString(const std::optional<ErroreArchivio::Causa>& causa);

Q_DECLARE_METATYPE(Fixture::Guasto)
Q_DECLARE_METATYPE(ErroreArchivio::Causa)
Q_DECLARE_METATYPE(std::optional<ErroreArchivio::Causa>)
