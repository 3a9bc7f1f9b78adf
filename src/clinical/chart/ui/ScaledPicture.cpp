#include "clinical/chart/ui/ScaledPicture.h"

#include <QImageReader>
#include <QResizeEvent>

ScaledPicture::ScaledPicture(Fit fit, QWidget *parent)
    : QLabel(parent), m_fit(fit)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(80, 80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

bool ScaledPicture::load(const QString &path)
{
    m_source = QPixmap();
    if (!path.isEmpty()) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull())
            m_source = QPixmap::fromImage(image);
    }
    rescale();
    return !m_source.isNull();
}

void ScaledPicture::clearPicture()
{
    m_source = QPixmap();
    rescale();
}

QSize ScaledPicture::sizeHint() const
{
    if (m_fit == Fit::Square || m_source.isNull())
        return {200, 200};
    return m_source.size();
}

void ScaledPicture::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    rescale();
}

void ScaledPicture::rescale()
{
    if (m_source.isNull()) {
        clear();
        return;
    }
    const QSize room = contentsRect().size();
    if (room.width() <= 0 || room.height() <= 0)
        return;
    if (m_fit == Fit::Square) {
        const int side = qMin(room.width(), room.height());
        setPixmap(m_source.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    } else {
        setPixmap(m_source.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}
