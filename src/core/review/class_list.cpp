#include "core/review/class_list.h"

#include "core/text/name_key.h"
#include "core/text/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace kvizard {

QString class_list_path(const QString &log_path)
{
    const QFileInfo log(log_path);
    const QString base = log.suffix().isEmpty() ? log.fileName() : log.completeBaseName();
    return log.dir().filePath(base + QStringLiteral(".class.txt"));
}

QString listed_name(const QString &line)
{
    QStringView name = QStringView(line).trimmed();
    if (name.startsWith(u"//"))
        return {};
    qsizetype digits = 0;
    while (digits < name.size() && name[digits].isDigit())
        ++digits;
    if (digits > 0 && digits < name.size() && (name[digits] == u'.' || name[digits] == u')' || name[digits] == u'\t'))
        name = name.sliced(digits + 1).trimmed();
    // "1. // …" is a comment too, numbered as the lines around it.
    if (name.startsWith(u"//"))
        return {};
    return name.toString();
}

ClassList read_class_list(const QString &path)
{
    ClassList list;
    list.path = path;
    TextFileReader reader;
    if (!reader.open(path)) {
        list.error = reader.error_string();
        return list;
    }
    NameKeys keys;
    QHash<QString, qint64> lines;
    while (!reader.at_end()) {
        const QString name = listed_name(reader.read_line());
        if (name.isEmpty())
            continue;
        const qint64 line = reader.line_number();
        const QString key = keys.key(name);
        if (key.isEmpty())
            continue;
        if (const auto seen = lines.constFind(key); seen != lines.cend()) {
            list.warnings.push_back(
                {line, QStringLiteral("«%1» — тот же ученик, что в строке %2").arg(name).arg(*seen)});
            continue;
        }
        lines.insert(key, line);
        list.students.push_back({name, key, line});
    }
    if (reader.failed())
        list.error = reader.error_string();
    return list;
}

} // namespace kvizard
