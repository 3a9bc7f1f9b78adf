#pragma once
// The designer's objects panel: the objects of the header, the footer and the last page's band, with
// their properties. A band's shared part is shown by name; its objects are not edited here (they
// belong to the part file) and never copied into the template.

#include "reports/engine/ReportTemplate.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace reports {

class DesignerObjectsPanel : public QWidget {
    Q_OBJECT
public:
    enum class Band { Header, Footer, LastPage };

    explicit DesignerObjectsPanel(ReportTemplate *tpl, QWidget *parent = nullptr);
    void load();

    Band currentBand() const;
    int currentObject() const;   // index in the current band's own objects, -1 = none
    // Inserts {name} into the current text object (a new one when none is chosen).
    void insertPlaceholder(const QString &placeholder);

public slots:
    void addText();
    void addLine();
    void addRect();
    void addPicture();
    void removeObject();

signals:
    void changed();

private:
    ReportBand &band();
    void addObject(ReportObject::Type type);
    void loadObjects();
    void loadObjectEditor();
    void storeObjectEditor();
    static QString caption(const ReportObject &o);

    ReportTemplate *m_tpl;
    bool m_loading = false;
    QComboBox *m_band = nullptr, *m_align = nullptr;
    QListWidget *m_objects = nullptr;
    QLabel *m_part = nullptr, *m_textLabel = nullptr;
    QDoubleSpinBox *m_x = nullptr, *m_y = nullptr, *m_w = nullptr, *m_h = nullptr, *m_fontSize = nullptr;
    QLineEdit *m_text = nullptr;
    QCheckBox *m_bold = nullptr;
};

}  // namespace reports
