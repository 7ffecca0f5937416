#include "ui/results/marks.h"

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
    case Mark::excluded:
        break;
    }
    return {};
}

QColor mark_foreground(Mark mark)
{
    switch (mark) {
    case Mark::missing:
    case Mark::unsaved:
    case Mark::excluded:
        return QColor(Qt::gray);
    case Mark::unread:
        return QColor(Qt::darkRed);
    default:
        break;
    }
    return {};
}

bool mark_struck(Mark mark)
{
    return mark == Mark::excluded;
}

} // namespace kvizard
