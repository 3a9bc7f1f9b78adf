#include "ui/forms/ImageButton.h"

#include "base/AppSettings.h"
#include "core/Messages.h"

#include <QEnterEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace {

// Sizes for a button without a picture; sizeHint may widen the two larger ones to fit the caption.
QSize nominalSize(ImageButton::Size size)
{
    switch (size) {
    case ImageButton::Size::Wide:
        return {48, 32};
    case ImageButton::Size::Narrow:
        return {32, 32};
    case ImageButton::Size::Small:
        break;
    }
    return {20, 20};
}

} // namespace

// A picture name passed in wins. Without one a small button shows "Combo" and the others the
// picture of their own name.
ImageButton::ImageButton(const QString &name, Size size, QWidget *parent, const QString &picture)
    : QAbstractButton(parent)
    , m_name(name)
    , m_picture(!picture.isEmpty() ? picture : size == Size::Small ? QStringLiteral("Combo") : name)
    , m_size(size)
{
    setObjectName(QLatin1String("imgBtn") + name);
    setProperty("link", true);
    setCursor(linkCursor());
    // A click leaves the keyboard focus in the field being edited.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(size == Size::Small ? QStringLiteral("…") : fnButtonText(name));
}

// The file path is the cache key. A missing file is not remembered, so it is looked for again at
// each call and shows up once it exists.
QPixmap ImageButton::themePicture(const QString &file)
{
    QPixmap pixmap;
    if (file.isEmpty() || QPixmapCache::find(file, &pixmap))
        return pixmap;
    if (QFileInfo::exists(file) && pixmap.load(file))
        QPixmapCache::insert(file, pixmap);
    return pixmap;
}

QCursor ImageButton::linkCursor()
{
    // One cursor per icons folder and state of the file: read once, again when the file changes.
    static QHash<QString, QCursor> cursors;
    const QString file = AppSettings.IconsPath + QLatin1String("icoLink.ico");
    const QFileInfo info(file);
    // A missing file gives a key ending in the bar, under which the arrow is kept. When the file
    // appears or is replaced its time changes the key, and the picture is read anew.
    const QString key = file + QLatin1Char('|')
                        + (info.isFile() ? QString::number(info.lastModified().toMSecsSinceEpoch()) : QString());
    if (auto it = cursors.constFind(key); it != cursors.cend())
        return *it;
    QPixmap pixmap;
    QCursor cursor(Qt::ArrowCursor);
    if (info.isFile() && pixmap.load(file) && !pixmap.isNull())
        cursor = QCursor(pixmap, pixmap.width() / 4, 0);
    cursors.insert(key, cursor);
    return cursor;
}

QString ImageButton::pictureFile(const QString &state) const
{
    return AppSettings.ThemeFolder + QLatin1String("jpgBtn") + state + m_picture + QLatin1String(".jpg");
}

// An enabled button under the mouse tries "On" and then "En"; a disabled one tries "Dis" alone.
// With m_fixed set a disabled button keeps the enabled look. An empty result makes paintEvent draw
// the caption.
QString ImageButton::currentPictureFile() const
{
    const bool enabled = isEnabled() || m_fixed;
    QStringList states;
    if (enabled && m_hover)
        states << QStringLiteral("On");
    states << (enabled ? QStringLiteral("En") : QStringLiteral("Dis"));
    // The hover picture lies above the state picture: when it is missing the state picture shows.
    for (const QString &state : std::as_const(states)) {
        const QString file = pictureFile(state);
        if (!themePicture(file).isNull())
            return file;
    }
    return QString();
}

void ImageButton::setHovered(bool hovered)
{
    if (m_hover == hovered)
        return;
    m_hover = hovered;
    update();
}

// Measured on the "En" picture whatever the state, so the layout does not move when the button is
// hovered or disabled. Without it, a wide button with a caption of 60 pixels asks for 72, and one
// with a short caption for 48.
QSize ImageButton::sizeHint() const
{
    const QPixmap picture = themePicture(pictureFile(QStringLiteral("En")));
    if (!picture.isNull())
        return picture.deviceIndependentSize().toSize();
    QSize size = nominalSize(m_size);
    if (m_size != Size::Small)
        size.setWidth(qMax(size.width(), fontMetrics().horizontalAdvance(text()) + 12));
    return size;
}

void ImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QString file = currentPictureFile();
    if (!file.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is stretched to the whole button, which differs from its own size when the
        // layout gives another.
        painter.drawPixmap(rect(), themePicture(file));
        return;
    }
    // No picture: the caption on a plain rounded face.
    const bool enabled = isEnabled() || m_fixed;
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one-pixel outline on pixel centres, so it is drawn sharp and
    // not cut at the edge.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(face, 4, 4);
    const QPalette &pal = palette();
    QColor fill = pal.color(QPalette::Button);
    if (enabled && m_hover)
        fill = fill.lighter(112);
    painter.fillPath(path, fill);
    painter.setPen(QPen(pal.color(QPalette::Mid), 1));
    painter.drawPath(path);
    painter.setPen(pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    QFont f = font();
    if (m_size != Size::Small)
        f.setPointSizeF(f.pointSizeF() * 0.85);
    painter.setFont(f);
    // Two pixels stay free on each side; a longer caption ends in an ellipsis.
    painter.drawText(rect(), Qt::AlignCenter, painter.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 4));
}

void ImageButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    emit hoverChanged(this, true);
}

void ImageButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    emit hoverChanged(this, false);
}

void ImageButton::mousePressEvent(QMouseEvent *event)
{
    // Ignored events pass on to the parent widget, so other buttons do not click.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Replaces the modifiers of the previous click, so they cannot carry over into this one.
    m_clickModifiers = event->modifiers();
    QAbstractButton::mousePressEvent(event);
}

void ImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Joined with those of the press: Shift held at the press but let go before the release still
    // counts. This must come before the base call, which emits clicked.
    m_clickModifiers = event->modifiers() | m_clickModifiers;
    QAbstractButton::mouseReleaseEvent(event);
}

void ImageButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // Drops the hover state on disabling, so the button comes back with its normal picture
        // until setHovered is called again.
        if (!isEnabled())
            m_hover = false;
        update();
    }
}
