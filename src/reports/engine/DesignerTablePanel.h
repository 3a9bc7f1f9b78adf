#pragma once
// The designer's table panel: the columns (title, width, alignment, expression, format, total, and
// whether long texts wrap), row height, lines per page, the totals' label and the grouping.

#include "reports/engine/ReportTemplate.h"

#include <QLocale>
#include <QWidget>

class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace reports {

class DesignerTablePanel : public QWidget {
    Q_OBJECT
public:
    DesignerTablePanel(ReportTemplate *tpl, const QLocale &locale, QWidget *parent = nullptr);
    void load();
    void setLocale(const QLocale &locale) { m_locale = locale; } // how widths are written
    int currentColumn() const;   // -1 = none
    // Adds {name} to the current column's expression, or a new column for it when none is chosen.
    void insertName(const QString &name);

public slots:
    void addColumn();
    void removeColumn();
    void moveColumnUp();
    void moveColumnDown();

signals:
    void changed();

private:
    void loadColumns();
    void storeColumn(int row);
    void moveColumn(int from, int to);

    ReportTemplate *m_tpl;
    QLocale m_locale;
    bool m_loading = false;
    QTableWidget *m_columns = nullptr;
    QDoubleSpinBox *m_rowHeight = nullptr;
    QSpinBox *m_linesPerTable = nullptr;
    QLineEdit *m_totalsLabel = nullptr, *m_groupBy = nullptr, *m_groupHeader = nullptr, *m_groupTotalsLabel = nullptr;
};

}  // namespace reports
