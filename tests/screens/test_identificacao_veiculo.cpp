// Vehicle identification in the weighing detail form on the real database: the plate's mask
// by state, the look-up from the fleet registry or the last weighing, the inactive vehicle,
// the kept stored driver, and the gate entry chosen in the search dialog or typed and checked.
#include "framework/db/connection.h"
#include "framework/db/query.h"
#include "framework/filter/pesquisaglobal5.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "screens/balancadetalhe.h"
#include "screens/identificacaoveiculo.h"
#include "screens/vinculos.h"
#include "session/utils.h"
#include "support/listapesagens.h"
#include "support/test_forms_support.h"
#include "support/testdb.h"
#include "weighing/maintable.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

using namespace MainTableField;

// Each row here stands for one case, so changing one can empty a test of its meaning. Gate entries
// 301 and 302 are the usable ones for the plate, and the other three each miss by one condition:
// 303 is taken by weighing 4, 304 has a departure time, 305 belongs to company 2. OVERRIDING
// SYSTEM VALUE lets the script choose the numbers of an identity column. The closing setval makes
// the sequence continue above 1000, clear of the fixed weighings 2 to 4.
const char* kDados = R"sql(
DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_pec.controle_veiculo; DELETE FROM zanto_fro.equipamento;
DELETE FROM zanto_pec.categoria_pesagem_usuario; DELETE FROM zanto_pec.categoria_pesagem;
DELETE FROM zanto_fro.marca; DELETE FROM zanto_fro.proprietario; DELETE FROM zanto_rh.funcionario;
DELETE FROM zanto_ven.parametros; DELETE FROM zanto_pec.parametros; DELETE FROM zanto_fis.empresa;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Um'), (2, 'Frigorífico Dois');
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento) VALUES (10, 'Expedição', 0);
INSERT INTO zanto_pec.categoria_pesagem_usuario (id_categoria_pesagem, usuario, permite_alterar_peso_balancao,
    permite_estornar_peso_balancao, permite_conferir_pesagem) VALUES (10, session_user, 0, 0, 0);
INSERT INTO zanto_fro.marca VALUES (1, 'VOLVO'), (2, 'SCANIA');
INSERT INTO zanto_fro.proprietario VALUES (1, 'RÁPIDO SUL'), (2, 'FROTA PRÓPRIA');
INSERT INTO zanto_rh.funcionario (codigo_funcionario, id_entidade, nome) VALUES (10, 2001, 'JOÃO DA SILVA');
-- ABC1234 registered with and without the blank, once inactive; GHI 9012 only inactive and
-- never weighed; STU 1357 only inactive but weighed before.
INSERT INTO zanto_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, ativo_inativo, tara_kg,
    codigo_marca, codigo_proprietario, id_entidade_motorista) VALUES
  (1, 'ABC1234',  'SP', 'I', 14000, 2, 2, NULL),
  (2, 'ABC 1234', 'SP', 'A', 15000, 1, 1, 2001),
  (3, 'GHI 9012', 'SP', 'I', 12000, 1, 2, NULL),
  (4, 'STU 1357', 'RS', 'I', 16500, 2, 1, NULL);
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, uf_placa, peso_bruto, tara, peso_liquido, id_categoria_pesagem,
    codigo_empresa, data_criacao, cancelado, transportadora, marca_caminhao, motorista, sequencial_controle_veiculo) VALUES
  (2, 'ABC 1234', 'SP', 0, 0, 0, 10, 1, current_date, 0, 'RÁPIDO SUL', 'VOLVO', 'FULANO', NULL),
  (3, 'STU1357', 'RS', 40000, 16480, 23520, 10, 1, current_date - 30, 0, 'TRANSLOG', 'SCANIA', 'BELTRANO', NULL),
  (4, 'XYZ 0001', 'SP', 0, 0, 0, 10, 1, current_date - 30, 0, NULL, NULL, NULL, 303);
INSERT INTO zanto_pec.controle_veiculo (sequencial_controle_veiculo, codigo_empresa, placa_veiculo, motorista,
    destino, data_chegada, data_entrada, data_saida) OVERRIDING SYSTEM VALUE VALUES
  (301, 1, 'ABC1234',  'JOÃO DA SILVA', 'EXPEDIÇÃO', '2026-12-15 06:50', '2026-12-15 07:05', NULL),
  (302, 1, 'ABC 1234', 'PEDRO SOUZA',   'EXPEDIÇÃO', '2026-12-15 07:20', '2026-12-15 07:30', NULL),
  (303, 1, 'ABC 1234', 'OUTRO',         'EXPEDIÇÃO', '2026-12-15 05:00', '2026-12-15 05:10', NULL),
  (304, 1, 'ABC 1234', 'SAIU',          'EXPEDIÇÃO', '2026-12-14 05:00', '2026-12-14 05:10', '2026-12-14 09:00'),
  (305, 2, 'ABC 1234', 'OUTRA EMPRESA', 'EXPEDIÇÃO', '2026-12-15 05:00', '2026-12-15 05:10', NULL);
SELECT setval('zanto_pec.sq_pesagem', 1000);
)sql";

// Fixture that drives the real form over the real query. The inherited list support supplies the
// query q and the list handed to the form. The tests read q directly to see what the form wrote,
// and read the widgets to see what it displays.
class Identificacao : public DatabaseTest, protected ListaPesagens {
protected:
    void SetUp() override
    {
        // The base class goes first because it provides db. The rows must be in place before q
        // opens further down, or weighing 2 could not be located.
        DatabaseTest::SetUp();
        db->exec(QString::fromUtf8(kDados));
        PrepararLista(false);
        // Fills the defaults of a record inserted through q: the next sequence number, category
        // 10, company 1, today at midnight and three zero weights. A test that opens a new
        // weighing therefore starts with a valid category and company but with no plate and no
        // driver.
        q.AfterInsert = [](Query& t) {
            t.SetValue(NumeroPesagem, ProximoSequencial(QStringLiteral("ZANTO_PEC.SQ_PESAGEM")));
            t.SetValue(QStringLiteral("ID_CATEGORIA_PESAGEM"), 10);
            t.SetValue(QStringLiteral("CODIGO_EMPRESA"), 1);
            t.SetValue(QStringLiteral("DATA_CRIACAO"), QDateTime(QDate::currentDate(), QTime(0, 0)));
            for (const QString& f : {PesoBruto, Tara, Liquido})
                t.SetValue(f, 0.0);
        };
        // Category 10 and the span from yesterday to today fit weighing 2, which is dated today
        // and is the one the tests open by number. Weighings 3 and 4 are dated 30 days back and
        // serve only as stored history.
        SetMainTableParams(q, QStringLiteral("P"), 1, QDate::currentDate().addDays(-1), QDate::currentDate(), 10);
        q.Open();
        form = std::make_unique<TF_BalancaDetalhe>();
        form->DefinirLista(&lista);
    }
    // Runs before the fixture's members and bases are destroyed, so the form goes while the query
    // and the list it was given still exist.
    void TearDown() override { form.reset(); }

    // Runs `passos` in the form opened on a new weighing (or on weighing `id`), then leaves
    // without saving. A search dialog opened meanwhile is handed to `pesquisa`.
    void abrir(int id, const std::function<void(TF_BalancaDetalhe&)>& passos,
               const std::function<int(TF_PesquisaGlobal5&)>& pesquisa = {})
    {
        // The handler runs once for each modal window. The search dialog opens while `passos` is
        // still running in the form, so this lambda is entered a second time inside the first
        // call, and the type test tells the two windows apart.
        ModalScript script([&](QWidget& w) {
            if (auto* p = qobject_cast<TF_PesquisaGlobal5*>(&w)) {
                ShowActive(*p);
                // Without a search handler the dialog counts as cancelled, so a test that expects
                // no search can leave the argument out.
                const int r = pesquisa ? pesquisa(*p) : int(QDialog::Rejected);
                p->hide();
                return r;
            }
            ShowActive(w);
            passos(*form);
            // The answer has to be queued before the click, because the question about unsaved
            // changes comes up inside click() and would otherwise find no reply.
            prompts.answer(PromptAnswer::No);
            form->B_Sair->click();
            return 0;
        });
        // Both calls show the form modally and return after it has closed. The steps therefore run
        // inside them, and code after abrir() sees the form already left.
        if (id == 0) {
            form->NovoRegistro(q);
        } else {
            ASSERT_TRUE(q.Locate(NumeroPesagem, id));
            form->AlteraRegistro(q);
        }
    }
    // Types the state and the plate as the operator does, leaving the plate with Tab.
    static void placa(TF_BalancaDetalhe& f, const QString& uf, const QString& texto)
    {
        // The state comes before the plate because it selects the mask the plate is typed under.
        // Moving the focus through the combo box also makes sure the plate field is really entered
        // again when two plates follow each other.
        f.cmbUF->setFocus();
        f.cmbUF->setCurrentIndex(f.cmbUF->findText(uf));
        f.DBEdit1->setFocus();
        f.DBEdit1->selectAll();
        QTest::keyClick(f.DBEdit1, Qt::Key_Delete);
        QTest::keyClicks(f.DBEdit1, texto);
        // Leaving the field is what triggers the look-up, so typing alone would not change tare,
        // brand, carrier or driver.
        QTest::keyClick(f.DBEdit1, Qt::Key_Tab);
    }

    PromptScript prompts;
    ErrorCapture erros;
    std::unique_ptr<TF_BalancaDetalhe> form;
};

TEST_F(Identificacao, PlateMaskFollowsTheStateAndLeavesAtClosing)
{
    abrir(0, [&](TF_BalancaDetalhe& f) {
        // In a Qt mask '>' turns letters into capitals, 'a' takes a letter, '9' a digit and 'n'
        // either of them. The 'n' in fifth place lets one mask serve both plate styles: in BRA2E19
        // it takes the E, in ABC1234 the 2.
        EXPECT_EQ(f.DBEdit1->inputMask(), QStringLiteral(">aaa9n99;_")) << "no state: without the blank";
        placa(f, QStringLiteral("SP"), QStringLiteral("abc 1234"));
        // The escaped blank is a fixed character of the mask and so becomes part of the text,
        // which is why the stored plate below has eight characters instead of seven.
        EXPECT_EQ(f.DBEdit1->inputMask(), QStringLiteral(">aaa\\ 9n99;_"));
        EXPECT_EQ(q.AsString(Placa), QStringLiteral("ABC 1234")) << "the blank is stored";
        placa(f, QString(), QStringLiteral("bra2e19"));
        EXPECT_EQ(q.AsString(Placa), QStringLiteral("BRA2E19"));
    });
    // The form object outlives its closing and can be opened again, so the mask must not remain
    // from the last record.
    EXPECT_TRUE(form->DBEdit1->inputMask().isEmpty());
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(Identificacao, LookUpFromTheRegistryWithAndWithoutBlank)
{
    abrir(0, [&](TF_BalancaDetalhe& f) {
        f.edtMotorista->setText(QStringLiteral("DIGITADO"));
        // setText() does not count as typing in Qt, so Gravar passes the text on to the record
        // explicitly. This puts a driver in place that the look-up then has to overwrite.
        f.Vinculos().Gravar(f.edtMotorista);
        placa(f, QStringLiteral("SP"), QStringLiteral("abc 1234"));
        // Registry row 2 gives 15000, while the inactive row 1, written without the blank, would
        // give 14000. Weighing 2 has the same plate, brand and carrier but tare 0 and driver
        // FULANO, so tare and driver are what prove that the registry was the source.
        EXPECT_EQ(q.AsFloat(QStringLiteral("TARA_VEICULO")), 15000) << "the active registry row";
        EXPECT_EQ(q.AsString(QStringLiteral("MARCA_CAMINHAO")), QStringLiteral("VOLVO"));
        EXPECT_EQ(q.AsString(QStringLiteral("TRANSPORTADORA")), QString::fromUtf8("RÁPIDO SUL"));
        EXPECT_EQ(q.AsString(QStringLiteral("MOTORISTA")), QString::fromUtf8("JOÃO DA SILVA"))
            << "a new weighing takes the registry's driver";
        EXPECT_EQ(f.edtMotorista->text(), QString::fromUtf8("JOÃO DA SILVA"));

        // Inactive, weighed before: its last weighing, no message.
        placa(f, QStringLiteral("RS"), QStringLiteral("stu1357"));
        // 16480 and BELTRANO come from weighing 3, stored as STU1357. The inactive registry row,
        // written STU 1357, would have given 16500 and no driver.
        EXPECT_EQ(q.AsFloat(QStringLiteral("TARA_VEICULO")), 16480);
        EXPECT_EQ(q.AsString(QStringLiteral("MOTORISTA")), QStringLiteral("BELTRANO"));
        EXPECT_TRUE(prompts.records().isEmpty());

        // Neither registered nor weighed: tare 0, the rest emptied, no message.
        placa(f, QStringLiteral("SP"), QStringLiteral("zzz 9999"));
        // The plate before this one left 16480 and BELTRANO in the record, so these checks also
        // show that nothing of the former vehicle remains.
        EXPECT_EQ(q.AsFloat(QStringLiteral("TARA_VEICULO")), 0);
        EXPECT_TRUE(q.IsNull(QStringLiteral("MOTORISTA")));
        EXPECT_TRUE(q.IsNull(QStringLiteral("MARCA_CAMINHAO")));
        EXPECT_TRUE(prompts.records().isEmpty());

        // Only inactive and never weighed: refused, back to the state.
        placa(f, QStringLiteral("SP"), QStringLiteral("ghi 9012"));
        EXPECT_EQ(prompts.texts(), QStringList{QString::fromUtf8("Veículo encontra-se Inativo no sistema. Verifique!")});
        // The refused plate is removed from the record as well as from the field, so it cannot be
        // saved by leaving the form another way.
        EXPECT_TRUE(q.IsNull(Placa));
        EXPECT_TRUE(f.DBEdit1->text().trimmed().isEmpty());
        EXPECT_EQ(q.AsFloat(QStringLiteral("TARA_VEICULO")), 0);
        EXPECT_TRUE(f.cmbUF->hasFocus());
        prompts.clear();
    });
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(Identificacao, StoredDriverKeptOnAnExistingWeighing)
{
    abrir(2, [&](TF_BalancaDetalhe& f) {
        f.DBEdit1->setFocus();
        // Tab without any typing still runs the look-up: the tare goes from the stored 0 to the
        // registry's 15000, while the stored driver stays.
        QTest::keyClick(f.DBEdit1, Qt::Key_Tab);
        EXPECT_EQ(q.AsFloat(QStringLiteral("TARA_VEICULO")), 15000);
        EXPECT_EQ(q.AsString(QStringLiteral("MOTORISTA")), QStringLiteral("FULANO")) << "stored and untouched";
        // A driver typed now is replaced.
        f.edtMotorista->setText(QStringLiteral("OUTRO"));
        f.Vinculos().Gravar(f.edtMotorista);
        f.DBEdit1->setFocus();
        QTest::keyClick(f.DBEdit1, Qt::Key_Tab);
        EXPECT_EQ(q.AsString(QStringLiteral("MOTORISTA")), QString::fromUtf8("JOÃO DA SILVA"));
    });
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(Identificacao, GateEntrySearchAndCheck)
{
    // Declared outside abrir() because the search handler fills it while the dialog is open and
    // the check comes after the form has closed.
    QStringList codigos;
    abrir(
        2,
        [&](TF_BalancaDetalhe& f) {
            // F3 in the gate-entry field opens the search; the user picks the second row.
            f.edtControleVeiculo->setFocus();
            QTest::keyClick(f.edtControleVeiculo, Qt::Key_F3);
            EXPECT_EQ(q.AsInteger(QStringLiteral("SEQUENCIAL_CONTROLE_VEICULO")), 302);
            EXPECT_EQ(f.edtControleVeiculo->text(), QStringLiteral("302"));
            // The time is that of the entry (07:30), not of the arrival at 07:20.
            EXPECT_EQ(f.DBText6->text(), QStringLiteral("PEDRO SOUZA - Data Entrada: 2026-12-15 07:30:00"));
            ShowActive(f);  // back from the search dialog

            // Typed by hand: unknown, closed or another weighing's entry is refused and keeps the focus.
            for (const char* typed : {"999", "304", "303", "x1"}) {
                // The records add up, so they are emptied before each entry to let the comparison
                // below demand exactly one message. The four entries fail for different reasons:
                // 999 does not exist, 304 has left, 303 belongs to weighing 4 and x1 is no number.
                prompts.clear();
                f.edtControleVeiculo->setFocus();
                f.edtControleVeiculo->selectAll();
                QTest::keyClicks(f.edtControleVeiculo, QString::fromLatin1(typed));
                QTest::keyClick(f.edtControleVeiculo, Qt::Key_Tab);
                EXPECT_EQ(prompts.texts(),
                          QStringList{QString::fromUtf8("Controle de Veículo não cadastrado no Sistema!")})
                    << typed;
                EXPECT_TRUE(f.edtControleVeiculo->hasFocus()) << typed;
                EXPECT_TRUE(f.DBText6->text().isEmpty()) << typed;
            }
            prompts.clear();
            // No setFocus() is needed here, since the last refusal kept the cursor in this field.
            f.edtControleVeiculo->selectAll();
            QTest::keyClicks(f.edtControleVeiculo, QStringLiteral("301"));
            QTest::keyClick(f.edtControleVeiculo, Qt::Key_Tab);
            EXPECT_EQ(q.AsInteger(QStringLiteral("SEQUENCIAL_CONTROLE_VEICULO")), 301);
            EXPECT_TRUE(f.DBText6->text().startsWith(QString::fromUtf8("JOÃO DA SILVA - Data Entrada: ")));

            // "0" clears the description without a check.
            f.edtControleVeiculo->setFocus();
            f.edtControleVeiculo->selectAll();
            QTest::keyClicks(f.edtControleVeiculo, QStringLiteral("0"));
            QTest::keyClick(f.edtControleVeiculo, Qt::Key_Tab);
            // The description of entry 301 was displayed until now. No entry 0 exists either, so
            // the missing message shows that zero means "none" and is not looked up.
            EXPECT_TRUE(q.IsNull(QStringLiteral("DESCRICAO_CONTROLE")));
            EXPECT_TRUE(f.DBText6->text().isEmpty());
            EXPECT_TRUE(prompts.records().isEmpty());
        },
        [&](TF_PesquisaGlobal5& p) {
            for (int r = 0; r < p.Query->RecordCount(); ++r)
                codigos << p.Query->ValueAt(r, 0).toString();
            EXPECT_EQ(p.ComboBox1->currentText(), QStringLiteral("Motorista"));
            EXPECT_EQ(p.ComboBox2->currentText(), QStringLiteral("Contendo"));
            // Rows count from zero, so this is the second one, entry 302. Picking a row other than
            // the first proves that the form takes the user's choice.
            p.Query->MoveTo(1);
            p.B_OK->click();
            return p.result();
        });
    // Open entries of the plate in company 1 that no other weighing uses, oldest first.
    EXPECT_EQ(codigos, (QStringList{QStringLiteral("301"), QStringLiteral("302")}));
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(Identificacao, GateEntrySearchNeedsAPlateAndAQuoteStaysInTheLiteral)
{
    int buscas = 0;
    abrir(
        0,
        [&](TF_BalancaDetalhe& f) {
            // A new weighing has no plate yet, so the button must warn and return before any
            // dialog opens, which the counter confirms.
            f.btnControleVeiculo->click();
            EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Informe a placa!")});
            EXPECT_EQ(buscas, 0);
            prompts.clear();
            // A plate with a quote (stored before masks) is searched as written.
            q.SetValue(Placa, QStringLiteral("AB'1234"));
            // SetValue put the plate in the record directly, because the mask's letter positions
            // would not accept a quote from the keyboard.
            f.btnControleVeiculo->click();
            EXPECT_EQ(buscas, 1);
        },
        [&](TF_PesquisaGlobal5& p) {
            ++buscas;
            // An open query with no rows means that the statement ran. If the quote had ended the
            // literal early, the SQL would have failed instead of finding nothing.
            EXPECT_TRUE(p.Query->Active());
            EXPECT_EQ(p.Query->RecordCount(), 0);
            return int(QDialog::Rejected);
        });
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
}

} // namespace

namespace {

// F3 in the gate-entry field follows its search button: nothing while the button is disabled
// (a weighing that cannot be changed), the search once it is enabled.
TEST_F(Identificacao, F3InTheGateEntryFieldFollowsItsSearchButton)
{
    int buscas = 0;
    abrir(
        2,
        [&](TF_BalancaDetalhe& f) {
            // Weighing 2 has a plate, so the search could open. That no search and no plate
            // warning appears is therefore due to the disabled button alone.
            f.btnControleVeiculo->setEnabled(false);
            f.edtControleVeiculo->setFocus();
            QTest::keyClick(f.edtControleVeiculo, Qt::Key_F3);
            EXPECT_EQ(buscas, 0);
            EXPECT_TRUE(prompts.records().isEmpty());
            f.btnControleVeiculo->setEnabled(true);
            f.edtControleVeiculo->setFocus();
            QTest::keyClick(f.edtControleVeiculo, Qt::Key_F3);
            EXPECT_EQ(buscas, 1);
        },
        [&](TF_PesquisaGlobal5&) {
            ++buscas;
            return int(QDialog::Rejected);
        });
    EXPECT_TRUE(erros.errors.isEmpty()) << erros.errors.join(QLatin1Char('|')).toStdString();
}

} // namespace
