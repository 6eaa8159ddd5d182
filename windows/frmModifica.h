#pragma once

#include <QPlainTextEdit>

#include "ui/Controlli.h"
#include "ui/MessaggiBox.h"

// The entry editor: rewrites an entry in place or appends a new one. Its mode
// is the caption of its save button: "Aggiorna" rewrites record
// RecordCorrente, "Aggiungi" (set by ApriPerAggiunta) appends.
class FrmModifica : public Finestra {
  Q_OBJECT

 public:
  FrmModifica();

  // The editor, loaded if it is not, set for adding a new entry: titled for
  // it and its save button reading "Aggiungi". The caller fills the boxes and
  // shows it.
  static FrmModifica& ApriPerAggiunta();
  // True while the save button reads "Aggiungi".
  bool InModoAggiunta() const;

  Etichetta* lblLingua1;
  CasellaTesto* txtIta;
  Etichetta* lblLingua2;
  CasellaTesto* txtIng;
  Etichetta* Label3;
  QPlainTextEdit* txtNota;
  QPushButton* cmdAggiorna;
  QPushButton* cmdAnnulla;

  // True when the user has typed in a box since its text was last set.
  bool Modificata() const;

  // The note to store. Characters the user did not change since
  // ImpostaTestoNota come back exactly as they were set, line breaks included
  // (a lone CR, a lone LF, CR LF); what the user typed is taken as the box
  // shows it, each line break as CR LF.
  QString TestoNota() const;
  void ImpostaTestoNota(const QString& nota);

 signals:
  // A save found the dictionary replaced on disk, and handle 1 is now the
  // file that took its place: what was read from the old one is stale.
  void ArchivioRiaperto();

 protected:
  void Load() override;
  void Activate() override;
  bool eventFilter(QObject* oggetto, QEvent* evento) override;

 private:
  void GestisciTasto(qint16 codice);
  void Salva();
  // Writes the entry the boxes hold: appended when `accoda`, else over
  // RecordCorrente. `statoAggiunta`: InModoAggiunta() when the save began.
  void Scrivi(bool statoAggiunta, bool accoda);
  void Annulla();
  void ImpostaCaptionRecord();

  QString notaCaricata_;  // the note as last set from the file
  QString notaMostrata_;  // and as the box showed it then (its raw text)
  // The loaded note, one piece per character of notaMostrata_.
  QStringList segmentiNota_;
};
