/*
 * Caps the text from the editor's own textChanged signal; the rewrite fires that signal again, and
 * the nested call finds the text within the limit and stops.
 */
#include "framework/widgets/limitetexto.h"

#include <QPlainTextEdit>

void LimitarTamanho(QPlainTextEdit* memo, int maximo)
{
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maximo] {
        const QString t = memo->toPlainText();
        if (t.size() > maximo) {
            QTextCursor c = memo->textCursor();
            memo->setPlainText(t.left(maximo));
            c.movePosition(QTextCursor::End);
            memo->setTextCursor(c);
        }
    });
}
