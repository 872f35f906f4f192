/*
 * Builds the window at 1024 by 640 with one centred label; the window owns the label and its
 * layout and deletes them.
 */
#include "weighing/balanca.h"

#include <QLabel>
#include <QVBoxLayout>

TF_Balanca::TF_Balanca(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F_Balanca"));
    setWindowTitle(QStringLiteral("Balança"));
    resize(1024, 640);
    auto* layout = new QVBoxLayout(this);
    auto* placeholder = new QLabel(QStringLiteral("Balança"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    layout->addWidget(placeholder);
}
