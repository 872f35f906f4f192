#pragma once
// TF_Preview: the report preview window, on QPrintPreviewWidget. It shows the page document
// a report builds, with page navigation, zoom, printing and saving as PDF.
#include "framework/report/reportdocument.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QGraphicsView;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QToolButton;
class Report;
class TNumEdit;

class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    // Attaches the report and shows the window modally.
    void Execute(Report& report);
    // Attaches the report without showing the window.
    void Attach(Report& report);

    QPrintPreviewWidget* ppViewer1;
    QLabel* L_Status;
    QToolButton* B_Sair;
    QToolButton* B_Imprime;
    QToolButton* B_SalvarPDF;
    QToolButton* B_Primeira;
    QToolButton* B_Anterior;
    QToolButton* B_Proxima;
    QToolButton* B_Ultima;
    TNumEdit* NumEdit1;
    QComboBox* AdrockComboBox1;

    static QStringList ZoomEntries();

    bool IsExecuted() const { return Executed; }
    // Builds the report into the viewer's pages (what the page box's first focus does).
    void Produce();
    int PageCount() const;

    // Runs after the document went to a printer or a PDF file (a ticket counts its copies).
    std::function<void()> Impresso;

    // The work behind the buttons, after their dialogs.
    void Imprime(QPrinter& printer);
    void SalvarPdf(const QString& fileName);
    // What follows the print dialog: the print, and where it went when that was a file.
    void ImprimeEscolhido(QPrinter& printer);
    // What follows the save dialog: ".pdf" added when missing, the file written, and where.
    void SalvarPdfEscolhido(const QString& fileName);

    // Handlers
    void B_SairClick();
    void B_ImprimeClick();
    void B_SalvarPDFClick();
    void AdrockComboBox1Change(int index);
    void NumEdit1Exit();
    bool NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers);  // true: handled
    void ppViewer1StatusChange();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void goToPage(int page);
    QGraphicsView* view() const;
    // The current page's top and bottom in the view's scroll coordinates.
    std::pair<int, int> pageSpan(int page) const;
    void scrollBy(int steps);
    void showPageTop(int page);
    void showPageBottom(int page);

    Report* report_ = nullptr;
    std::unique_ptr<ReportDocument> document_;
    std::unique_ptr<QPrinter> previewPrinter_;
    bool Executed = false;
};
