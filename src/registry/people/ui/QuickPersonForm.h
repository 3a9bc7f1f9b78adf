#pragma once

#include "registry/people/ui/PersonFieldActions.h"
#include "ui/forms/RecordForm.h"

#include <functional>

namespace registry {

// The record form inside the quick registry entry: every field of the registry window but the down
// payments, in one area, the born-abroad box shown, the telephone numbers unfiltered. It has no toolbar
// of its own (the dialog's Salva and Annulla drive it) and no grid. Salva checks as the registry window
// does, except that an e-mail without "@" is taken.
class QuickPersonForm : public RecordForm
{
    Q_OBJECT
public:
    explicit QuickPersonForm(QWidget *parent = nullptr);
    static FormSpec spec();

    // Called once a save has committed, with the stored person's key.
    std::function<void(qint32 key)> onSaved;

    void fnSetButtons() override;
    bool fnValidate() override;
    // The person's category as chosen in cmbCategoria (0 for the empty entry).
    qint32 chosenCategory() const;

protected:
    void fnFieldButton(const QString &name) override;
    void rowSaved(forms::RecordSave &save, qint32 key) override;
    QWidget *firstField() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setOwnButtons();

    PersonFieldActions m_actions{*this};
};

} // namespace registry
