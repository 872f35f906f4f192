// The save-time checks of a weighing and the after-post steps, on the real schema: each check
// with its message, and a save that fails after the divergence was computed leaving the
// loading lists and the notice unwritten.
#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/forms/detailgrid.h"
#include "framework/forms/prompt.h"
#include "support/testdb.h"
#include "weighing/detalherules.h"
#include "weighing/maintable.h"
#include "weighing/savechecks.h"
#include "weighing/veiculo.h"

#include <QDate>

namespace {

using namespace MainTableField;

// Category 10 is compared with its loading lists, 20 is not. Weighing 2's child list has a
// billed order; weighing 4 is another open weighing of weighing 3's plate; weighing 7 is
// ready for its gross weight with one dispatched loading list whose earlier divergence was
// released.
const char* kDados = R"sql(
DELETE FROM zanto.notificacao; DELETE FROM zanto.processo_notificacao;
DELETE FROM zanto_ven.item_pedido; DELETE FROM zanto_ven.pedido; DELETE FROM zanto_ven.romaneio;
DELETE FROM zanto_pec.pesagem_item; DELETE FROM zanto_pec.pesagem; DELETE FROM zanto_pec.controle_veiculo;
DELETE FROM zanto_fro.equipamento; DELETE FROM zanto_pec.categoria_pesagem;
DELETE FROM zanto_ven.parametros; DELETE FROM zanto_pec.parametros; DELETE FROM zanto_fis.empresa;
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Um');
INSERT INTO zanto_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento)
  VALUES (10, 'Expedição', 1), (20, 'Diversos', 0);
INSERT INTO zanto.processo_notificacao (id_processo_notificacao, descricao, remetente_default)
  VALUES (5, 'Tara', 'logistica@frigorifico.example');
INSERT INTO zanto_fro.equipamento (codigo_equipamento, numero_placa, ativo_inativo, tara_kg) VALUES
  (100, 'CAR-0001', 'A', 9600), (101, 'car 0001', 'I', 9900);
INSERT INTO zanto_pec.controle_veiculo (sequencial_controle_veiculo, codigo_empresa, placa_veiculo, data_entrada)
  VALUES (70, 1, 'GAT0001', current_date), (71, 1, 'GAT 0001', current_date);
INSERT INTO zanto_pec.pesagem (id_pesagem, placa, peso_bruto, tara, data_tara, peso_liquido, id_categoria_pesagem,
    codigo_empresa, data_criacao, cancelado, sequencial_controle_veiculo, umidade, ard_avar, impureza, esverdeado) VALUES
  (1, 'ABC1234', 0, 9000, current_date, 0, 20, 1, current_date, 0, NULL, 0, 0, 0, 0),
  (2, 'FAT0001', 30000, 9000, current_date, 21000, 10, 1, current_date - 2, 0, NULL, 0, 0, 0, 0),
  (3, 'XYZ0001', 0, 9000, current_date, 0, 10, 1, current_date, 0, NULL, 0, 0, 0, 0),
  (4, 'XYZ0001', 0, 8000, current_date, 0, 10, 1, current_date, 0, NULL, 0, 0, 0, 0),
  (5, 'SEM0001', 0, 9000, current_date, 0, 10, 1, current_date, 0, NULL, 0, 0, 0, 0),
  (6, 'EXP0001', 0, 9000, current_date, 0, 10, 1, current_date, 0, NULL, 0, 0, 0, 0),
  (7, 'CAR0001', 0, 9000, current_date, 0, 10, 1, current_date, 0, NULL, 0, 0, 0, 0),
  (8, 'GAT0001', 0, 9000, current_date, 0, 20, 1, current_date, 0, 70, 0, 0, 0, 0),
  (9, 'OUT0001', 0, 9000, current_date, 0, 20, 1, current_date, 0, 71, 0, 0, 0, 0);
INSERT INTO zanto_ven.romaneio (sequencial_romaneio, sequencial_romaneio_mestre, id_pesagem, codigo_empresa,
    diferenca_peso, data_liberacao_peso, usuario_liberacao_peso, justificativa_liberacao_peso) VALUES
  (200, NULL, 2, 1, 0, NULL, NULL, NULL), (201, 200, NULL, 1, 0, NULL, NULL, NULL),
  (600, NULL, 6, 1, 0, NULL, NULL, NULL),
  (700, NULL, 7, 1, 120, current_date, 'supervisor', 'ok');
INSERT INTO zanto_ven.pedido (sequencial_pedido, sequencial_romaneio, codigo_empresa, expedido, situacao) VALUES
  (2000, 200, 1, 1, 'A'), (2010, 201, 1, 1, 'F'),
  (6000, 600, 1, 1, 'A'), (6001, 600, 1, NULL, 'A'),
  (7000, 700, 1, 1, 'A');
INSERT INTO zanto_ven.item_pedido (sequencial_pedido, sequencial_item, expedido, quantidade_peso_bruto)
  VALUES (7000, 1, 1, 20000);
)sql";

// Each test calls editar to open a weighing for editing, changes fields, then calls verificar,
// which can run again and again on the same row because it does not post. ctx holds a pointer to
// q, so the two live together in the fixture.
class SaveChecks : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db->exec(QString::fromUtf8(kDados));
        // The list must be set up before editar can fill its parameters and open it.
        SetUpMainTable(q, upd);
        ctx.MainTable = &q;
    }

    // Opens the list where the weighing stands and edits it, as the detail form opens it.
    void editar(int id)
    {
        const QString cat = db->value(QStringLiteral("SELECT id_categoria_pesagem FROM zanto_pec.pesagem WHERE id_pesagem = %1").arg(id)).toString();
        // A weighing counts as closed once both weights are non-zero. Weighing 2 (30000 and 9000)
        // is opened under "F"; the others have no gross weight yet and are opened under "P".
        const bool fechada = db->value(QStringLiteral("SELECT peso_bruto <> 0 AND tara <> 0 FROM zanto_pec.pesagem WHERE id_pesagem = %1").arg(id)).toBool();
        q.Close();
        // The period runs from 30 days ago to today, which takes in weighing 2, created two days
        // back. The list is also narrowed to the weighing's own category.
        SetMainTableParams(q, fechada ? QStringLiteral("F") : QStringLiteral("P"), 1, QDate::currentDate().addDays(-30),
                           QDate::currentDate(), cat.toLongLong());
        q.Open();
        ASSERT_TRUE(q.Locate(NumeroPesagem, id)) << id;
        // The registered vehicle and the gate entry are read before the edit starts, so later
        // checks work with the values as they stood on opening.
        veiculo::LerVeiculoEControle(q);
        q.Edit();
    }

    // Runs the checks; the refusal's text ("" for a silent one), or "passou".
    QString verificar()
    {
        // Earlier messages are dropped, so records()[0] after a call belongs to that run.
        prompts.clear();
        try {
            VerificarAntesDeGravar(ctx);
        } catch (const Abort&) {
            // Several messages are joined with "|", so an exact match also proves that no second
            // one was shown.
            return prompts.texts().isEmpty() ? QString() : prompts.texts().join(QLatin1Char('|'));
        }
        // A save that passes must also be quiet; a message without an Abort fails the test here.
        EXPECT_TRUE(prompts.records().isEmpty());
        return QStringLiteral("passou");
    }

    Query q;
    UpdateSql upd;
    TContextoGravacao ctx;
    PromptScript prompts;
};

TEST_F(SaveChecks, BilledListsOfTheWeighingOrOfTheirChildren)
{
    // List 200 hangs on weighing 2 but its order is still "A". The billed order, "F", belongs to
    // list 201, which has no weighing and is reached only through its master 200.
    EXPECT_TRUE(romaneioFaturado(2));
    // Weighing 6 has a list with no billed order, and weighing 1 has no list at all.
    EXPECT_FALSE(romaneioFaturado(6));
    EXPECT_FALSE(romaneioFaturado(1));

    editar(2);
    EXPECT_EQ(verificar(), QStringLiteral("passou"));  // both weights as read
    // A billed list does not block the save by itself; touching a weight does. Zero is refused
    // without a message, so verificar returns an empty text and not "passou", while 9100 against
    // the 9000 read is refused with one.
    q.SetValue(Tara, 0.0);
    EXPECT_EQ(verificar(), QString());                 // cleared weight: silent
    q.SetValue(Tara, 9100.0);
    EXPECT_EQ(verificar(), QStringLiteral("Atenção! A Pesagem não pode ser alterada, romaneio 2 já foi faturado."));
    EXPECT_EQ(prompts.records()[0].icon, PromptIcon::Information);
}

TEST_F(SaveChecks, TareJustificationAndGrainClassification)
{
    editar(1);
    bool focado = false;
    // The justification is asked for while this flag is on; the tests that leave it alone pass
    // with the field empty.
    ctx.justificativaEditavel = true;
    // The callback holds a reference to a local variable, so it is valid only during this test.
    ctx.focarJustificativa = [&] { focado = true; };
    EXPECT_EQ(verificar(), QStringLiteral("É necessário justificar a diferença de peso da tara, por favor verifique!"));
    EXPECT_TRUE(focado);
    q.SetValue(QStringLiteral("JUSTIFICATIVA_TARA"), QStringLiteral("caminhão com lona"));
    EXPECT_EQ(verificar(), QStringLiteral("passou"));

    ctx.informaClassificacaoGraos = 1;
    // The seed data gives the four grain fields 0, and zero counts as filled in. Only a null is
    // missing, so clearing this one field is enough to fail the check.
    q.SetValue(QStringLiteral("IMPUREZA"), QVariant());
    EXPECT_EQ(verificar(), QStringLiteral("passou"));  // no gross weight yet: not required
    q.SetValue(PesoBruto, 30000.0);
    EXPECT_EQ(verificar(), QStringLiteral("É necessário informar TODOS os campos de classificação de grãos!"));
    q.SetValue(QStringLiteral("IMPUREZA"), 1.5);
    EXPECT_EQ(verificar(), QStringLiteral("passou"));
}

TEST_F(SaveChecks, OpenWeighingOfTheSamePlate)
{
    // Weighings 3 and 4 share plate XYZ0001, were both created today and have no gross weight.
    editar(3);
    EXPECT_EQ(verificar(), QStringLiteral("Operação não Permitida! Já existe uma pesagem aberta para este caminhão!"));
    EXPECT_EQ(prompts.records()[0].icon, PromptIcon::Error);
    // The same truck with its plate written another way.
    for (const char* outra : {"XYZ-0001", "xyz 0001", "XYZ 0001"}) {
        // Only weighing 4 changes in the database; the row being edited keeps XYZ0001. Dash, blank
        // and lower case must all compare equal to it.
        db->exec(QStringLiteral("UPDATE zanto_pec.pesagem SET placa = '%1' WHERE id_pesagem = 4").arg(QLatin1String(outra)));
        EXPECT_EQ(verificar(), QStringLiteral("Operação não Permitida! Já existe uma pesagem aberta para este caminhão!"))
            << outra;
    }
    // An old open weighing stops blocking the plate. The test shows that 16 days is past the
    // limit, not where the limit lies.
    db->exec(QStringLiteral("UPDATE zanto_pec.pesagem SET data_criacao = current_date - 16 WHERE id_pesagem = 4"));
    EXPECT_EQ(verificar(), QStringLiteral("passou"));
    // The date goes back to today, so the cancellation alone explains why the save passes.
    db->exec(QStringLiteral("UPDATE zanto_pec.pesagem SET data_criacao = current_date, cancelado = 1 WHERE id_pesagem = 4"));
    EXPECT_EQ(verificar(), QStringLiteral("passou"));
}

TEST_F(SaveChecks, DispatchedOrdersOnceTheGrossWeightIsTaken)
{
    editar(5);
    EXPECT_EQ(verificar(), QStringLiteral("passou"));
    // Weighing 5 has no loading list. That is accepted while the truck is still waiting to be
    // loaded and refused once a gross weight is there.
    q.SetValue(PesoBruto, 30000.0);
    EXPECT_EQ(verificar(), QStringLiteral("Não foi localizado nenhum Romaneio ligado a este caminhão! Verifique se foi "
                                          "digitado a placa do caminhão no Romaneio!"));
    editar(6);
    q.SetValue(PesoBruto, 30000.0);
    // Of list 600's two orders, 6000 is dispatched and 6001 has a null expedido. Null counts as
    // not dispatched, and only that order is named.
    EXPECT_EQ(verificar(), QStringLiteral("Existem pedidos que não foram expedidos! (6001)"));
    // The order is changed behind the open row, and the next check sees it: dispatch is read from
    // the database each time.
    db->exec(QStringLiteral("UPDATE zanto_ven.pedido SET expedido = 1 WHERE sequencial_pedido = 6001"));
    EXPECT_EQ(verificar(), QStringLiteral("passou"));
}

TEST_F(SaveChecks, NetWeightAndPlateFormat)
{
    editar(1);
    // 8000 gross less the 9000 tare is -1000.
    q.SetValue(PesoBruto, 8000.0);
    EXPECT_EQ(verificar(), QStringLiteral("Operação não permitida! O Peso líquido não pode ser menor que zero! Verifique!"));
    EXPECT_EQ(prompts.records()[0].icon, PromptIcon::Warning);
    // 0 less 9000 would be negative too, so a gross weight of zero has to be taken as "not weighed
    // yet" for a first weighing to be saved.
    q.SetValue(PesoBruto, 0.0);
    EXPECT_EQ(verificar(), QStringLiteral("passou"));  // gross not taken: no net check

    // The plate format is checked only while this flag is on: "ABC" is refused here and accepted
    // further down with the flag off.
    ctx.cmbUFVisivel = true;
    q.SetValue(Placa, QStringLiteral("ABC"));
    EXPECT_EQ(verificar(), QStringLiteral("Atenção! A placa não foi informada corretamente! Por favor verifique"));
    q.SetValue(Placa, QStringLiteral("ABC 1"));
    EXPECT_EQ(verificar(), QStringLiteral("passou"));
    ctx.cmbUFVisivel = false;
    q.SetValue(Placa, QStringLiteral("ABC"));
    EXPECT_EQ(verificar(), QStringLiteral("passou"));
}

TEST_F(SaveChecks, GateEntryWhenRequired)
{
    // With the flag on, weighing 1 is refused because its gate entry is null.
    ctx.obrigatorioEntradaVeiculo = 1;
    editar(1);
    EXPECT_EQ(verificar(), QStringLiteral("Atenção! Obrigatório informar a Entrada do Veículo no Balanção!"));
    // Entry 70 exists and its plate matches, but weighing 8 already uses it. An entry serves one
    // weighing, and the refusal reads the same as for an unknown entry.
    q.SetValue(QStringLiteral("SEQUENCIAL_CONTROLE_VEICULO"), 70);  // named by weighing 8
    q.SetValue(Placa, QStringLiteral("GAT0001"));
    EXPECT_EQ(verificar(), QStringLiteral("Controle de Veículo não cadastrado no Sistema!"));
    // Weighing 8 is the one that holds entry 70, so the search for another user of the entry must
    // leave out the row being saved.
    editar(8);
    EXPECT_EQ(verificar(), QStringLiteral("passou"));  // its own gate entry
    // Entry 71 is registered for "GAT 0001" while weighing 9 has OUT0001.
    editar(9);
    EXPECT_EQ(verificar(), QStringLiteral("Controle de Veículo não cadastrado no Sistema!"));  // another plate
    q.SetValue(Placa, QStringLiteral("GAT0001"));
    EXPECT_EQ(verificar(), QStringLiteral("passou"));  // plates compared without blanks
}

// The save as the detail base runs it, with the list's before- and after-post steps.
class SaveTransaction : public SaveChecks {
protected:
    void SetUp() override
    {
        SaveChecks::SetUp();
        // The checks run inside the post, so an Abort thrown here stops the row from being
        // written.
        q.BeforePost = [this](Query&) { VerificarAntesDeGravar(ctx); };
        // This step runs after the row's own write and puts the divergence and the notice in the
        // database. Its result is kept for the test to read.
        q.AfterPost = [this](Query&) { liberar = ExecutarAposGravar(ctx, parametros); };
        // A non-zero id switches the notice on, as in the tests of the notice itself.
        parametros.ID_AUTO_TEXTO_TARA_LOGISTICA = 1;
        parametros.MENSAGEM = QStringLiteral("<PLACA_VEICULO>|<TARA_VEICULO>|<DIFERENCA_TARA>");
        form.MainTable = &q;
        // Plate CAR0001 matches two vehicles once dashes, blanks and case are ignored: an active
        // one with 9600 and an inactive one with 9900. The notice later shows 9600, so the active
        // one is used.
        editar(7);
        // 29300.5 - 9000 = 20300.5 net, set by hand in the next line. The list's dispatched item
        // weighs 20000, which leaves a divergence of 300.5.
        q.SetValue(PesoBruto, 29300.5);
        q.SetValue(Liquido, 20300.5);
        // A tare off the registered vehicle's (9 600 against 9 000, as read on opening),
        // justified: the notice is due.
        ctx.justificativaEditavel = true;
        q.SetValue(QStringLiteral("JUSTIFICATIVA_TARA"), QStringLiteral("lona"));
    }
    QString listas() const
    {
        // concat_ws skips nulls, so a list without a release reads "300.500|f", with no third
        // part, and the seeded one reads "120.000|t|supervisor".
        return db->value(QStringLiteral("SELECT concat_ws('|', diferenca_peso, data_liberacao_peso IS NOT NULL, "
                                        "usuario_liberacao_peso) FROM zanto_ven.romaneio WHERE sequencial_romaneio = 700"))
            .toString();
    }
    int notificacoes() const { return db->value(QStringLiteral("SELECT count(*) FROM zanto.notificacao")).toInt(); }

    TF_DetailGrid5 form;
    TParametrosVenda parametros;
    // Starts as true, so finding it false after a save proves that the after-post step ran and
    // returned false.
    bool liberar = true;
};

TEST_F(SaveTransaction, DivergenceAndNoticeAreWrittenWithTheWeighing)
{
    form.Grava();
    // The new divergence replaces the 120 and withdraws the earlier release: its date and user are
    // null again, since the supervisor had accepted another figure.
    EXPECT_EQ(listas(), QStringLiteral("300.500|f"));
    EXPECT_EQ(notificacoes(), 1);
    // 9600 registered less 9000 weighed gives the 600 of the notice.
    EXPECT_EQ(db->value(QStringLiteral("SELECT mensagem FROM zanto.notificacao")).toString(),
              QStringLiteral("CAR0001|%1|%2").arg(detalhe::NumeroCurto(9600), detalhe::NumeroCurto(600)));
    EXPECT_EQ(db->value(QStringLiteral("SELECT peso_bruto FROM zanto_pec.pesagem WHERE id_pesagem = 7")).toDouble(), 29300.5);
    EXPECT_FALSE(liberar);  // the list still shows the weighing as it was read
}

TEST_F(SaveTransaction, AFailedWriteLeavesTheLoadingListsAndTheNoticeUntouched)
{
    // No check looks at this length, so the refusal comes from the database while the row is being
    // written, after the before-post checks have passed.
    q.SetValue(QStringLiteral("MOTORISTA"), QString(200, QLatin1Char('M')));  // longer than the column
    // DatabaseError and not Abort: the save got past the checks and failed in the write.
    EXPECT_THROW(form.Grava(), DatabaseError);
    // The 120 and its release are as seeded, so nothing of the new divergence was kept.
    EXPECT_EQ(listas(), QStringLiteral("120.000|t|supervisor"));
    EXPECT_EQ(notificacoes(), 0);
    EXPECT_EQ(db->value(QStringLiteral("SELECT peso_bruto FROM zanto_pec.pesagem WHERE id_pesagem = 7")).toDouble(), 0);
    EXPECT_EQ(q.GetState(), Query::State::Edit);  // the row stays editable
}

TEST_F(SaveTransaction, UnchangedGrossWeightLeavesTheListsAlone)
{
    // Zero is the gross weight as it was read, so the post has no new weight to compare and the
    // supervisor's release must survive it.
    q.SetValue(PesoBruto, 0.0);
    q.SetValue(Liquido, 0.0);
    form.Grava();
    EXPECT_EQ(listas(), QStringLiteral("120.000|t|supervisor"));
}

} // namespace
