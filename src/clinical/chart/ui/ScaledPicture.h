#pragma once

#include <QLabel>
#include <QPixmap>

// A picture that follows its label's size: scaled to fit, keeping its proportions (the dental arches), or
// stretched over a square (the X-ray preview). An empty or unreadable file leaves it empty.
class ScaledPicture : public QLabel
{
    Q_OBJECT
public:
    enum class Fit { KeepProportions, Square };
    explicit ScaledPicture(Fit fit, QWidget *parent = nullptr);

    // Loads the picture from `path`; false (and empty) when it cannot be read.
    bool load(const QString &path);
    void clearPicture();
    bool hasPicture() const { return !m_source.isNull(); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return m_fit == Fit::Square; }
    int heightForWidth(int width) const override { return width; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rescale();

    Fit m_fit;
    QPixmap m_source;
};
