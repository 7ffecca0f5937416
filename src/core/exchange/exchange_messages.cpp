#include "core/exchange/exchange_messages.h"

#include "core/bank/check_notes.h"
#include "core/export/table.h"

namespace kvizard::exchange::messages {

namespace {

// A percentage as a teacher reads it: a decimal comma, at most five
// decimals, no trailing zeros.
QString percent_text(double percent)
{
    return decimal_comma_text(percent, 5) + QStringLiteral(" %");
}

QString number(qint64 value)
{
    return QString::number(value);
}

} // namespace

QString skipped(const QString &why)
{
    return QStringLiteral("вопрос пропущен: ") + why;
}

QString other_type(QStringView type)
{
    return QStringLiteral("это вопрос типа %1, а Kvizard берёт только вопросы с выбором одного ответа (multichoice) и "
                          "«верно или неверно» (truefalse)")
        .arg(notes::quoted(type));
}

QString short_answer()
{
    return QStringLiteral("все ответы отмечены «=»: это вопрос с кратким ответом, который ученик вводит сам, а не "
                          "выбор из вариантов (неверные варианты отмечают «~»)");
}

QString numerical()
{
    return QStringLiteral("ответы начинаются с «#»: это числовой вопрос, а не выбор из вариантов");
}

QString matching()
{
    return QStringLiteral("в ответах есть «->»: это вопрос на соответствие, а не выбор из вариантов");
}

QString essay()
{
    return QStringLiteral("в скобках {} нет ответов: это эссе, а не выбор из вариантов");
}

QString description()
{
    return QStringLiteral("нет ответов в скобках {}: это описание, а не вопрос");
}

QString multiple_answer()
{
    return QStringLiteral("нет ответа, отмеченного «=»: это вопрос с несколькими верными ответами, а в Kvizard "
                          "ученик выбирает один");
}

QString not_single()
{
    return QStringLiteral("<single>false</single>: это вопрос с несколькими верными ответами, а в Kvizard ученик "
                          "выбирает один");
}

QString too_many_answers(qsizetype count)
{
    return QStringLiteral("в нём %1 ответов, а у вопроса Kvizard их не больше 9").arg(number(count));
}

QString no_positive_weight()
{
    return QStringLiteral("ни один ответ не даёт баллов: нужен хотя бы один ответ с весом больше 0");
}

QString no_closing_brace()
{
    return QStringLiteral("у ответов нет закрывающей скобки «}» до пустой строки (знаки { } внутри текста пишут "
                          "как \\{ и \\})");
}

QString title_not_closed()
{
    return QStringLiteral("название вопроса после «::» не закрыто вторым «::»");
}

QString two_answer_blocks()
{
    return QStringLiteral("в вопросе несколько скобок { } с ответами, а Kvizard берёт вопросы с одним набором ответов");
}

QString text_before_first_answer()
{
    return QStringLiteral("в скобках { } перед первым ответом стоит текст без «=» или «~»");
}

QString weight_not_a_number(QStringView weight)
{
    return QStringLiteral("вес ответа %1 — не число процентов, как 50 или -25").arg(notes::quoted(weight));
}

QString weight_out_of_range(double percent)
{
    return QStringLiteral("вес ответа %1 вне пределов от -100 % до 100 %").arg(percent_text(percent));
}

QString no_question_text()
{
    return QStringLiteral("у вопроса нет текста");
}

QString no_answer_text(qint64 line)
{
    return QStringLiteral("у ответа в строке %1 нет текста").arg(number(line));
}

QString no_answers()
{
    return QStringLiteral("у вопроса нет ответов");
}

QString no_answers_before_key()
{
    return QStringLiteral("у вопроса нет ответов «A)» или «A.» перед строкой ANSWER:");
}

QString no_answer_line()
{
    return QStringLiteral("после ответов нет строки «ANSWER:» с буквой верного ответа");
}

QString answer_letter_unknown(QStringView key)
{
    return QStringLiteral("строка ANSWER: называет %1, а ответа с такой буквой нет").arg(notes::quoted(key));
}

QString answer_letter_twice(QChar letter)
{
    return QStringLiteral("буквой %1 отмечены два ответа").arg(notes::quoted(QString(letter)));
}

QString several_answer_letters(QStringView key)
{
    return QStringLiteral("строка ANSWER: называет несколько ответов (%1), а в Kvizard ученик выбирает один")
        .arg(notes::quoted(key));
}

QString one_answer()
{
    return QStringLiteral("у вопроса один ответ, а в формате Aiken их хотя бы два: единственный ответ всегда верен");
}

QString cyrillic_answer_label(qint64 line, QChar letter)
{
    return QStringLiteral("ответ в строке %1 помечен русской буквой %2, а в формате Aiken буквы ответов латинские")
        .arg(number(line), notes::quoted(QString(letter)));
}

QString true_false_answers()
{
    return QStringLiteral("у вопроса «верно или неверно» (truefalse) ответы не true и false, по одному");
}

QString mark_not_a_number(QStringView mark)
{
    return QStringLiteral("оценка вопроса (defaultgrade) %1 — не число").arg(notes::quoted(mark));
}

QString mark_not_positive(double mark)
{
    return QStringLiteral("оценка вопроса (defaultgrade) %1 не больше 0: ответы не дали бы баллов")
        .arg(QString::number(mark));
}

QString mark_too_large(double mark)
{
    return QStringLiteral("оценка вопроса (defaultgrade) %1 больше 32 767 баллов, которые вмещает банк")
        .arg(QString::number(mark));
}

QString not_in_windows_1251(QStringView character)
{
    return QStringLiteral("в кодировке Windows-1251 нет знака %1 из этого вопроса: запишите банк в UTF-8 "
                          "(--encoding utf-8)")
        .arg(notes::quoted(character));
}

QString text_too_long()
{
    return QStringLiteral("текст длиннее 1 МиБ, а строка банка не может быть длиннее");
}

QString no_points_after_rounding(qint32 scale)
{
    return QStringLiteral("в общей шкале банка (оценка 1 — %1 б.) ни один ответ не даёт и одного балла")
        .arg(number(scale));
}

QString feedback_dropped()
{
    return QStringLiteral("отзывы к ответам и к вопросу не переносятся: в Kvizard их нет");
}

QString pictures_dropped()
{
    return QStringLiteral("картинки в тексте не переносятся: в банке Kvizard только текст");
}

QString read_as_windows_1251()
{
    return QStringLiteral("файл не в UTF-8 и прочитан как Windows-1251; если буквы в банке выглядят не так, сохраните "
                          "файл в UTF-8 и повторите импорт");
}

QString read_as_windows_1252()
{
    return QStringLiteral("файл не в UTF-8 и прочитан как Windows-1252 (западноевропейские языки); если буквы в банке "
                          "выглядят не так, укажите --input-encoding cp1251 или сохраните файл в UTF-8");
}

QString bytes_not_utf8()
{
    return QStringLiteral("в строке есть байты, которые не читаются как UTF-8: на их месте в банке будет знак �");
}

QString answer_key_without_question()
{
    return QStringLiteral("строка ANSWER: без вопроса и ответов перед ней пропущена");
}

QString empty_answer_dropped(bool before_right)
{
    if (before_right)
        return QStringLiteral("«~=» прочитано как пустой неверный ответ перед верным «=»: пустой ответ пропущен, "
                              "вопрос взят без него");
    return QStringLiteral("ответ без текста пропущен, вопрос взят без него");
}

QString scripts_spelled_out()
{
    return QStringLiteral("верхние или нижние индексы записаны как ^(…) и _(…) (в кодировке банка нет таких знаков, "
                          "или не у каждого знака есть индекс): проверьте, что ученик прочтёт формулу верно");
}

QString byte_order_mark_dropped()
{
    return QStringLiteral("в строке есть невидимый знак U+FEFF (метка порядка байтов, так бывает в склеенных "
                          "файлах): он убран");
}

QString hint_cyrillic_label(qint64 line, QChar letter)
{
    return QStringLiteral("строка %1 начинается русской буквой %2: в формате Aiken ответы помечают латинскими "
                          "буквами A, B, C…, наберите её в английской раскладке")
        .arg(number(line), notes::quoted(QString(letter)));
}

QString hint_cyrillic_key(qint64 line, QChar letter)
{
    return QStringLiteral("в строке %1 после ANSWER: стоит русская буква %2: наберите латинскую букву верного "
                          "ответа в английской раскладке")
        .arg(number(line), notes::quoted(QString(letter)));
}

QString weight_rounded(double percent, qint32 points, qint32 best, qint32 scale)
{
    return QStringLiteral("вес %1 не выражается целыми баллами в общей шкале банка (оценка 1 — %2 б.): ответ получает "
                          "%3 б. из %4")
        .arg(percent_text(percent), number(scale), number(points), number(best));
}

QString best_below_full(double percent)
{
    return QStringLiteral("лучший ответ даёт %1 баллов вопроса; в Kvizard он получит полные баллы вопроса")
        .arg(percent_text(percent));
}

QString not_moodle_xml(QStringView root)
{
    return QStringLiteral("это не файл Moodle XML: его корневой элемент %1, а не <quiz>")
        .arg(notes::quoted(u'<' + root.toString() + u'>'));
}

QString xml_error(const QString &reason)
{
    return QStringLiteral("файл XML испорчен: ") + reason;
}

QString no_questions()
{
    return QStringLiteral("в файле нет ни одного вопроса, который можно перенести в банк; банк не записан");
}

QString format_not_recognised()
{
    return QStringLiteral(
        "не удалось узнать формат файла (нет ни расширения .gift, ни корня <quiz> Moodle XML, ни строк "
        "ANSWER: формата Aiken): укажите его, --format gift, --format aiken или --format moodle-xml");
}

QString length_above_total(qint32 length, qint32 total)
{
    return QStringLiteral("в тесте не может быть %1 вопросов (--length): в банке их %2")
        .arg(number(length), number(total));
}

QString file_too_large(qint64 bytes)
{
    return QStringLiteral("файл больше %1: это не файл вопросов (--import читает файлы вопросов до %1)")
        .arg(bytes % (qint64(1) << 30) == 0 ? number(bytes >> 30) + QStringLiteral(" ГиБ")
                                            : number(bytes >> 20) + QStringLiteral(" МиБ"));
}

QString reads_back_otherwise()
{
    return QStringLiteral("записанный банк читается не так, как был записан; банк не записан");
}

QString input_missing()
{
    return QStringLiteral("файл не найден: проверьте путь в команде");
}

QString input_is_folder()
{
    return QStringLiteral("это папка, а не файл");
}

QString cannot_read(const QString &reason)
{
    return QStringLiteral("файл не удалось прочитать: ") + reason;
}

QString output_exists()
{
    return QStringLiteral("такой файл уже есть и не перезаписан: укажите другой файл или добавьте --force, чтобы "
                          "заменить его");
}

QString output_is_input()
{
    return QStringLiteral("это тот же файл, который читается: укажите для --output другой файл");
}

QString output_is_folder()
{
    return QStringLiteral("это папка: укажите после --output путь к файлу");
}

QString cannot_write(const QString &reason)
{
    return QStringLiteral("файл не удалось записать, ничего не записано: ") + reason;
}

QString fraction_changed(int answer, qint32 points, qint32 best, double exact, double written)
{
    return QStringLiteral("ответ %1: %2 б. из %3 — это %4, а записан вес %5, ближайший из тех, что принимают "
                          "системы тестов")
        .arg(number(answer), number(points), number(best), percent_text(exact), percent_text(written));
}

QString one_answer_in_gift()
{
    return QStringLiteral("вопрос с одним ответом пропущен: в GIFT он стал бы вопросом с кратким ответом");
}

QString one_answer_in_xml()
{
    return QStringLiteral("у вопроса один ответ: Moodle принимает вопрос с выбором ответа, только если ответов "
                          "хотя бы два");
}

} // namespace kvizard::exchange::messages
