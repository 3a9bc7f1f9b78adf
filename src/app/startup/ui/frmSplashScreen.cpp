#include "app/startup/ui/frmSplashScreen.h"

#include "base/AppSettings.h"
#include "app/system/Pictures.h"

#include <QLabel>
#include <QScreen>

namespace {
constexpr int Width = 400;
constexpr int Height = 263;
}

frmSplashScreen::frmSplashScreen(int majorVersion, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplashScreen"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(Width, Height);

    imgSplash = new QLabel(this);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    imgSplash->setGeometry(0, 0, Width, Height);
    imgSplash->setScaledContents(true);
    imgSplash->setPixmap(app::loadPicture(AppSettings.CreditsPath + QLatin1String("jpgSplashScreen.jpg")));

    lblBeta = new QLabel(QStringLiteral("BETA TEST VERSION"), this);
    lblBeta->setObjectName(QStringLiteral("lblBeta"));
    QFont font = lblBeta->font();
    font.setBold(true);
    font.setPointSize(18);
    lblBeta->setFont(font);
    lblBeta->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
    lblBeta->setAlignment(Qt::AlignCenter);
    lblBeta->setGeometry(0, Height - 48, Width, 36);
    lblBeta->setVisible(majorVersion <= 4);

    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - Width) / 2, area.y() + (area.height() - Height) / 2);
    }
}
