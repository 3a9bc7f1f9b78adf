#pragma once

#include "clinical/chart/ChartCard.h"
#include "clinical/chart/ChartEntries.h"
#include "core/LineValues.h"
#include "ui/PersonReceiver.h"
#include "ui/forms/ChildRowPanel.h"
#include "ui/forms/RecordForm.h"

#include "clinical/imaging/DiaryValues.h"
#include "clinical/imaging/XrayValues.h"

#include <QHash>
#include <QList>

#include <memory>

class ImageButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class ScaledPicture;
namespace clinical {
class XrayPreview;
}

// The clinical chart (tblCartelleCliniche): a patient's dental scheme with a note per tooth of both
// arches, the prosthesis formula with its texts, the medical-history questionnaire, and three lists that
// hang off the chart: the treatments, the X-rays and the diary.
//
// The three lists are child-row copies (forms::ChildRowList): in browse they show the archive (the
// treatments invoiced or still to invoice, as cmbPrestazioni filters them); in the new and edit states
// they are changed in memory only (frmRiga, frmLastra and frmDiario return the entry, frmSelezioneMacro
// hands its lines to fnAddItem) and Salva writes the chart and what changed in the three lists in one
// transaction; Annulla forgets them. Treatments a fiscal document billed are never listed while editing
// and never rewritten.
class frmCartellaClinica : public RecordForm,
                           public LineReceiver,
                           public PersonReceiver
{
    Q_OBJECT
public:
    explicit frmCartellaClinica(QWidget *parent = nullptr);
    static FormSpec spec();

    enum Section { ArcSup, ArcInf, Prestazioni, Protesi, Lastre, Questionario, Diario };
    enum TreatmentFilter { Invoiced = 0, ToInvoice = 1 }; // the entries of cmbPrestazioni

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnSetButtons() override;
    void fnLockFields() override;
    bool fnValidate() override;

    // The child lists read again from the archive for chart `chart` (the treatments under the filter).
    void fnListItems(qint32 chart);
    void fnListLastre(qint32 chart);
    void fnListDiario(qint32 chart);

    // An entry with an empty row key is appended, otherwise it replaces the entry with that key (the
    // macro selection hands its lines to fnAddItem). False (the list as it was) when the entry cannot be
    // taken or the chart is not being edited.
    bool fnAddItem(const LineValues &line) override;
    bool fnAddDiarioEntry(const clinical::DiaryEntry &entry);
    bool fnAddLastraEntry(const clinical::XrayEntry &entry);
    // The quick registry entry's call-back: selects the patient whose field equals (or, not exact,
    // begins with) the value; an empty value or no match clears the patient.
    void fnFindAnagrafica(const QString &field, const QVariant &value, bool exact = true) override;

    // The macro selection and the prints of the lists.
    void fnMacro();
    void fnStampaPrestazioni(bool designer);
    void fnStampaDiario(bool designer);
    void fnStampaQuestionario(bool designer);

    // The working copies, in list order (the treatments the filter shows).
    QList<clinical::TreatmentEntry> treatments() const;
    const QList<clinical::XrayEntry> &xrays() const;
    const QList<clinical::DiaryEntry> &diary() const;
    // The chart as shown, for the prints.
    clinical::ChartCard chartCard() const;
    QTreeWidget *treatmentList() const { return lvwPrestazioni; }
    QTreeWidget *xrayList() const { return lvwLastre; }
    QTreeWidget *diaryList() const { return lvwDiario; }
    QComboBox *treatmentFilter() const { return cmbPrestazioni; }
    QComboBox *patientList() const;
    clinical::XrayPreview *xrayPreview() const { return imgImmagine; }

protected:
    bool hasPrint() const override { return true; }
    // The charts are listed by key, and an edit changes neither the key nor the selection.
    bool relistAfterSave(bool added) const override { return added; }
    void fnPrint(bool designer) override;
    void languageApplied(const core::LanguageSection &lang) override;
    void currentRowShown() override;
    void fnFieldButton(const QString &name) override;
    QWidget *firstField() const override;
    bool writeDetails(forms::RecordSave &save, Connection &connection, qint32 key) override;
    bool deleteDetails(Connection &connection, qint32 key) override;

private:
    void buildArch(int section, bool upper);
    void scrollSection(int section, bool keepTop);
    void buildProsthesis();
    void buildTreatments();
    void buildXrays();
    void buildDiary();
    void buildQuestionnaire();
    ImageButton *listButton(QWidget *panel, const char *name, const char *picture);
    forms::ChildRowPanel *newPanel(QWidget *section, const char *name, const char *suffix, int columns, QLabel *title);
    static clinical::XrayEntry xrayOf(const XrayValues &values, const clinical::XrayEntry &listed);
    static clinical::DiaryEntry diaryOf(const DiaryValues &values, const clinical::DiaryEntry &listed);
    void showPatient(qint32 patient);
    void showPreview();
    void setListButtons();
    void loadLists();
    void loadArchPictures();
    qint32 shownKey() const;
    qint32 chosenPatient() const;
    QString fieldText(const QString &control) const;
    bool printChart(const QString &reportFile, bool designer);

    std::unique_ptr<forms::ChildRowList<clinical::TreatmentEntry>> m_treatments;
    std::unique_ptr<forms::ChildRowList<clinical::XrayEntry>> m_xrays;
    std::unique_ptr<forms::ChildRowList<clinical::DiaryEntry>> m_diary;
    bool m_editingLists = false; // the lists are the working copy of a pending new or edit
    QString m_yesText, m_noText;
    QHash<qint32, QString> m_units;
    QHash<qint32, double> m_vatRates;
    QHash<qint32, QString> m_vatNames; // "22 %", "0 % Esente art. 10"

    ScaledPicture *picArcataSuperiore = nullptr;
    ScaledPicture *picArcataInferiore = nullptr;
    QComboBox *cmbPrestazioni = nullptr;
    QTreeWidget *lvwPrestazioni = nullptr;
    QLabel *lblTotalePrestazioni = nullptr;
    QLabel *txtTotalePrestazioni = nullptr;
    QTreeWidget *lvwLastre = nullptr;
    clinical::XrayPreview *imgImmagine = nullptr;
    QTreeWidget *lvwDiario = nullptr;
    QTreeWidget *lvwRichiami = nullptr; // the patient's recalls, read only
    QList<QLabel *> m_questionLabels;
};
