#include "ui/frame/HeaderFit.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWidget>

namespace ui {

namespace {

constexpr auto Watched = "headerFitWatched";

// The width a caption needs in `header`.
int captionWidth(const QHeaderView *header, const QString &caption)
{
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int width = header->fontMetrics().horizontalAdvance(caption) + 2 * margin + 4;
    if (header->isSortIndicatorShown())
        width += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    return width;
}

void fitLater(QHeaderView *header)
{
    QPointer<QHeaderView> guard(header);
    QTimer::singleShot(0, header, [guard] {
        if (guard)
            fitHeaderSections(guard);
    });
}

void watch(QHeaderView *header)
{
    if (header->property(Watched).toBool() || !header->model())
        return;
    header->setProperty(Watched, true);
    QAbstractItemModel *model = header->model();
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, header, [header] { fitLater(header); });
    QObject::connect(model, &QAbstractItemModel::modelReset, header, [header] { fitLater(header); });
    QObject::connect(model, &QAbstractItemModel::columnsInserted, header, [header] { fitLater(header); });
}

// Fits the headers of its window when the window shows.
class HeaderWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *window = qobject_cast<QWidget *>(watched))
                for (QHeaderView *header : window->findChildren<QHeaderView *>()) {
                    watch(header);
                    fitHeaderSections(header);
                }
        return false;
    }
};

} // namespace

void fitHeaderSections(QHeaderView *header)
{
    if (!header || header->orientation() != Qt::Horizontal || !header->model())
        return;
    const QAbstractItemModel *model = header->model();
    auto *view = qobject_cast<QAbstractItemView *>(header->parentWidget());
    const int contentCap = header->fontMetrics().averageCharWidth() * 30;
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical))
            continue;
        const QHeaderView::ResizeMode mode = header->sectionResizeMode(logical);
        if (mode == QHeaderView::Stretch || mode == QHeaderView::ResizeToContents
            || (header->stretchLastSection() && header->visualIndex(logical) == header->count() - 1))
            continue;
        int needed = captionWidth(header, model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString());
        if (view && view->isVisible())
            needed = qMax(needed, qMin(view->sizeHintForColumn(logical), contentCap));
        if (header->sectionSize(logical) < needed)
            header->resizeSection(logical, needed);
    }
}

void keepHeadersWhole(QWidget *window)
{
    if (window)
        window->installEventFilter(new HeaderWatch(window));
}

} // namespace ui
