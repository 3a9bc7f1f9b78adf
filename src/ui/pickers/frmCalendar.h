#pragma once

#include "ui/DialogForm.h"

#include <QDate>
#include <QPointer>
#include <QVector>

class QLabel;
class QLineEdit;

// The date picker. fnInit receives the text box to fill (a QLineEdit, as QVariant::fromValue<QObject *>)
// and shows the month of the date it holds (dd/mm/yyyy), or of today. 42 day labels `lblGiorno_0` ...
// `lblGiorno_41` in six rows of seven starting on Sunday (days of the neighbouring months in grey, the
// selected day circled), the weekday initials `lblSettimana_0` ... `lblSettimana_6`, the month label
// `lblMese` ("Dicembre 2004"), the date label `lblData` (dd/mm/yyyy), the month images `imgPrecedente` and
// `imgSuccessivo`. A click on a day selects it; OK writes the date label into the text box and closes.
class frmCalendar : public DialogForm
{
    Q_OBJECT
public:
    explicit frmCalendar(QWidget *parent = nullptr);

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile) override;
    void fnLoadGraphics(const QString &themeFolder) override;

    // Selects `date` and draws its month.
    void fnShowMonth(const QDate &date);
    // One month back or forward: the same day, or the month's last day when it is shorter.
    void fnPreviousMonth();
    void fnNextMonth();

    QDate selectedDate() const { return m_selected; }
    // The date each day label stands for, in label order.
    QDate dateOfLabel(int index) const { return m_labelDates.value(index); }

    static int fnDaysInMonth(int month, int year);
    static bool fnIsLeapYear(int year);

protected:
    void onOk() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QLineEdit> m_target;
    QDate m_selected;
    QVector<QLabel *> m_days;
    QVector<QDate> m_labelDates;
    QVector<QLabel *> m_weekDays;
    QLabel *lblMese;
    QLabel *lblData;
    QLabel *imgPrecedente;
    QLabel *imgSuccessivo;
};
