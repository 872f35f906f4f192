/*
 * Shows a report in a window with a page viewer, page and zoom controls, printing and PDF saving.
 * Attach() takes the report but builds nothing; the pages come into being in Produce(), which runs
 * when the page box gets the focus in the visible window, or when printing or saving finds no
 * pages yet. From then on a zero-interval timer drives countMore(), which raises the viewer's page
 * count slice by slice while the window stays usable. Page moves by button, key or typed number go
 * through goToPage(), and ppViewer1StatusChange() brings the box and the status line back in step
 * with the viewer. The page box is the keyboard's home: the event filter turns its keys into
 * scrolling and page turns, so the other controls avoid keeping the focus.
 */
#include "framework/report/preview.h"

#include "framework/forms/guard.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/report/reportpages.h"
#include "framework/report/textprintjob.h"
#include "framework/widgets/numedit.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

namespace {
// The button takes no focus, so a click leaves it in the page box, where the paging keys are
// handled, and does not count as leaving the box.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Adding the action to the owner does two jobs: its shortcut works throughout the window, and the
// action appears in the right-click menu, because the constructor sets Qt::ActionsContextMenu.
QAction* menuAction(QWidget* owner, const char* name, const QString& caption, const QKeySequence& keys)
{
    auto* a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(a);
    return a;
}
}  // namespace

// The order matters: AdrockComboBox1Change() tells the first three entries by index and reads the
// others as a number followed by a percent sign. An entry put in or moved here needs the same
// change there.
QStringList TF_Preview::ZoomEntries()
{
    return {QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"), QStringLiteral("Tamanho Normal"),
            QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"),
            QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%")};
}

TF_Preview::TF_Preview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1000, 760);

    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("Panel_ToolBar"));
    toolbar->setAutoFillBackground(true);
    QPalette pal = toolbar->palette();
    pal.setColor(QPalette::Window, Qt::white);
    toolbar->setPalette(pal);
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(5, 2, 5, 2);

    B_Sair = toolButton(toolbar, "B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    B_Imprime = toolButton(toolbar, "B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    B_SalvarPDF = toolButton(toolbar, "B_SalvarPDF", QStringLiteral("Salvar &PDF"),
                             QStringLiteral("Salvar o relatório em PDF"));
    bar->addWidget(B_Sair);
    bar->addWidget(B_Imprime);
    bar->addWidget(B_SalvarPDF);
    auto* divider = new QFrame(toolbar);
    divider->setFrameShape(QFrame::VLine);
    bar->addWidget(divider);

    auto* paging = new QGroupBox(QStringLiteral("Paginação"), toolbar);
    paging->setObjectName(QStringLiteral("GroupPaginacao"));
    auto* pagingLayout = new QHBoxLayout(paging);
    pagingLayout->setContentsMargins(4, 2, 4, 2);
    B_Primeira = toolButton(paging, "B_Primeira", QStringLiteral("|<"), QStringLiteral("Primeira página"));
    B_Anterior = toolButton(paging, "B_Anterior", QStringLiteral("<"), QStringLiteral("Página anterior"));
    NumEdit1 = new TNumEdit(paging);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(Qt::AlignCenter);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    NumEdit1->SetValue(1);
    NumEdit1->setFixedWidth(60);
    B_Proxima = toolButton(paging, "B_Proxima", QStringLiteral(">"), QStringLiteral("Próxima página"));
    B_Ultima = toolButton(paging, "B_Ultima", QStringLiteral(">|"), QStringLiteral("Última página"));
    pagingLayout->addWidget(B_Primeira);
    pagingLayout->addWidget(B_Anterior);
    pagingLayout->addWidget(NumEdit1);
    pagingLayout->addWidget(B_Proxima);
    pagingLayout->addWidget(B_Ultima);
    bar->addWidget(paging);

    auto* zoom = new QGroupBox(QStringLiteral("Zoom"), toolbar);
    zoom->setObjectName(QStringLiteral("GroupZoom"));
    auto* zoomLayout = new QHBoxLayout(zoom);
    zoomLayout->setContentsMargins(4, 2, 4, 2);
    AdrockComboBox1 = new QComboBox(zoom);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->addItems(ZoomEntries());
    zoomLayout->addWidget(AdrockComboBox1);
    bar->addWidget(zoom);
    bar->addStretch();

    ppViewer1 = new ReportPageView(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->fitToWidth();
    ppViewer1->setFocusPolicy(Qt::NoFocus);
    // The viewer calls this for pages on screen, so a page is fetched when it is about to be seen.
    // After one failure paintFailed_ keeps further pages undrawn until Attach() clears it;
    // otherwise each repaint would raise the same error again.
    ppViewer1->SetPagePainter([this](QPainter& painter, int page, double unitScale) {
        if (!pages_ || paintFailed_)
            return;
        try {
            PaintReportPage(painter, pages_->Page(page), unitScale);
        } catch (...) {
            // Told once, after the painting: a dialog must not open inside a paint event.
            paintFailed_ = true;
            // The exception pointer is captured by value, which keeps the exception alive after
            // the catch block ends. With this window as the context, the call is dropped if the
            // window is destroyed first.
            QTimer::singleShot(0, this, [error = std::current_exception()] {
                Guard([&] { std::rethrow_exception(error); });
            });
        }
    });
    // Counting runs in slices short enough that the window answers between them.
    counting_.setInterval(0);
    // Exceptions must not travel through Qt's event loop, so the slots that may fail run inside
    // Guard.
    connect(&counting_, &QTimer::timeout, this, [this] { Guard([this] { countMore(); }); });

    L_Status = new QLabel(QStringLiteral("..."), this);
    L_Status->setObjectName(QStringLiteral("L_Status"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(L_Status);

    // The page box is the first control to take the focus.
    setTabOrder(NumEdit1, AdrockComboBox1);
    NumEdit1->setFocus();

    connect(B_Sair, &QToolButton::clicked, this, [this] { Guard([this] { B_SairClick(); }); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { Guard([this] { B_ImprimeClick(); }); });
    connect(B_SalvarPDF, &QToolButton::clicked, this, [this] { Guard([this] { B_SalvarPDFClick(); }); });
    connect(B_Primeira, &QToolButton::clicked, this, [this] { goToPage(1); });
    connect(B_Anterior, &QToolButton::clicked, this,
            [this] { goToPage(std::max(1, ppViewer1->currentPage() - 1)); });
    connect(B_Proxima, &QToolButton::clicked, this,
            [this] { Guard([this] { goToPage(ppViewer1->currentPage() + 1); }); });
    connect(B_Ultima, &QToolButton::clicked, this, [this] { Guard([this] { goToPage(PageCount()); }); });
    // The activated signal comes from the user's choice, even of the entry already shown, so
    // picking "Largura da Página" again fits the page anew.
    connect(AdrockComboBox1, &QComboBox::activated, this,
            [this](int index) { Guard([this, index] { AdrockComboBox1Change(index); }); });
    connect(ppViewer1, &ReportPageView::previewChanged, this, [this] { ppViewer1StatusChange(); });
    NumEdit1->OnExit = [this](TNumEdit&) { NumEdit1Exit(); };
    NumEdit1->installEventFilter(this);

    auto* imprime = menuAction(this, "Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    auto* irPara = menuAction(this, "IrParaPagina1", QStringLiteral("Ir para página ..."),
                              QKeySequence(Qt::CTRL | Qt::Key_G));
    auto* zoomItem = menuAction(this, "Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    auto* sair = menuAction(this, "Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    connect(imprime, &QAction::triggered, B_Imprime, &QToolButton::click);
    connect(irPara, &QAction::triggered, this, [this] { NumEdit1->setFocus(Qt::ShortcutFocusReason); });
    connect(zoomItem, &QAction::triggered, this, [this] { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });
    connect(sair, &QAction::triggered, B_Sair, &QToolButton::click);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Defaulted here, where reportpages.h is included, because destroying pages_ needs the complete
// ReportPages type.
TF_Preview::~TF_Preview() = default;

// Drops the former report's pages and makes the window ready for another. The report is kept as a
// pointer and not owned, so it must outlive its use here. The timer stops first, so that no slice
// is due for pages that are gone.
void TF_Preview::Attach(Report& report)
{
    counting_.stop();
    report_ = &report;
    pages_.reset();
    paintFailed_ = false;
    ppViewer1->SetPageCount(0);
    showStatus();
}

// No page is made here: the window opens first, and the focus reaching the page box then starts
// Produce() inside the modal loop.
void TF_Preview::Execute(Report& report)
{
    Attach(report);
    setWindowState(windowState() | Qt::WindowMaximized);
    ExecModal(*this);
}

void TF_Preview::showEvent(QShowEvent* event)
{
    // Lets the next focus on the page box run Produce() again. If the same report is shown a
    // second time, pages_ still exists, so that run just repaints and returns to the top of page
    // 1.
    Executed = false;
    // The list names the viewer's starting zoom without changing it.
    const bool blocked = AdrockComboBox1->blockSignals(true);
    AdrockComboBox1->setCurrentIndex(0);
    AdrockComboBox1->blockSignals(blocked);
    QDialog::showEvent(event);
}

// Builds the pages once per attached report; later calls reuse them. Without a report no pages are
// made, which is why Imprime() and SalvarPdf() test pages_ again after calling it. If building
// fails, Executed stays false and the next focus on the box tries again.
void TF_Preview::Produce()
{
    if (!pages_ && report_) {
        pages_ = std::make_unique<ReportPages>(*report_);
        ppViewer1->SetPageSize(pages_->PageSize());
        ppViewer1->SetPageCount(pages_->CountedPages());
        // A report whose count is already complete needs no timer.
        if (!pages_->Counted())
            counting_.start();
    }
    ppViewer1->updatePreview();
    Executed = true;
    // The reader starts where the page starts, not in its middle.
    showPageTop(1);
    // Executed must be true by now: the box usually has the focus at this point, and
    // ppViewer1StatusChange() would otherwise leave its number alone.
    ppViewer1StatusChange();
}

void TF_Preview::countMore()
{
    counting_.stop();  // a failing count is told once, not at every slice
    if (!pages_)
        return;
    // Each slice gets 25 ms; the timer is started again below if pages remain, so waiting input
    // and painting get their turn in between.
    const bool counted = pages_->CountMore(std::chrono::milliseconds(25));
    ppViewer1->SetPageCount(pages_->CountedPages());
    showStatus();  // the page box is the user's while the count goes on
    if (!counted)
        counting_.start();
}

// Ignores a page the report does not have, so Next on page 5 of 5 asks for page 6 and nothing
// moves.
void TF_Preview::goToPage(int page)
{
    if (!pages_ || !pages_->HasPage(page))
        return;
    // HasPage() may know of pages the viewer has not been told about yet; the viewer needs the new
    // count before it can be sent to such a page.
    ppViewer1->SetPageCount(pages_->CountedPages());
    ppViewer1->setCurrentPage(page);
    // The viewer tells only of page changes it makes by scrolling.
    ppViewer1StatusChange();
}

// Asks for the full count, not the count so far, as going to the last page needs it. On a long
// report this can take a while, since it does not run in slices.
int TF_Preview::PageCount()
{
    if (!pages_)
        return 0;
    const int count = pages_->PageCount();
    ppViewer1->SetPageCount(count);
    showStatus();
    return count;
}

void TF_Preview::ppViewer1StatusChange()
{
    const int page = ppViewer1->currentPage();
    // Until Produce() has finished, a focused box keeps its number; afterwards a page change
    // overwrites it even while it has the focus.
    if (!NumEdit1->hasFocus() || Executed)
        NumEdit1->SetValue(page);
    showStatus();
}

void TF_Preview::showStatus()
{
    const int page = ppViewer1->currentPage();
    const int count = ppViewer1->pageCount();
    // While the pages are still being counted, the count so far.
    const bool counting = pages_ && !pages_->Counted();
    // Page 3 with 12 pages counted so far reads "Página 3 de 12…"; the ellipsis goes once the
    // count is complete.
    L_Status->setText(count > 0 ? QStringLiteral("Página %1 de %2%3").arg(page).arg(count).arg(counting ? QStringLiteral("…") : QString())
                                : QStringLiteral("..."));
}

void TF_Preview::B_SairClick()
{
    close();
}

// Works without the window having been shown, since missing pages are produced first. Impresso is
// an optional callback and runs after Print() returns; an exception from printing skips it.
void TF_Preview::Imprime(QPrinter& printer)
{
    if (!pages_)
        Produce();
    if (pages_)
        pages_->Print(printer);
    if (pages_ && Impresso)
        Impresso();
}

void TF_Preview::B_ImprimeClick()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    // The dialog writes the user's choices into this same printer object, so it is passed on as it
    // is; on cancel nothing is printed.
    if (ExecModal(dialog) == QDialog::Accepted)
        ImprimeEscolhido(printer);
}

void TF_Preview::ImprimeEscolhido(QPrinter& printer)
{
    Imprime(printer);
    // An output file name means the print went to a file, so the user is told where it is.
    if (!printer.outputFileName().isEmpty())
        ShowInformation(MsgImpressaoEmArquivo(printer.outputFileName()));
}

// An empty name means the file dialog was cancelled. The extension is added when missing, in
// either case of letters: "relatorio" becomes "relatorio.pdf", while "R.PDF" stays as it is.
void TF_Preview::SalvarPdfEscolhido(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    const QString nome =
        fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? fileName : fileName + QStringLiteral(".pdf");
    SalvarPdf(nome);
    ShowInformation(MsgImpressaoEmArquivo(nome));
}

void TF_Preview::SalvarPdf(const QString& fileName)
{
    if (!pages_)
        Produce();
    if (pages_)
        pages_->SavePdf(fileName);
    if (pages_ && Impresso)
        Impresso();
}

void TF_Preview::B_SalvarPDFClick()
{
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar em PDF"),
                                                      QStringLiteral("relatorio.pdf"),
                                                      QStringLiteral("PDF (*.pdf)"));
    SalvarPdfEscolhido(name);
}

void TF_Preview::AdrockComboBox1Change(int index)
{
    const QString entry = AdrockComboBox1->itemText(index);
    if (index == 0)
        ppViewer1->fitToWidth();
    else if (index == 1)
        ppViewer1->fitInView();
    else if (index == 2)
        ppViewer1->setZoomFactor(1.0);
    else {
        // "75%" becomes "75" and then the factor 0.75.
        QString percent = entry;
        percent.remove(QLatin1Char('%'));
        ppViewer1->setZoomFactor(percent.toDouble() / 100.0);
    }
    // The list took the focus when it was used; giving it back makes the paging keys work again at
    // once.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

// A number below 1 or beyond the last page is discarded and the box returns to the page on screen.
void TF_Preview::NumEdit1Exit()
{
    const int page = int(NumEdit1->Value());
    if (page >= 1 && pages_ && pages_->HasPage(page))
        goToPage(page);
    else
        ppViewer1StatusChange();  // the box shows the page that is shown
}

// Negative steps go up. The scroll bar limits the value to its range, so callers need not check
// the ends.
void TF_Preview::scrollBy(int steps)
{
    QScrollBar* bar = ppViewer1->verticalScrollBar();
    bar->setValue(bar->value() + steps * bar->singleStep());
}

// Leaves ten pixels of grey above the page: a page starting at 1200 puts the bar at 1190.
void TF_Preview::showPageTop(int page)
{
    ppViewer1->verticalScrollBar()->setValue(ppViewer1->PageSpan(page).first - 10);
}

// Puts the page's lower edge ten pixels above the bottom of the view: with an edge at 2320 and a
// view 700 high, the bar goes to 1630.
void TF_Preview::showPageBottom(int page)
{
    ppViewer1->verticalScrollBar()->setValue(ppViewer1->PageSpan(page).second + 10 - ppViewer1->viewport()->height());
}

// Returns true for a key used up here, so the box does not see it: Home, End and the arrows move
// the report, not the text cursor. Other keys, such as digits, return false and reach the box.
bool TF_Preview::NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    QScrollBar* bar = ppViewer1->verticalScrollBar();
    // Page and edges are read before any move; goToPage() changes the viewer's current page, so
    // the cases below must keep using these values.
    const int page = ppViewer1->currentPage();
    const auto [top, bottom] = ppViewer1->PageSpan(page);
    const int shownTop = bar->value();
    const int shownBottom = bar->value() + ppViewer1->viewport()->height();
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1->Leave();
        return true;
    case Qt::Key_PageUp:
        // Turns back when the page's top is already in view, landing at the foot of the previous
        // page so that reading upward continues there. On page 1 it just scrolls.
        if (shownTop <= top && page > 1) {
            goToPage(page - 1);
            showPageBottom(page - 1);
        } else
            scrollBy(-10);
        return true;
    case Qt::Key_PageDown:
        // With a page ending at 2000 and a view 700 high, a bar at 1200 shows down to 1900 and
        // scrolls on; at 1300 the end is visible and the next page is shown. At the end of the
        // last page the key does nothing.
        if (shownBottom >= bottom) {
            if (pages_ && pages_->HasPage(page + 1)) {
                goToPage(page + 1);
                showPageTop(page + 1);
            }
        } else
            scrollBy(10);
        return true;
    case Qt::Key_Home:
        if (ctrl)
            goToPage(1);
        // Needed after goToPage() too, because in the whole-page zoom that call centres the page
        // instead of showing its top.
        showPageTop(ctrl ? 1 : page);
        return true;
    case Qt::Key_End:
        if (ctrl) {
            const int last = PageCount();
            goToPage(last);
            showPageBottom(last);
        } else
            showPageBottom(page);
        return true;
    case Qt::Key_Up:
        scrollBy(-1);
        return true;
    case Qt::Key_Down:
        scrollBy(1);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        QScrollBar* h = ppViewer1->horizontalScrollBar();
        h->setValue(h->value() + (key == Qt::Key_Left ? -1 : 1) * h->singleStep());
        return true;
    }
    default:
        return false;
    }
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == NumEdit1) {
        // Executed keeps later returns of the focus from producing again, and the visibility test
        // ignores focus given before the window is on screen.
        if (event->type() == QEvent::FocusIn && !Executed && isVisible())
            Guard([this] { Produce(); });
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            bool handled = false;
            // If the handler fails, handled stays false and the key goes on to the box.
            Guard([&] { handled = NumEdit1KeyDown(key->key(), key->modifiers()); });
            if (handled)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
