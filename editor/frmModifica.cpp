#include "editor/frmModifica.h"

#include <QFocusEvent>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"
#include "dictionary/Modulo1.h"

using namespace Modulo1;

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

  setTabOrder(txtIta, txtIng);
  setTabOrder(txtIng, txtNota);
  setTabOrder(txtNota, cmdAggiorna);
  setTabOrder(cmdAggiorna, cmdAnnulla);
  txtIta->setFocus();

  connect(txtIta, &CasellaTesto::KeyPress, this, &FrmModifica::GestisciTasto);
  connect(txtIng, &CasellaTesto::KeyPress, this, &FrmModifica::GestisciTasto);
  connect(cmdAggiorna, &QPushButton::clicked, this, &FrmModifica::Salva);
  connect(cmdAnnulla, &QPushButton::clicked, this, &FrmModifica::Annulla);
}

void FrmModifica::Load() {
  ImpostaCaptionRecord();
  lblLingua1->ImpostaCaption(Lingua1 + QLatin1Char(':'));
  lblLingua2->ImpostaCaption(Lingua2 + QLatin1Char(':'));
}

void FrmModifica::Activate() {
  // A double-click while the editor is open retargets it without a new Load:
  // the caption follows, so it always names the record that Save writes.
  if (cmdAggiorna->text() != QStringLiteral("Aggiungi")) ImpostaCaptionRecord();
}

void FrmModifica::ImpostaCaptionRecord() {
  setWindowTitle(QStringLiteral("Modifica del record n°") +
                 (RecordCorrente ? FormaVisualizzata(*RecordCorrente) : QString()));
}

bool FrmModifica::eventFilter(QObject* oggetto, QEvent* evento) {
  if (oggetto == txtNota && evento->type() == QEvent::FocusIn) {
    // After the box's own focus handling, which may place the cursor.
    QMetaObject::invokeMethod(txtNota, &QPlainTextEdit::selectAll, Qt::QueuedConnection);
  }
  return Finestra::eventFilter(oggetto, evento);
}

void FrmModifica::GestisciTasto(qint16 codice) {
  if (codice == 13) Salva();
  if (codice == 27) Annulla();
}

void FrmModifica::Salva() {
  EseguiEvento([this] {
    const bool statoAggiunta = cmdAggiorna->text() == QStringLiteral("Aggiungi");
    const Voce voce{txtIta->text(), txtIng->text(), TestoNota()};
    if (statoAggiunta && ModoAggiunta == Vero) {
      VoceCorrente = voce;
      AccodaRecord(kArchivio, VoceCorrente);
    } else {
      // Never write over an entry the editor was not opened on: not in add
      // state, not before a record was chosen, never over the header.
      if (statoAggiunta)
        throw ErroreArchivio(
            QStringLiteral("La voce non è stata salvata: l'aggiunta di nuove voci non "
                           "è più attiva. Chiudete questa finestra e usate "
                           "«Aggiungi» o «Cerca e Aggiungi»."));
      if (!RecordCorrente)
        throw ErroreArchivio(
            QStringLiteral("Nessuna voce da aggiornare è stata scelta: la voce non è "
                           "stata salvata. Fate doppio clic su una traduzione per "
                           "modificarla."));
      if (*RecordCorrente <= kRecordIntestazione || *RecordCorrente > NumRecord)
        throw ErroreArchivio(
            QStringLiteral("Il record %1 non è una voce del dizionario: la voce non è "
                           "stata salvata.")
                .arg(*RecordCorrente));
      VoceCorrente = voce;
      ScriviRecord(kArchivio, *RecordCorrente, VoceCorrente);
    }
    Scarica(*this);
  });
}

void FrmModifica::Annulla() { Scarica(*this); }

bool FrmModifica::Modificata() const {
  return txtIta->isModified() || txtIng->isModified() || txtNota->document()->isModified();
}

QString FrmModifica::TestoNota() const {
  QString nota = txtNota->toPlainText();
  // A note left as it was loaded is saved byte for byte, whatever line breaks it held.
  if (nota == notaMostrata_) return notaCaricata_;
  nota.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return nota;
}

void FrmModifica::ImpostaTestoNota(const QString& nota) {
  QString testo = nota;
  testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  txtNota->setPlainText(testo);
  notaCaricata_ = nota;
  notaMostrata_ = txtNota->toPlainText();
}
