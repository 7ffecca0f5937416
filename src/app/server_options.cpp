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

} // namespace

QCommandLineOption server_settings_option()
{
    return {QStringLiteral("server-settings"),
            QStringLiteral(
                "С --server-init, --server-grant и --send-queue: файл настроек сервера вместо Kvizard-server.ini "
                "рядом с настройками, в папке настроек пользователя или в /etc/kvizard, либо адрес "
                "postgresql://…"),
            QStringLiteral("FILE")};
}

Command server_options()
{
    return {{{server_init_option(), {server_settings_option()}},
             {server_grant_option(), {server_settings_option()}},
             {send_queue_option(), {server_settings_option()}}}};
}

ServerRequest server_request(const QCommandLineParser &parser)
{
    ServerRequest request;
    if (parser.isSet(server_grant_option()))
        request.action = ServerRequest::Action::grant;
    else if (parser.isSet(send_queue_option()))
        request.action = ServerRequest::Action::send;
    else
        request.action = ServerRequest::Action::init;
    request.settings = parser.value(server_settings_option());
    request.arguments = parser.positionalArguments();
    return request;
}

} // namespace kvizard
