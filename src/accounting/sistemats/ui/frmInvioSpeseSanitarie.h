#pragma once

#include "accounting/sistemats/ExpenseTransmission.h"
#include "ui/FormProtocol.h"

#include <QHash>
#include <QWidget>

#include <memory>

class ImageButton;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class FormFrame;
}

// The yearly transmission of health expenses to the Sistema Tessera Sanitaria ("Invio Spese Sanitarie"):
// the year (last year by default) and its documents, each with its status (to send, sent with date and
// protocol, changed or deleted since it was sent, refused with the reason). Verifica reads the year and
// lists its problems (a double-click opens the person or the document); Genera writes the zip of every
// document to send; Registra invio marks that batch sent with the protocol of the portal's receipt; Stampa
// prints the batch (totals per expense type, count, the list); Scartato takes back what was sent of a
// document the portal rejected. The logic is sistemats::ExpenseTransmission.
class frmInvioSpeseSanitarie : public QWidget, public FormProtocol
{
    Q_OBJECT
public:
    explicit frmInvioSpeseSanitarie(QWidget *parent = nullptr);
    ~frmInvioSpeseSanitarie() override;

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile);
    void fnLoadGraphics(const QString &themeFolder);

    // The buttons' work.
    bool fnVerifica();
    bool fnGenera(const QString &zipFile = QString()); // empty: asks where
    bool fnRegistraInvio();
    void fnStampa();
    // The portal rejected the selected document: what was last sent of it is taken back (after
    // confirmation), so the next Genera sends it again.
    bool fnScartato();

    const sistemats::ExpenseTransmission &transmission() const { return *m_transmission; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString text(const QString &key, const QString &defaultText) const;
    void fillList();
    void openRow(QTreeWidgetItem *item);
    void progress(int done, int total);
    void updateButtons();

    ui::FormFrame *m_frame;
    QHash<QString, ImageButton *> m_buttons;
    QLabel *lblAnno, *lblProtocollo, *lblDataInvio, *lblRiepilogo, *lblFile;
    QSpinBox *spnAnno;
    QLineEdit *txtProtocollo, *txtDataInvio;
    QPushButton *cmdVerifica, *cmdGenera, *cmdRegistraInvio, *cmdStampa, *cmdScartato;
    QProgressBar *prbAvanzamento;
    QTreeWidget *lvwDocumenti;
    std::unique_ptr<sistemats::ExpenseTransmission> m_transmission;
};
