#include "trainitemdelegate.h"

#include "traincolumns.h"
#include "wholenumbervalidator.h"

#include <QLineEdit>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

// The text an editor showed when it opened, to tell whether it was changed.
const char shownProperty[] = "consistraShownText";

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
    // has put in so far stays.
    const QVariant shown = editor->property(shownProperty);
    if (shown.isValid() && editor->text() != shown.toString())
        return;
    const QVariant value = index.data(Qt::EditRole);
    const QString text = largestNumber(index.column())
        ? (value.isValid() ? QString::number(value.toULongLong()) : QString())
        : value.toString();
    editor->setProperty(shownProperty, text);
    if (unwritten.isValid() && unwritten == index) {
        editor->setText(unwrittenText);
        unwritten = QPersistentModelIndex();
        unwrittenText.clear();
        return;
    }
    editor->setText(text);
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
    // not; a refused text and an unchanged one change nothing. Typing, pasting, dictation and
    // assistive tools all change the text, whether or not they count as keystrokes.
    const QString text = editor->text();
    if (text == editor->property(shownProperty).toString() || !editor->hasAcceptableInput())
        return;
    QVariant value;
    switch (index.column()) {
    case RoadNumberColumn:
        value = static_cast<uint>(text.toULongLong());
        break;
    case CostColumn:
        value = static_cast<int>(text.toULongLong());
        break;
    default:
        value = text;
        break;
    }
    // Taken before the write: a write that fails has the table follow the file, which may
    // move or remove the cell's row.
    const QPersistentModelIndex cell(index);
    if (model->setData(index, value, Qt::EditRole))
        return;
    unwritten = cell;
    unwrittenText = text;
}

QModelIndex TrainItemDelegate::unwrittenCell() const
{
    return unwritten;
}

void TrainItemDelegate::forgetUnwritten()
{
    unwritten = QPersistentModelIndex();
    unwrittenText.clear();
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
