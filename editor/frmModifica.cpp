#include "editor/frmModifica.h"

FrmModifica::FrmModifica() : Finestra("frmModifica") {
  setWindowTitle(QStringLiteral("Modifica"));
  resize(Px(4680), Px(3600));
  lblLingua1 = new Etichetta("lblLingua1", QStringLiteral("Italiano:"), true, this);
  PosizionaTwips(lblLingua1, 120, 120, 555, 195);
  txtIta = new CasellaTesto("txtIta", this);
  PosizionaTwips(txtIta, 120, 360, 4455, 285);
  lblLingua2 = new Etichetta("lblLingua2", QStringLiteral("Inglese:"), true, this);
  PosizionaTwips(lblLingua2, 120, 840, 555, 195);
  txtIng = new CasellaTesto("txtIng", this);
  PosizionaTwips(txtIng, 120, 1080, 4455, 285);
  Label3 = new Etichetta("Label3", QStringLiteral("Nota:"), true, this);
  PosizionaTwips(Label3, 120, 1560, 390, 195);
  txtNota = new QPlainTextEdit(this);
  txtNota->setObjectName(QStringLiteral("txtNota"));
  PosizionaTwips(txtNota, 120, 1800, 4455, 1005);
  cmdAggiorna = CreaPulsante("cmdAggiorna", QStringLiteral("Aggiorna"), 360, 3000, 1215, 495, this);
  cmdAnnulla = CreaPulsante("cmdAnnulla", QStringLiteral("Annulla"), 3120, 3000, 1215, 495, this);
}

QString FrmModifica::TestoNota() const {
  QString nota = txtNota->toPlainText();
  nota.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return nota;
}

void FrmModifica::ImpostaTestoNota(const QString& nota) {
  QString testo = nota;
  testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  txtNota->setPlainText(testo);
}
