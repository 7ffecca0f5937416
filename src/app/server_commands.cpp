#include "app/server_commands.h"

#include "app/publish_commands.h"
#include "app/server_options.h"
#include "app/server_sender.h"
#include "core/server/server_queue.h"
#include "core/server/server_schema.h"
#include "core/server/server_settings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>

namespace kvizard {

namespace {

// Runs statements in one transaction, the server's reason for the first
// that fails (everything is then rolled back).
class Transaction {
public:
    explicit Transaction(QSqlDatabase db) : db_(std::move(db)) { begun_ = db_.transaction(); }
    ~Transaction()
    {
        if (begun_)
            db_.rollback();
    }

    std::optional<QString> begin_error() const
    {
        if (begun_)
            return std::nullopt;
        return server_error_text(db_.lastError());
    }

    std::optional<QString> commit()
    {
        begun_ = false;
        if (db_.commit())
            return std::nullopt;
        const QString reason = server_error_text(db_.lastError());
        db_.rollback();
        return reason;
    }

private:
    QSqlDatabase db_;
    bool begun_ = false;
};

std::optional<QString> run_statement(QSqlQuery &query, const QString &sql, const QVariantList &values = {})
{
    if (values.isEmpty()) {
        if (query.exec(sql))
            return std::nullopt;
    } else {
        if (!query.prepare(sql))
            return server_error_text(query.lastError());
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (query.exec())
            return std::nullopt;
    }
    return server_error_text(query.lastError());
}

int refused(QTextStream &err, const QString &reason)
{
    err << "kvizard: сервер отказал: " << reason << '\n';
    return 1;
}

} // namespace

int run_server_init(const std::vector<ConnectionKeyword> &connection, QTextStream &out, QTextStream &err)
{
    ServerConnection server;
    if (const auto failed = server.open(connection)) {
        err << "kvizard: не удалось подключиться к серверу: " << *failed << '\n';
        return 1;
    }
    QSqlDatabase db = server.database();
    // The query before the transaction: its prepared statement is freed
    // after the rollback, not in a transaction that failed.
    QSqlQuery query(db);
    Transaction transaction(db);
    if (const auto failed = transaction.begin_error())
        return refused(err, *failed);
    if (const auto failed = run_statement(query, server_schema_exists()); failed || !query.next())
        return refused(err, failed.value_or(QString()));
    int from = 0;
    if (query.value(0).toBool()) {
        if (const auto failed = run_statement(query, server_version_query()); failed || !query.next())
            return refused(err, failed.value_or(QStringLiteral("в kvizard.schema_version нет версии")));
        from = query.value(0).toInt();
    }
    if (from > server_schema_version) {
        err << "kvizard: схема kvizard на сервере версии " << from << ", а эта версия программы знает схему "
            << server_schema_version << ": обновите программу\n";
        return 1;
    }
    if (from == server_schema_version) {
        out << "Схема kvizard уже версии " << from << ": ничего не изменено.\n";
        return 0;
    }
    for (const QString &sql : server_upgrade(from))
        if (const auto failed = run_statement(query, sql))
            return refused(err, *failed);
    if (const auto failed = transaction.commit())
        return refused(err, *failed);
    if (from == 0)
        out << "Схема kvizard создана (версия " << server_schema_version
            << "), роли kvizard_student и kvizard_teacher готовы.\n";
    else
        out << "Схема kvizard обновлена с версии " << from << " до версии " << server_schema_version << ".\n";
    return 0;
}

int run_server_grant(const std::vector<ConnectionKeyword> &connection, const QStringList &arguments, QTextStream &out,
                     QTextStream &err)
{
    if (arguments.size() < 2) {
        err << "kvizard: --server-grant: укажите вход учителя и хотя бы один класс: kvizard --server-grant LOGIN "
               "CLASS…\n";
        return 2;
    }
    const QString &login = arguments.constFirst();
    const QStringList classes = arguments.mid(1);
    ServerConnection server;
    if (const auto failed = server.open(connection)) {
        err << "kvizard: не удалось подключиться к серверу: " << *failed << '\n';
        return 1;
    }
    QSqlDatabase db = server.database();
    // The query before the transaction: its prepared statement is freed
    // after the rollback, not in a transaction that failed.
    QSqlQuery query(db);
    Transaction transaction(db);
    if (const auto failed = transaction.begin_error())
        return refused(err, *failed);
    if (const auto failed = run_statement(query, server_login_query(), {login}))
        return refused(err, *failed);
    if (!query.next()) {
        err << "kvizard: на сервере нет входа «" << login << "»: создайте его (CREATE ROLE … LOGIN)\n";
        return 1;
    }
    // Quoted here: the driver leaves a name that is quoted already as it is.
    QString role = login;
    role.replace(u'"', QStringLiteral("\"\""));
    role = u'"' + role + u'"';
    if (const auto failed = run_statement(query, QStringLiteral("GRANT kvizard_teacher TO ") + role))
        return refused(err, *failed);
    for (const QString &class_name : classes)
        if (const auto failed = run_statement(query, server_grant_statement(), {login, class_name}))
            return refused(err, *failed);
    if (const auto failed = transaction.commit())
        return refused(err, *failed);
    out << "Входу " << login << " выданы роль kvizard_teacher и классы: " << classes.join(QStringLiteral(", "))
        << ".\n";
    return 0;
}

int run_send_queue(const std::vector<ConnectionKeyword> &connection, const QString &queue_path, QTextStream &out,
                   QTextStream &err)
{
    const SendOutcome outcome = send_queue(connection, queue_path);
    for (const QString &refusal : outcome.refused)
        err << "kvizard: " << refusal << '\n';
    if (outcome.failure)
        err << "kvizard: " << *outcome.failure << '\n';
    out << "Отправлено записей: " << outcome.sent << ".\n";
    return outcome.refused.isEmpty() && !outcome.failure ? 0 : 1;
}

int run_server_command(const ServerRequest &request, const QString &settings_path, const QString &config_folder,
                       const QString &data_folder, QTextStream &out, QTextStream &err, TerminalProgress *progress)
{
    const auto settings = find_server_settings(request.settings, settings_path, config_folder);
    if (!settings) {
        err << "kvizard: " << settings.failure().message << '\n';
        return 1;
    }
    const auto connection = connection_keywords(settings.value().connection);
    if (!connection) {
        err << "kvizard: " << connection.failure().message << '\n';
        return 1;
    }
    if (request.action == ServerRequest::Action::grant)
        return run_server_grant(connection.value(), request.arguments, out, err);
    if (request.action == ServerRequest::Action::publish)
        return run_publish(connection.value(), request.arguments, out, err);
    if (request.action == ServerRequest::Action::import)
        return run_server_import(connection.value(), request.arguments, out, err, progress);
    if (!request.arguments.isEmpty()) {
        err << "kvizard: " << (request.action == ServerRequest::Action::send ? "--send-queue" : "--server-init")
            << " не принимает аргументов\n";
        return 2;
    }
    if (request.action == ServerRequest::Action::send)
        return run_send_queue(connection.value(), server_queue_path(data_folder), out, err);
    return run_server_init(connection.value(), out, err);
}

} // namespace kvizard
