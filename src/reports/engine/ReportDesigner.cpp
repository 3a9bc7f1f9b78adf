#include "reports/engine/ReportDesigner.h"

#include "reports/engine/DesignerNamesPanel.h"
#include "reports/engine/DesignerPagePanel.h"
#include "reports/engine/DesignerTablePanel.h"
#include "reports/engine/DesignerWidgets.h"
#include "reports/engine/ReportEngine.h"
#include "reports/engine/ReportMessages.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace reports {

namespace {
// Used both as the insert positions of the tabs and in insertName to tell which one is open, so
// the two must stay in step.
enum Tab { PageTab, ObjectsTab, TableTab };
}  // namespace

ReportDesigner::ReportDesigner(const QString &file, const ReportTemplate &tpl, const DesignerDefinitions &defs,
                               QWidget *parent)
    : QDialog(parent), m_file(file), m_tpl(tpl), m_defs(defs)
{
    setObjectName(QStringLiteral("frmDesigner"));
    setWindowTitle(QStringLiteral("Designer - ") + QFileInfo(file).fileName());
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1280, 820);

    m_names = new DesignerNamesPanel(m_defs.variableNames, m_defs.variables, m_defs.fieldNames, m_defs.fields,
                                     m_locale, this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabDesigner"));
    // The panels keep this address, so m_tpl must be changed in place and live as long as they do.
    m_page = new DesignerPagePanel(&m_tpl, m_tabs);
    m_objects = new DesignerObjectsPanel(&m_tpl, m_tabs);
    m_table = new DesignerTablePanel(&m_tpl, m_locale, m_tabs);
    m_tabs->insertTab(PageTab, m_page, QStringLiteral("Pagina"));
    m_tabs->insertTab(ObjectsTab, m_objects, QStringLiteral("Oggetti"));
    m_tabs->insertTab(TableTab, m_table, QStringLiteral("Tabella"));

    // Live preview.
    auto *previewScroll = new QScrollArea(this);
    previewScroll->setObjectName(QStringLiteral("scrAnteprima"));
    previewScroll->setAlignment(Qt::AlignCenter);
    previewScroll->setBackgroundRole(QPalette::Dark);
    m_preview = new QLabel(previewScroll);
    m_preview->setObjectName(QStringLiteral("picAnteprima"));
    previewScroll->setWidget(m_preview);
    // The label keeps its own size, so a page larger than the view scrolls instead of being
    // squeezed; refreshPreview has to resize it by hand.
    previewScroll->setWidgetResizable(false);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_names);
    splitter->addWidget(m_tabs);
    splitter->addWidget(previewScroll);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 3);
    // The three widths add up to 1280, the dialog's starting width.
    splitter->setSizes({200, 640, 440});

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStato"));
    auto *saveBtn = designer::pushButton(this, "btnSalva", QStringLiteral("Salva"));
    auto *closeBtn = designer::pushButton(this, "btnChiudi", QStringLiteral("Chiudi"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(saveBtn);
    bottom->addWidget(closeBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    // Every edit restarts the timer, so a burst of typing leads to one layout, 150 ms after the
    // last key, not one for each.
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(150);
    connect(m_previewTimer, &QTimer::timeout, this, &ReportDesigner::refreshPreview);

    connect(m_names, &DesignerNamesPanel::insertRequested, this, &ReportDesigner::insertName);
    connect(m_page, &DesignerPagePanel::changed, this, &ReportDesigner::changed);
    connect(m_objects, &DesignerObjectsPanel::changed, this, &ReportDesigner::changed);
    connect(m_table, &DesignerTablePanel::changed, this, &ReportDesigner::changed);
    connect(saveBtn, &QPushButton::clicked, this, [this] { save(); });
    connect(closeBtn, &QPushButton::clicked, this, &ReportDesigner::closeAsked);

    // The panels are filled first, then the preview is drawn directly, so a picture is ready as
    // soon as the dialog exists.
    loadAll();
    refreshPreview();
}

void ReportDesigner::closeAsked()
{
    if (m_modified) {
        const int answer = reportMessage(this, windowTitle(), QStringLiteral("Salvare le modifiche al modello di stampa?"),
                                         ReportMessageKind::Question);
        // Cancel, an answer of 0 and a failed save all keep the dialog open, so edits are not lost
        // to a write error. Any other answer closes without saving.
        if (answer == kAnswerCancel || answer == 0 || (answer == kAnswerYes && save() != LL_OK))
            return;
    }
    // Also reached after a successful save, so the dialog's result does not tell whether the file
    // was written; isModified does.
    reject();
}

void ReportDesigner::setValueLocale(const QLocale &locale)
{
    m_locale = locale;
    m_table->setLocale(locale);
    // Only the way values are written changes, so the template is not marked modified and the
    // preview is redrawn without waiting.
    refreshPreview();
}

void ReportDesigner::setReportTemplate(const ReportTemplate &tpl)
{
    // Assigned into the existing member, which keeps the panels' pointers good.
    m_tpl = tpl;
    loadAll();
    // Must come after loadAll, which puts the old modified flag back.
    changed();
}

void ReportDesigner::loadAll()
{
    // Showing values is not an edit, so whatever the panels signal while loading must not alter
    // the flag.
    const bool modified = m_modified;
    m_page->load();
    m_objects->load();
    m_table->load();
    m_modified = modified;
}

ReportDesigner::Band ReportDesigner::currentBand() const { return m_objects->currentBand(); }
int ReportDesigner::currentObject() const { return m_objects->currentObject(); }
int ReportDesigner::currentColumn() const { return m_table->currentColumn(); }

void ReportDesigner::addColumn() { m_table->addColumn(); }
void ReportDesigner::removeColumn() { m_table->removeColumn(); }
void ReportDesigner::moveColumnUp() { m_table->moveColumnUp(); }
void ReportDesigner::moveColumnDown() { m_table->moveColumnDown(); }
void ReportDesigner::addText() { m_objects->addText(); }
void ReportDesigner::addLine() { m_objects->addLine(); }
void ReportDesigner::addRect() { m_objects->addRect(); }
void ReportDesigner::addPicture() { m_objects->addPicture(); }
void ReportDesigner::removeObject() { m_objects->removeObject(); }

void ReportDesigner::insertName(const QString &name)
{
    if (m_tabs->currentIndex() == TableTab) {
        m_table->insertName(name);
        return;
    }
    // The page tab has nowhere to put a name, so the objects tab is opened for it. The braces are
    // added here because insertPlaceholder gets the finished text, while the table panel adds its
    // own.
    if (m_tabs->currentIndex() != ObjectsTab)
        m_tabs->setCurrentIndex(ObjectsTab);
    m_objects->insertPlaceholder(QLatin1Char('{') + name + QLatin1Char('}'));
}

void ReportDesigner::changed()
{
    m_modified = true;
    m_status->setText(QStringLiteral("Modificato"));
    // Starting a running timer begins its wait again.
    m_previewTimer->start();
}

// Clears the modified flag only on LL_OK. After a failure the flag stays set, the status line
// shows the reason, and closeAsked uses the returned code to stay open.
int ReportDesigner::save()
{
    QString detail;
    const int rc = m_tpl.save(m_file, &detail);
    if (rc == LL_OK) {
        m_modified = false;
        m_status->setText(QStringLiteral("Modello salvato"));
    } else {
        m_status->setText(errorText(rc) + QStringLiteral(": ") + detail);
    }
    return rc;
}

void ReportDesigner::refreshPreview()
{
    m_previewTimer->stop();
    // Parts follow the page as it is now (paper, orientation, margins).
    ReportTemplate shown = m_tpl;
    shown.resolveParts(QFileInfo(m_file).absolutePath());
    ReportLayouter layouter(shown, QFileInfo(m_file).absolutePath(), m_locale);
    layouter.beginPage(ValueScope{&m_defs.variables, &m_defs.fields});
    // The print's own rows, as many as the first page's table holds (the current row alone when the
    // print gave none), show how the table's lines will look.
    if (m_defs.rows.isEmpty()) {
        if (layouter.itemsPerTable() > 0)
            layouter.addRow(ValueScope{&m_defs.fields, &m_defs.variables});
    } else {
        const int rows = qMin<qsizetype>(layouter.itemsPerTable(), m_defs.rows.size());
        for (int i = 0; i < rows; ++i)
            layouter.addRow(ValueScope{&m_defs.rows[i], &m_defs.variables});
    }
    if (layouter.totalsFit())
        layouter.addTotals();
    if (layouter.hasLastPageBand())
        layouter.addLastPageBand(ValueScope{&m_defs.variables, &m_defs.fields});
    m_previewDoc = layouter.finish();
    m_previewImage = m_previewDoc->renderImage(0, 50);
    m_preview->setPixmap(QPixmap::fromImage(m_previewImage));
    m_preview->resize(m_previewImage.size());
}

}  // namespace reports
