#pragma once

// The texts of --import's and --export's messages, in Russian. Each is one
// line without the "предупреждение: " that the commands put before a
// warning.

#include <QString>
#include <QStringView>

namespace kvizard::exchange::messages {

// A question that is left out, and why (one of the reasons below).
QString skipped(const QString &why);

// Why a question is left out.
QString other_type(QStringView type);
QString short_answer();
QString numerical();
QString matching();
QString essay();
QString description();
QString multiple_answer();
QString not_single();
QString too_many_answers(qsizetype count);
QString no_positive_weight();
QString no_closing_brace();
QString title_not_closed();
QString two_answer_blocks();
QString text_before_first_answer();
QString weight_not_a_number(QStringView weight);
QString weight_out_of_range(double percent);
QString no_question_text();
QString no_answer_text(qint64 line);
QString no_answers();
QString no_answers_before_key();
QString no_answer_line();
QString answer_letter_unknown(QStringView key);
QString answer_letter_twice(QChar letter);
QString several_answer_letters(QStringView key);
QString one_answer();
QString cyrillic_answer_label(qint64 line, QChar letter);
QString true_false_answers();
QString mark_not_a_number(QStringView mark);
QString mark_not_positive(double mark);
QString mark_too_large(double mark);
QString not_in_windows_1251(QStringView character);
QString text_too_long();
QString no_points_after_rounding(qint32 scale);

// Warnings about what a taken question loses or how it changes.
QString feedback_dropped();
QString pictures_dropped();
QString read_as_windows_1251();
QString read_as_windows_1252();
QString bytes_not_utf8();
QString answer_key_without_question();
// An empty answer left out of its question; before_right: it was written
// "~=", as Cloze marks a right one.
QString empty_answer_dropped(bool before_right = false);
QString byte_order_mark_dropped();
// A superscript or a subscript written as ^(…) or _(…) in the bank.
QString scripts_spelled_out();

// Hints to a skipped Aiken question whose letters were typed in Cyrillic.
QString hint_cyrillic_label(qint64 line, QChar letter);
QString hint_cyrillic_key(qint64 line, QChar letter);
QString weight_rounded(double percent, qint32 points, qint32 best, qint32 scale);
// A question whose best answer weighs less than 100 %: in a test it gives
// the question's full points.
QString best_below_full(double percent);

// Messages that stop an import.
QString not_moodle_xml(QStringView root);
QString xml_error(const QString &reason);
QString no_questions();
QString format_not_recognised();
QString length_above_total(qint32 length, qint32 total);
// bytes: the largest file taken, in whole GiB or MiB.
QString file_too_large(qint64 bytes);
QString reads_back_otherwise();

// The files of a command.
QString input_missing();
QString input_is_folder();
QString cannot_read(const QString &reason);
QString output_exists();
QString output_is_input();
QString output_is_folder();
QString cannot_write(const QString &reason);

// Warnings of an export: an answer whose weight had to change to a fraction
// that web quiz systems accept, and a question GIFT cannot carry.
QString fraction_changed(int answer, qint32 points, qint32 best, double exact, double written);
QString one_answer_in_gift();
QString one_answer_in_xml();

} // namespace kvizard::exchange::messages
