#include "windows/frmCerca.h"

#include <QKeyEvent>
#include <QShortcut>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"
#include "windows/Ascolto.h"
#include "windows/Modulo1.h"
#include "windows/frmModifica.h"
#include "search/CercaTermine.h"

namespace {

// "Da Inglese a Italiano"; by position when the file names no languages.
QString NomeDirezione(const QString& da, const QString& a, const QString& posizioneDa,
                      const QString& posizioneA) {
  if (da.trimmed().isEmpty() || a.trimmed().isEmpty())
    return QStringLiteral("Dalla %1 lingua alla %2").arg(posizioneDa, posizioneA);
  return QStringLiteral("Da %1 a %2").arg(da.trimmed(), a.trimmed());
}

// The strip of the suggestions, below the designed controls: its label, its
// list, and the window's height while it shows. Twips.
constexpr double kAltezzaProgettata = 5685;
constexpr double kCimaSuggerimenti = 5685;
constexpr double kAltezzaListaSuggerimenti = 1095;
constexpr double kAltezzaConSuggerimenti = kCimaSuggerimenti + 240 + kAltezzaListaSuggerimenti + 120;

}  // namespace

// --- The window ---------------------------------------------------------------

FrmCerca::FrmCerca() : Finestra("frmCerca") {
  setWindowTitle(QStringLiteral("Cerca"));
  move(Px(2175), Px(1605));
  resize(Px(5730), Px(5685));

  Label1 = new Etichetta("Label1", QStringLiteral("Termine da cercare:"), true, this);
  Label1->move(Px(120), Px(480));  // its size follows the caption
  txtCerca = new CasellaTesto("txtCerca", this);
  PosizionaTwips(txtCerca, 120, 720, 3135, 285);
  optIngIta = new Opzione("optIngIta", this);
  PosizionaTwips(optIngIta, 3600, 240, 1815, 495);
  optItaIng = new Opzione("optItaIng", this);
  PosizionaTwips(optItaIng, 3600, 720, 1935, 495);
  lstTrad = new ListaOrdinata("lstTrad", this);
  PosizionaTwips(lstTrad, 120, 1320, 5535, 1620);
  lstTrad->setToolTip(
      QStringLiteral("Clic su una traduzione per visualizzare le note (se presenti)"));
  cmdCerca = CreaPulsante("cmdCerca", QStringLiteral("Cerca"), 4440, 5040, 1215, 495, this);
  lblStatus = new Etichetta("lblStatus", QString(), false, this);
  PosizionaTwips(lblStatus, 120, 5160, 4215, 255);
  lblNota =
      new Etichetta("lblNota",
                    QStringLiteral("Dopo aver ottenuto la traduzione di una parola, è possibile "
                                   "modificarla o aggiungere delle note. Per farlo, fare "
                                   "\"doppio clic\" sulla traduzione."),
                    false, this);
  PosizionaTwips(lblNota, 120, 3000, 5535, 1815);
  lblSuggerimenti =
      new Etichetta("lblSuggerimenti", QStringLiteral("Forse cercavi (Alt+S):"), true, this);
  lblSuggerimenti->move(Px(120), Px(kCimaSuggerimenti));
  lstSuggerimenti = new QListWidget(this);
  lstSuggerimenti->setObjectName(QStringLiteral("lstSuggerimenti"));
  PosizionaTwips(lstSuggerimenti, 120, kCimaSuggerimenti + 240, 5535, kAltezzaListaSuggerimenti);
  lstSuggerimenti->setToolTip(
      QStringLiteral("Clic o Invio su un suggerimento per cercarlo al posto del termine scritto"));
  lstSuggerimenti->installEventFilter(this);
  tmrCompletamento = new QTimer(this);
  tmrCompletamento->setObjectName(QStringLiteral("tmrCompletamento"));
  tmrCompletamento->setSingleShot(true);
  tmrCompletamento->setInterval(0);  // after the events already queued: the box's repaint
  connect(tmrCompletamento, &QTimer::timeout, this, [this] { EseguiEvento([this] { Completa(); }); });
  tmrEspressioni = new QTimer(this);
  tmrEspressioni->setObjectName(QStringLiteral("tmrEspressioni"));
  tmrEspressioni->setSingleShot(true);
  tmrEspressioni->setInterval(0);  // after the rows and the suggestions are painted
  connect(tmrEspressioni, &QTimer::timeout, this,
          [this] { EseguiEvento([this] { AggiungiEspressioni(); }); });
  lblSuggerimenti->hide();
  lstSuggerimenti->hide();
  // Alt+S reaches the suggestions from wherever the focus is.
  auto* scorciatoia = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), this);
  connect(scorciatoia, &QShortcut::activated, this, [this] {
    if (lstSuggerimenti->isVisible()) {
      lstSuggerimenti->setFocus();
      if (!lstSuggerimenti->currentItem()) lstSuggerimenti->setCurrentRow(0);
    }
  });

  // Names a screen reader gives the controls; the labels read their text.
  Label1->Nomina(txtCerca, QStringLiteral("Termine da cercare"));
  lstTrad->setAccessibleName(QStringLiteral("Traduzioni trovate"));
  lstTrad->setAccessibleDescription(lstTrad->toolTip());  // the list's hint, also for the ear
  ImpostaRuoloAccessibile(lblStatus, QAccessible::StatusBar);
  lblStatus->setAccessibleDescription(QStringLiteral("Stato della ricerca"));
  lblNota->setAccessibleDescription(QStringLiteral("Nota della traduzione scelta"));
  lstSuggerimenti->setAccessibleName(QStringLiteral("Suggerimenti"));
  lstSuggerimenti->setAccessibleDescription(lstSuggerimenti->toolTip());

  // Tab order as designed; the labels take no focus.
  setTabOrder(txtCerca, optIngIta);
  setTabOrder(optIngIta, optItaIng);
  setTabOrder(optItaIng, lstTrad);
  setTabOrder(lstTrad, cmdCerca);
  setTabOrder(cmdCerca, lstSuggerimenti);
  txtCerca->setFocus();

  CollegaEvento(cmdCerca, &QPushButton::clicked, this, &FrmCerca::cmdCerca_Click);
  CollegaEvento(txtCerca, &QLineEdit::textChanged, this, &FrmCerca::txtCerca_Change);
  CollegaEvento(txtCerca, &CasellaTesto::KeyPress, this, &FrmCerca::txtCerca_KeyPress);
  CollegaEvento(optIngIta, &Opzione::KeyPress, this, &FrmCerca::optIngIta_KeyPress);
  CollegaEvento(optItaIng, &Opzione::KeyPress, this, &FrmCerca::optItaIng_KeyPress);
  CollegaEvento(lstTrad, &ListaOrdinata::Click, this, &FrmCerca::lstTrad_Click);
  CollegaEvento(lstTrad, &ListaOrdinata::DblClick, this, &FrmCerca::lstTrad_DblClick);
  // Run once the click is over: the search empties the list that was clicked.
  connect(lstSuggerimenti, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* riga) {
            const int n = lstSuggerimenti->row(riga);
            QMetaObject::invokeMethod(
                this, [this, n] { EseguiEvento([this, n] { CercaSuggerimento(n); }); },
                Qt::QueuedConnection);
          });
  PreparaAscolto(*this);
}

bool FrmCerca::eventFilter(QObject* oggetto, QEvent* evento) {
  if (oggetto == lstSuggerimenti && evento->type() == QEvent::KeyPress) {
    const int tasto = static_cast<QKeyEvent*>(evento)->key();
    if ((tasto == Qt::Key_Return || tasto == Qt::Key_Enter) && lstSuggerimenti->currentRow() >= 0) {
      const int n = lstSuggerimenti->currentRow();
      EseguiEvento([this, n] { CercaSuggerimento(n); });
      return true;
    }
  }
  return Finestra::eventFilter(oggetto, evento);
}

void FrmCerca::MostraSuggerimenti(const QList<Suggerimento>& suggerimenti, bool completamenti) {
  suggerimenti_ = suggerimenti;
  completando_ = completamenti && !suggerimenti.isEmpty();
  lblSuggerimenti->ImpostaCaption(completamenti ? QStringLiteral("Completamenti (Alt+S):")
                                                : QStringLiteral("Forse cercavi (Alt+S):"));
  lstSuggerimenti->setAccessibleName(completamenti ? QStringLiteral("Completamenti")
                                                   : QStringLiteral("Suggerimenti"));
  lstSuggerimenti->clear();
  for (const Suggerimento& s : suggerimenti) {
    QString riga = DescriviSuggerimento(s);
    // Which direction it leads to, when it is not the one chosen.
    const bool altra = (s.direzione == Direzione::ItaIng) != optItaIng->isChecked();
    if (altra)
      riga += s.direzione == Direzione::ItaIng
                  ? QStringLiteral(" (%1 -> %2)").arg(Modulo1::Lingua1, Modulo1::Lingua2)
                  : QStringLiteral(" (%1 -> %2)").arg(Modulo1::Lingua2, Modulo1::Lingua1);
    lstSuggerimenti->addItem(riga);
  }
  const bool mostra = !suggerimenti.isEmpty();
  if (mostra) lstSuggerimenti->setCurrentRow(0);
  lblSuggerimenti->setVisible(mostra);
  lstSuggerimenti->setVisible(mostra);
  resize(width(), Px(mostra ? kAltezzaConSuggerimenti : kAltezzaProgettata));
}

void FrmCerca::Completa() {
  const Direzione direzione = optItaIng->isChecked() ? Direzione::ItaIng : Direzione::IngIta;
  QList<Suggerimento> completamenti;
  try {
    completamenti = CompletamentiNelDizionario(txtCerca->text(), direzione);
  } catch (const ErroreArchivio&) {
    // No message box in the middle of typing, which would take the next
    // keys: the search the user runs next reads the file and says why.
  }
  MostraSuggerimenti(completamenti, true);
}

void FrmCerca::AggiungiEspressioni() {
  QList<Suggerimento> espressioni;
  try {
    espressioni = EspressioniNelDizionario(paroleEspressioni_, direzioneEspressioni_);
  } catch (const ErroreArchivio&) {
    // The search just read the file; the next one says what went wrong.
  }
  if (espressioni.isEmpty()) return;
  MostraSuggerimenti(suggerimenti_ + espressioni);
}

void FrmCerca::CercaSuggerimento(int riga) {
  if (riga < 0 || riga >= suggerimenti_.size()) return;
  const Suggerimento s = suggerimenti_[riga];
  Opzione* direzione = s.direzione == Direzione::ItaIng ? optItaIng : optIngIta;
  // Chosen as the user chooses it, with the focus passing over it: Tab then
  // stops at this direction, the two being one stop, the one last chosen.
  direzione->setChecked(true);
  direzione->setFocus();
  txtCerca->setText(s.termine);
  txtCerca->setFocus();
  Cerca();
}

void FrmCerca::Load() {
  NominaDirezioni();
  optIngIta->setChecked(true);
}

void FrmCerca::NominaDirezioni() {
  // The design widths suit a narrower font than the platform's: a caption is
  // never cut, and may reach the list's right edge (the language names come
  // from the file and may be long), past which it ends in an ellipsis.
  const int bordoDestro = lstTrad->geometry().right() + 1;
  optIngIta->ImpostaCaption(Modulo1::Lingua2 + QStringLiteral(" -> ") + Modulo1::Lingua1,
                            bordoDestro - optIngIta->x());
  optItaIng->ImpostaCaption(Modulo1::Lingua1 + QStringLiteral(" -> ") + Modulo1::Lingua2,
                            bordoDestro - optItaIng->x());
  // Read aloud, an arrow of two signs means nothing: the names say the direction.
  optIngIta->setAccessibleName(NomeDirezione(Modulo1::Lingua2, Modulo1::Lingua1,
                                             QStringLiteral("seconda"), QStringLiteral("prima")));
  optItaIng->setAccessibleName(NomeDirezione(Modulo1::Lingua1, Modulo1::Lingua2,
                                             QStringLiteral("prima"), QStringLiteral("seconda")));
}

void FrmCerca::MostraEditor(FrmModifica& editor) {
  // An add to a file without its header gives it the names a new start
  // would show: the directions take them at once.
  connect(&editor, &Finestra::Scaricamento, this, &FrmCerca::NominaDirezioni, Qt::UniqueConnection);
  connect(&editor, &FrmModifica::ArchivioRiaperto, this, &FrmCerca::DopoRiapertura,
          Qt::UniqueConnection);
  Mostra(editor);
}

void FrmCerca::DopoRiapertura() {
  // Their record numbers would lead into the new file, and the suggestions
  // were found in the old one.
  tmrCompletamento->stop();
  tmrEspressioni->stop();
  lstTrad->clear();
  MostraSuggerimenti({});
  lblStatus->ImpostaCaption(QString());
  NominaDirezioni();
}

bool FrmCerca::QueryUnload() {
  // The editor goes with this window: typing the user has not saved is
  // thrown away only when the user says so.
  if (!Caricata<FrmModifica>() || !Riferisci<FrmModifica>().Modificata()) return true;
  return MsgBox(QStringLiteral("La voce aperta nella finestra di modifica contiene modifiche non "
                               "salvate. Chiudendo la ricerca si chiude anche quella finestra e "
                               "le modifiche vanno perse. Chiudere comunque?"),
                vbYesNo | vbExclamation) == vbYes;
}

void FrmCerca::Unload() {
  // The editor writes through the handle closed here: it goes with this window,
  // so that it never writes through a closed handle or to a recounted file.
  if (Caricata<FrmModifica>()) Scarica(Riferisci<FrmModifica>());
  ChiudiFile(kArchivio);
  MostraFinestraPrincipale();
}

void FrmCerca::cmdCerca_Click() { Cerca(); }

void FrmCerca::txtCerca_Change() {
  lstTrad->clear();
  // A search's suggestions were for the text that was there; completions
  // stay until the next ones replace them, so that the window does not
  // shrink and grow at every key.
  if (!suggerimenti_.isEmpty() && !completando_) MostraSuggerimenti({});
  tmrEspressioni->stop();
  tmrCompletamento->start();
}

void FrmCerca::txtCerca_KeyPress(qint16 codice) {
  if (codice == kInvio) Cerca();
}

void FrmCerca::optIngIta_KeyPress(qint16 codice) {
  if (codice == kInvio) Cerca();
}

void FrmCerca::optItaIng_KeyPress(qint16 codice) {
  if (codice == kInvio) Cerca();
}

void FrmCerca::Cerca() {
  tmrCompletamento->stop();  // the search's own suggestions take the strip
  tmrEspressioni->stop();    // the last search's phrases are not this one's
  lstTrad->clear();
  lblStatus->ImpostaCaption(QStringLiteral("Ricerca in corso"));
  lblStatus->repaint();  // the window is not repainted while the scan runs
  const Direzione direzione = optItaIng->isChecked() ? Direzione::ItaIng : Direzione::IngIta;
  QList<Suggerimento> altreForme;
  const EsitoRicerca esito = CercaNelDizionario(txtCerca->text(), direzione, &altreForme);
  for (const RigaRisultati& riga : esito.righe) lstTrad->AddItem(riga.Testo);
  lblStatus->ImpostaCaption(QStringLiteral("Ricerca terminata: ") +
                            FormaVisualizzata(lstTrad->count()) +
                            QStringLiteral(" risultati trovati"));
  const QString avviso = DescriviEsito(esito);
  if (!avviso.isEmpty()) MsgBox(avviso, vbOKOnly | vbExclamation);
  // Found: the other terms it is also a form of, beside the rows; not found: what is near.
  const bool trovato = !esito.righe.isEmpty();
  if (trovato)
    MostraSuggerimenti(altreForme);
  else
    MostraSuggerimenti(esito.troncata ? QList<Suggerimento>()
                                      : SuggerimentiNelDizionario(txtCerca->text(), direzione));
  // Then the phrases of the term, or of the base form offered, from a scan
  // of their own once this is on the screen.
  paroleEspressioni_ =
      ParoleDelleEspressioniNelDizionario(trovato, txtCerca->text(), direzione, suggerimenti_);
  direzioneEspressioni_ = DirezioneDelleEspressioni(trovato, direzione, suggerimenti_);
  if (!paroleEspressioni_.isEmpty()) tmrEspressioni->start();

  if (Modulo1::ModoAggiunta != Modulo1::Vero || lstTrad->count() != 0) return;
  const int risposta =
      MsgBox(QStringLiteral("Termine non presente nel dizionario. Vuoi aggiungere una "
                            "traduzione per '") +
                 txtCerca->text() + QStringLiteral("'?"),
             vbYesNo, QStringLiteral("Aggiunta termine"));
  if (risposta != vbYes) return;
  FrmModifica& editor = FrmModifica::ApriPerAggiunta();
  if (optItaIng->isChecked()) editor.txtIta->setText(txtCerca->text());
  if (optIngIta->isChecked()) editor.txtIng->setText(txtCerca->text());
  MostraEditor(editor);
}

void FrmCerca::lstTrad_Click() {
  TrovaRisultati(lstTrad->Text(), [this](int n) {
    LeggiRecord(kArchivio, n, Modulo1::VoceCorrente);
    lblNota->ImpostaCaption(Modulo1::VoceCorrente.Nota);
  });
}

void FrmCerca::lstTrad_DblClick() {
  TrovaRisultati(lstTrad->Text(), [](int n) {
    // Set before the editor is first referred to, so that its Load sees it.
    Modulo1::RecordCorrente = n;
    LeggiRecord(kArchivio, n, Modulo1::VoceCorrente);
    FrmModifica& editor = Riferisci<FrmModifica>();
    editor.txtIta->setText(Modulo1::VoceCorrente.Ita);
    editor.txtIng->setText(Modulo1::VoceCorrente.Ing);
    editor.ImpostaTestoNota(Modulo1::VoceCorrente.Nota);
  });
  MostraEditor(Riferisci<FrmModifica>());
}
