/*
 * Turns a cell's Mark into colours, signs and words, and draws table cells with them. The fixed
 * colours suit a white base; MarkDelegate takes a cell's brushes from its model and passes them
 * through shade_on() and readable_text(), which fit them to the view's own palette. Both try steps
 * of a tenth until the contrast reaches readable_contrast, then fall back on a palette colour. The
 * signs take a separate path: cell_sign() reads the model's mark_role and sign_role, and
 * shown_text() joins the sign to the display text without changing the model.
 */
#include "ui/results/marks.h"

#include "core/layout/palette.h"
#include "ui/results/column_model.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>

namespace kvizard {

// Has no default case, so that a compiler which checks switches over an enum points out a mark
// added later. The marks that break out give an invalid QColor; of these, missing, unread and
// excluded are told by mark_foreground() instead.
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

// Of the marks coloured here, unsaved is the only one that has a shading from mark_background() as
// well.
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

namespace {

Rgb rgb(const QColor &colour)
{
    return {quint8(colour.red()), quint8(colour.green()), quint8(colour.blue())};
}

double contrast(const QColor &a, const QColor &b)
{
    return contrast_ratio(rgb(a), rgb(b));
}

// Judged by the base that cells are drawn on, not by a system setting: white has a relative
// luminance of 1 and black of 0, and anything under 0.4 counts as dark.
bool dark(const QPalette &palette)
{
    return relative_luminance(rgb(palette.color(QPalette::Base))) < 0.4;
}

// The clamp matters in shade_on(), whose sums can leave the range of a byte: 240 with 29.5 added
// is held at 255.
int channel(double value)
{
    return std::clamp(int(std::lround(value)), 0, 255);
}

// A share of 0 gives from and 1 gives to: a channel going from 100 to 200 at 0.3 becomes 130.
QColor mix(const QColor &from, const QColor &to, double share)
{
    return QColor(channel(from.red() + (to.red() - from.red()) * share),
                  channel(from.green() + (to.green() - from.green()) * share),
                  channel(from.blue() + (to.blue() - from.blue()) * share));
}

} // namespace

// Ratings outside 0 to 100 count as the nearer end. The hue grows by 1.2 degrees a percent, so 25
// gives a share of 0.25 and hue 30, an orange.
QColor rating_shade(double rating)
{
    const double share = std::clamp(rating, 0.0, 100.0) / 100.0;
    return QColor::fromHsv(int(120 * share), 90, 250);
}

// For the light green (212, 240, 208), less is 43, 15, 47 and most is 47. A white base minus less
// gives the same green back. A dark base of 30 a channel gains 29.5, 71.5 and 23.5 and becomes
// (60, 102, 54), so green still leads.
QColor shade_on(const QColor &light_shade, const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    // What the shading takes from white, channel by channel; on a dark
    // base the same hue is what it adds, a little stronger to be seen, and
    // a little light, so that a grey is seen too.
    const int less[3] = {255 - light_shade.red(), 255 - light_shade.green(), 255 - light_shade.blue()};
    const int most = std::max({less[0], less[1], less[2]});
    const bool on_dark = dark(palette);
    // Full strength comes first, so a shade is weakened only as far as the palette's text needs.
    for (double strength = 1; strength > 0; strength -= 0.1) {
        QColor shade;
        if (on_dark)
            shade = QColor(channel(base.red() + strength * (1.5 * (most - less[0]) + 0.5 * most)),
                           channel(base.green() + strength * (1.5 * (most - less[1]) + 0.5 * most)),
                           channel(base.blue() + strength * (1.5 * (most - less[2]) + 0.5 * most)));
        else
            shade = QColor(channel(base.red() - strength * less[0]), channel(base.green() - strength * less[1]),
                           channel(base.blue() - strength * less[2]));
        if (contrast(text, shade) >= readable_contrast)
            return shade;
    }
    // No strength was readable, so the cell goes unshaded; the contrast of text on the bare base
    // is the palette's own and is not checked.
    return base;
}

QColor readable_text(const QColor &colour, const QColor &background, const QPalette &palette)
{
    const QColor text = palette.color(QPalette::Text);
    if (!colour.isValid())
        return text;
    // The first pass has a share of 0, so a colour that already reads well is returned unchanged;
    // each later pass gives up another tenth of it.
    for (double share = 0; share < 1; share += 0.1) {
        const QColor tried = mix(colour, text, share);
        if (contrast(tried, background) >= readable_contrast)
            return tried;
    }
    return text;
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

// Built from mark_words(), so a change of wording there changes the sign on the screen too.
QString row_sign(Mark mark)
{
    switch (mark) {
    case Mark::repeated_save:
    case Mark::unsaved:
    case Mark::no_student:
        return QStringLiteral("(%1)").arg(mark_words(mark));
    default:
        break;
    }
    return {};
}

// Empty unless the model gives a mark and also a true sign_role. No mark has both kinds of sign,
// so trying mark_sign() first hides nothing.
QString cell_sign(const QModelIndex &index)
{
    const QVariant mark = index.data(mark_role);
    if (!mark.isValid() || !index.data(sign_role).toBool())
        return {};
    const QString sign = mark_sign(Mark(mark.toInt()));
    return sign.isEmpty() ? row_sign(Mark(mark.toInt())) : sign;
}

// A text "5" marked right becomes "5 ✓"; an empty text gives the sign alone, with no leading
// space.
QString shown_text(const QModelIndex &index)
{
    const QString text = index.data().toString();
    const QString sign = cell_sign(index);
    if (sign.isEmpty())
        return text;
    return text.isEmpty() ? sign : text + QLatin1Char(' ') + sign;
}

void MarkDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The model's shadings are a light window's; these are the view's (the
    // option's palette has the model's text colour by now).
    const QPalette own = option->widget ? option->widget->palette() : QGuiApplication::palette();
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // A cell without a brush is drawn on the base, so its text is measured against that.
    QColor background = own.color(QPalette::Base);
    if (option->backgroundBrush.style() != Qt::NoBrush) {
        background = shade_on(option->backgroundBrush.color(), own);
        option->backgroundBrush = background;
    }
    // An invalid colour makes readable_text() return the palette's text, which also replaces
    // whatever the base class put there.
    option->palette.setColor(
        QPalette::Text,
        readable_text(foreground.isValid() ? foreground.value<QBrush>().color() : QColor(), background, own));
    const QString text = shown_text(index);
    if (text.isEmpty())
        return;
    // The base class sets this feature only where the model has a display value; without it a cell
    // holding just a sign would be drawn empty.
    option->features |= QStyleOptionViewItem::HasDisplay;
    option->text = text;
}

// Gives the bare words, without the brackets that row_sign() adds. Like mark_background() it names
// its marks without a default; none and heading have no words.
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
    case Mark::excluded:
        return QStringLiteral("исключена из показателей");
    case Mark::none:
    case Mark::heading:
        break;
    }
    return {};
}

} // namespace kvizard
