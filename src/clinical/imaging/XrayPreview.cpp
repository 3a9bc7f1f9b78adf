#include "clinical/imaging/XrayPreview.h"

#include <QPainter>

namespace clinical {

XrayPreview::XrayPreview(QWidget *parent)
    : QLabel(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setScaledContents(true); // the picture is stretched over its square
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool XrayPreview::setImagePath(const QString &path)
{
    m_path = path;
    m_image = loadXrayImage(path);
    // Needed because paintEvent compares sizes only: a new picture in a square of the same size
    // would otherwise still show the old one.
    m_scaled = QPixmap();
    update();
    return !m_image.isNull();
}

void XrayPreview::clearImage()
{
    m_path.clear();
    m_image = QImage();
    m_scaled = QPixmap();
    update();
}

QRect XrayPreview::pictureRect() const
{
    const QRect area = contentsRect();
    const QSize shape = m_image.isNull() || m_image.size().isEmpty() ? QSize(1, 1) : m_image.size();
    QRect fitted(QPoint(0, 0), shape.scaled(area.size(), Qt::KeepAspectRatio));
    fitted.moveCenter(area.center());
    return fitted;
}

void XrayPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The label's own painting is not called, so the frame has to be drawn here.
    drawFrame(&painter);
    if (m_image.isNull())
        return;
    const QRect square = pictureRect();
    if (square.isEmpty())
        return;
    // Scaled once per size: a sensor's picture is far larger than the preview.
    if (m_scaled.size() != square.size())
        m_scaled = QPixmap::fromImage(m_image.scaled(square.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    painter.drawPixmap(square.topLeft(), m_scaled);
}

} // namespace clinical
