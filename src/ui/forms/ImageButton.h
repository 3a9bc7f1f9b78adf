#pragma once

#include <QAbstractButton>
#include <QPixmap>

// An image button of the theme: one widget named "imgBtn" + name that paints its own state picture
// ("jpgBtnEn" / "jpgBtnDis" + picture name + ".jpg" of AppSettings.ThemeFolder) and, while hovered, the
// hover picture ("jpgBtnOn" + picture name). Small buttons beside fields use the pictures of "Combo".
// A missing picture paints the caption on a plain rounded face and reports nothing. Only the left mouse
// button acts; the pointer is the link cursor "icoLink.ico" of AppSettings.IconsPath (the default pointer
// when that file is missing).
class ImageButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Size { Wide, Narrow, Small };

    // `name` is the button's name ("Salva", "ID"); `picture` the picture name (empty: `name`, or "Combo"
    // for small buttons).
    ImageButton(const QString &name, Size size, QWidget *parent = nullptr, const QString &picture = QString());

    QString name() const { return m_name; }
    QString pictureName() const { return m_picture; }
    Size buttonSize() const { return m_size; }

    // The hover picture is shown (set by the window's fnResetHover).
    bool isHovered() const { return m_hover; }
    void setHovered(bool hovered);

    // A button that never changes state (Aiuto) paints its enabled picture also when disabled.
    void setFixedPicture(bool fixed) { m_fixed = fixed; update(); }

    // The file of the picture painted now; empty when it does not exist (the fallback face is painted).
    QString currentPictureFile() const;
    // The modifier keys held at the last click (Shift, Ctrl or Alt ask a print for its designer).
    Qt::KeyboardModifiers clickModifiers() const { return m_clickModifiers; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The theme picture `file` (a full path), through the picture cache; a null pixmap when missing.
    static QPixmap themePicture(const QString &file);
    // The link cursor of the icons folder, or the default pointer.
    static QCursor linkCursor();

signals:
    // The mouse entered (true) or left (false) the button.
    void hoverChanged(ImageButton *button, bool entered);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString pictureFile(const QString &state) const;

    QString m_name;
    QString m_picture;
    Size m_size;
    bool m_hover = false;
    bool m_fixed = false;
    Qt::KeyboardModifiers m_clickModifiers;
};
