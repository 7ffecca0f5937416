#include "app/server_connection.h"

#include "core/base/file_exists.h"
#include "core/server/server_settings.h"
#include "core/text/text_file.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace kvizard {

Outcome<std::vector<ConnectionKeyword>> connection_keywords(const QString &text)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(text.toUtf8().constData(), &error);
    if (!options) {
        const QString reason = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("не хватает памяти");
        PQfreemem(error);
        return Diagnostic{{}, 0, QStringLiteral("строка подключения к серверу не читается: %1").arg(reason), {}};
    }
    std::vector<ConnectionKeyword> keywords;
    bool password = false;
    for (const PQconninfoOption *option = options; option->keyword; ++option) {
        if (!option->val)
            continue;
        const QString keyword = QString::fromUtf8(option->keyword);
        password = password || keyword == u"password";
        keywords.push_back({keyword, QString::fromUtf8(option->val)});
    }
    PQconninfoFree(options);
    if (password)
        return Diagnostic{{},
                          0,
                          QStringLiteral("пароль в строке подключения к серверу не указывают: его берут из файла "
                                         "паролей ~/.pgpass или файла служб ~/.pg_service.conf"),
                          {}};
    return keywords;
}

Outcome<ServerSettings> find_server_settings(const QString &named, const QString &settings_path,
                                             const QString &config_folder)
{
    if (is_connection_uri(named))
        return ServerSettings{named, {}};
    const QString path = locate_server_settings(named, settings_path, config_folder, is_ordinary_file);
    if (path.isEmpty()) {
        QStringList places;
        if (!settings_path.isEmpty())
            places << QDir::toNativeSeparators(QDir::cleanPath(settings_path + QStringLiteral("/..")));
        if (!config_folder.isEmpty())
            places << QDir::toNativeSeparators(config_folder);
        places << system_server_settings_folder.toString();
        return Diagnostic{{},
                          0,
                          QStringLiteral("настройки сервера не найдены: файла Kvizard-server.ini нет в %1; "
                                         "укажите его: --server-settings FILE")
                              .arg(places.join(QStringLiteral(", "))),
                          {}};
    }
    return read_server_settings(path);
}

namespace {

// A value as libpq's keyword strings quote it.
QString quoted(QString value)
{
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + value + u'\'';
}

} // namespace

// The object's address tells the connections that live at once apart.
ServerConnection::ServerConnection() : name_(QStringLiteral("kvizard-server-%1").arg(quintptr(this), 0, 16))
{}

ServerConnection::~ServerConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(name_))
        QSqlDatabase::removeDatabase(name_);
}

std::optional<QString> ServerConnection::open(const std::vector<ConnectionKeyword> &keywords)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    if (!db.isValid())
        return QStringLiteral("нет драйвера PostgreSQL для Qt SQL (пакет libqt6sql6-psql)");
    // The driver joins its own fields and the options, whose ";" it reads
    // as a space: those keywords that have fields go there, quoted by the
    // driver.
    QStringList options;
    for (const ConnectionKeyword &pair : keywords) {
        if (pair.keyword == u"host")
            db.setHostName(pair.value);
        else if (pair.keyword == u"dbname")
            db.setDatabaseName(pair.value);
        else if (pair.keyword == u"user")
            db.setUserName(pair.value);
        else if (pair.keyword == u"port" && pair.value.toInt() > 0)
            db.setPort(pair.value.toInt());
        else if (pair.value.contains(u';'))
            return QStringLiteral("значение %1 в строке подключения не может содержать «;»").arg(pair.keyword);
        else
            options << pair.keyword + u'=' + quoted(pair.value);
    }
    db.setConnectOptions(options.join(u';'));
    if (!db.open())
        return server_error_text(db.lastError());
    // libpq prints the server's notices on standard error, which the
    // commands keep for their own messages.
    QSqlQuery quiet(db);
    if (!quiet.exec(QStringLiteral("SET client_min_messages = warning")))
        return server_error_text(quiet.lastError());
    return std::nullopt;
}

QSqlDatabase ServerConnection::database() const
{
    return QSqlDatabase::database(name_, false);
}

QString server_error_text(const QSqlError &error)
{
    // The driver gives libpq's whole message: "ERROR:  reason", then the
    // lines of its context. The reason alone is the server's word.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        return error.text().trimmed();
    text = text.section(u'\n', 0, 0);
    static const QRegularExpression severity(QStringLiteral("^\\w+:\\s+"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    text.remove(severity);
    return text.trimmed();
}

} // namespace kvizard
