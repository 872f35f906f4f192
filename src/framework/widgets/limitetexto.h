#pragma once
// A multi-line field that never holds more than `maximo` characters: the text is cut while
// typing or pasting, not later on saving.
class QPlainTextEdit;

void LimitarTamanho(QPlainTextEdit* memo, int maximo);
