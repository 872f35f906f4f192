#pragma once
// TF_Preview: the report preview window. It shows a report's pages as they come into view,
// each laid out when it is drawn, with page navigation, zoom, printing and saving as PDF;
// the pages are counted between the user's events, so the first page shows at once
// whatever the report's length.
#include "framework/report/pageview.h"

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPrinter;
class QToolButton;
class Report;
class ReportPages;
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

    ReportPageView* ppViewer1;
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
    // Gives the report's pages to the viewer (what the page box's first focus does).
    void Produce();
    // Every page, counted to the end.
    int PageCount();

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
    // Shows the page when it exists (counting up to it first).
    void goToPage(int page);
    void countMore();
    // The status line: the page shown and the pages known.
    void showStatus();
    void scrollBy(int steps);
    void showPageTop(int page);
    void showPageBottom(int page);

    Report* report_ = nullptr;
    std::unique_ptr<ReportPages> pages_;
    QTimer counting_;
    bool paintFailed_ = false;
    bool Executed = false;
};
