// The toolbar look of the list and detail bases: the panel's parts and sizes, white panel,
// navy captions. With BALANCAO_SCREENSHOT_DIR set (run under xvfb-run with the xcb platform)
// the two forms are also saved as pictures for the documentation.
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/forms/detailgrid.h"
#include "framework/forms/entrygrid.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "framework/widgets/dateedit.h"
#include "support/test_forms_support.h"
#include "support/testdb.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// Fixture for checking the drawn toolbar, not only its properties: a form is filled and shown,
// then checkToolbar measures the named parts and counts coloured pixels in a picture of the form.
// Both tests share the helper and the table, and finish with save(), which writes a file only when
// asked to.
class FormLook : public DatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        DatabaseTest::SetUpTestSuite();
        db->exec(QStringLiteral(
            "CREATE TABLE public.t_look (id integer PRIMARY KEY, placa varchar(8), uf char(2), bruto numeric, "
            "tara numeric, data timestamp);"
            "INSERT INTO public.t_look VALUES (1001, 'ABC1D23', 'SC', 45310, 15120, '2024-03-04 07:12'),"
            "(1002, 'QWE4R56', 'PR', 38900, 14980, '2024-03-04 08:40'),"
            "(1003, 'MNO7P89', 'RS', 0, 16050, '2024-03-04 09:05')"));
    }

    // Every part of the toolbar has its size, and the captions are navy on white.
    static void checkToolbar(QWidget& form, const QStringList& buttons)
    {
        // A missing part is reported by name and yields an invalid size of -1 by -1, so the
        // comparison fails too instead of crashing.
        const auto size = [&](const char* name) {
            auto* w = form.findChild<QWidget*>(QString::fromLatin1(name));
            EXPECT_NE(w, nullptr) << name;
            return w ? w->size() : QSize();
        };
        EXPECT_EQ(size("Panel_ToolBar").height(), 37);
        EXPECT_EQ(size("Panel_TopToolBar").height(), 5);
        EXPECT_EQ(size("ToolBar1").height(), 30);
        EXPECT_EQ(size("Bevel_Panel").height(), 3);
        EXPECT_EQ(size("Template_Separator1").width(), 5);
        EXPECT_EQ(size("Template_Separator2").width(), 8);
        const QImage image = form.grab().toImage();
        auto* panel = form.findChild<QWidget*>(QStringLiteral("Panel_ToolBar"));
        // A point close to the right edge, away from the buttons. It is given in panel coordinates
        // but read from the form's picture, so the panel must sit in the form's top left corner.
        EXPECT_EQ(image.pixelColor(panel->width() - 3, 2), QColor(Qt::white));
        for (const QString& name : buttons) {
            auto* button = form.findChild<TSpeedButton*>(name);
            // A fatal failure leaves only this helper; the calling test goes on.
            ASSERT_NE(button, nullptr) << name.toStdString();
            EXPECT_EQ(button->size(), QSize(65, 26));
            EXPECT_TRUE(button->font().bold());
            // The picture covers the whole form, so the button's corner is mapped to form
            // coordinates.
            const QRect r(button->mapTo(&form, QPoint(0, 0)), button->size());
            int navy = 0;
            // Only the lower half is searched for the caption: of the 26 rows, offsets 13 to 25.
            // QRect::bottom() is the last row inside, hence the <=.
            for (int y = r.top() + 13; y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Adds 1 for a clearly blue, dark pixel. Navy (0, 0, 128) counts, as 128
                    // exceeds 0 + 60 and red is below 110; white does not, as its channels are
                    // equal.
                    navy += c.blue() > c.red() + 60 && c.blue() > c.green() + 60 && c.red() < 110;
                }
            EXPECT_GT(navy, 10) << "caption of " << name.toStdString();
        }
    }

    static void save(QWidget& form, const char* file)
    {
        const QString dir = qEnvironmentVariable("BALANCAO_SCREENSHOT_DIR");
        // Without the variable nothing is written. The folder must already exist, because saving
        // does not create it.
        if (!dir.isEmpty()) {
            EXPECT_TRUE(form.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(file)));
        }
    }
};
}

TEST_F(FormLook, ListBase)
{
    TF_EntryGrid5 list;
    list.setWindowTitle(QStringLiteral("Pesagens"));
    list.MainTable->SetSQL(QStringLiteral(
        "SELECT * FROM (SELECT id AS \"Número Pesagem\", placa AS \"Placa\", uf AS \"UF Placa\", "
        "bruto AS \"Peso Bruto (Kg)\", tara AS \"Tara (Kg)\", bruto - tara AS \"Líquido (Kg)\", "
        "data AS \"Data\" FROM public.t_look) q"));
    auto* grid = new BandedGrid(list.ClientArea());
    grid->setObjectName(QStringLiteral("GridPesagens"));
    (new QVBoxLayout(list.ClientArea()))->addWidget(grid);
    grid->SetQueryModel(list.DS_MainTable);
    list.Grid = grid;
    list.resize(760, 300);
    ShowActive(list);
    const int vehicle = grid->AddBand(QStringLiteral("Veículo"));
    const int weights = grid->AddBand(QStringLiteral("Pesos"));
    // Columns count from 0 in the order of the select: 1 and 2 are the plate and its state, 3 to 5
    // the weights. Number and date are given no band.
    grid->SetColumnBand(1, vehicle);
    grid->SetColumnBand(2, vehicle);
    for (int c : {3, 4, 5})
        grid->SetColumnBand(c, weights);
    // Row 2 is the third row shown; the others get a default RowColors, meaning no colour of their
    // own.
    grid->SetRowColors([](int row) { return row == 2 ? RowColors{QColor(Qt::red), {}} : RowColors{}; });
    list.MainTable->SetDisplayFormat(QStringLiteral("Data"), QStringLiteral("dd/mm/yyyy hh:nn"));
    // After the date format is set, so that the widths fit the formatted text.
    grid->resizeColumnsToContents();
    grid->setCurrentIndex(list.DS_MainTable->index(0, 1));
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    checkToolbar(list, {"B_Novo", "B_Altera", "B_Exclui", "B_Localiza", "B_Filtro", "B_Print", "B_Sair"});
    EXPECT_EQ(list.findChild<QWidget*>(QStringLiteral("Template_Separator3"))->width(), 8);
    save(list, "form-list.png");
}

TEST_F(FormLook, DetailBase)
{
    Query q;
    q.SetSQL(QStringLiteral("SELECT id AS \"ID\", placa AS \"PLACA\" FROM public.t_look ORDER BY id"));
    q.SetCachedUpdates(true);
    q.Open();
    TF_DetailGrid5 form;
    form.setWindowTitle(QStringLiteral("Pesagem"));
    auto* layout = new QFormLayout(form.ClientArea());
    auto* placa = new QLineEdit(QStringLiteral("ABC1D23"), form.ClientArea());
    auto* data = new DateEdit(form.ClientArea());
    data->SetValue(QDateTime(QDate(2024, 3, 4), QTime(7, 12)));
    // Never given a value: showing and drawing the form must not fill it in, which the IsEmpty
    // check at the end confirms.
    auto* vazia = new DateEdit(form.ClientArea());
    layout->addRow(QStringLiteral("Placa"), placa);
    layout->addRow(QStringLiteral("Data"), data);
    layout->addRow(QStringLiteral("Data de saída"), vazia);
    form.resize(420, 180);
    ShowActive(form);
    checkToolbar(form, {"B_Novo", "B_Grava", "B_Sair"});
    EXPECT_TRUE(vazia->IsEmpty());
    save(form, "form-detail.png");
}
