#include "ui/results/marks.h"

#include "ui/results/column_model.h"

namespace kvizard {

QColor mark_background(Mark mark)
{
    switch (mark) {
    case Mark::right:
        return QColor(0xd4, 0xf0, 0xd0);
    case Mark::wrong:
    case Mark::flagged:
        return QColor(0xf8, 0xd4, 0xd0);
    case Mark::unanswered:
        return QColor(0xee, 0xee, 0xee);
    case Mark::noted:
        return QColor(0xfb, 0xf0, 0xd0);
    case Mark::changed:
        return QColor(0xd0, 0xe4, 0xf8);
    case Mark::heading:
        return QColor(0xe8, 0xec, 0xf4);
    case Mark::repeated_save:
        return QColor(0xfc, 0xe8, 0xc4);
    case Mark::no_student:
        return QColor(0xec, 0xe4, 0xf4);
    case Mark::unsaved:
        return QColor(0xf2, 0xf2, 0xf2);
    case Mark::inconsistent:
        return QColor(0xf4, 0xc8, 0xc8);
    case Mark::unlogged:
        return QColor(0xf4, 0xe0, 0xd0);
    case Mark::none:
    case Mark::missing:
    case Mark::unread:
        break;
    }
    return {};
}

QColor mark_foreground(Mark mark)
{
    switch (mark) {
    case Mark::missing:
    case Mark::unsaved:
        return QColor(Qt::gray);
    case Mark::unread:
        return QColor(Qt::darkRed);
    default:
        break;
    }
    return {};
}

QString mark_sign(Mark mark)
{
    switch (mark) {
    case Mark::right:
        return QStringLiteral("✓");
    case Mark::wrong:
        return QStringLiteral("✗");
    case Mark::changed:
        return QStringLiteral("≠");
    default:
        break;
    }
    return {};
}

QString shown_text(const QModelIndex &index)
{
    const QString text = index.data().toString();
    const QVariant mark = index.data(mark_role);
    const QString sign = mark.isValid() ? mark_sign(Mark(mark.toInt())) : QString();
    if (sign.isEmpty())
        return text;
    return text.isEmpty() ? sign : text + QLatin1Char(' ') + sign;
}

void MarkDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QString text = shown_text(index);
    if (text.isEmpty())
        return;
    option->features |= QStyleOptionViewItem::HasDisplay;
    option->text = text;
}

QString mark_words(Mark mark)
{
    switch (mark) {
    case Mark::right:
        return QStringLiteral("верно");
    case Mark::wrong:
        return QStringLiteral("неверно");
    case Mark::unanswered:
        return QStringLiteral("без ответа");
    case Mark::changed:
        return QStringLiteral("по банку сейчас иначе");
    case Mark::flagged:
        return QStringLiteral("проверьте");
    case Mark::noted:
        return QStringLiteral("к сведению");
    case Mark::missing:
        return QStringLiteral("нет записи");
    case Mark::unread:
        return QStringLiteral("не прочитано");
    case Mark::repeated_save:
        return QStringLiteral("повторное сохранение");
    case Mark::unsaved:
        return QStringLiteral("не сохранена");
    case Mark::no_student:
        return QStringLiteral("без имени ученика");
    case Mark::inconsistent:
        return QStringLiteral("запись не согласована");
    case Mark::unlogged:
        return QStringLiteral("нет строки в файле учёта");
    case Mark::none:
    case Mark::heading:
        break;
    }
    return {};
}

} // namespace kvizard
