#pragma once

#include <QWidget>

class QLabel;

// The splash window of the start-up: borderless, above every other window, centred on the screen,
// 400 x 263 pixels with the credits picture. Versions 4 and below show the test-version band.
class frmSplashScreen : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplashScreen(int majorVersion, QWidget *parent = nullptr);

private:
    QLabel *imgSplash;
    QLabel *lblBeta;
};
