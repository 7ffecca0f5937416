#include "core/records/log_reader.h"

#include <QCalendar>

namespace kvizard {

namespace {

Diagnostic refused(const QString &reason)
{
    return Diagnostic{{}, 0, reason, {}};
}

bool is_digit(QChar c)
{
    // ASCII digits only; QChar::isDigit() would also let through the digits of other scripts.
    return c >= u'0' && c <= u'9';
}

// Digits, optionally a point and digits, optionally an exponent, a minus
// before: what format_fixed() and the number texts it is made of give.
bool is_rating_text(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Moves the shared position i past a run of digits and tells whether there was at least one.
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < n && is_digit(text[i]))
            ++i;
        return i > start;
    };
    if (i < n && text[i] == u'-')
        ++i;
    if (!digits())
        return false;
    // The result of digits() is ignored here, so "85." passes: format_fixed() with 0 decimals
    // keeps the point.
    if (i < n && text[i] == u'.') {
        ++i;
        digits();
    }
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (!digits())
            return false;
    }
    // The text must be used up: "85.3%" stops at the percent sign and is refused.
    return i == n;
}

bool has_two_digit_year(const QString &format)
{
    // "yyyy" contains "yy" too, hence the second test.
    return format.contains(u"yy") && !format.contains(u"yyyy");
}

} // namespace

Outcome<LogLine> parse_log_line(QStringView line)
{
    if (line.trimmed().isEmpty())
        return refused(QStringLiteral("пустая строка"));
    const qsizetype first_tab = line.indexOf(u'\t');
    if (first_tab < 0)
        return refused(QStringLiteral("в строке нет знаков табуляции, которыми программа отделяет имя"));
    const qsizetype last_tab = line.lastIndexOf(u'\t');
    if (last_tab == first_tab)
        return refused(
            QStringLiteral("в строке один знак табуляции, а программа пишет два: перед именем и после него"));

    const QStringView when = line.first(first_tab);
    const qsizetype blanks = when.indexOf(u"  ");
    if (blanks < 0)
        return refused(QStringLiteral("между датой и временем нет двух пробелов"));
    LogLine fields;
    fields.date_text = when.first(blanks).toString();
    fields.time_text = when.sliced(blanks + 2).toString();
    if (fields.date_text.isEmpty())
        return refused(QStringLiteral("в начале строки нет даты"));
    if (fields.time_text.isEmpty())
        return refused(QStringLiteral("после даты нет времени"));
    fields.name = line.sliced(first_tab + 1, last_tab - first_tab - 1).toString();
    const QStringView rating = line.sliced(last_tab + 1);
    bool number = is_rating_text(rating);
    if (number)
        fields.rating = rating.toDouble(&number);
    if (!number)
        return refused(QStringLiteral("рейтинг «%1» после последнего знака табуляции — не число")
                           .arg(rating.first(std::min<qsizetype>(rating.size(), 100))));
    fields.rating_text = rating.toString();
    return fields;
}

QDate parse_log_date(QStringView text, const QLocale &locale)
{
    struct Form {
        QLocale locale;
        QString format;
    };
    const QLocale english = QLocale::c();
    // The order decides ambiguous texts: where the locale's short form is dd/MM/yy, "03/04/24" is
    // 3 April, and M/d/yy, which would make it 4 March, is never reached.
    const Form forms[] = {
        {locale, locale.dateFormat(QLocale::ShortFormat)},
        {english, QStringLiteral("dd.MM.yyyy")},
        {locale, QStringLiteral("d MMM yyyy")},
        {english, QStringLiteral("d MMM yyyy")},
        {english, QStringLiteral("M/d/yy")},
    };
    // Qt reads two digits of a year as 1900 to 1999, and would refuse
    // "29.02.00", 1900 being no leap year. The Julian calendar has the same
    // months and a leap day every four years: read in it, the text gives
    // the day, month and year as written, which then make the date.
    const QCalendar as_written(QCalendar::System::Julian);
    const QString whole = text.toString();
    for (const Form &form : forms) {
        const QDate read = form.locale.toDate(whole, form.format, as_written);
        if (!read.isValid())
            continue;
        const QCalendar::YearMonthDay parts = as_written.partsFromDate(read);
        int year = parts.year;
        // With a two-digit form, "24" is read as 1924 and becomes 2024, while "71" stays 1971.
        // Years written with four digits are left alone, even those before 1970.
        if (has_two_digit_year(form.format) && year < 1970)
            year += 100;
        // The first form that fits ends the search, even if the Gregorian calendar lacks the day:
        // "29.02.1900" passes the Julian reading but gives an invalid date here.
        return QDate(year, parts.month, parts.day);
    }
    return {};
}

LogFile read_log_file(const QString &path, const QLocale &locale, const ReadProgress &progress,
                      const CancelFlag *cancel)
{
    LogFile log;
    LogFile read = read_log_file(
        path, locale, [&log](LogEntry &&entry) { log.entries.push_back(std::move(entry)); }, progress, cancel);
    log.unreadable = std::move(read.unreadable);
    log.line_count = read.line_count;
    log.encoding = read.encoding;
    log.cancelled = read.cancelled;
    log.error = std::move(read.error);
    return log;
}

LogFile read_log_file(const QString &path, const QLocale &locale, const std::function<void(LogEntry &&)> &take,
                      const ReadProgress &progress, const CancelFlag *cancel)
{
    LogFile log;
    TextFileReader reader;
    // Any student may append to the log: a line too long is skipped,
    // as in the record file, and the reading goes on.
    if (!reader.open(path, LongLine::is_skipped)) {
        log.error = reader.error_string();
        return log;
    }
    log.encoding = reader.encoding();
    constexpr qint64 lines_between_reports = 4096;
    QString line;
    // A log's lines come a class at a time, in runs of one date.
    QString last_date_text;
    QDate last_date;
    while (!reader.at_end()) {
        line = reader.read_line_view().toString();
        if (reader.failed())
            break;
        log.line_count = reader.line_number();
        Outcome<LogLine> fields = reader.line_too_long()
            ? Outcome<LogLine>(refused(QStringLiteral("строка длиннее 1 048 576 байт (1 МиБ): такой длинной "
                                                      "строки программа не пишет, строка пропущена")))
            : parse_log_line(line);
        if (fields) {
            if (fields.value().date_text != last_date_text) {
                last_date_text = fields.value().date_text;
                last_date = parse_log_date(last_date_text, locale);
            } else {
                // One copy of the run's date, which every row keeps.
                fields.value().date_text = last_date_text;
            }
            take(LogEntry{log.line_count, line, std::move(fields.value()), last_date});
        } else {
            log.unreadable.add(log.line_count, fields.failure().message);
        }
        if (log.line_count % lines_between_reports == 0) {
            if (progress)
                progress(reader.position(), reader.size());
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                log.cancelled = true;
                return log;
            }
        }
    }
    if (reader.failed() && log.error.isEmpty())
        log.error = reader.error_string();
    if (progress)
        progress(reader.position(), reader.size());
    return log;
}

} // namespace kvizard
