#include <QApplication>

#include "app/AvvioUnico.h"
#include "app/frmMain.h"
#include "ui/Controlli.h"
#include "ui/MessaggiBox.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  PreparaApplicazione();
  AvvioUnico blocco(PercorsoApplicazione());
  if (!blocco.Acquisito()) {
    MsgBox(blocco.Messaggio(), vbOKOnly | vbExclamation);
    return 1;
  }
  Mostra(Riferisci<FrmMain>());
  return QApplication::exec();
}
