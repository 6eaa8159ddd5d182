#include "windows/Ascolto.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QShortcut>

#include "search/Pronuncia.h"
#include "windows/Modulo1.h"
#include "windows/frmCerca.h"

namespace {

ProvaAscolto::Avvio& AvvioDiProva() {
  static ProvaAscolto::Avvio avvio;
  return avvio;
}

const QKeySequence kTastoAscolto(Qt::CTRL | Qt::Key_P);

// The speech of one search window: what to speak, and the espeak-ng it
// started, owned by the window and never waited on.
class Ascolto : public QObject {
 public:
  explicit Ascolto(FrmCerca& finestra) : QObject(&finestra), f_(finestra) {
    // The list keeps its rows when the direction is changed: they are in the
    // language of the search that listed them, which is the direction chosen
    // while its rows go in.
    connect(f_.lstTrad->model(), &QAbstractItemModel::rowsInserted, this,
            [this] { risultatiItaIng_ = f_.optItaIng->isChecked(); });

    auto* tasto = new QShortcut(kTastoAscolto, &f_);
    connect(tasto, &QShortcut::activated, this,
            [this] { EseguiEvento([this] { AscoltaScelto(); }); });

    f_.txtCerca->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(f_.txtCerca, &QWidget::customContextMenuRequested, this, [this](const QPoint& punto) {
      // The box's own items, then ours.
      QMenu* menu = f_.txtCerca->createStandardContextMenu();
      menu->setObjectName(QStringLiteral("mnuCerca"));
      menu->addSeparator();
      MostraMenu(menu, f_.txtCerca->mapToGlobal(punto), [this] { AscoltaTermine(); });
    });
    f_.lstTrad->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(f_.lstTrad, &QWidget::customContextMenuRequested, this, [this](const QPoint& punto) {
      auto* menu = new QMenu(f_.lstTrad);
      menu->setObjectName(QStringLiteral("mnuTrad"));
      MostraMenu(menu, f_.lstTrad->viewport()->mapToGlobal(punto), [this] { AscoltaScelto(); });
    });
  }

  ~Ascolto() override { Ferma(); }

 private:
  // Adds the item to `menu` and opens it at `dove`, without waiting; the
  // item names its key for the eye and the ear. The menu goes when it closes.
  void MostraMenu(QMenu* menu, const QPoint& dove, std::function<void()> azione) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* voce = menu->addAction(QStringLiteral("Ascolta la pronuncia"));
    voce->setObjectName(QStringLiteral("mnuAscolta"));
    voce->setShortcut(kTastoAscolto);
    voce->setShortcutVisibleInContextMenu(true);
    connect(voce, &QAction::triggered, this,
            [azione = std::move(azione)] { EseguiEvento(azione); });
    menu->popup(dove);
  }

  void AscoltaScelto() {
    const QString traduzione = f_.lstTrad->Text();
    if (traduzione.isEmpty()) return AscoltaTermine();
    Ascolta(traduzione,
            LinguaDelTesto(Modulo1::Lingua1, Modulo1::Lingua2,
                           risultatiItaIng_ ? Direzione::ItaIng : Direzione::IngIta, true));
  }

  void AscoltaTermine() {
    Ascolta(
        f_.txtCerca->text(),
        LinguaDelTesto(Modulo1::Lingua1, Modulo1::Lingua2,
                       f_.optItaIng->isChecked() ? Direzione::ItaIng : Direzione::IngIta, false));
  }

  void Ascolta(const QString& testo, const QString& lingua) {
    if (testo.trimmed().isEmpty()) return;
    const QString programma = TrovaProgrammaPronuncia();
    if (programma.isEmpty()) {
      MsgBox(QStringLiteral("Per ascoltare la pronuncia serve espeak-ng, che non è installato: si "
                            "installa con «sudo apt install espeak-ng»."),
             vbOKOnly | vbExclamation);
      return;
    }
    const std::optional<QString> voce = CodiceVoce(lingua);
    Avvia(programma, ArgomentiPronuncia(testo, voce));
    // Heard already: the message says why it sounds as it does.
    if (!voce && !Modulo1::LingueSenzaVoce.contains(lingua)) {
      Modulo1::LingueSenzaVoce.insert(lingua);
      MsgBox(lingua.trimmed().isEmpty()
                 ? QStringLiteral("Il dizionario non dice in che lingua sono i suoi termini: la "
                                  "pronuncia usa la voce predefinita di espeak-ng.")
                 : QStringLiteral("Per la lingua «%1» non c'è una voce nota: la pronuncia usa la "
                                  "voce predefinita di espeak-ng.")
                       .arg(lingua),
             vbOKOnly | vbInformation);
    }
  }

  void Avvia(const QString& programma, const QStringList& argomenti) {
    if (AvvioDiProva()) return AvvioDiProva()(programma, argomenti);
    Ferma();
    auto* processo = new QProcess(this);
    processo->setStandardInputFile(QProcess::nullDevice());
    processo->setStandardOutputFile(QProcess::nullDevice());
    processo->setStandardErrorFile(QProcess::nullDevice());
    connect(processo, &QProcess::finished, processo, &QObject::deleteLater);
    connect(processo, &QProcess::errorOccurred, this, [processo](QProcess::ProcessError errore) {
      if (errore != QProcess::FailedToStart) return;
      processo->deleteLater();
      MsgBox(QStringLiteral("Non è stato possibile avviare espeak-ng per la pronuncia: %1.")
                 .arg(processo->errorString()),
             vbOKOnly | vbExclamation);
    });
    voce_ = processo;
    processo->start(programma, argomenti);
  }

  // Stops the speech still going, which a new one replaces.
  void Ferma() {
    if (!voce_ || voce_->state() == QProcess::NotRunning) return;
    QProcess* vecchio = voce_;
    voce_ = nullptr;
    vecchio->disconnect(this);
    vecchio->kill();
    // Killed, it ends at once; reaped here, so that none is left behind.
    vecchio->waitForFinished(1000);
    vecchio->deleteLater();
  }

  FrmCerca& f_;
  bool risultatiItaIng_ = false;
  QPointer<QProcess> voce_;
};

}  // namespace

void PreparaAscolto(FrmCerca& finestra) { new Ascolto(finestra); }

void ProvaAscolto::ImpostaAvvio(Avvio avvio) { AvvioDiProva() = std::move(avvio); }
