#pragma once

#include "backup/BackupCatalog.h"
#include "backup/BackupSettings.h"
#include "ui/DialogForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// Preferenze › Copie di Sicurezza: the backup folders, the backups' own password, the rotation counts, the
// days after which the start warns, the backup at the close; the list of the backups (date, size, the
// check's result, where) with "Esegui ora", "Verifica" and "Ripristina" (the restore runs once the
// program has closed). OK writes the settings (section "COPIE"). On an archive on a server the window
// says that backups are the server's, and "Esegui ora" runs pg_dump when it is installed.
class frmCopieDiSicurezza : public DialogForm
{
    Q_OBJECT
public:
    explicit frmCopieDiSicurezza(QWidget *parent = nullptr);

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;

    // Fills the list from the folders (after a backup, a check).
    void fnRefresh();

protected:
    void onOk() override;

private:
    backup::BackupSettings settingsFromFields() const;
    void runNow();
    void verifySelected();
    void restoreSelected();
    void showProgress(int percent);
    const backup::BackupEntry *selected() const;

    bool m_server = false;
    QList<backup::BackupEntry> m_entries;

    QLabel *lblServer;
    QLabel *lblCartella;
    QLineEdit *txtCartella;
    QLabel *lblCartella2;
    QLineEdit *txtCartella2;
    QLabel *lblPassword;
    QLineEdit *txtPassword;
    QLabel *lblRipetiPassword;
    QLineEdit *txtRipetiPassword;
    QLabel *lblGiornaliere;
    QLineEdit *txtGiornaliere;
    QLabel *lblSettimanali;
    QLineEdit *txtSettimanali;
    QLabel *lblMensili;
    QLineEdit *txtMensili;
    QLabel *lblGiorniAvviso;
    QLineEdit *txtGiorniAvviso;
    QCheckBox *chkAllaChiusura;
    QTreeWidget *lvwCopie;
    QProgressBar *prgCopia;
    QLabel *lblStato;
    QPushButton *cmdEseguiOra;
    QPushButton *cmdVerifica;
    QPushButton *cmdRipristina;
};

namespace backup {
// The backup the restore button chose, run by the program once it has closed (empty: none).
QString pendingRestore();
void setPendingRestore(const QString &backupFile);
// Runs the pending restore (after the program's windows and its mark on the archive are gone), asking
// the backup's own password when it has one, and shows the outcome. Nothing when none is pending.
void runPendingRestore();
}
