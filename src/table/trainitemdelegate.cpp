#include "trainitemdelegate.h"

#include "currentcellframe.h"

#include "celltext.h"
#include "editorpaste.h"
#include "longtexteditor.h"
#include "traincolumns.h"
#include "wholenumbervalidator.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// The text an editor showed when it opened, to tell whether it was changed.
const char shownProperty[] = "consistraShownText";
// A long text as createEditor read it, for setEditorData right after: read once, not twice.
const char readProperty[] = "consistraReadText";

// The largest value of a number column's record field; none for the text columns.
std::optional<quint64> largestNumber(int column)
{
    if (column < 0 || column >= TrainColumnCount || isTextField(fieldOfColumn(column)))
        return std::nullopt;
    return largestTyped(fieldOfColumn(column));
}

// Text that the editor will not commit is shown in red while it stays in the editor.
void markRefused(QLineEdit *editor, const QColor &normal)
{
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Text, editor->hasAcceptableInput() ? normal : QColor(Qt::red));
    editor->setPalette(palette);
}

// The editors' texts, whichever kind of editor; null for another widget.
std::optional<QString> textOf(const QWidget *widget)
{
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->text();
    if (auto *long_ = qobject_cast<const LongTextEditor *>(widget))
        return long_->text();
    return std::nullopt;
}

void setTextOf(QWidget *widget, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        line->setText(text);
    else if (auto *long_ = qobject_cast<LongTextEditor *>(widget))
        long_->setText(text);
}

// Whether the user changed the editor's text since it was shown: a long text is not compared
// character by character.
bool changedSinceShown(const QWidget *widget)
{
    if (auto *long_ = qobject_cast<const LongTextEditor *>(widget))
        return long_->isChanged();
    return textOf(widget) != widget->property(shownProperty).toString();
}

bool acceptable(const QWidget *widget)
{
    auto *line = qobject_cast<const QLineEdit *>(widget);
    return !line || line->hasAcceptableInput();
}

// What the model is given for an editor's text.
QVariant valueOf(int column, const QString &text)
{
    switch (column) {
    case RoadNumberColumn:
        return static_cast<uint>(text.toULongLong());
    case CostColumn:
        return static_cast<int>(text.toULongLong());
    default:
        return text;
    }
}

} // namespace

TrainItemDelegate::TrainItemDelegate(QObject *parent) : QStyledItemDelegate(parent) { }

QWidget *TrainItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                         const QModelIndex &index) const
{
    if (QWidget *editor = createLongTextEditor(parent, index))
        return editor;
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
    editor->setToolTip(refusalText(index.column()));
    const QColor normal = editor->palette().color(QPalette::Text);
    connect(editor, &QLineEdit::textChanged, editor,
            [editor, normal] { markRefused(editor, normal); });
    return editor;
}

void TrainItemDelegate::setEditorData(QWidget *widget, const QModelIndex &index) const
{
    QWidget *editor = widget;
    if (!textOf(editor)) {
        QStyledItemDelegate::setEditorData(widget, index);
        return;
    }
    // The view also calls this when the cell changes while it is being edited: what the user
    // has put in so far stays.
    if (editor->property(shownProperty).isValid() && changedSinceShown(editor))
        return;
    QVariant value = editor->property(readProperty);
    if (value.isValid())
        editor->setProperty(readProperty, QVariant());
    else
        value = index.data(Qt::EditRole);
    // A number as the cell shows it, also one that another tool stored and the editor would
    // not take: unchanged, it is not written.
    const QString text = value.toString();
    editor->setProperty(shownProperty, text);
    if (unwritten.isValid() && unwritten == index) {
        setTextOf(editor, unwrittenText);
        // Still to be written, even where it is what the file holds now.
        if (auto *long_ = qobject_cast<LongTextEditor *>(editor))
            long_->markChanged();
        unwritten = QPersistentModelIndex();
        unwrittenText.clear();
        return;
    }
    setTextOf(editor, text);
}

void TrainItemDelegate::setModelData(QWidget *widget, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    QWidget *editor = widget;
    if (!textOf(editor)) {
        QStyledItemDelegate::setModelData(widget, model, index);
        return;
    }
    // The view commits on Enter, on Tab and when another cell becomes current, acceptable or
    // not; a refused text and an unchanged one change nothing. Typing, pasting, dictation and
    // assistive tools all change the text, whether or not they count as keystrokes.
    if (!changedSinceShown(editor) || !acceptable(editor))
        return;
    const QString text = *textOf(editor);
    const QVariant value = valueOf(index.column(), text);
    // Taken before the write: a write that fails has the table follow the file, which may
    // move or remove the cell's row.
    const QPersistentModelIndex cell(index);
    // The row as shown, for a write whose row another program deleted.
    QVariantList row;
    for (int column = 0; column < model->columnCount(); ++column)
        row << index.sibling(index.row(), column).data(Qt::EditRole);
    if (model->setData(index, value, Qt::EditRole))
        return;
    ++refused;
    unwritten = cell;
    unwrittenText = text;
    rowGone = !cell.isValid();
    goneColumn = index.column();
    goneRow = rowGone ? row : QVariantList();
}

std::optional<QVariant> TrainItemDelegate::typedValue(int column, const QString &text)
{
    if (const std::optional<quint64> largest = largestNumber(column)) {
        QString input = text;
        int position = input.size();
        if (WholeNumberValidator(*largest, nullptr).validate(input, position)
            != QValidator::Acceptable)
            return std::nullopt;
    }
    return valueOf(column, text);
}

QString TrainItemDelegate::refusalText(int column)
{
    const std::optional<quint64> largest = largestNumber(column);
    return largest ? QString("A whole number from 0 to %1").arg(*largest) : QString();
}

QModelIndex TrainItemDelegate::unwrittenCell() const
{
    return unwritten;
}

void TrainItemDelegate::forgetUnwritten()
{
    unwritten = QPersistentModelIndex();
    unwrittenText.clear();
    rowGone = false;
    goneColumn = -1;
    goneRow.clear();
}

QString TrainItemDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    default:
        return QStyledItemDelegate::displayText(value, locale);
    }
}

QWidget *TrainItemDelegate::createLongTextEditor(QWidget *parent, const QModelIndex &index) const
{
    // The cell shows the start of a text; one that fills it may go on. A text that a
    // write left unwritten is the one the editor will hold.
    if (largestNumber(index.column()))
        return nullptr;
    const bool pending = unwritten.isValid() && unwritten == index;
    if ((pending ? unwrittenText.size() : index.data(Qt::DisplayRole).toString().size())
        < cellTextLimit)
        return nullptr;
    const QString text = pending ? unwrittenText : index.data(Qt::EditRole).toString();
    if (!LongTextEditor::holdsExactly(text))
        return nullptr;
    auto *editor = new LongTextEditor(parent);
    if (!pending)
        editor->setProperty(readProperty, text);
    editor->setFrameShape(
        editor->style()->styleHint(QStyle::SH_ItemView_DrawDelegateFrame, nullptr, editor)
            ? QFrame::StyledPanel
            : QFrame::NoFrame);
    return editor;
}

void TrainItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    if (!qobject_cast<LongTextEditor *>(editor))
        return;
    // A few lines of the text below the cell's top, as far as the table reaches.
    QRect area = editor->geometry();
    area.setHeight(std::max(area.height(), editor->fontMetrics().lineSpacing() * 8));
    if (const QWidget *viewport = editor->parentWidget())
        area = area.intersected(viewport->rect());
    editor->setGeometry(area);
}

bool TrainItemDelegate::eventFilter(QObject *object, QEvent *event)
{
    // A pasted cell comes without the line break that ends a copied row.
    if (auto *line = qobject_cast<QLineEdit *>(object); line && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        EditorPaste::into(line);
        return true;
    }
    // Enter writes a long text as it writes any cell, and Shift+Enter starts a new line in
    // it; a plain-text editor would take both for new lines.
    // A number that another tool stored and no one may type shows as it is; Enter closes its
    // editor, untouched, rather than being refused.
    auto *line = qobject_cast<QLineEdit *>(object);
    if (line && event->type() == QEvent::KeyPress && !line->hasAcceptableInput()
        && !changedSinceShown(line)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            emit closeEditor(line, QAbstractItemDelegate::NoHint);
            return true;
        }
    }
    auto *editor = qobject_cast<LongTextEditor *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & Qt::ShiftModifier)) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void TrainItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, CurrentCellFrame::withoutStyleFrame(option), index);
    CurrentCellFrame::paint(painter, option);
}
