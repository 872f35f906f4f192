/*
 * Sets and clears a server-side mark on a weighing through an object's lifetime, and lists the
 * marked weighings with their users. MarcaEdicao's constructor and destructor both go through
 * marcar, which logs a failure and carries on. PesagensEmEdicao has no such catch, so an exception
 * there reaches its caller.
 */
#include "weighing/edicaopesagem.h"

#include "framework/db/query.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(logEdicao, "balancao.avisos")

void marcar(const QVariant& id, bool editando) noexcept
{
    // The destructor runs this too, and an exception leaving a noexcept function would end the
    // program.
    try {
        Query q;
        q.SetSQL(QStringLiteral("SELECT pkg_pesagem.marcar_edicao(CAST(:ID_PESAGEM AS numeric), "
                                "CAST(:EDITANDO AS boolean)) AS \"OK\""));
        q.SetParam(QStringLiteral("ID_PESAGEM"), id);
        q.SetParam(QStringLiteral("EDITANDO"), editando);
        q.Open();
    } catch (const std::exception& e) {
        qCWarning(logEdicao).noquote() << "Marca de edição da pesagem" << id.toString() << ":" << e.what();
    }
}

} // namespace

MarcaEdicao::MarcaEdicao(const QVariant& idPesagem) : id_(idPesagem)
{
    if (!id_.isNull() && id_.isValid())
        marcar(id_, true);
}

MarcaEdicao::~MarcaEdicao()
{
    if (!id_.isNull() && id_.isValid())
        marcar(id_, false);
}

QHash<int, QString> PesagensEmEdicao()
{
    Query q;
    q.SetSQL(QStringLiteral("SELECT e.id_pesagem AS \"ID_PESAGEM\", e.usuario AS \"USUARIO\""
                            " FROM pkg_pesagem.pesagens_em_edicao() e"));
    q.Open();
    QHash<int, QString> out;
    // Should an ID_PESAGEM repeat, the later row's user replaces the earlier one.
    for (int r = 0; r < q.RecordCount(); ++r)
        out.insert(q.ValueAt(r, QStringLiteral("ID_PESAGEM")).toInt(), q.ValueAt(r, QStringLiteral("USUARIO")).toString());
    return out;
}
