#include <QApplication>

#include "app/AvvioUnico.h"
#include "ui/Finestre.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  PreparaApplicazione();
  const std::unique_ptr<AvvioUnico> blocco = AvviaProgramma();
  if (!blocco) return 1;
  return QApplication::exec();
}
