#pragma once

// The record the server tests send, apart from the server's own helpers so
// that the tests of the statements alone, over Qt Core, take it too.

#include "core/records/answer_record.h"

#include <QByteArray>
#include <QDateTime>

namespace kvizard::testing {

// A saved record of the current format that the submitting function takes:
// its scores agree with its answers.
inline Attempt server_sample_attempt(const QByteArray &id)
{
    Attempt attempt;
    attempt.format = answer_record_format;
    attempt.program_version = u"0.1.0"_qs;
    attempt.id = id;
    attempt.state = AttemptState::saved;
    attempt.save = 1;
    attempt.saved = QDateTime(QDate(2025, 3, 14), QTime(10, 15, 30), Qt::OffsetFromUTC, 3 * 3600);
    attempt.log_line = u"14.03.2025  10:15:30\tИванов Пётр\t83.3"_qs;
    attempt.name = u"Иванов Пётр"_qs;
    attempt.default_name = u"Студент"_qs;
    attempt.bank_path = u"/srv/tests/bank.txt"_qs;
    attempt.bank_sha256 = QByteArray(64, 'a');
    attempt.time_limit = 10;
    attempt.minutes_used = 4;
    attempt.points = 5;
    attempt.maximum = 6;
    attempt.rating = 83.33333333333333;
    attempt.rating_text = u"83.3"_qs;
    attempt.grade = u"хорошо"_qs;
    attempt.questions = {
        {.number = 1, .chosen = 2, .line = 15, .identity = QByteArray(64, 'b'), .offered = {0, 2, 0}, .earned = 2},
        {.number = 2, .chosen = 2, .line = 20, .identity = QByteArray(64, 'c'), .offered = {0, 3}, .earned = 3},
        {.number = 3, .chosen = 2, .line = 24, .identity = QByteArray(64, 'd'), .offered = {1, 0}, .earned = 0}};
    return attempt;
}

} // namespace kvizard::testing
