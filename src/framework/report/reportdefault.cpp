/*
 * Sets up the page header and footer that derived reports start from, and fetches the logo when
 * printing begins. The constructor creates both bands, copies the default logo source and ties the
 * two print hooks to virtual methods. Both of these lead to loadLogo, which puts the picture into
 * the header's image item before the band is laid out.
 */
#include "framework/report/reportdefault.h"

#include "framework/report/preview.h"

TF_Relatorio_Default5::TF_Relatorio_Default5()
{
    title = QStringLiteral("Visualização");
    // Read once: with the default A4 portrait page it is 190 mm, about 718 units. The two lines
    // keep this width if margins or orientation change later, while the alignToBand items are
    // placed against the band.
    const double width = BandWidth();

    QRBand2 = AddBand(BandKind::PageHeader, QStringLiteral("QRBand2"), 56);
    QRImage1 = QRBand2->AddItem(ReportItemKind::Image, QStringLiteral("QRImage1"), 0, 4, 145, 47);
    QRLabel1 = QRBand2->AddLabel(QStringLiteral("QRLabel1"), QStringLiteral("Título do Relatório"), width - 450,
                                 16, 450, 24);
    QRLabel1->alignment = Qt::AlignRight;
    QRLabel1->alignToBand = true;
    QRLabel1->fontSize = 14;
    QRLabel1->bold = true;
    QRShape2 = QRBand2->AddLine(QStringLiteral("QRShape2"), 0, 51, width, 4);

    QRBand4 = AddBand(BandKind::PageFooter, QStringLiteral("QRBand4"), 33);
    ShapeRodape = QRBand4->AddLine(QStringLiteral("ShapeRodape"), 0, 0, width, 4);
    QRLabel4 = QRBand4->AddLabel(QStringLiteral("QRLabel4"), QStringLiteral(" ZANTO - Sistemas Corporativos"),
                                 0, 12, 220, 15);
    QRLabel5 = QRBand4->AddLabel(QStringLiteral("QRLabel5"), QStringLiteral("Emissão:"), 370, 12, 48, 15);
    QRSysData1 = QRBand4->AddSysData(QStringLiteral("QRSysData1"), SysDataKind::DateTime, 420, 12, 120, 15);
    QRLabel6 = QRBand4->AddLabel(QStringLiteral("QRLabel6"), QStringLiteral("Página:"), 590, 12, 45, 15);
    QRSysData2 = QRBand4->AddSysData(QStringLiteral("QRSysData2"), SysDataKind::PageNumber, width - 60, 12, 60, 15);
    QRSysData2->alignment = Qt::AlignRight;
    QRSysData2->alignToBand = true;

    LogoSource = DefaultLogoSource();
    // The hooks go through virtual methods, so a derived report's overrides run; assigning another
    // function to either hook drops that call.
    BeforePrint = [this](Report&) { QuickRepBeforePrint(); };
    BeforeBandPrint = [this](Report&, ReportBand& band) {
        if (&band == QRBand2)
            QRBand2BeforePrint();
    };
}

TF_Relatorio_Default5::~TF_Relatorio_Default5() = default;

TF_Relatorio_Default5::LogoFunction& TF_Relatorio_Default5::DefaultLogoSource()
{
    static LogoFunction source;
    return source;
}

void TF_Relatorio_Default5::loadLogo()
{
    // A disabled image leaves the flag unset, so enabling it later still loads the logo.
    if (!QRImage1->enabled || logoLoaded_)
        return;
    // Set before the call, so a source that throws or returns nothing is not asked again at every
    // page header.
    logoLoaded_ = true;
    try {
        if (LogoSource) {
            const std::optional<QImage> logo = LogoSource();
            if (logo && !logo->isNull())
                QRImage1->picture = *logo;
        }
    } catch (...) {
        // A report prints without the company's logo rather than not at all.
    }
}

void TF_Relatorio_Default5::QuickRepBeforePrint()
{
    loadLogo();
}

void TF_Relatorio_Default5::QRBand2BeforePrint()
{
    loadLogo();
}

QString TF_Relatorio_Default5::DocumentTitle() const
{
    // Trimmed first, so a caption of blanks alone counts as none and `title` is used.
    const QString caption = QRLabel1->caption.trimmed();
    if (QRLabel1->enabled && !caption.isEmpty() && caption != QLatin1String("Título do Relatório"))
        return caption;
    return title;
}

void TF_Relatorio_Default5::Preview(QWidget* parent)
{
    TF_Preview preview(parent);
    preview.Execute(*this);
}

