#include "clinical/imaging/XrayPreview.h"

#include <QPixmap>

namespace clinical {

XrayPreview::XrayPreview(QWidget *parent)
    : QLabel(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setScaledContents(true); // the picture is stretched over the whole square
    setAlignment(Qt::AlignCenter);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool XrayPreview::setImagePath(const QString &path)
{
    m_path = path;
    m_image = loadXrayImage(path);
    if (m_image.isNull())
        QLabel::clear();
    else
        setPixmap(QPixmap::fromImage(m_image));
    return !m_image.isNull();
}

void XrayPreview::clearImage()
{
    m_path.clear();
    m_image = QImage();
    QLabel::clear();
}

} // namespace clinical
