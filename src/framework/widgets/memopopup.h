#pragma once
// MemoPopup: a long text of a grid cell shown whole in a small read-only memo that drops down
// under the cell (160 × 140 unless told otherwise) and closes with Esc or a click elsewhere.
#include <QFrame>

class QAbstractItemView;
class QPlainTextEdit;

class MemoPopup : public QFrame {
    Q_OBJECT
public:
    explicit MemoPopup(QWidget* parent = nullptr, QSize tamanho = QSize(160, 140));

    // Shows `texto` under the cell `index` of `view`.
    void Mostrar(const QAbstractItemView& view, const QModelIndex& index, const QString& texto);
    QPlainTextEdit* Memo() const { return memo_; }

private:
    QPlainTextEdit* memo_;
};
