/*
 * Mirrors a query's rows as combo items, item i standing for row i, and moves the query whenever
 * the current index changes. loading_ mutes this during a rebuild; SetKeyValue then restores the
 * choice and tells the query once.
 */
#include "screens/balancalookup.h"

#include "framework/db/query.h"

BalancaLookup::BalancaLookup(Query* lista, QString campoChave, QString campoLista, QWidget* parent)
    : QComboBox(parent), lista_(lista), chave_(std::move(campoChave)), campo_(std::move(campoLista))
{
    setEditable(false);
    // Whole names, never cut ("EXPEDIÇÃO - CAIXARIA E TENDAL").
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated comes only from the user's pick, while currentIndexChanged below also comes from
    // setCurrentIndex, so a key set by the program moves the query without emitting CloseUp.
    connect(this, &QComboBox::activated, this, [this](int) { emit CloseUp(); });
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) { chosen(index); });
}

void BalancaLookup::Recarregar()
{
    const QVariant key = KeyValue();
    loading_ = true;
    clear();
    if (lista_->Active()) {
        for (int row = 0; row < lista_->RecordCount(); ++row)
            addItem(lista_->ValueAt(row, campo_).toString(), lista_->ValueAt(row, chave_));
    }
    // The first addItem selects row 0 by itself; going back to -1 makes SetKeyValue start from no
    // choice.
    setCurrentIndex(-1);
    loading_ = false;
    SetKeyValue(key);
}

void BalancaLookup::SetKeyValue(const QVariant& key)
{
    int found = -1;
    if (!key.isNull() && key.isValid()) {
        for (int i = 0; i < count(); ++i) {
            if (itemData(i).toLongLong() == key.toLongLong()) {
                found = i;
                break;
            }
        }
    }
    if (found == currentIndex())
        chosen(found);  // the query follows even when the list shows the same row
    else
        setCurrentIndex(found);
}

QVariant BalancaLookup::KeyValue() const
{
    return currentIndex() < 0 ? QVariant() : itemData(currentIndex());
}

void BalancaLookup::chosen(int index)
{
    if (loading_ || !lista_->Active())
        return;
    if (index >= 0 && index < lista_->RecordCount())
        lista_->MoveTo(index);
    else if (lista_->AfterScroll)
        lista_->AfterScroll(*lista_);  // no row chosen: the listeners see the empty choice
}
