/*
 * Puts a proxy between the model and the table, so that rows can be found and sorted there. Typed
 * text goes to the proxy, header clicks change its sort, and its shownChanged signal refreshes the
 * count. Rows of the table and of the model can differ, so indexes are translated by recordIndex
 * and tableIndex. Sorting and showRecord do nothing until setModel has given a model.
 */
#include "findbar.h"

#include "traintablemodel.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

FindBar::FindBar(QLineEdit *field, QLabel *count, QTableView *table, QWidget *window)
    : QObject(window), field(field), count(count), table(table)
{
    auto *find = new QAction(window);
    find->setObjectName("actionFind");
    find->setShortcut(QKeySequence::Find);
    // The shortcut works only once the action belongs to a widget.
    window->addAction(find);
    connect(find, &QAction::triggered, this, [this] {
        this->field->setFocus(Qt::ShortcutFocusReason);
        this->field->selectAll();
    });
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, &FindBar::findText);
    connect(&proxy, &FindSortProxy::shownChanged, this, &FindBar::showCount);

    QHeaderView *header = table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    // A click sorts instead of selecting the column, as in a table sorted by Qt itself.
    disconnect(header, SIGNAL(sectionPressed(int)), table, SLOT(selectColumn(int)));
    // Named by string because the slot is private to QTableView; left connected, a drag across the
    // header would select columns.
    disconnect(header, SIGNAL(sectionEntered(int)), table, SLOT(_q_selectColumn(int)));
    connect(header, &QHeaderView::sectionClicked, this, &FindBar::sortByColumn);
}

FindBar::~FindBar()
{
    // A table that outlives the proxy lets go of it first.
    if (table && table->model() == &proxy)
        table->setModel(nullptr);
}

void FindBar::setModel(TrainTableModel *trains)
{
    model = trains;
    proxy.setSourceModel(trains);
    table->setModel(trains ? &proxy : nullptr);
    showSortIndicator();
    showCount();
}

QModelIndex FindBar::recordIndex(const QModelIndex &tableIndex) const
{
    // mapToSource takes only the proxy's own indexes; others, invalid ones included, give an
    // invalid index.
    return tableIndex.model() == &proxy ? proxy.mapToSource(tableIndex) : QModelIndex();
}

QModelIndex FindBar::tableIndex(const QModelIndex &recordIndex) const
{
    return proxy.mapFromSource(recordIndex);
}

void FindBar::showRecord(int modelRow)
{
    if (!model)
        return;
    // Comes before the mapping, since a row that the find hides has no place in the proxy.
    proxy.reveal(modelRow);
    const QModelIndex shown = proxy.mapFromSource(model->index(modelRow, 0));
    table->setCurrentIndex(shown);
    table->scrollTo(shown);
}

void FindBar::findText(const QString &text)
{
    proxy.setFindText(text);
    showCount();
}

void FindBar::sortByColumn(int column)
{
    if (!model)
        return;
    // Up, down, then the list's own order again.
    if (column != proxy.sortColumn())
        proxy.sort(column, Qt::AscendingOrder);
    else if (proxy.sortOrder() == Qt::AscendingOrder)
        proxy.sort(column, Qt::DescendingOrder);
    else
        proxy.sort(-1);
    showSortIndicator();
}

void FindBar::showSortIndicator()
{
    QHeaderView *header = table->horizontalHeader();
    // A sort column of -1 hides the arrow.
    header->setSortIndicatorShown(proxy.sortColumn() >= 0);
    header->setSortIndicator(proxy.sortColumn(), proxy.sortOrder());
}

void FindBar::showCount()
{
    if (field->text().isEmpty() || !model) {
        count->clear();
        return;
    }
    // The previous count stays up until the find is through.
    if (proxy.isFinding())
        return;
    count->setText(QString("%1 of %2 records, $%3")
                       .arg(proxy.rowCount())
                       .arg(model->rowCount())
                       .arg(QString::fromStdString(proxy.shownCost().text())));
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !field->text().isEmpty()) {
        // Clearing emits textChanged, so the find is lifted as if the text had been deleted by
        // hand. In an empty field, Escape keeps its usual effect.
        field->clear();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
