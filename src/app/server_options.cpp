/*
 * Builds the command-line options for working with a PostgreSQL server and turns a parsed command
 * line into one request. Each option comes from a function that makes it afresh, so
 * server_options(), which offers the commands, and server_request(), which asks the parser about
 * them, cannot differ in a name. QCommandLineParser looks an option up by its name, so a second
 * copy serves as well as the first.
 */
#include "app/server_options.h"

#include <QCommandLineParser>

namespace kvizard {

namespace {

QCommandLineOption server_init_option()
{
    return {QStringLiteral("server-init"),
            QStringLiteral("Создать на сервере PostgreSQL схему kvizard, её таблицы и роли kvizard_student и "
                           "kvizard_teacher или обновить схему прежней версии; запускает администратор "
                           "сервера.")};
}

QCommandLineOption server_grant_option()
{
    return {QStringLiteral("server-grant"),
            QStringLiteral("Выдать учителю, входу LOGIN на сервере, роль kvizard_teacher и результаты классов "
                           "CLASS…: kvizard --server-grant LOGIN CLASS…")};
}

QCommandLineOption send_queue_option()
{
    return {QStringLiteral("send-queue"),
            QStringLiteral("Отправить на сервер записи, ждущие в очереди ~/.local/share/kvizard/server-queue.jsonl; "
                           "неотправленные остаются в ней.")};
}

QCommandLineOption publish_option()
{
    return {QStringLiteral("publish"),
            QStringLiteral("Опубликовать на сервере вопросы банка BANK и баллы их ответов под SHA-256 его файла: "
                           "попытка, в которой баллы вопроса другие, будет отмечена; запускает учитель: "
                           "kvizard --publish BANK")};
}

QCommandLineOption server_import_option()
{
    return {QStringLiteral("server-import"),
            QStringLiteral("Перенести на сервер файлы учёта результатов LOG… (папка — её файлы учёта) и файлы "
                           "ответов рядом с ними, с классом по имени файла; повторный перенос ничего не добавляет; "
                           "запускает администратор сервера: kvizard --server-import LOG…")};
}

} // namespace

QCommandLineOption server_settings_option()
{
    // The value name FILE is what makes this option take a value. The command options have none,
    // so LOGIN, BANK and the like reach the parser as positional arguments.
    return {QStringLiteral("server-settings"),
            QStringLiteral(
                "С --results, --report, --server-init, --server-grant, --send-queue, --publish и --server-import: файл "
                "настроек сервера вместо Kvizard-server.ini "
                "рядом с настройками, в папке настроек пользователя или в /etc/kvizard, либо адрес "
                "postgresql://…"),
            QStringLiteral("FILE")};
}

// A command added here needs its own branch in server_request() too, or it would be taken for
// init.
Command server_options()
{
    return {{{server_init_option(), {server_settings_option()}},
             {server_grant_option(), {server_settings_option()}},
             {send_queue_option(), {server_settings_option()}},
             {publish_option(), {server_settings_option()}},
             {server_import_option(), {server_settings_option()}}}};
}

ServerRequest server_request(const QCommandLineParser &parser)
{
    ServerRequest request;
    // The first option found wins: --server-grant together with --publish gives grant. Init is the
    // fallback and is not tested for, so the caller must already know that one of the commands was
    // given.
    if (parser.isSet(server_grant_option()))
        request.action = ServerRequest::Action::grant;
    else if (parser.isSet(send_queue_option()))
        request.action = ServerRequest::Action::send;
    else if (parser.isSet(publish_option()))
        request.action = ServerRequest::Action::publish;
    else if (parser.isSet(server_import_option()))
        request.action = ServerRequest::Action::import;
    else
        request.action = ServerRequest::Action::init;
    request.settings = parser.value(server_settings_option());
    request.arguments = parser.positionalArguments();
    return request;
}

} // namespace kvizard
