#include "search/frmCerca.h"

#include "app/frmMain.h"
#include "dictionary/FileArchivio.h"

FrmCerca::FrmCerca() : Finestra("frmCerca") {
  setWindowTitle(QStringLiteral("Cerca"));
  resize(Px(5730), Px(5685));
}

void FrmCerca::Load() {}

void FrmCerca::Unload() {
  ChiudiFile(1);
  Mostra(Riferisci<FrmMain>());
}
