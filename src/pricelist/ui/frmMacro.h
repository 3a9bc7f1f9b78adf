#pragma once

#include "core/LineValues.h"
#include "ui/forms/RecordForm.h"

// The macro editor (tblMacro): a named set of priced lines (tblVociAssociate) that the chart and the
// documents drop in one go through the macro selection. The lines are the window's detail list lvwMain,
// a working copy changed in the new and edit states through the line dialog frmRiga (Inserisci, Proprietà
// or a double click, Rimuovi) and written with the macro in one transaction by Salva; Annulla shows the
// stored lines again. Stampa prints the macro with its lines on macro.lst.
class frmMacro : public RecordForm, public LineReceiver
{
    Q_OBJECT
public:
    explicit frmMacro(QWidget *parent = nullptr);
    static FormSpec spec();

    void fnSetButtons() override;

    // Takes a line from the line dialog: a new line when its row key is empty, else it replaces the line
    // whose list key that is. False (the list as it was) when there is no such line or the window is not
    // editing.
    bool fnAddItem(const LineValues &line) override;

    // The lines in list order, each with its list key as row key.
    QVector<LineValues> lines() const;
    forms::DetailList *lineList() const;

protected:
    bool hasPrint() const override { return true; }
    void fnPrint(bool designer) override;
    void fnFieldButton(const QString &name) override;
    QWidget *firstField() const override;
    void currentRowShown() override;
    void languageApplied(const core::LanguageSection &lang) override;

private:
    void alignNumbers();
    bool editLine(QWidget *parent, forms::DetailRows &rows, int row);
    LineValues lineAt(int row) const;
    void setLine(int row, const LineValues &line);

    int m_editorRow = -1; // the row the line dialog works on, while it is open
};
