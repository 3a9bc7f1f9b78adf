/*
 * Fills two lists with the names a print defined and emits insertRequested with the chosen one.
 * The lists are built once in the constructor and are not updated later; the panel changes no
 * template itself, so the receiver of the signal does the inserting.
 */
#include "reports/engine/DesignerNamesPanel.h"

#include "reports/engine/DesignerWidgets.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace reports {

DesignerNamesPanel::DesignerNamesPanel(const QStringList &variableNames, const ValueMap &variables,
                                       const QStringList &fieldNames, const ValueMap &fields, const QLocale &locale,
                                       QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_variables = new QListWidget(this);
    m_variables->setObjectName(QStringLiteral("lstVariabili"));
    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("lstCampi"));
    // Capturing the locale by reference is enough because fill runs only inside the constructor.
    auto fill = [&locale](QListWidget *list, const QStringList &order, const ValueMap &values) {
        for (const QString &n : order) {
            auto *item = new QListWidgetItem(n, list);
            // The maps are searched by lower-case name, while the list shows the name as it was
            // defined.
            item->setToolTip(formatValue(values.value(n.toLower()), QString(), locale));
        }
    };
    fill(m_variables, variableNames, variables);
    fill(m_fields, fieldNames, fields);
    auto *insert = designer::pushButton(this, "btnInserisci", QStringLiteral("Inserisci"));
    layout->addWidget(new QLabel(QStringLiteral("Variabili"), this));
    layout->addWidget(m_variables, 2);
    layout->addWidget(new QLabel(QStringLiteral("Campi"), this));
    layout->addWidget(m_fields, 1);
    layout->addWidget(insert);
    auto *builtIns = new QLabel(
        QStringLiteral("Sempre disponibili: {LL_Page} pagina, {LL_Pages} pagine, {LL_Date} data, {LL_Time} ora"), this);
    builtIns->setWordWrap(true);
    layout->addWidget(builtIns);

    connect(m_variables, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *i) { emit insertRequested(i->text()); });
    connect(m_fields, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *i) { emit insertRequested(i->text()); });
    // With a choice in both lists the field wins, unless the variables list has the focus. With a
    // choice in one list that one is sent, and with none nothing is emitted.
    connect(insert, &QPushButton::clicked, this, [this] {
        QListWidgetItem *i = m_fields->currentItem() ? m_fields->currentItem() : m_variables->currentItem();
        if (m_variables->hasFocus() || !m_fields->currentItem())
            i = m_variables->currentItem() ? m_variables->currentItem() : i;
        if (i)
            emit insertRequested(i->text());
    });
}

}  // namespace reports
