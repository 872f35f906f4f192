/*
 * Keeps form controls and the fields of a Query in step, in both directions. Each registration
 * method adds an entry to vinculos_ and, where the user can edit, connects the signal that ends in
 * Gravar; DefinirQuery connects the query's signals so that Carregar shows the current row again.
 * Two flags stop the directions from feeding each other: carregando_ blocks writes while values
 * are being shown, and gravando_ makes the object ignore the field change it causes itself. A
 * control registered after DefinirQuery stays as it is until the next load.
 */
#include "screens/vinculos.h"

#include "framework/db/query.h"
#include "framework/db/queryformat.h"
#include "framework/widgets/dateedit.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

TVinculosCampos::TVinculosCampos(QObject* parent) : QObject(parent) {}

// The old connections go first, or the former query would go on refreshing the controls. A null
// query is allowed: the load at the end then shows every bound control as empty.
void TVinculosCampos::DefinirQuery(Query* query)
{
    for (const auto& c : conexoes_)
        disconnect(c);
    conexoes_.clear();
    query_ = query;
    if (query_) {
        auto recarregar = [this] { Carregar(); };
        conexoes_ << connect(query_, &Query::rowChanged, this, recarregar)
                  << connect(query_, &Query::scrolled, this, recarregar)
                  << connect(query_, &Query::opened, this, recarregar)
                  << connect(query_, &Query::resetDone, this, recarregar)
                  << connect(query_, &Query::fieldChanged, this,
                             [this](int, const QString& campo) { campoAlterado(campo); });
    }
    Carregar();
}

// Display only. The optional test existe runs each time the label is shown, and the label is empty
// when it returns false.
void TVinculosCampos::Texto(QLabel* label, const QString& campo, const QString& formato, Existe existe)
{
    vinculos_.append({Tipo::Texto, label, campo, formato, std::move(existe)});
}

void TVinculosCampos::Edit(QLineEdit* edit, const QString& campo, bool maiusculas)
{
    vinculos_.append({Tipo::Edit, edit, campo, {}, {}});
    edit->installEventFilter(this);  // a change between read-only and typed shows it again
    // textEdited is emitted for typing but not for setText, so the replacement inside does not
    // call this handler again. setText moves the cursor to the end, hence the saved position.
    if (maiusculas)
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
            if (t != t.toUpper()) {
                const int pos = edit->cursorPosition();
                edit->setText(t.toUpper());
                edit->setCursorPosition(pos);
            }
        });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { Gravar(edit); });
}

void TVinculosCampos::Memo(QPlainTextEdit* memo, const QString& campo)
{
    vinculos_.append({Tipo::Memo, memo, campo, {}, {}});
    // A plain text edit has no signal for finished editing, so the event filter writes the memo
    // when it loses the focus.
    memo->installEventFilter(this);
}

void TVinculosCampos::Lista(QComboBox* combo, const QString& campo)
{
    vinculos_.append({Tipo::Lista, combo, campo, {}, {}});
    // This signal also fires when mostrar selects an item; carregando_ keeps that from being
    // written back.
    connect(combo, &QComboBox::currentTextChanged, this, [this, combo] { Gravar(combo); });
}

// Works in one direction: no signal is connected and gravar returns at once for this type, so a
// choice made by the user is not stored from here.
void TVinculosCampos::Chave(QComboBox* combo, const QString& campo)
{
    vinculos_.append({Tipo::Chave, combo, campo, {}, {}});
}

void TVinculosCampos::Data(DateEdit* editor, const QString& campo)
{
    vinculos_.append({Tipo::Data, editor, campo, {}, {}});
    connect(editor, &DateEdit::ValueChanged, this, [this, editor] { Gravar(editor); });
}

// Returns the field of the first entry for the control, or an empty string when it is not bound.
QString TVinculosCampos::Campo(QWidget* control) const
{
    for (const Vinculo& v : vinculos_)
        if (v.control == control)
            return v.campo;
    return {};
}

bool TVinculosCampos::editavel() const
{
    return query_ && (query_->GetState() == Query::State::Edit || query_->GetState() == Query::State::Insert);
}

void TVinculosCampos::campoAlterado(const QString& campo)
{
    if (gravando_)
        return;
    // The pending typing is dropped, so that the row change that follows shows the value.
    for (const Vinculo& v : vinculos_) {
        if (!v.control || v.campo.compare(campo, Qt::CaseInsensitive) != 0)
            continue;
        if (v.tipo == Tipo::Edit)
            static_cast<QLineEdit*>(v.control.data())->setModified(false);
        else if (v.tipo == Tipo::Memo)
            static_cast<QPlainTextEdit*>(v.control.data())->document()->setModified(false);
    }
}

void TVinculosCampos::Carregar()
{
    // Setting combos and dates emits the same signals as a user's change, so the flag must be up
    // before the first control is touched.
    carregando_ = true;
    for (const Vinculo& v : vinculos_)
        if (v.control)
            mostrar(v);
    carregando_ = false;
}

void TVinculosCampos::mostrar(const Vinculo& v)
{
    // The order of the tests matters: existe is called only with an open query that has a row and
    // the field. When any test fails, the control is shown empty.
    const bool temCampo = query_ && query_->Active() && !query_->IsEmpty() && query_->HasField(v.campo) &&
                          (!v.existe || v.existe(*query_));
    QString texto;
    if (temCampo) {
        // A null value skips the format, so that it is not shown as a formatted zero.
        if (v.formato.isEmpty() || query_->IsNull(v.campo))
            texto = v.tipo == Tipo::Texto ? query_->DisplayText(v.campo) : query_->AsString(v.campo);
        else if (query_->Kind(v.campo) == FieldKind::DateTime)
            texto = FormatDateTime(v.formato, query_->AsDateTime(v.campo));
        else
            texto = FormatFloat(v.formato, query_->AsFloat(v.campo));
    }
    switch (v.tipo) {
    case Tipo::Texto:
        static_cast<QLabel*>(v.control.data())->setText(texto);
        break;
    case Tipo::Edit: {
        auto* e = static_cast<QLineEdit*>(v.control.data());
        if (e->hasFocus() && e->isModified())
            break;  // the user is typing
        QString valor = texto;
        const bool numero = temCampo && !query_->IsNull(v.campo) &&
                            (query_->Kind(v.campo) == FieldKind::Float || query_->Kind(v.campo) == FieldKind::Integer);
        if (numero && e->isReadOnly()) {
            // Only read: as the list shows it ("15.200"), never typed back.
            valor = query_->DisplayText(v.campo);
        } else if (numero) {
            // An editable number is shown without thousands separators and with only the digits it
            // needs: 15200.5 becomes "15200,5" in a locale with a decimal comma. gravar reads it
            // back with the default locale as well, so the text survives the round trip.
            QLocale l;
            l.setNumberOptions(QLocale::OmitGroupSeparator);
            valor = l.toString(query_->AsFloat(v.campo), 'f', QLocale::FloatingPointShortest);
        }
        // Setting an equal text would still move the cursor and clear the undo history.
        if (e->text() != valor)
            e->setText(valor);
        e->setModified(false);
        break;
    }
    case Tipo::Memo: {
        auto* m = static_cast<QPlainTextEdit*>(v.control.data());
        if (m->hasFocus() && m->document()->isModified())
            break;
        if (m->toPlainText() != texto)
            m->setPlainText(texto);
        m->document()->setModified(false);
        break;
    }
    case Tipo::Lista: {
        auto* c = static_cast<QComboBox*>(v.control.data());
        // A value missing from a fixed list selects nothing rather than a wrong item; an empty
        // value selects the blank item if the list has one.
        const int i = c->findText(texto);
        if (i >= 0)
            c->setCurrentIndex(i);
        else if (c->isEditable())
            c->setEditText(texto);
        else
            c->setCurrentIndex(texto.isEmpty() ? c->findText(QString()) : -1);
        break;
    }
    case Tipo::Chave: {
        auto* c = static_cast<QComboBox*>(v.control.data());
        const QVariant valor = temCampo ? query_->Value(v.campo) : QVariant();
        int indice = -1;
        // Keys are compared as numbers, so an integer 3 in the list matches 3.0 in the field. Null
        // matches only an item without data, never a key of 0.
        for (int i = 0; i < c->count() && indice < 0; ++i) {
            const QVariant chave = c->itemData(i);
            if (chave.isNull() ? valor.isNull() : (!valor.isNull() && chave.toDouble() == valor.toDouble()))
                indice = i;
        }
        c->setCurrentIndex(indice);
        break;
    }
    case Tipo::Data:
        static_cast<DateEdit*>(v.control.data())->SetValue(temCampo ? query_->AsDateTime(v.campo) : QDateTime());
        break;
    }
}

void TVinculosCampos::Gravar(QWidget* control)
{
    if (carregando_)
        return;
    for (const Vinculo& v : vinculos_)
        if (v.control == control) {
            gravar(v);
            return;
        }
}

void TVinculosCampos::gravar(const Vinculo& v)
{
    // Outside edit and insert the change is dropped without a message, and the query is not
    // touched.
    if (!editavel() || !query_->HasField(v.campo))
        return;
    QVariant valor;
    switch (v.tipo) {
    case Tipo::Texto:
    case Tipo::Chave:
        return;
    case Tipo::Edit: {
        auto* e = static_cast<QLineEdit*>(v.control.data());
        if (e->isReadOnly())
            return;
        const QString t = e->text().trimmed();
        const FieldKind k = query_->Kind(v.campo);
        // A blank field is stored as null, not as an empty text or zero.
        if (t.isEmpty()) {
            valor = QVariant();
        } else if (k == FieldKind::Float || k == FieldKind::Integer) {
            bool ok = false;
            const double d = QLocale().toDouble(t, &ok);
            valor = ok ? QVariant(d) : QVariant(t);  // a text that is no number fails in SetValue
        } else {
            // Stored as typed, outer blanks included; the trimmed text serves only the test for
            // empty and the number conversion.
            valor = e->text();
        }
        e->setModified(false);
        break;
    }
    case Tipo::Memo: {
        auto* m = static_cast<QPlainTextEdit*>(v.control.data());
        // Leaving a memo that was not changed writes nothing.
        if (m->isReadOnly() || !m->document()->isModified())
            return;
        const QString t = m->toPlainText();
        valor = t.isEmpty() ? QVariant() : QVariant(t);
        m->document()->setModified(false);
        break;
    }
    case Tipo::Lista: {
        const QString t = static_cast<QComboBox*>(v.control.data())->currentText();
        valor = t.isEmpty() ? QVariant() : QVariant(t);
        break;
    }
    case Tipo::Data:
        valor = static_cast<DateEdit*>(v.control.data())->Value();
        break;
    }
    // An unchanged value is not set again, so merely passing through a field causes no change in
    // the row.
    const QVariant atual = query_->Value(v.campo);
    if (atual.isNull() == valor.isNull() && (valor.isNull() || atual.toString() == valor.toString()))
        return;
    // Numbers can be equal while their texts differ, such as "15200.00" and "15200"; comparing
    // them as numbers avoids a needless write.
    if (v.tipo == Tipo::Edit && !valor.isNull() && !atual.isNull() &&
        (query_->Kind(v.campo) == FieldKind::Float || query_->Kind(v.campo) == FieldKind::Integer) &&
        atual.toDouble() == valor.toDouble())
        return;
    gravando_ = true;
    // The destructor lowers the flag even when SetValue throws. If it stayed up, later changes
    // made by other code would no longer clear pending typing.
    const struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{gravando_};
    query_->SetValue(v.campo, valor);
}

bool TVinculosCampos::eventFilter(QObject* watched, QEvent* event)
{
    // Numbers look different in read-only and editable fields, so the switch must redraw them:
    // "15.200" becomes "15200" when typing is allowed.
    if (event->type() == QEvent::ReadOnlyChange) {
        for (const Vinculo& v : vinculos_)
            if (v.control == watched && v.tipo == Tipo::Edit && !carregando_)
                mostrar(v);
    } else if (event->type() == QEvent::FocusOut && qobject_cast<QPlainTextEdit*>(watched)) {
        Gravar(static_cast<QWidget*>(watched));
    }
    // The base version returns false, so the control still receives the event and handles it as
    // usual.
    return QObject::eventFilter(watched, event);
}
