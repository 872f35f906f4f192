#pragma once
// TF_Relatorio_Default5: the base of every banded report. An A4 page with 10 mm margins,
// the company's logo and a title at the top, and the issue date and page number at the
// bottom of every page.
#include "framework/report/report.h"

#include <QImage>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

class TF_Relatorio_Default5 : public Report {
public:
    TF_Relatorio_Default5();
    ~TF_Relatorio_Default5() override;

    // Page header
    ReportBand* QRBand2;
    ReportItem* QRImage1;
    ReportItem* QRLabel1;
    ReportItem* QRShape2;
    // Page footer
    ReportBand* QRBand4;
    ReportItem* ShapeRodape;
    ReportItem* QRLabel4;
    ReportItem* QRLabel5;
    ReportItem* QRSysData1;
    ReportItem* QRLabel6;
    ReportItem* QRSysData2;

    // Where the logo comes from: DefaultLogoSource() at creation (the data module installs the
    // current company's), unless replaced.
    using LogoFunction = std::function<std::optional<QImage>()>;
    LogoFunction LogoSource;
    static LogoFunction& DefaultLogoSource();

    // Both load the logo (at most once per report object).
    virtual void QuickRepBeforePrint();
    virtual void QRBand2BeforePrint();

    // The on-screen preview (modal); the user prints or saves as PDF from there. SavePdf
    // and Print (of Report) go straight to the file or the printer.
    void Preview(QWidget* parent = nullptr);

    // The title printed in the page header (QRLabel1) once the caller has given one; else
    // `title`.
    QString DocumentTitle() const override;

private:
    void loadLogo();
    bool logoLoaded_ = false;
};
