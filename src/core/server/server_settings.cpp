/*
 * Picks the path of the server settings file, then reads from it a connection string and an
 * optional second value. The search returns an empty string when it finds nothing, so a caller has
 * to test for that before passing the path to the reader. The reader gives back either the
 * settings or a Diagnostic with a Russian message, and does not itself connect to anything.
 */
#include "core/server/server_settings.h"

#include "core/text/text_conventions.h"
#include "core/text/text_file.h"

#include <QDir>
#include <QFileInfo>

namespace kvizard {

namespace {

QString in_folder(const QString &folder)
{
    return folder + u'/' + server_settings_file_name.toString();
}

// What the comment rule leaves of an address written in the file:
// "postgresql:" of "postgresql://host/kvizard".
bool is_cut_uri(QStringView value)
{
    // Compares the whole value, so a complete address or a libpq keyword string does not match.
    return value.compare(u"postgresql:", Qt::CaseInsensitive) == 0
        || value.compare(u"postgres:", Qt::CaseInsensitive) == 0;
}

} // namespace

QString locate_server_settings(const QString &named, const QString &settings_path, const QString &config_folder,
                               const FileExists &file_exists, const QString &system_folder)
{
    // A path given explicitly wins without an existence check, so a mistyped one is reported by
    // the reader instead of being silently replaced by another file.
    if (!named.isEmpty())
        return named;
    QStringList candidates;
    // Order is priority: the first existing candidate wins. An empty folder is skipped, since
    // in_folder() would turn it into a path at the file system root.
    if (!settings_path.isEmpty())
        candidates << in_folder(QFileInfo(settings_path).absolutePath());
    if (!config_folder.isEmpty())
        candidates << in_folder(config_folder);
    if (!system_folder.isEmpty())
        candidates << in_folder(system_folder);
    for (const QString &candidate : std::as_const(candidates))
        if (file_exists(candidate))
            return candidate;
    return {};
}

bool is_connection_uri(QStringView text)
{
    // Only the prefix is tested, slashes included: "postgres:" alone is refused, and what follows
    // the slashes is not checked.
    return text.startsWith(u"postgresql://", Qt::CaseInsensitive)
        || text.startsWith(u"postgres://", Qt::CaseInsensitive);
}

Outcome<ServerSettings> read_server_settings(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    TextFileReader in;
    if (!in.open(path))
        return Diagnostic{
            path,
            0,
            QStringLiteral("Не удалось прочитать настройки сервера из файла %1: %2").arg(shown, in.error_string()),
            {}};

    QString values[2];
    qint64 value_lines[2] = {0, 0};
    int taken = 0;
    while (taken < 2 && !in.at_end()) {
        QString value = strip_comment(in.read_line());
        if (!value.isEmpty()) {
            value_lines[taken] = in.line_number();
            values[taken++] = std::move(value);
        }
    }
    // Tested before taken, so that a read error is not reported as a file without a connection
    // string.
    const bool failed = in.failed() || in.line_too_long();
    const qint64 failed_line = in.line_number();
    const QString reason = in.line_too_long() ? QStringLiteral("строка слишком длинная") : in.error_string();
    in.close();
    if (failed)
        return Diagnostic{path,
                          failed_line,
                          QStringLiteral("Не удалось прочитать настройки сервера из файла %1 (строка %2): %3")
                              .arg(shown)
                              .arg(failed_line)
                              .arg(reason),
                          {}};
    if (taken == 0)
        return Diagnostic{path,
                          0,
                          QStringLiteral("В файле настроек сервера %1 нет строки подключения "
                                         "(например, host=/var/run/postgresql dbname=kvizard).")
                              .arg(shown),
                          {}};
    if (is_cut_uri(values[0]))
        return Diagnostic{path,
                          value_lines[0],
                          QStringLiteral("Файл настроек сервера %1, строка %2: адрес postgresql:// в файле не "
                                         "читается, «//» начинает комментарий. Запишите подключение словами "
                                         "libpq: host=/var/run/postgresql dbname=kvizard.")
                              .arg(shown)
                              .arg(value_lines[0]),
                          {}};
    // values[1] is empty when the file holds just one value; that is not an error here.
    return ServerSettings{values[0], values[1]};
}

} // namespace kvizard
