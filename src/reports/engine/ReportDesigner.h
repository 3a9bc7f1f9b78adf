#pragma once
// The template designer: edits page, header and footer objects and table columns of a list
// template, with the names the print defined and a live preview of one page with their values.

#include "reports/engine/ReportLayouter.h"
#include "reports/engine/ReportTemplate.h"

#include <QDialog>
#include <QImage>
#include <QLocale>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace reports {

struct DesignerDefinitions {
    QStringList variableNames, fieldNames;
    ValueMap variables, fields;   // keyed by lower-case name
};

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    ReportDesigner(const QString &file, const ReportTemplate &tpl, const DesignerDefinitions &defs,
                   QWidget *parent = nullptr);

    const ReportTemplate &reportTemplate() const { return m_tpl; }
    void setReportTemplate(const ReportTemplate &tpl);
    QString fileName() const { return m_file; }
    bool isModified() const { return m_modified; }
    void setValueLocale(const QLocale &locale);   // formats of the live preview
    // The last live preview of the first page.
    QImage previewImage() const { return m_previewImage; }
    std::shared_ptr<const ReportDocument> previewDocument() const { return m_previewDoc; }

    enum class Band { Header, Footer };
    Band currentBand() const;
    int currentObject() const;   // index in the current band, -1 = none
    int currentColumn() const;   // -1 = none

public slots:
    int save();                   // LL_OK or LL_ERR_FILE_WRITE
    void refreshPreview();
    void insertName(const QString &name);
    void addColumn();
    void removeColumn();
    void moveColumnUp();
    void moveColumnDown();
    void addText();
    void addLine();
    void addRect();
    void addPicture();
    void removeObject();

private:
    ReportBand &band();
    void addObject(ReportObject::Type type);
    void loadAll();
    void loadObjects();
    void loadObjectEditor();
    void storeObjectEditor();
    void loadColumns();
    void storeColumn(int row);
    void moveColumn(int from, int to);
    void changed();
    QString objectCaption(const ReportObject &o) const;

    QString m_file;
    ReportTemplate m_tpl;
    DesignerDefinitions m_defs;
    QLocale m_locale{QLocale::Italian, QLocale::Italy};
    bool m_modified = false;
    bool m_loading = false;
    std::shared_ptr<const ReportDocument> m_previewDoc;
    QImage m_previewImage;
    QTimer *m_previewTimer = nullptr;

    QListWidget *m_variables = nullptr, *m_fields = nullptr, *m_objects = nullptr;
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_title = nullptr, *m_text = nullptr, *m_totalsLabel = nullptr;
    QComboBox *m_pageSize = nullptr, *m_orientation = nullptr, *m_band = nullptr, *m_align = nullptr;
    QDoubleSpinBox *m_margins[4] = {};
    QDoubleSpinBox *m_headerHeight = nullptr, *m_footerHeight = nullptr;
    QDoubleSpinBox *m_x = nullptr, *m_y = nullptr, *m_w = nullptr, *m_h = nullptr, *m_fontSize = nullptr;
    QCheckBox *m_bold = nullptr;
    QLabel *m_textLabel = nullptr, *m_preview = nullptr, *m_status = nullptr;
    QTableWidget *m_columns = nullptr;
    QDoubleSpinBox *m_rowHeight = nullptr;
    QSpinBox *m_linesPerTable = nullptr;
};

}  // namespace reports
