/*
 * Passes different exceptions to TF_Erro::Translate and checks what the operator reads, what is
 * kept in sMensagemTecnica and which windows come up. A ModalScript is created before the call: it
 * records the modal windows shown and, when given a callback, runs it on the window. A known
 * server error gets a translated text, a plain Error keeps its own, a lost connection gets a fixed
 * text, and an accounting failure leads to the inconsistency list instead of the dialog. The test
 * that changes the connection and the global handler puts them back at its end.
 */
#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/forms/guard.h"
#include "framework/forms/modal.h"
#include "session/errordialog.h"
#include "session/inconsistency.h"
#include "support/testdb.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

class ErrorDialogTest : public DatabaseTest {
protected:
    TF_Erro dialog;
};

TEST_F(ErrorDialogTest, ShowsTheServersMessageAndKeepsTheTechnicalText)
{
    ModalScript modal;
    const DatabaseError duplicate(QStringLiteral("23505"),
        QStringLiteral("ERROR:  duplicate key value violates unique constraint \"pesagem_pkey\""),
        QStringLiteral("INSERT INTO zanto_pec.pesagem ..."));
    dialog.Translate(nullptr, duplicate);
    // The whole list is compared, so an extra window fails the test just as a missing one does.
    ASSERT_EQ(modal.shown(), QList<QString>{QStringLiteral("F_Erro")});
    EXPECT_FALSE(dialog.MensagemExibida().isEmpty());
    EXPECT_NE(dialog.MensagemExibida(), duplicate.message()) << "the server translates known errors";
    EXPECT_TRUE(dialog.sMensagemTecnica.contains(QStringLiteral("INSERT INTO zanto_pec.pesagem")));

    // A second error replaces both texts.
    dialog.Translate(nullptr, Error(QStringLiteral("Placa não cadastrada")));
    EXPECT_EQ(dialog.MensagemExibida(), QStringLiteral("Placa não cadastrada"));
    EXPECT_EQ(dialog.sMensagemTecnica, QStringLiteral("Placa não cadastrada"));
}

TEST_F(ErrorDialogTest, CopyGivesBothTextsUnderTheirHeadings)
{
    dialog.Memo1->setPlainText(QStringLiteral("Linha um\nLinha dois"));
    dialog.sMensagemTecnica = QStringLiteral("ORA-00001 técnico");
    dialog.Copiarinformaestcnicas1Click();
    // One empty line parts the two blocks. A line break after the last text would add an empty
    // string to the split and fail the comparison.
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("****** Mensagem Exibida ******"), QStringLiteral("Linha um"),
                                  QStringLiteral("Linha dois"), QString(),
                                  QStringLiteral("****** Mensagem Técnica ******"),
                                  QStringLiteral("ORA-00001 técnico")}));
}

TEST_F(ErrorDialogTest, WithoutTheServerTheRawTextIsShownOnce)
{
    // The connection is gone: asking the server for the message fails, and that failure must
    // not come back to the dialog.
    Database1().Unbind();
    // PostgreSQL's client library takes a host that starts with a slash as a socket folder, so the
    // attempt to connect fails locally, with no network wait.
    Database1().Params() = QStringList{QStringLiteral("HOST=/nonexistent-socket-folder")};
    TF_Erro* previous = F_Erro;
    F_Erro = &dialog;
    // The handler goes through the global F_Erro, which therefore has to point at this test's
    // dialog before Guard reports anything.
    SetErrorHandler([](const std::exception& e) { F_Erro->Translate(nullptr, e); });
    ModalScript modal;
    Guard([] { throw Error(QStringLiteral("conexão perdida")); });
    // If the failed look-up were reported through the handler as well, Translate would run again
    // and a second window would be counted.
    EXPECT_EQ(modal.shown().size(), 1);
    EXPECT_EQ(dialog.MensagemExibida(), QStringLiteral("conexão perdida"));
    SetErrorHandler({});
    F_Erro = previous;
    // The parameters that cannot connect are cleared before the host's connection is bound again.
    Database1().Params().clear();
    Database1().Bind(db->connection());
}

TEST_F(ErrorDialogTest, ALostSessionIsToldWholeWithTheServersWordsInTheTechnicalText)
{
    // The flag given here must lead to the same text as MensagemConexaoPerdida(true), the one that
    // says nothing was saved.
    const ConnectionLostError perdida(
        DatabaseError(QStringLiteral("57P01"), QStringLiteral("FATAL:  terminating connection due to administrator command"),
                      QStringLiteral("SELECT 1")),
        true);
    ModalScript modal;
    dialog.Translate(nullptr, perdida);
    EXPECT_EQ(modal.shown().size(), 1);
    EXPECT_EQ(dialog.MensagemExibida(), MensagemConexaoPerdida(true));
    EXPECT_TRUE(dialog.MensagemExibida().contains(QStringLiteral("Nada foi gravado")));
    EXPECT_TRUE(dialog.sMensagemTecnica.contains(QStringLiteral("terminating connection due to administrator command")));
    EXPECT_FALSE(dialog.MensagemExibida().contains(QStringLiteral("FATAL")));
}

TEST_F(ErrorDialogTest, AccountingFailureListsInconsistenciesInsteadOfTheDialog)
{
    // A plain Error carries only its text, so that text is what has to tell an accounting failure
    // from an error that belongs in the dialog.
    const Error posting(QStringLiteral("ERROR:  P0001: CTB_ONLINE - lançamento contábil não gerado"));
    {
        // Nothing recorded by the server: nothing is shown at all.
        ModalScript modal;
        dialog.Translate(nullptr, posting);
        EXPECT_TRUE(modal.shown().isEmpty());
    }
    db->exec(QStringLiteral("INSERT INTO zanto_fis.inconsistencia_contabil_pendente "
                            "(codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES "
                            "(1, '2026-12-14 10:00', 'K1', 'NF', '123', 'Conta contábil não encontrada')"));
    // Stays at -1 if the list never comes up, which keeps that apart from a list that opened with
    // no rows.
    int rowsListed = -1;
    ModalScript modal([&](QWidget& window) {
        // The rows are counted while the window is up, because the record is cleared once the list
        // has been shown.
        if (auto* list = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(&window))
            rowsListed = list->Q_Inconsistencia->RecordCount();
        return 0;
    });
    dialog.Translate(nullptr, posting);
    EXPECT_EQ(modal.shown(), QList<QString>{QStringLiteral("F_ProcessarContabilizacaoInconsistencia")});
    EXPECT_EQ(rowsListed, 1);
    EXPECT_EQ(db->value(QStringLiteral("SELECT count(*) FROM zanto_fis.inconsistencia_contabilizacao")).toInt(), 0)
        << "the record is cleared after the list";
}
