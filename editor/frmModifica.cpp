#include "editor/frmModifica.h"

FrmModifica::FrmModifica() : Finestra("frmModifica") {
  setWindowTitle(QStringLiteral("Modifica"));
  resize(Px(4680), Px(3600));
  cmdAggiorna = CreaPulsante("cmdAggiorna", QStringLiteral("Aggiorna"), 360, 3000, 1215, 495, this);
}
