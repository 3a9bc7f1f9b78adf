#pragma once

#include "archive/Connection.h"
#include "ui/FormProtocol.h"

#include <QDate>
#include <QIcon>
#include <QPixmap>
#include <QVector>
#include <QWidget>

class QLabel;
namespace archive {
class ChangeWatcher;
}
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class FormFrame;
}

// The today panel, docked at the left of the main window: the practitioners (registry category 4), each
// with today's appointments under it in time order. Double-clicking an appointment opens the agenda on it.
// It rebuilds itself when a window of this program saves appointments and, within a second, when another
// workstation commits a change to the archive.
class frmLeft : public QWidget, public FormProtocol
{
    Q_OBJECT
public:
    // Tree pictures, as in the main window's image list.
    enum Picture { Cartella = 1, Appuntamento = 2 };

    explicit frmLeft(QWidget *parent = nullptr);

    void fnInit(const QVariant &argument = QVariant()) override;
    void fnApplyLanguage(const QString &languageFile);
    void fnLoadGraphics(const QString &themeFolder);
    // Rebuilds the tree from the archive with the appointments of today (core::Clock).
    void fnRefresh();

    // The main window's image list: index 0 is picture 1 ("Cartella"), index 1 picture 2 ("Appuntamento").
    void setImageList(const QVector<QIcon> &images) { m_images = images; }

    // The day the tree shows (the day of the last refresh).
    QDate shownDate() const { return m_date; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onDoubleClick(QTreeWidgetItem *item);
    QIcon picture(Picture index) const;
    void watch(const ConnectionPtr &connection);

    QLabel *lblFrmTitle;
    QTreeWidget *tvwMain;
    ui::FormFrame *m_frame;
    QString m_title;
    QDate m_date;
    QVector<QIcon> m_images;
    archive::ChangeWatcher *m_watcher = nullptr;
    const Connection *m_watched = nullptr; // the connection the watcher polls
};
