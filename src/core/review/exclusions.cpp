#include "core/review/exclusions.h"

#include "core/records/answer_record.h"
#include "core/text/output_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>

#include <algorithm>

namespace kvizard {

namespace {

QString key_of(const QByteArray &attempt, const QString &log_line)
{
    return attempt.isEmpty() ? QStringLiteral("l:") + log_line : QStringLiteral("a:") + QString::fromLatin1(attempt);
}

// The log's path without its last extension, as answer_record_path() cuts
// it.
QString log_stem(const QString &log_path)
{
    const QString records = answer_record_path(log_path);
    return records.first(records.size() - qsizetype(sizeof(".answers.jsonl") - 1));
}

} // namespace

Exclusions::Exclusions(const std::vector<Exclusion> &entries)
{
    for (const Exclusion &entry : entries) {
        const QString key = key_of(entry.attempt, entry.log_line);
        if (by_key_.contains(key))
            continue;
        by_key_.insert(key, entries_.size());
        entries_.push_back(entry);
    }
}

const Exclusion *Exclusions::find(const Attempt &attempt) const
{
    if (entries_.empty())
        return nullptr;
    const auto found = by_key_.constFind(key_of(attempt.id, attempt.log_line));
    return found == by_key_.cend() ? nullptr : &entries_[*found];
}

Exclusion exclusion_of(const Attempt &attempt, QString reason, QDateTime excluded)
{
    Exclusion entry;
    entry.attempt = attempt.id;
    if (attempt.id.isEmpty())
        entry.log_line = attempt.log_line;
    entry.reason = std::move(reason);
    entry.excluded = std::move(excluded);
    return entry;
}

QString exclusions_path(const QString &log_path)
{
    return log_stem(log_path) + QStringLiteral(".excluded.jsonl");
}

QString exclusions_path_in(const QString &folder, const QString &log_path)
{
    const QByteArray digest =
        QCryptographicHash::hash(QFileInfo(log_path).absoluteFilePath().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    const QString stem = QFileInfo(log_stem(log_path)).fileName();
    return QDir(folder).filePath(QStringLiteral("%1.%2.excluded.jsonl").arg(stem, QString::fromLatin1(digest)));
}

std::vector<Exclusion> parse_exclusions(const QByteArray &bytes, UnreadableLines &unreadable)
{
    std::vector<Exclusion> entries;
    qint64 number = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        start = end + 1;
        ++number;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            unreadable.add(number, QStringLiteral("строка оборвана или это не объект JSON"));
            continue;
        }
        const QJsonObject object = document.object();
        Exclusion entry;
        const QJsonValue attempt = object.value(u"attempt");
        const QJsonValue log_line = object.value(u"log_line");
        if (attempt.isString() && !attempt.toString().isEmpty())
            entry.attempt = attempt.toString().toLatin1();
        else if (log_line.isString() && !log_line.toString().isEmpty())
            entry.log_line = log_line.toString();
        else {
            unreadable.add(number, QStringLiteral("нет ни «attempt», ни «log_line»: не ясно, какая попытка исключена"));
            continue;
        }
        const QJsonValue reason = object.value(u"reason");
        if (!reason.isUndefined() && !reason.isString()) {
            unreadable.add(number, QStringLiteral("«reason» — не строка"));
            continue;
        }
        entry.reason = reason.toString();
        entry.excluded = QDateTime::fromString(object.value(u"excluded").toString(), Qt::ISODate);
        entries.push_back(std::move(entry));
    }
    return entries;
}

ExclusionFile read_exclusions(const QString &path)
{
    ExclusionFile file;
    file.path = path;
    QFile in(path);
    if (!in.exists())
        return file;
    if (!in.open(QIODevice::ReadOnly)) {
        file.error = in.errorString();
        return file;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        file.error = in.errorString();
    file.entries = parse_exclusions(bytes, file.unreadable);
    return file;
}

QByteArray exclusions_bytes(const std::vector<Exclusion> &entries)
{
    QByteArray bytes;
    for (const Exclusion &entry : entries) {
        QJsonObject object;
        if (!entry.attempt.isEmpty())
            object.insert(QStringLiteral("attempt"), QString::fromLatin1(entry.attempt));
        else
            object.insert(QStringLiteral("log_line"), entry.log_line);
        object.insert(QStringLiteral("reason"), entry.reason);
        // With the offset it was read or made with: a time moved to UTC
        // could leave the years ISO 8601 writes.
        if (entry.excluded.isValid())
            if (const QString when =
                    entry.excluded.toOffsetFromUtc(entry.excluded.offsetFromUtc()).toString(Qt::ISODate);
                !when.isEmpty())
                object.insert(QStringLiteral("excluded"), when);
        bytes += QJsonDocument(object).toJson(QJsonDocument::Compact);
        bytes += '\n';
    }
    return bytes;
}

Exclusions union_of(const std::vector<ExclusionFile> &files)
{
    std::vector<Exclusion> all;
    for (const ExclusionFile &file : files)
        all.insert(all.end(), file.entries.begin(), file.entries.end());
    return Exclusions(all);
}

std::optional<QString> write_exclusions(const QString &path, const std::vector<Exclusion> &entries)
{
    return write_output(path, exclusions_bytes(entries), Readers::owner);
}

std::optional<QString> save_exclusions(const QString &log_path, const QString &data_folder,
                                       const std::vector<Exclusion> &entries, QString *written)
{
    const QString beside = exclusions_path(log_path);
    const QString kept = data_folder.isEmpty() ? QString() : exclusions_path_in(data_folder, log_path);
    const Exclusions wanted(entries);
    // The other file's entries that are still wanted, written again only
    // where one was put back.
    const auto trim = [&wanted](const QString &path) -> std::optional<QString> {
        if (path.isEmpty() || !QFileInfo::exists(path))
            return std::nullopt;
        const ExclusionFile file = read_exclusions(path);
        std::vector<Exclusion> still;
        for (const Exclusion &entry : file.entries) {
            Attempt named;
            named.id = entry.attempt;
            named.log_line = entry.log_line;
            if (wanted.find(named))
                still.push_back(entry);
        }
        if (still.size() == file.entries.size() && file.unreadable.count == 0)
            return std::nullopt;
        if (const std::optional<QString> error = write_exclusions(path, still))
            return QStringLiteral("не удалось вернуть попытку в файле %1: %2")
                .arg(QDir::toNativeSeparators(path), *error);
        return std::nullopt;
    };
    const std::optional<QString> beside_error = write_exclusions(beside, entries);
    if (!beside_error) {
        if (written)
            *written = beside;
        return trim(kept);
    }
    if (kept.isEmpty())
        return QStringLiteral("не удалось записать %1: %2").arg(QDir::toNativeSeparators(beside), *beside_error);
    if (!QDir().mkpath(data_folder))
        return QStringLiteral("не удалось создать папку %1").arg(QDir::toNativeSeparators(data_folder));
    if (const std::optional<QString> error = write_exclusions(kept, entries))
        return QStringLiteral("не удалось записать ни %1 (%2), ни %3: %4")
            .arg(QDir::toNativeSeparators(beside), *beside_error, QDir::toNativeSeparators(kept), *error);
    if (written)
        *written = kept;
    return trim(beside);
}

std::vector<std::pair<QString, qint64>> counted_reasons(const std::vector<const Exclusion *> &left_out)
{
    std::vector<std::pair<QString, qint64>> counted;
    for (const Exclusion *entry : left_out) {
        QString reason = entry->reason.simplified();
        if (reason.isEmpty())
            reason = QStringLiteral("без причины");
        auto at = std::find_if(counted.begin(), counted.end(), [&](const auto &pair) { return pair.first == reason; });
        if (at == counted.end())
            counted.emplace_back(std::move(reason), 1);
        else
            ++at->second;
    }
    return counted;
}

QString excluded_note(const std::vector<const Exclusion *> &left_out)
{
    QStringList reasons;
    for (const auto &[reason, count] : counted_reasons(left_out))
        reasons << QStringLiteral("%1 — %2").arg(reason).arg(count);
    return QStringLiteral("Исключено попыток: %1 (%2); в показатели они не входят")
        .arg(qint64(left_out.size()))
        .arg(reasons.join(QStringLiteral(", ")));
}

} // namespace kvizard
