#pragma once
// The preview: pages as they will print, zoom, page navigation, print and PDF export.

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace reports {

class ReportDocument;
class PreviewPage;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // Chooses the PDF file name; an empty answer cancels. Tests replace it.
    using SaveFileHook = std::function<QString(QWidget *parent, const QString &caption, const QString &suggested)>;
    static void setSaveFileHook(SaveFileHook hook);

    enum class ZoomMode { FitWidth, FitPage, Fixed };

    explicit ReportPreview(std::shared_ptr<const ReportDocument> document, QWidget *parent = nullptr);
    ~ReportPreview() override;

    int currentPage() const { return m_page; }      // 1-based
    int pageCount() const;
    double zoom() const { return m_zoom; }           // 1.0 = real size on screen
    ZoomMode zoomMode() const { return m_mode; }

public slots:
    void showPage(int page);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();
    void print();
    // Asks for a file name and writes the PDF; returns the path written or empty.
    QString exportPdf();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyZoom();
    void updateControls();
    double screenDpi() const;

    std::shared_ptr<const ReportDocument> m_doc;
    int m_page = 1;
    double m_zoom = 1.0;
    ZoomMode m_mode = ZoomMode::FitWidth;
    PreviewPage *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pagesLabel = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QToolButton *m_first = nullptr, *m_prev = nullptr, *m_next = nullptr, *m_last = nullptr;
};

}  // namespace reports
