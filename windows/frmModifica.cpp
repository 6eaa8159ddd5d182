#include "windows/frmModifica.h"

#include <QFocusEvent>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"
#include "windows/Modulo1.h"

namespace {

// The save button's caption in add mode, which is the mode itself.
const QString kCaptionAggiunta = QStringLiteral("Aggiungi");

bool ACapo(const QString& segmento) {
  return segmento == QStringLiteral("\r\n") || segmento == QStringLiteral("\r") ||
         segmento == QStringLiteral("\n");
}

// One piece per character the box shows: a CR LF pair, a lone CR and a lone LF
// are each one line break there.
QStringList SegmentiNota(const QString& nota) {
  QStringList segmenti;
  for (qsizetype i = 0; i < nota.size(); ++i) {
    const bool coppia = nota.at(i) == u'\r' && i + 1 < nota.size() && nota.at(i + 1) == u'\n';
    segmenti.append(nota.mid(i, coppia ? 2 : 1));
    if (coppia) ++i;
  }
  return segmenti;
}

// Box text as stored. Enter makes a paragraph break and Shift+Enter a line
// separator; both are line breaks of the note.
QString ComeDigitato(QString testo) {
  testo.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  testo.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  return testo;
}

}  // namespace

FrmModifica::FrmModifica() : Finestra("frmModifica") {
  setWindowTitle(QStringLiteral("Modifica"));
  resize(Px(4680), Px(3600));
  lblLingua1 = new Etichetta("lblLingua1", QStringLiteral("Italiano:"), true, this);
  lblLingua1->move(Px(120), Px(120));  // auto-size: the caption sets its size
  txtIta = new CasellaTesto("txtIta", this);
  PosizionaTwips(txtIta, 120, 360, 4455, 285);
  lblLingua2 = new Etichetta("lblLingua2", QStringLiteral("Inglese:"), true, this);
  lblLingua2->move(Px(120), Px(840));  // auto-size: the caption sets its size
  txtIng = new CasellaTesto("txtIng", this);
  PosizionaTwips(txtIng, 120, 1080, 4455, 285);
  Label3 = new Etichetta("Label3", QStringLiteral("Nota:"), true, this);
  Label3->move(Px(120), Px(1560));  // auto-size: the caption sets its size
  txtNota = new QPlainTextEdit(this);
  txtNota->setObjectName(QStringLiteral("txtNota"));
  txtNota->setTabChangesFocus(true);  // Tab moves on, as in the other boxes
  txtNota->installEventFilter(this);
  PosizionaTwips(txtNota, 120, 1800, 4455, 1005);
  cmdAggiorna = CreaPulsante("cmdAggiorna", QStringLiteral("Aggiorna"), 360, 3000, 1215, 495, this);
  cmdAnnulla = CreaPulsante("cmdAnnulla", QStringLiteral("Annulla"), 3120, 3000, 1215, 495, this);

  // Each box is named by the label above it; the language labels hold no more
  // than the box's width.
  lblLingua1->Nomina(txtIta, QStringLiteral("Termine nella prima lingua"));
  lblLingua2->Nomina(txtIng, QStringLiteral("Termine nella seconda lingua"));
  Label3->Nomina(txtNota, QStringLiteral("Nota"));
  lblLingua1->ImpostaLarghezzaMassima(txtIta->width());
  lblLingua2->ImpostaLarghezzaMassima(txtIng->width());

  setTabOrder(txtIta, txtIng);
  setTabOrder(txtIng, txtNota);
  setTabOrder(txtNota, cmdAggiorna);
  setTabOrder(cmdAggiorna, cmdAnnulla);
  txtIta->setFocus();

  CollegaEvento(txtIta, &CasellaTesto::KeyPress, this, &FrmModifica::GestisciTasto);
  CollegaEvento(txtIng, &CasellaTesto::KeyPress, this, &FrmModifica::GestisciTasto);
  CollegaEvento(cmdAggiorna, &QPushButton::clicked, this, &FrmModifica::Salva);
  CollegaEvento(cmdAnnulla, &QPushButton::clicked, this, &FrmModifica::Annulla);
}

FrmModifica& FrmModifica::ApriPerAggiunta() {
  FrmModifica& editor = Riferisci<FrmModifica>();
  editor.setWindowTitle(QStringLiteral("Aggiunta termine"));
  editor.cmdAggiorna->setText(kCaptionAggiunta);
  return editor;
}

bool FrmModifica::InModoAggiunta() const { return cmdAggiorna->text() == kCaptionAggiunta; }

void FrmModifica::Load() {
  ImpostaCaptionRecord();
  lblLingua1->ImpostaCaption(Modulo1::Lingua1 + QLatin1Char(':'));
  lblLingua2->ImpostaCaption(Modulo1::Lingua2 + QLatin1Char(':'));
}

void FrmModifica::Activate() {
  // A double-click while the editor is open retargets it without a new Load:
  // the caption follows, so it always names the record that Save writes.
  if (!InModoAggiunta()) ImpostaCaptionRecord();
}

void FrmModifica::ImpostaCaptionRecord() {
  setWindowTitle(
      QStringLiteral("Modifica del record n°") +
      (Modulo1::RecordCorrente ? FormaVisualizzata(*Modulo1::RecordCorrente) : QString()));
}

bool FrmModifica::eventFilter(QObject* oggetto, QEvent* evento) {
  if (oggetto == txtNota && evento->type() == QEvent::FocusIn) {
    // After the box's own focus handling, which may place the cursor.
    QMetaObject::invokeMethod(txtNota, &QPlainTextEdit::selectAll, Qt::QueuedConnection);
  }
  return Finestra::eventFilter(oggetto, evento);
}

void FrmModifica::GestisciTasto(qint16 codice) {
  if (codice == kInvio) Salva();
  if (codice == kEsc) Annulla();
}

void FrmModifica::Salva() {
  const bool statoAggiunta = InModoAggiunta();
  const bool accoda = statoAggiunta && Modulo1::ModoAggiunta == Modulo1::Vero;
  try {
    Scrivi(statoAggiunta, accoda);
  } catch (const ErroreArchivio& errore) {
    if (errore.Motivo() != ErroreArchivio::Causa::Sostituito) throw;
    // Nothing was written. From now on the program works on the file that
    // took the dictionary's place; the entry opened here was the old file's.
    QString messaggio = errore.Messaggio() + QLatin1Char(' ') + RiapriArchivio(kArchivio);
    if (accoda) {
      messaggio += QStringLiteral(" Salvate di nuovo per aggiungere la voce al nuovo file.");
    } else {
      Modulo1::RecordCorrente.reset();
      messaggio += QStringLiteral(" Per correggere la voce cercatela nel nuovo file.");
    }
    emit ArchivioRiaperto();
    throw ErroreArchivio(messaggio, errore.Motivo());
  }
  Scarica(*this);
}

void FrmModifica::Scrivi(bool statoAggiunta, bool accoda) {
  const Voce voce{txtIta->text(), txtIng->text(), TestoNota()};
  if (accoda) {
    Modulo1::VoceCorrente = voce;
    const int aggiunti = AccodaRecord(kArchivio, Modulo1::VoceCorrente);
    if (aggiunti > 0)
      MsgBox(
          AvvisoIntestazioneCompletata(PercorsoFile(kArchivio), aggiunti, *Modulo1::RecordCorrente),
          vbOKOnly | vbInformation);
    return;
  }
  // Never write over an entry the editor was not opened on: not in add
  // state, not before a record was chosen, never over the header.
  if (statoAggiunta)
    throw ErroreArchivio(QStringLiteral("La voce non è stata salvata: l'aggiunta di nuove voci non "
                                        "è più attiva. Chiudete questa finestra e usate "
                                        "«Aggiungi» o «Cerca e Aggiungi»."),
                         ErroreArchivio::Causa::NonConsentito);
  if (!Modulo1::RecordCorrente)
    throw ErroreArchivio(QStringLiteral("Nessuna voce da aggiornare è stata scelta: la voce non è "
                                        "stata salvata. Fate doppio clic su una traduzione per "
                                        "modificarla."),
                         ErroreArchivio::Causa::NonConsentito);
  if (*Modulo1::RecordCorrente <= kRecordIntestazione ||
      *Modulo1::RecordCorrente > Modulo1::NumRecord)
    throw ErroreArchivio(QStringLiteral("Il record %1 non è una voce del dizionario: la voce non è "
                                        "stata salvata.")
                             .arg(*Modulo1::RecordCorrente),
                         ErroreArchivio::Causa::NonConsentito);
  Modulo1::VoceCorrente = voce;
  ScriviRecord(kArchivio, *Modulo1::RecordCorrente, Modulo1::VoceCorrente);
}

void FrmModifica::Annulla() { Scarica(*this); }

bool FrmModifica::Modificata() const {
  return txtIta->isModified() || txtIng->isModified() || txtNota->document()->isModified();
}

QString FrmModifica::TestoNota() const {
  // The raw text, unlike toPlainText(), keeps U+00A0 as it is.
  const QString ora = txtNota->document()->toRawText();
  if (ora == notaMostrata_) return notaCaricata_;
  // The user changed only what lies between the common start and end of the
  // text shown at load and the text now.
  const qsizetype prima = notaMostrata_.size(), dopo = ora.size();
  qsizetype inizio = 0;
  while (inizio < prima && inizio < dopo && notaMostrata_.at(inizio) == ora.at(inizio)) ++inizio;
  qsizetype fine = 0;
  while (fine < prima - inizio && fine < dopo - inizio &&
         notaMostrata_.at(prima - 1 - fine) == ora.at(dopo - 1 - fine))
    ++fine;
  QString nota;
  for (qsizetype i = 0; i < inizio; ++i) nota += segmentiNota_.at(i);
  nota += ComeDigitato(ora.mid(inizio, dopo - fine - inizio));
  for (qsizetype i = prima - fine; i < prima; ++i) nota += segmentiNota_.at(i);
  return nota;
}

void FrmModifica::ImpostaTestoNota(const QString& nota) {
  QStringList segmenti = SegmentiNota(nota);
  QString mostrato;
  for (const QString& s : segmenti) mostrato += ACapo(s) ? QString(QChar::ParagraphSeparator) : s;
  txtNota->setPlainText(mostrato);
  notaCaricata_ = nota;
  notaMostrata_ = txtNota->document()->toRawText();
  if (notaMostrata_ != mostrato) {
    // The box changed a character on load, so its characters may no longer
    // line up with the pieces: only a note left untouched keeps its bytes.
    segmenti.clear();
    for (QChar c : notaMostrata_) segmenti.append(ComeDigitato(QString(c)));
  }
  segmentiNota_ = segmenti;
}
