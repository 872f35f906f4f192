#pragma once
// A lookup list over a Query: shows the rows' list field, keeps the key field, and moves the
// query to the row chosen (so the query's AfterScroll follows the choice). A key that no row
// has leaves the list without text. CloseUp is emitted when the user picks a row.
#include <QComboBox>
#include <QVariant>

class Query;

class BalancaLookup : public QComboBox {
    Q_OBJECT
public:
    BalancaLookup(Query* lista, QString campoChave, QString campoLista, QWidget* parent = nullptr);

    // Reads the rows again (after the query was reopened), keeping the key when it still exists.
    void Recarregar();
    void SetKeyValue(const QVariant& key);
    QVariant KeyValue() const;  // null when no row is chosen
    QString Text() const { return currentText(); }

signals:
    void CloseUp();

private:
    void chosen(int index);
    Query* lista_;
    QString chave_, campo_;
    bool loading_ = false;
};
