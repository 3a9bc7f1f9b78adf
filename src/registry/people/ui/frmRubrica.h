#pragma once

#include "ui/forms/RecordForm.h"

class QTabBar;

// The address book: people of tblAnagrafiche listed by the initial of their surname (a row of letter
// tabs), read only, with the buttons that dial the telephone, fax and mobile numbers through the modem
// and open the e-mail and web addresses, and the print of the listed people. It never leaves browse.
class frmRubrica : public RecordForm
{
    Q_OBJECT
public:
    explicit frmRubrica(QWidget *parent = nullptr);
    static FormSpec spec();

    // The tab labels, left to right, and the LIKE pattern of each ("A", "[H-K]").
    static const QStringList &tabLabels();

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnSetButtons() override;

    QTabBar *letterTabs() const { return tabLettere; }
    // Lists the people of tab `index`.
    void fnSelectTab(int index);

protected:
    QString recordSource() const override;
    bool hasPrint() const override { return true; }
    void fnPrint(bool designer) override;
    void currentRowShown() override;
    void fnFieldButton(const QString &name) override;
    // Shift+Enter in the e-mail and web-site fields, when they hold an address, acts as their button.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setDialButtons();

    QTabBar *tabLettere = nullptr;
};
