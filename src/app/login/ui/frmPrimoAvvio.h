#pragma once

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;

// The first start in an empty practice folder: a new archive with the practice's first user, an archive
// the practice already has, or its archive server. Accepted only when the choice was carried out (see
// app::firststart); the practice folder is then ready for the normal start.
class frmPrimoAvvio : public QDialog
{
    Q_OBJECT
public:
    explicit frmPrimoAvvio(QWidget *parent = nullptr);

    void accept() override;

private:
    void chooseFile();

    QButtonGroup *m_choice;
    QStackedWidget *m_pages;
    QLineEdit *txtUtente;
    QLineEdit *txtPassword;
    QLineEdit *txtConferma;
    QLineEdit *txtArchivio;
    QLineEdit *txtServer;
    QSpinBox *spnPorta;
    QLineEdit *txtDatabase;
    QLineEdit *txtUtenteServer;
    QLabel *lblErrore;
};
