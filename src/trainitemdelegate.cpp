#include "trainitemdelegate.h"

#include "traincolumns.h"
#include "wholenumbervalidator.h"

#include <QLineEdit>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

// The largest value of a number column's record field; none for the text columns.
std::optional<quint64> largestNumber(int column)
{
    switch (column) {
    case RoadNumberColumn:
        return std::numeric_limits<uint32_t>::max();
    case CostColumn:
        return std::numeric_limits<uint16_t>::max();
    default:
        return std::nullopt;
    }
}

// Text that the editor will not commit is shown in red while it stays in the editor.
void markRefused(QLineEdit *editor, const QColor &normal)
{
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Text, editor->hasAcceptableInput() ? normal : QColor(Qt::red));
    editor->setPalette(palette);
}

} // namespace

TrainItemDelegate::TrainItemDelegate(QObject *parent) : QStyledItemDelegate(parent) { }

QWidget *TrainItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                         const QModelIndex &index) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(
        editor->style()->styleHint(QStyle::SH_ItemView_DrawDelegateFrame, nullptr, editor));
    const std::optional<quint64> largest = largestNumber(index.column());
    if (!largest) {
        // QLineEdit cuts at 32767 characters unless told otherwise; notes run longer.
        editor->setMaxLength(std::numeric_limits<int>::max());
        return editor;
    }
    editor->setValidator(new WholeNumberValidator(*largest, editor));
    editor->setToolTip(QString("A whole number from 0 to %1").arg(*largest));
    const QColor normal = editor->palette().color(QPalette::Text);
    connect(editor, &QLineEdit::textChanged, editor,
            [editor, normal] { markRefused(editor, normal); });
    return editor;
}

void TrainItemDelegate::setEditorData(QWidget *widget, const QModelIndex &index) const
{
    auto *editor = qobject_cast<QLineEdit *>(widget);
    if (!editor) {
        QStyledItemDelegate::setEditorData(widget, index);
        return;
    }
    // The view also calls this when the cell changes while it is being edited: what the user
    // has typed so far stays.
    if (editor->isModified())
        return;
    const QVariant value = index.data(Qt::EditRole);
    if (largestNumber(index.column()))
        editor->setText(value.isValid() ? QString::number(value.toULongLong()) : QString());
    else
        editor->setText(value.toString());
}

void TrainItemDelegate::setModelData(QWidget *widget, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    auto *editor = qobject_cast<QLineEdit *>(widget);
    if (!editor) {
        QStyledItemDelegate::setModelData(widget, model, index);
        return;
    }
    // The view commits on Enter, on Tab and when another cell becomes current, acceptable or
    // not; a refused text and an untouched editor change nothing.
    if (!editor->isModified() || !editor->hasAcceptableInput())
        return;
    const QString text = editor->text();
    switch (index.column()) {
    case RoadNumberColumn:
        model->setData(index, QVariant(static_cast<uint>(text.toULongLong())), Qt::EditRole);
        break;
    case CostColumn:
        model->setData(index, QVariant(static_cast<int>(text.toULongLong())), Qt::EditRole);
        break;
    default:
        model->setData(index, text, Qt::EditRole);
        break;
    }
}

QString TrainItemDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
        return QString::number(value.toLongLong());
    default:
        return QStyledItemDelegate::displayText(value, locale);
    }
}
