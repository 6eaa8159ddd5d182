#include "windows/frmMain.h"

#include "ImpostazioniBuild.h"
#include "dictionary/CartellaProgramma.h"
#include "dictionary/Esportazione.h"
#include "dictionary/FileArchivio.h"
#include "windows/Modulo1.h"
#include "windows/frmAbout.h"
#include "windows/frmCerca.h"
#include "windows/frmModifica.h"

namespace {

constexpr double kMargineEtichette = 120;  // twips, as the other windows' left margin

}  // namespace

FrmMain::FrmMain() : Finestra("frmMain") {
  RegistraFinestraPrincipale([]() -> Finestra& { return Riferisci<FrmMain>(); });
  resize(Px(6345), Px(4620));
  cmdCerca = CreaPulsante("cmdCerca", QStringLiteral("Cerca"), 960, 1200, 1215, 495, this);
  cmdCercaAggiungi = CreaPulsante("cmdCercaAggiungi", QStringLiteral("Cerca e Aggiungi"), 3960,
                                  1200, 1695, 495, this);
  lblRecord = new Etichetta("lblRecord", QString(), true, this);
  lblRecord->move(0, Px(360));  // left and width are set by AggiornaEtichette
  cmdInfo = CreaPulsante("cmdInfo", QStringLiteral("Informazioni"), 2520, 3240, 1215, 495, this);
  lblAutore = new Etichetta("lblAutore", QString(), true, this);
  lblAutore->move(0, Px(720));
  cmdExport = CreaPulsante("cmdExport", QStringLiteral("Esporta"), 4200, 2040, 1215, 495, this);
  cmdAdd = CreaPulsante("cmdAdd", QStringLiteral("Aggiungi"), 960, 2040, 1215, 495, this);

  // Tab order as designed; the labels take no focus.
  setTabOrder(cmdCerca, cmdCercaAggiungi);
  setTabOrder(cmdCercaAggiungi, cmdInfo);
  setTabOrder(cmdInfo, cmdExport);
  setTabOrder(cmdExport, cmdAdd);
  cmdCerca->setFocus();

  CollegaEvento(cmdCerca, &QPushButton::clicked, this, &FrmMain::cmdCerca_Click);
  CollegaEvento(cmdCercaAggiungi, &QPushButton::clicked, this, &FrmMain::cmdCercaAggiungi_Click);
  CollegaEvento(cmdAdd, &QPushButton::clicked, this, &FrmMain::cmdAdd_Click);
  CollegaEvento(cmdExport, &QPushButton::clicked, this, &FrmMain::cmdExport_Click);
  CollegaEvento(cmdInfo, &QPushButton::clicked, this, &FrmMain::cmdInfo_Click);
}

void FrmMain::Load() {
  Modulo1::PercorsoApp = PercorsoApplicazione();
  if (!Modulo1::PercorsoApp.endsWith(QLatin1Char('/'))) Modulo1::PercorsoApp += QLatin1Char('/');
  Modulo1::PercorsoArchivio = Modulo1::PercorsoApp + QString::fromLatin1(kNomeArchivio);
  setWindowTitle(QStringLiteral("Quirlo %1.%2.%3 - by %4")
                     .arg(VersioneMaggiore())
                     .arg(VersioneMinore())
                     .arg(VersioneRevisione())
                     .arg(QString::fromUtf8(ImpostazioniBuild::kAutore)));
  QString anomalie;
  letto_ = false;
  EseguiEvento([&] {
    ApriFile(kArchivio, Modulo1::PercorsoArchivio);
    ChiusuraHandle chiusura{kArchivio};
    anomalie = LeggiDizionario(kArchivio);
  });
  if (!anomalie.isEmpty()) MsgBox(anomalie, vbOKOnly | vbExclamation);
  AggiornaEtichette();
  Modulo1::ModoAggiunta = Modulo1::Falso;
}

QString FrmMain::LeggiDizionario(int handle) {
  letto_ = false;
  Modulo1::NumRecord = ContaRecord(handle);
  letto_ = true;
  QString anomalie =
      AvvisoDanni(Modulo1::AnomalieConteggio.percorso, Modulo1::AnomalieConteggio.recordDanneggiati,
                  Modulo1::AnomalieConteggio.byteResidui);
  const QString vuote = AvvisoVociVuote(Modulo1::AnomalieConteggio.percorso,
                                        Modulo1::AnomalieConteggio.vociVuote, anomalie.isEmpty());
  if (!vuote.isEmpty())
    anomalie = anomalie.isEmpty() ? vuote : anomalie + QStringLiteral("\n\n") + vuote;
  if (SolaLettura(handle)) {
    const QString avviso = AvvisoSolaLettura(Modulo1::PercorsoArchivio);
    if (!avviso.isEmpty())
      anomalie = anomalie.isEmpty() ? avviso : avviso + QStringLiteral("\n\n") + anomalie;
  }
  // A damaged header is already in the warning; the names keep their values.
  if (Modulo1::NumRecord - kPrimaVoce + 1 >= 0 &&
      !Modulo1::AnomalieConteggio.recordDanneggiati.contains(1)) {
    LeggiRecord(handle, 1, Intestazione);
    Modulo1::Lingua1 = Intestazione.Ita;
    Modulo1::Lingua2 = Intestazione.Ing;
    Modulo1::Autore = Intestazione.Nota;
  }
  return anomalie;
}

void FrmMain::RileggiSeNonLetto(int handle) {
  if (letto_) return;
  // The last count failed: NumRecord is no count of this file.
  const QString anomalie = LeggiDizionario(handle);
  AggiornaEtichette();
  if (!anomalie.isEmpty()) MsgBox(anomalie, vbOKOnly | vbExclamation);
}

void FrmMain::AggiornaEtichette() {
  lblRecord->ImpostaCaption(letto_ ? FormaVisualizzata(Modulo1::NumRecord - kPrimaVoce + 1) +
                                         QStringLiteral(" voci nel dizionario")
                                   : QStringLiteral("Dizionario non leggibile"));
  Centra(lblRecord);
  lblAutore->ImpostaCaption(
      letto_ ? QStringLiteral("File del dizionario creato da ") + Modulo1::Autore : QString());
  Centra(lblAutore);
}

void FrmMain::Centra(Etichetta* etichetta) {
  // A long text is shortened rather than let out of the window: centred on
  // the outer width, the widest label still ends a margin short of the edge.
  const int bordo = frameGeometry().width() - width();
  etichetta->ImpostaLarghezzaMassima(width() - bordo - 2 * Px(kMargineEtichette));
  // Centred on the outer width, frame included, in single precision.
  const float esterna = static_cast<float>(Twips(frameGeometry().width()));
  const float larghezza = static_cast<float>(etichetta->WidthTwips());
  etichetta->ImpostaLeftTwips((esterna - larghezza) / 2.0f);
}

void FrmMain::showEvent(QShowEvent* evento) {
  Finestra::showEvent(evento);
  // The frame is known only once the window is on screen.
  Centra(lblRecord);
  Centra(lblAutore);
}

void FrmMain::cmdCerca_Click() {
  try {
    ApriFile(kArchivio, Modulo1::PercorsoArchivio);
    try {
      Modulo1::NumRecord = ContaRecord(kArchivio);
    } catch (...) {
      ChiudiFile(kArchivio);
      throw;
    }
  } catch (...) {
    letto_ = false;
    AggiornaEtichette();
    // The search window would work on a file it could not open or count: stay
    // here, without the search window that "Cerca e Aggiungi" already loaded.
    if (Caricata<FrmCerca>()) Scarica(Riferisci<FrmCerca>());
    throw;
  }
  Mostra(Riferisci<FrmCerca>());
  Scarica(*this);
}

void FrmMain::cmdCercaAggiungi_Click() {
  // A search window that cannot open leaves add mode as it found it, so that a
  // later plain "Cerca" does not offer to add missing terms.
  const qint16 modoPrima = Modulo1::ModoAggiunta;
  Modulo1::ModoAggiunta = Modulo1::Vero;
  try {
    Riferisci<FrmCerca>().setWindowTitle(QStringLiteral("Cerca e aggiungi"));
    cmdCerca_Click();
  } catch (...) {
    Modulo1::ModoAggiunta = modoPrima;
    throw;
  }
}

void FrmMain::cmdAdd_Click() {
  Modulo1::ModoAggiunta = Modulo1::Vero;
  const int handle = FileLibero();
  ApriFile(handle, Modulo1::PercorsoArchivio);
  ChiusuraHandle chiusura{handle};
  RileggiSeNonLetto(handle);
  MostraModale(FrmModifica::ApriPerAggiunta());
  AggiornaEtichette();
}

void FrmMain::cmdExport_Click() {
  const int archivio = FileLibero();
  ApriFile(archivio, Modulo1::PercorsoArchivio);
  // The dictionary stays open until the user has closed the message.
  ChiusuraHandle chiusura{archivio};
  RileggiSeNonLetto(archivio);
  const int esportate = EsportaVociAggiunte(archivio, Modulo1::NumRecord,
                                            Modulo1::PercorsoApp + QStringLiteral("Export.dat"));
  if (esportate > 0)
    MsgBox(QStringLiteral("Esportazione di ") + QString::number(esportate) +
           QStringLiteral(" termini completata"));
  else
    MsgBox(QStringLiteral("Nessuna voce da esportare"));
}

void FrmMain::cmdInfo_Click() { Mostra(Riferisci<FrmAbout>()); }
