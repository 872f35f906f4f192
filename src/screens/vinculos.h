#pragma once
// Controls bound to fields of a record set's current row: each shows its field when the row
// changes and, when it edits, writes its value back to the row (line edits when they are
// left, memos when they lose the focus, lists and date editors when their value changes).
#include "framework/db/query.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class DateEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

class TVinculosCampos : public QObject {
    Q_OBJECT
public:
    explicit TVinculosCampos(QObject* parent = nullptr);

    // The record set the controls show; every control is shown again at once.
    void DefinirQuery(Query* query);
    Query* QueryAtual() const { return query_; }

    // `formato` a number mask or date pattern; empty: the field's display text. `existe`, when
    // given, says whether the row has the value yet: while it says no the label is empty.
    using Existe = std::function<bool(const Query&)>;
    void Texto(QLabel* label, const QString& campo, const QString& formato = QString(), Existe existe = {});
    void Edit(QLineEdit* edit, const QString& campo, bool maiusculas = false);
    void Memo(QPlainTextEdit* memo, const QString& campo);
    void Lista(QComboBox* combo, const QString& campo);
    // A list whose entries carry their key as item data: it shows the entry of the field's
    // value (the entry without a key for an empty field); the form writes the choice itself.
    void Chave(QComboBox* combo, const QString& campo);
    void Data(DateEdit* editor, const QString& campo);

    // Shows every control's field again. A control being typed into keeps its text, unless
    // its own field was written meanwhile by anything but the control (a weight captured
    // from the scale): what was written wins over what was being typed.
    void Carregar();
    // Writes a control's pending text to the row (as leaving it would).
    void Gravar(QWidget* control);

    QString Campo(QWidget* control) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Tipo { Texto, Edit, Memo, Lista, Chave, Data };
    struct Vinculo {
        Tipo tipo;
        QPointer<QWidget> control;
        QString campo;
        QString formato;
        Existe existe;
    };
    void mostrar(const Vinculo& v);
    void gravar(const Vinculo& v);
    bool editavel() const;

    QPointer<Query> query_;
    QList<Vinculo> vinculos_;
    void campoAlterado(const QString& campo);

    bool carregando_ = false;
    bool gravando_ = false;
    QList<QMetaObject::Connection> conexoes_;
};
