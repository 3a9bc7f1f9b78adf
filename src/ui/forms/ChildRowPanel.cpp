#include "ui/forms/ChildRowPanel.h"

#include "core/Messages.h"
#include "ui/forms/ImageButton.h"
#include "ui/pickers/ListHelpers.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>

namespace forms {

ChildRowPanel::ChildRowPanel(const QString &listName, const QString &buttonSuffix, Placement placement, int columns,
                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fra") + listName);
    m_view = new QTreeWidget(this);
    m_view->setObjectName(listName);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setColumnCount(columns);
    m_view->header()->setStretchLastSection(true);

    auto button = [this, &buttonSuffix](const char *picture) {
        const QString name = QString::fromLatin1(picture);
        auto *b = new ImageButton(name + buttonSuffix, ImageButton::Size::Small, this, name);
        b->setToolTip(fnButtonText(name));
        return b;
    };
    m_add = button("Inserisci");
    m_edit = button("Proprieta");
    m_remove = button("Rimuovi");
    connect(m_add, &QAbstractButton::clicked, this, [this] { if (onAdd) onAdd(); });
    connect(m_edit, &QAbstractButton::clicked, this, [this] { if (onEdit) onEdit(); });
    connect(m_remove, &QAbstractButton::clicked, this, [this] { if (onRemove) onRemove(); });
    connect(m_view, &QTreeWidget::itemDoubleClicked, this, [this] { if (onEdit) onEdit(); });
    connect(m_view, &QTreeWidget::itemSelectionChanged, this, &ChildRowPanel::currentChanged);

    QBoxLayout *layout;
    if (placement == Placement::Column) {
        m_head = new QVBoxLayout;
        layout = new QHBoxLayout(this);
        layout->addWidget(m_view, 1);
        layout->addLayout(m_head);
    } else {
        m_head = new QHBoxLayout;
        layout = new QVBoxLayout(this);
        layout->addLayout(m_head);
        layout->addWidget(m_view, 1);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_head->setSpacing(4);
    m_head->addWidget(m_add);
    m_head->addWidget(m_edit);
    m_head->addWidget(m_remove);
    if (placement == Placement::Column)
        m_head->addStretch(1);
    setEditable(false);
}

void ChildRowPanel::setEditable(bool editable)
{
    m_editable = editable;
    m_add->setEnabled(editable);
    setHasRows(m_hasRows);
}

void ChildRowPanel::setHasRows(bool rows)
{
    m_hasRows = rows;
    m_edit->setEnabled(m_editable && rows);
    m_remove->setEnabled(m_editable && rows);
}

void ChildRowPanel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    m_alignments.insert(column, alignment);
}

void ChildRowPanel::show(const QList<QStringList> &texts, const QStringList &rowKeys, bool keepCurrent)
{
    const int current = keepCurrent ? currentIndex() : -1;
    const QSignalBlocker block(m_view);
    m_view->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(texts.size());
    for (int r = 0; r < texts.size(); ++r) {
        auto *item = new QTreeWidgetItem(texts.at(r));
        for (auto it = m_alignments.cbegin(); it != m_alignments.cend(); ++it)
            item->setTextAlignment(it.key(), it.value());
        fnSetItemKey(item, rowKeys.value(r));
        items << item;
    }
    m_view->addTopLevelItems(items);
    if (current >= 0 && current < items.size())
        m_view->setCurrentItem(items.at(current));
    emit currentChanged();
}

int ChildRowPanel::currentIndex() const
{
    return m_view->currentItem() ? m_view->indexOfTopLevelItem(m_view->currentItem()) : -1;
}

void ChildRowPanel::setCurrentIndex(int index)
{
    m_view->setCurrentItem(index >= 0 ? m_view->topLevelItem(index) : nullptr);
}

} // namespace forms
