#pragma once
// The designer's page panel: title, paper, orientation, margins and the heights of the bands.

#include "reports/engine/ReportTemplate.h"

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

namespace reports {

class DesignerPagePanel : public QWidget {
    Q_OBJECT
public:
    // Edits `*tpl`, which outlives the panel.
    explicit DesignerPagePanel(ReportTemplate *tpl, QWidget *parent = nullptr);
    // Shows the template's values.
    void load();

signals:
    void changed();

private:
    ReportTemplate *m_tpl;
    bool m_loading = false;
    QLineEdit *m_title = nullptr;
    QComboBox *m_pageSize = nullptr, *m_orientation = nullptr;
    QDoubleSpinBox *m_margins[4] = {};
    QDoubleSpinBox *m_headerHeight = nullptr, *m_footerHeight = nullptr, *m_lastPageHeight = nullptr;
};

}  // namespace reports
