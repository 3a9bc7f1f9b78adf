#include "clinical/imaging/ui/XrayPreview.h"

#include "base/AppSettings.h"
#include "base/Log.h"
#include "core/LanguageSection.h"

#include <QFileInfo>
#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace clinical {

namespace {

// One picture read at a time: a path typed key by key starts a read per key, and only the last one is
// wanted (the others find themselves overtaken and return at once).
QThreadPool &readerPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

std::atomic<quint64> g_lastRead{0};

} // namespace

XrayPreview::XrayPreview(QWidget *parent)
    : QLabel(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setScaledContents(true); // the picture is stretched over its square
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
        if (m_reading && m_watcher.future().isFinished()) {
            take(m_watcher.future().result());
            update();
        }
    });
}

bool XrayPreview::setImagePath(const QString &path)
{
    m_path = path;
    m_image = QImage();
    m_refusal.clear();
    m_scaled = QPixmap();
    m_reading = false;
    update();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        m_watcher.setFuture(QFuture<XrayLoad>());
        return false;
    }
    const qint64 limit = decodeLimitBytes();
    const quint64 ticket = ++g_lastRead;
    m_reading = true;
    m_watcher.setFuture(QtConcurrent::run(&readerPool(), [path, limit, ticket] {
        if (g_lastRead.load() != ticket)
            return XrayLoad(); // overtaken by a later path
        return readXrayImage(path, limit);
    }));
    return true;
}

void XrayPreview::clearImage()
{
    m_path.clear();
    m_image = QImage();
    m_refusal.clear();
    m_reading = false;
    m_watcher.setFuture(QFuture<XrayLoad>());
    m_scaled = QPixmap();
    update();
}

void XrayPreview::settle() const
{
    if (!m_reading)
        return;
    QFuture<XrayLoad> future = m_watcher.future();
    future.waitForFinished();
    take(future.result());
}

void XrayPreview::take(const XrayLoad &load) const
{
    m_reading = false;
    m_image = load.image;
    m_refusal.clear();
    if (load.refusal == XrayLoad::Refusal::None)
        return;
    const core::LanguageSection lang(QStringLiteral("Anteprima"), AppSettings.LanguageFile);
    constexpr qint64 MB = 1024 * 1024;
    if (load.refusal == XrayLoad::Refusal::TooLarge) {
        qCWarning(lcApp) << "picture not decoded:" << load.declaredSize << "needs" << load.decodedBytes / MB
                         << "MB, limit" << load.limitBytes / MB << "MB";
        m_refusal = lang.text("Troppo Grande", "Immagine non mostrata: %1 × %2 pixel richiedono %3 MB, oltre il "
                                               "limite di %4 MB.")
                        .arg(load.declaredSize.width())
                        .arg(load.declaredSize.height())
                        .arg((load.decodedBytes + MB - 1) / MB)
                        .arg(load.limitBytes / MB);
    } else {
        qCWarning(lcApp) << "picture not decoded: out of memory";
        m_refusal = lang.text("Memoria Insufficiente", "Immagine non mostrata: memoria insufficiente per decodificarla.");
    }
}

const QImage &XrayPreview::image() const
{
    settle();
    return m_image;
}

QString XrayPreview::refusalText() const
{
    settle();
    return m_refusal;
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
    drawFrame(&painter);
    if (!m_refusal.isEmpty()) {
        painter.drawText(contentsRect().adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap, m_refusal);
        return;
    }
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
