#include "core/review/labels.h"

#include <cmath>

namespace kvizard {

QString figure_text(std::optional<double> value, int decimals)
{
    if (!value || !std::isfinite(*value))
        return no_figure.toString();
    // -0.00 reads as 0.00.
    const double shown = std::abs(*value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : *value;
    return QString::number(shown, 'f', decimals);
}

QString percent_text(double fraction)
{
    return QString::number(std::lround(100 * fraction)) + QStringLiteral(" %");
}

QString flag_label(FlagCode code)
{
    switch (code) {
    case FlagCode::few_attempts:
        return QStringLiteral("мало данных");
    case FlagCode::too_hard:
        return QStringLiteral("слишком трудный");
    case FlagCode::too_easy:
        return QStringLiteral("слишком лёгкий");
    case FlagCode::negative_discrimination:
        return QStringLiteral("отрицательное различение");
    case FlagCode::weak_discrimination:
        return QStringLiteral("слабое различение");
    case FlagCode::low_efficiency:
        return QStringLiteral("низкая эффективность");
    case FlagCode::high_guess_score:
        return QStringLiteral("легко угадать");
    case FlagCode::key_chosen_by_weak:
        return QStringLiteral("ключ у слабых");
    case FlagCode::idle_distractor:
        return QStringLiteral("пустой отвлекающий ответ");
    case FlagCode::points_changed:
        return QStringLiteral("баллы менялись");
    }
    return {};
}

} // namespace kvizard
