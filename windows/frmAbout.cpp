#include "windows/frmAbout.h"

#include <QFontInfo>
#include <QKeyEvent>

#include "ImpostazioniBuild.h"

namespace {

constexpr double kPuntiAbout = 8.0;  // at the design's desktop font
constexpr double kLatoIcona = 480;   // twips: the 32-pixel icon

// A line break inside a label's caption.
constexpr QChar kCapo = u'\r';

// Terms of use under the maker's notice: the licence in LICENSE and its
// warranty clause, short enough for the two lines the box has left.
const char kCondizioniUso[] =
    "Distribuito con licenza MIT: fornito così com'è, senza alcuna garanzia.";

Etichetta* CreaEtichetta(const char* nome, const QString& caption, double left, double top,
                         double width, double height, bool nera, QWidget* genitore) {
  auto* etichetta = new Etichetta(nome, caption, false, genitore);
  PosizionaTwips(etichetta, left, top, width, height);
  if (nera) {
    QPalette colori = etichetta->palette();
    colori.setColor(QPalette::WindowText, Qt::black);
    etichetta->setPalette(colori);
  }
  return etichetta;
}

// One member of a horizontal line array: from x1 to x2 at height y, in twips.
QWidget* CreaLinea(int indice, double x1, double x2, double y, int spessorePixel,
                   const QColor& colore, QWidget* genitore) {
  auto* linea = new QWidget(genitore);
  linea->setObjectName(QStringLiteral("Line1"));
  linea->setProperty("Index", indice);
  linea->setAutoFillBackground(true);
  QPalette colori = linea->palette();
  colori.setColor(QPalette::Window, colore);
  linea->setPalette(colori);
  // Both end points are drawn.
  linea->setGeometry(Px(x1), Px(y), Px(x2) - Px(x1) + 1, spessorePixel);
  ImpostaRuoloAccessibile(linea, QAccessible::Separator);
  linea->setAccessibleName(QStringLiteral("Separatore"));
  return linea;
}

}  // namespace

FrmAbout::FrmAbout() : Finestra("frmAbout") {
  // A fixed dialog frame kept out of the task bar, at its design place.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setGeometry(Px(2340), Px(1935), Px(5730), Px(3975));
  setFixedSize(Px(5730), Px(3975));
  // The label boxes hold their texts in a font one point smaller than the
  // desktop's; it grows with a larger desktop font, as the boxes do.
  QFont carattere = font();
  carattere.setPointSizeF(QFontInfo(carattere).pointSizeF() * kPuntiAbout / kPuntiProgetto);
  setFont(carattere);

  cmdOK = CreaPulsante("cmdOK", QStringLiteral("OK"), 4245, 2985, 1260, 345, this);
  cmdOK->setDefault(true);

  picIcon = new QLabel(this);
  picIcon->setObjectName(QStringLiteral("picIcon"));
  picIcon->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  const int lato = Px(kLatoIcona);
  picIcon->setPixmap(IconaProgramma().pixmap(lato, lato));
  picIcon->move(Px(240), Px(240));
  picIcon->resize(picIcon->sizeHint());  // the picture and its border
  picIcon->setAccessibleName(QStringLiteral("Icona di Quirlo: un libro rosso con segni gialli"));

  lblDescription =
      CreaEtichetta("lblDescription", QStringLiteral("Programma per la gestione di un dizionario"),
                    1050, 1125, 3885, 1650, true, this);
  lblDisclaimer = CreaEtichetta("lblDisclaimer", QString(), 255, 3000, 3870, 825, true, this);
  lblTitle = CreaEtichetta("lblTitle", QString(), 1050, 240, 3885, 480, true, this);
  lblVersion = CreaEtichetta("lblVersion", QString(), 1050, 780, 3885, 225, false, this);

  Line1[1] = CreaLinea(1, 90, 5654, 2805, 1, QColor(128, 128, 128), this);
  Line1[0] = CreaLinea(0, 105, 5654, 2820, 2, QColor(255, 255, 255), this);

  cmdOK->setFocus();
  CollegaEvento(cmdOK, &QPushButton::clicked, this, &FrmAbout::cmdOK_Click);
}

void FrmAbout::Load() {
  setWindowTitle(QStringLiteral("Informazioni su ") + TitoloApplicazione());
  lblVersion->ImpostaCaption(QStringLiteral("Versione %1.%2.%3")
                                 .arg(VersioneMaggiore())
                                 .arg(VersioneMinore())
                                 .arg(VersioneRevisione()));
  lblTitle->ImpostaCaption(TitoloApplicazione() + QStringLiteral("     ") +
                           QString::fromUtf8(ImpostazioniBuild::kSito) +
                           QStringLiteral(" per aggiornamenti e nuove versioni."));
  // Extends the design text, which a fresh load has just put back.
  lblDescription->ImpostaCaption(
      lblDescription->Caption() + kCapo + kCapo +
      QStringLiteral("Per informazioni, suggerimenti o consigli scrivete a ") +
      QString::fromUtf8(ImpostazioniBuild::kEmail) + kCapo +
      QStringLiteral("Se aggiungete numerosi termini, usate la funzione esporta e inviatemi via "
                     "e-mail il file EXPORT.DAT: li includerò nella prossima release."));
  lblDisclaimer->ImpostaCaption(QString::fromUtf8(ImpostazioniBuild::kAvviso) + kCapo + kCapo +
                                QString::fromUtf8(kCondizioniUso));
}

void FrmAbout::keyPressEvent(QKeyEvent* evento) {
  // cmdOK is both the default and the cancel button, wherever the focus is.
  switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      cmdOK->click();
      return;
    default:
      Finestra::keyPressEvent(evento);
  }
}

void FrmAbout::cmdOK_Click() { Scarica(*this); }
