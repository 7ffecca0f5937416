#pragma once

// The throwaway PostgreSQL server of ./test (scripts/test-server), for the
// tests that need a real one: its socket's folder is in KVIZARD_TEST_PGHOST
// and its superuser in KVIZARD_TEST_PGUSER.

#include "app/server_connection.h"
#include "core/records/answer_record.h"
#include "core/records/identity.h"

#include "support/server_sample.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace kvizard::testing {

inline QString server_host()
{
    return qEnvironmentVariable("KVIZARD_TEST_PGHOST");
}

inline QString server_superuser()
{
    const QString user = qEnvironmentVariable("KVIZARD_TEST_PGUSER");
    return user.isEmpty() ? QStringLiteral("postgres") : user;
}

inline std::vector<ConnectionKeyword> server_connection(const QString &user, const QString &database,
                                                        const QString &host = server_host())
{
    return {{u"host"_qs, host}, {u"dbname"_qs, database}, {u"user"_qs, user}};
}

// What a statement gave: its rows' first columns and its rows whole, each
// column as text, or the server's refusal with its SQLSTATE ("connect"
// where the server was not reached).
struct SqlRows {
    bool ok = false;
    QStringList rows;
    QString message;
    QString state;
    QList<QStringList> table;
};

inline SqlRows run_sql(const std::vector<ConnectionKeyword> &where, const QString &sql, const QVariantList &values = {})
{
    ServerConnection server;
    if (const auto failed = server.open(where))
        return {false, {}, *failed, u"connect"_qs, {}};
    QSqlQuery query(server.database());
    // Statements such as CREATE DATABASE cannot be prepared.
    bool done = false;
    if (values.isEmpty()) {
        done = query.exec(sql);
    } else {
        done = query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        done = done && query.exec();
    }
    if (!done)
        return {false, {}, server_error_text(query.lastError()), query.lastError().nativeErrorCode(), {}};
    SqlRows outcome{true, {}, {}, {}, {}};
    while (query.next()) {
        QStringList row;
        for (int k = 0; k < query.record().count(); ++k)
            row << query.value(k).toString();
        outcome.rows << row.value(0);
        outcome.table << row;
    }
    return outcome;
}

// Whether a statement was done, its refusal warned of; its first row's first
// column put in first where there is one and first is given.
inline bool run_sql_ok(const std::vector<ConnectionKeyword> &where, const QString &sql, const QVariantList &values = {},
                       QString *first = nullptr)
{
    const SqlRows outcome = run_sql(where, sql, values);
    if (!outcome.ok)
        qWarning("%s", qPrintable(outcome.message));
    else if (first && !outcome.rows.isEmpty())
        *first = outcome.rows.first();
    return outcome.ok;
}

// A save of questions 1 to 3 of the bank, each answered with answer 2,
// with the points each offered as given, scored as the program scores.
inline Attempt server_attempt_of_bank(const TestBank &bank, const QByteArray &id,
                                      const std::vector<OfferedPoints> &offered)
{
    // The sample's identity, time and limits, with these questions only.
    Attempt attempt = server_sample_attempt(id);
    attempt.default_name.clear();
    attempt.points = 0;
    attempt.maximum = 0;
    attempt.questions.clear();
    for (qint32 number = 1; number <= 3; ++number) {
        AnsweredQuestion question;
        question.number = number;
        question.line = bank.questions[size_t(number)].line;
        question.identity = question_identity(bank, number);
        question.offered = offered[size_t(number - 1)];
        question.chosen = 2;
        question.earned = question.offered[1];
        attempt.points += question.earned;
        attempt.maximum += best_points(question.offered);
        attempt.questions.push_back(question);
    }
    attempt.rating = attempt.maximum == 0 ? 0 : double(attempt.points) * 100 / double(attempt.maximum);
    attempt.rating_text = QString::number(attempt.rating, 'f', 1);
    attempt.log_line = u"14.03.2025  10:15:30\t"_qs + attempt.name + u'\t' + attempt.rating_text;
    attempt.grade = u"хорошо"_qs;
    return attempt;
}

// A test program's own database on the throwaway server, and its logins:
// named after the program and its process, so that programs run at once
// and runs left behind do not meet. A test class derives from it.
class ServerTestCase : public QObject {
protected:
    // Makes the database, in UTF-8 (the server folds names as the window
    // does only there); tag tells the program's logins apart.
    bool create_database(const QString &stem, const QString &tag)
    {
        suffix_ = u"_%1%2"_qs.arg(tag).arg(QCoreApplication::applicationPid());
        database_ = stem + suffix_;
        return run_sql_ok(server_connection(server_superuser(), u"postgres"_qs),
                          u"CREATE DATABASE "_qs + database_ + u" ENCODING 'UTF8' TEMPLATE template0"_qs);
    }
    // Drops the database and the logins named.
    bool drop_database(std::initializer_list<const char *> roles) const
    {
        const auto postgres = server_connection(server_superuser(), u"postgres"_qs);
        bool dropped = run_sql_ok(postgres, u"DROP DATABASE IF EXISTS "_qs + database_ + u" WITH (FORCE)"_qs);
        for (const char *role : roles)
            dropped = run_sql_ok(postgres, u"DROP ROLE IF EXISTS "_qs + login(role)) && dropped;
        return dropped;
    }
    std::vector<ConnectionKeyword> admin() const { return server_connection(server_superuser(), database_); }
    std::vector<ConnectionKeyword> as(const char *role) const { return server_connection(login(role), database_); }
    QString login(const char *role) const { return QString::fromLatin1(role) + suffix_; }
    QString uri(const char *role) const
    {
        return u"postgresql:///%1?host=%2&user=%3"_qs.arg(database_, server_host(), login(role));
    }
    // An attempt's id that no other attempt of the run has.
    QByteArray fresh_id()
    {
        return QByteArray::number(quint64(QCoreApplication::applicationPid()) * 1000 + next_id_++, 16)
            .rightJustified(32, '0');
    }

    QString database_;

private:
    QString suffix_;
    int next_id_ = 1;
};

} // namespace kvizard::testing
