#pragma once
// The template designer: edits the page, the objects of the header, the footer and the last page's
// band, and the table of a list template, with the names the print defined and a live preview of one
// page with their values. The dialog puts together its panels (DesignerNamesPanel, DesignerPagePanel,
// DesignerObjectsPanel, DesignerTablePanel), each editing the one template it holds.

#include "reports/engine/DesignerObjectsPanel.h"
#include "reports/engine/ReportLayouter.h"
#include "reports/engine/ReportTemplate.h"

#include <QDialog>
#include <QImage>
#include <QLocale>

class QLabel;
class QTabWidget;
class QTimer;

namespace reports {

class DesignerNamesPanel;
class DesignerPagePanel;
class DesignerTablePanel;

struct DesignerDefinitions {
    QStringList variableNames, fieldNames;
    ValueMap variables, fields;   // keyed by lower-case name
    // The print's first data rows (their fields), shown by the live preview in place of the current row.
    QList<ValueMap> rows;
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

    using Band = DesignerObjectsPanel::Band;
    Band currentBand() const;
    int currentObject() const;   // index in the current band's own objects, -1 = none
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
    void loadAll();
    void changed();
    void closeAsked();

    QString m_file;
    ReportTemplate m_tpl;
    DesignerDefinitions m_defs;
    QLocale m_locale{QLocale::Italian, QLocale::Italy};
    bool m_modified = false;
    std::shared_ptr<const ReportDocument> m_previewDoc;
    QImage m_previewImage;
    QTimer *m_previewTimer = nullptr;

    DesignerNamesPanel *m_names = nullptr;
    DesignerPagePanel *m_page = nullptr;
    DesignerObjectsPanel *m_objects = nullptr;
    DesignerTablePanel *m_table = nullptr;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_preview = nullptr, *m_status = nullptr;
};

}  // namespace reports
