// kvizard --check, run as a teacher runs it: the built program in its own
// process, without a display.

#include "core/bank/settings_reader.h"
#include "core/records/answer_record.h"

#include "core/version.h"
#include "support/bank_files.h"
#include "support/program_runs.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

using namespace kvizard;
using namespace kvizard::testing;

namespace {

const QString sample_bank = QStringLiteral(KVIZARD_DATA "/sample-bank.txt");

} // namespace

class TestCheckCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void named_bank_data();
    void named_bank();
    void warnings_and_hints_data();
    void warnings_and_hints();
    void huge_line();
    void settings_beside_the_program();
    void settings_search_order_data();
    void settings_search_order();
    void settings_named_on_the_command_line();
    void answer_records_off_data();
    void answer_records_off();
    void help_and_version();
    void first_run_on_an_installed_system();
};

void TestCheckCommand::named_bank_data()
{
    QTest::addColumn<QString>("bank");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    // Whether the summary of the bank is printed; a bank that is refused
    // prints nothing on the standard output.
    QTest::addColumn<bool>("summary");

    QTest::addRow("sample bank") << sample_bank << 0 << QString() << true;
    // These banks name their grades «удовлетворительно, хорошо,отлично»:
    // the blank after the first comma is warned about before their fault.
    const QString blank = u":7: предупреждение: в названиях оценок пробел у запятой: « хорошо»; ученик и отчёт "
                          u"покажут название с этим пробелом; пишите названия через запятую без пробелов, например "
                          u"удовлетворительно,хорошо,отлично\n"_qs;
    const QString broken = fixture_path(u"answer_without_separator.txt"_qs);
    QTest::addRow("answer without separator") << broken << 1
                                              << broken + blank + broken
            + u":11: Ошибка! Проверьте базу данных! В этом ответе нет знака-разделителя: 11)\n"
              u"  подсказка: разделители этой базы (строка 8 и всегда пробел): «)», «.», пробел; после номера "
              u"и после баллов должен стоять один из них\n"_qs
                                              << false;
    const QString duplicate = fixture_path(u"duplicate.txt"_qs);
    QTest::addRow("duplicate is a warning")
        << duplicate << 0
        << duplicate + blank + duplicate + u":17: Проверьте базу данных! Обнаружен еще один вопрос с номером №  1\n"_qs
        << true;
    const QString no_points = fixture_path(u"no_positive_answer.txt"_qs);
    QTest::addRow("final check: its hint names the line") << no_points << 1
                                                          << no_points + blank + no_points
            + u": Ошика! На вопрос № 2 нет ответа, ответив на который, тестируемый мог бы получить баллы! "
              u"Не надо обманывать учащихся! +_+\n"
              u"  подсказка: все ответы вопроса № 2 (строка 12) дают 0 баллов или меньше: хотя бы один "
              u"должен давать больше 0\n"_qs << false;
    const QString missing = fixture_path(u"no_such_bank.txt"_qs);
    QTest::addRow("missing bank") << missing << 1
                                  << missing
            + u": Ошибка! Файл базы данных необнаружен! Укажите полный путь к этому файлу в Kvizard.ini!\n"
              u"  подсказка: путь к базе взят из командной строки, а не из Kvizard.ini: проверьте путь в "
              u"команде\n"_qs << false;
}

void TestCheckCommand::named_bank()
{
    QFETCH(QString, bank);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(bool, summary);

    const Run run = run_program(QStringLiteral(KVIZARD_BINARY), {u"--check"_qs, bank});
    QCOMPARE(run.err, error);
    QCOMPARE(run.status, status);
    QCOMPARE(run.out.contains(u"Вопросов в базе: "_qs), summary);
    QCOMPARE(run.out.isEmpty(), !summary);
}

// The mistakes teachers make, one small file each (tests/fixtures/check):
// every line that --check prints about it, FILE standing for its path. A
// .ini file is given as the settings.
void TestCheckCommand::warnings_and_hints_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");

    QTest::addRow("points")
        << u"points.txt"_qs << 1
        << QStringList{
               u"FILE:11: предупреждение: баллы «2,5» в ответе «11)2,5)Четыре» прочитаны как 2: баллы пишут целым "
               u"числом, без запятой и точки (чтобы сохранить доли, умножьте баллы всех ответов на 10)"_qs,
               u"FILE:12: предупреждение: баллы «2.5» в ответе «12)2.5)Пять» прочитаны как 2: баллы пишут целым "
               u"числом, без запятой и точки (чтобы сохранить доли, умножьте баллы всех ответов на 10)"_qs,
               u"FILE:13: предупреждение: баллы «пять» в ответе «13)пять)Три» не число и прочитаны как 0; пишите "
               u"баллы цифрами, например 11)5)Текст ответа"_qs,
               u"FILE:16: предупреждение: в ответе «21)Правильный ответ» нет баллов: «Правильный» прочитано как 0 "
               u"баллов, а показан будет текст «ответ»; пишите номер, разделитель, баллы цифрами, разделитель и "
               u"текст, например 11)0)Текст ответа"_qs,
               u"FILE: Ошика! На вопрос № 2 нет ответа, ответив на который, тестируемый мог бы получить баллы! Не "
               u"надо обманывать учащихся! +_+"_qs,
               u"  подсказка: все ответы вопроса № 2 (строка 15) дают 0 баллов или меньше: хотя бы один должен "
               u"давать больше 0"_qs,
           };
    QTest::addRow("wording")
        << u"wording.txt"_qs << 0
        << QStringList{
               u"FILE:10: предупреждение: «//» в строке вопроса не начинает комментарий: всё после него ученик "
               u"увидит в тексте вопроса; перенесите комментарий на отдельную строку, начиная её с //"_qs,
               u"FILE:11: предупреждение: «//» в строке ответа не начинает комментарий: всё после него ученик "
               u"увидит в тексте ответа; перенесите комментарий на отдельную строку, начиная её с //"_qs,
               u"FILE:12: предупреждение: у ответа нет текста: ученик увидит пустой вариант; напишите текст после "
               u"второго разделителя"_qs,
               u"FILE:13: предупреждение: у вопроса нет текста: ученик увидит пустое поле; напишите текст после "
               u"разделителя"_qs,
           };
    QTest::addRow("percent after thresholds")
        << u"percent.txt"_qs << 0
        << QStringList{
               u"FILE:6: предупреждение: знак % после порогов оценок не нужен: пороги прочитаны как 50, 70, 85 "
               u"(проценты от наибольших баллов); пишите просто 50, 70, 85"_qs,
           };
    QTest::addRow("more names of groups than groups")
        << u"group_names.txt"_qs << 0
        << QStringList{
               u"FILE:3: предупреждение: в комментарии «темы:» названий 2, а групп 1: лишние названия не относятся "
               u"ни к одной группе; названия пишут по порядку групп через «|»"_qs,
           };
    QTest::addRow("a blank after a comma of the grade names")
        << u"grade_blank.txt"_qs << 0
        << QStringList{
               u"FILE:7: предупреждение: в названиях оценок пробел у запятой: « 4 (хор.)», « 5 (отл.)»; ученик и "
               u"отчёт покажут название с этим пробелом; пишите названия через запятую без пробелов, например "
               u"удовлетворительно,хорошо,отлично"_qs,
           };
    QTest::addRow("ten answers")
        << u"ten_answers.txt"_qs << 1
        << QStringList{
               u"FILE:20: предупреждение: строка похожа на ответ, но её номер делится на 10, и она прочитана как "
               u"вопрос № 2; если это ответ, помните: не больше 9 ответов на вопрос, с номерами от N1 до N9"_qs,
               u"FILE:21: Проверьте базу данных! Обнаружен еще один вопрос с номером №  2"_qs,
               u"  подсказка: строка похожа на ответ, но её номер делится на 10 и читается как вопрос № 2: не "
               u"больше 9 ответов на вопрос, с номерами от N1 до N9 (у вопроса 1 — от 11 до 19)"_qs,
               u"FILE: Ошика! На вопрос № 1 нет ответа, ответив на который, тестируемый мог бы получить баллы! Не "
               u"надо обманывать учащихся! +_+"_qs,
               u"  подсказка: все ответы вопроса № 1 (строка 10) дают 0 баллов или меньше: хотя бы один должен "
               u"давать больше 0"_qs,
           };
    // The best answers in one slot: slot_share_61.txt has 18 questions with
    // three answers or more, 11 of them with their one best answer second
    // (61,1 %); choosing answer 2 everywhere earns 2 in those 11, 2 in
    // question 16 (two best answers), 1 in 17 and 1 in 20 (two answers):
    // 26 of the best points' 18 * 2 + 1 + 1 = 38, 68,4 %.
    QTest::addRow("best answers in one slot, 61 per cent")
        << u"slot_share_61.txt"_qs << 0
        << QStringList{
               u"FILE:16: предупреждение: ответ 2 — лучший в 11 из 18 вопросов с тремя ответами и больше (61,1 %): "
               u"ученик, который на каждый вопрос выбирает ответ 2, наберёт 68,4 % баллов; переставьте ответы так, "
               u"чтобы лучший стоял на разных местах"_qs,
           };
    // 7 of 10 questions with answer 3 best; choosing it earns 7 of
    // 5 + 1 + 1 + 7 = 14 points.
    QTest::addRow("best answers in one slot, ten questions")
        << u"slot_ten_questions.txt"_qs << 0
        << QStringList{
               u"FILE:23: предупреждение: ответ 3 — лучший в 7 из 10 вопросов с тремя ответами и больше (70 %): "
               u"ученик, который на каждый вопрос выбирает ответ 3, наберёт 50 % баллов; переставьте ответы так, "
               u"чтобы лучший стоял на разных местах"_qs,
           };
    QTest::addRow("best answers in one slot, 60 per cent") << u"slot_share_60.txt"_qs << 0 << QStringList{};
    QTest::addRow("best answers in one slot, nine questions") << u"slot_nine_questions.txt"_qs << 0 << QStringList{};
    QTest::addRow("number above the count")
        << u"number_above_count.txt"_qs << 1
        << QStringList{
               u"FILE:15: Ошибка! Структура базы данных ошибочна. Удостоверьтесь, что в файле базы правильно "
               u"указаны все параметры! 30)Вопрос третий"_qs,
               u"  подсказка: номер записи даёт вопрос № 3, а в заголовке вопросов 2 (строка 1)"_qs,
           };
    QTest::addRow("marker not found")
        << u"marker.txt"_qs << 1
        << QStringList{
               u"FILE:9: Ошибка! Структура базы данных ошибочна. Удостоверьтесь, что в файле базы правильно "
               u"указаны все параметры!"_qs,
               u"  подсказка: после строки разделителей (строка 8) ожидалась строка [BEGIN KVIZARD_DB], а на "
               u"строке 9 — «[BEGIN KVIZARD DB]»"_qs,
               u"  подсказка: заголовок базы прочитан так (строки без числа и строки с 0 пропускаются, и следующие "
               u"значения сдвигаются):"_qs,
               u"  подсказка: строка 1 «2» → вопросов в базе: 2"_qs,
               u"  подсказка: строка 2 «2» → вопросов в тесте: 2"_qs,
               u"  подсказка: строка 3 «1» → первые вопросы групп: 1"_qs,
               u"  подсказка: строка 4 «1» → нумерация вопросов (больше 0 — да): 1"_qs,
               u"  подсказка: строка 5 «10» → время теста, минут: 10"_qs,
               u"  подсказка: строка 6 «50,70,85» → пороги оценок, %: 50,70,85"_qs,
               u"  подсказка: строка 7 «удовлетворительно,хорошо,отлично» → названия оценок: "
               u"удовлетворительно,хорошо,отлично"_qs,
               u"  подсказка: строка 8 «)» → разделители: )"_qs,
               u"  подсказка: строка 9 «[BEGIN KVIZARD DB]» → метка начала вопросов: [BEGIN KVIZARD DB]"_qs,
           };
    QTest::addRow("test longer than the groups")
        << u"length_above_groups.txt"_qs << 1
        << QStringList{
               u"FILE:2: Ошибка! Структура базы данных ошибочна. Удостоверьтесь, что в файле базы правильно "
               u"указаны все параметры! 3"_qs,
               u"  подсказка: вопросов в тесте — 3 (строка 2), а в группах их всего 2: группа 1 — вопросы 2–3; "
               u"вопрос 1 не входит ни в одну группу"_qs,
               u"  подсказка: заголовок базы прочитан так (строки без числа и строки с 0 пропускаются, и следующие "
               u"значения сдвигаются):"_qs,
               u"  подсказка: строка 1 «3» → вопросов в базе: 3"_qs,
               u"  подсказка: строка 2 «3» → вопросов в тесте: 3"_qs,
               u"  подсказка: строка 3 «2» → первые вопросы групп: 2"_qs,
           };
    QTest::addRow("starts that fall")
        << u"starts_fall.txt"_qs << 1
        << QStringList{
               u"FILE:3: Ошибка! Структура базы данных ошибочна. Удостоверьтесь, что в файле базы правильно "
               u"указаны все параметры! 2,1"_qs,
               u"  подсказка: первые вопросы групп должны идти по возрастанию: группа 2 начинается с вопроса 1, а "
               u"группа 1 — с вопроса 2"_qs,
               u"  подсказка: заголовок базы прочитан так (строки без числа и строки с 0 пропускаются, и следующие "
               u"значения сдвигаются):"_qs,
               u"  подсказка: строка 1 «3» → вопросов в базе: 3"_qs,
               u"  подсказка: строка 2 «2» → вопросов в тесте: 2"_qs,
               u"  подсказка: строка 3 «2,1» → первые вопросы групп: 2,1"_qs,
           };
    QTest::addRow("start outside the bank")
        << u"start_outside.txt"_qs << 1
        << QStringList{
               u"FILE:3: Ошибка! Структура базы данных ошибочна. Удостоверьтесь, что в файле базы правильно "
               u"указаны все параметры! 1,4"_qs,
               u"  подсказка: первый вопрос группы 2 — 4, а вопросов в базе 3 (строка 1)"_qs,
               u"  подсказка: заголовок базы прочитан так (строки без числа и строки с 0 пропускаются, и следующие "
               u"значения сдвигаются):"_qs,
               u"  подсказка: строка 1 «3» → вопросов в базе: 3"_qs,
               u"  подсказка: строка 2 «2» → вопросов в тесте: 2"_qs,
               u"  подсказка: строка 3 «1,4» → первые вопросы групп: 1,4"_qs,
           };
    QTest::addRow("a value that moved")
        << u"moved.txt"_qs << 1
        << QStringList{
               u"FILE:13: Ошибка! Структура базы данных ошибочна. Удостоверьтесь, что в файле базы правильно "
               u"указаны все параметры!"_qs,
               u"  подсказка: после строки разделителей (строка 12) ожидалась строка [BEGIN KVIZARD_DB], а на "
               u"строке 13 — «21)1)Да»"_qs,
               u"  подсказка: заголовок базы прочитан так (строки без числа и строки с 0 пропускаются, и следующие "
               u"значения сдвигаются):"_qs,
               u"  подсказка: строка 1 «2» → вопросов в базе: 2"_qs,
               u"  подсказка: строка 2 «2» → вопросов в тесте: 2"_qs,
               u"  подсказка: строка 3 «1» → первые вопросы групп: 1"_qs,
               u"  подсказка: строка 4 «1» → нумерация вопросов (больше 0 — да): 1"_qs,
               u"  подсказка: строка 5 «десять» пропущена"_qs,
               u"  подсказка: строка 6 «50,70,85» → время теста, минут: 50"_qs,
               u"  подсказка: строка 7 «удовлетворительно,хорошо,отлично» пропущена"_qs,
               u"  подсказка: строка 8 «)» пропущена"_qs,
               u"  подсказка: строка 9 «[BEGIN KVIZARD_DB]» пропущена"_qs,
               u"  подсказка: строка 10 «10)Вопрос первый» → пороги оценок, %: 10"_qs,
               u"  подсказка: строка 11 «11)1)Да» → названия оценок: 11)1)Да"_qs,
               u"  подсказка: строка 12 «20)Вопрос второй» → разделители: 20)Вопрос второй"_qs,
               u"  подсказка: строка 13 «21)1)Да» → метка начала вопросов: 21)1)Да"_qs,
           };
    QTest::addRow("count above the records")
        << u"count_above_records.txt"_qs << 1
        << QStringList{
               u"FILE: Ошика! На вопрос № 13 нет ответа, ответив на который, тестируемый мог бы получить баллы! Не "
               u"надо обманывать учащихся! +_+"_qs,
               u"  подсказка: в заголовке вопросов 14 (строка 1), а записи кончаются вопросом № 12"_qs,
           };
    QTest::addRow("UTF-16 with a byte order mark")
        << u"utf16_bom.txt"_qs << 1
        << QStringList{
               u"FILE:1: предупреждение: файл похож на текст в кодировке UTF-16 (с меткой порядка байтов), а "
               u"программа читает UTF-8 и Windows-1251"_qs,
               u"  подсказка: сохраните файл как обычный текст в кодировке UTF-8 или Windows-1251: в Блокноте — "
               u"«Сохранить как», кодировка UTF-8; в LibreOffice Writer — «Сохранить как», тип «Текст (.txt)», "
               u"кодировка «Юникод (UTF-8)» или «Кириллица (Windows-1251)»"_qs,
               u"FILE: Ошибка! Структура базы данных ошибочна. Удостоверьтесь, что в файле базы правильно указаны "
               u"все параметры!"_qs,
           };
    QTest::addRow("UTF-16 without one")
        << u"utf16_no_bom.txt"_qs << 1
        << QStringList{
               u"FILE:1: предупреждение: файл похож на текст в кодировке UTF-16 без метки порядка байтов, а "
               u"программа читает UTF-8 и Windows-1251"_qs,
               u"  подсказка: сохраните файл как обычный текст в кодировке UTF-8 или Windows-1251: в Блокноте — "
               u"«Сохранить как», кодировка UTF-8; в LibreOffice Writer — «Сохранить как», тип «Текст (.txt)», "
               u"кодировка «Юникод (UTF-8)» или «Кириллица (Windows-1251)»"_qs,
               u"FILE: Ошибка! Структура базы данных ошибочна. Удостоверьтесь, что в файле базы правильно указаны "
               u"все параметры!"_qs,
           };
    QTest::addRow("binary file")
        << u"binary.txt"_qs << 1
        << QStringList{
               u"FILE:1: предупреждение: файл похож не на текст, а на двоичный файл (например, документ текстового "
               u"редактора)"_qs,
               u"  подсказка: сохраните файл как обычный текст в кодировке UTF-8 или Windows-1251: в Блокноте — "
               u"«Сохранить как», кодировка UTF-8; в LibreOffice Writer — «Сохранить как», тип «Текст (.txt)», "
               u"кодировка «Юникод (UTF-8)» или «Кириллица (Windows-1251)»"_qs,
               u"FILE: Ошибка! Структура базы данных ошибочна. Удостоверьтесь, что в файле базы правильно указаны "
               u"все параметры!"_qs,
           };
    QTest::addRow("double slash in a path")
        << u"path_with_double_slash.ini"_qs << 1
        << QStringList{
               u"FILE:2: предупреждение: в строке «/srv/tests//bank.txt» «//» начинает комментарий, и путь "
               u"прочитан как «/srv/tests»; в пути пишите одну косую черту, например /srv/tests/bank.txt вместо "
               u"/srv/tests//bank.txt"_qs,
               u"/srv/tests: Ошибка! Файл базы данных необнаружен! Укажите полный путь к этому файлу в Kvizard.ini!"_qs,
           };
    QTest::addRow("path read as a comment")
        << u"path_as_comment.ini"_qs << 1
        << QStringList{
               u"FILE: Ошибка! В директории с программой Kvizard.exe должен находиться файл Kvizard.ini! Также, в "
               u"системной папке вашего компьютера должен быть файл scrrun.dll!"_qs,
               u"  подсказка: строка 1 «//srv/tests/bank.txt» начинается с «//» и прочитана как комментарий, "
               u"поэтому следующие значения сдвинулись; если это путь, пишите его с одной косой чертой в начале"_qs,
           };
    QTest::addRow("a UTF-8 bank with a cut character")
        << u"bad_byte.txt"_qs << 0
        << QStringList{
               u"FILE:15: предупреждение: в строке есть байты, которые не читаются как UTF-8 (файл читается как "
               u"UTF-8): на их месте ученик увидит знак \uFFFD; наберите эти буквы заново и сохраните файл в UTF-8"_qs,
           };
    QTest::addRow("a long line is quoted in part")
        << u"long_line.txt"_qs << 1
        << QStringList{
               u"FILE:10: Проверьте базу данных! В этом вопросе нет знака-разделителя: 10"_qs + QString(998, u'я')
                   + u'…',
               u"  подсказка: разделители этой базы (строка 8 и всегда пробел): «)», пробел; после номера и после "
               u"баллов должен стоять один из них"_qs,
           };
}

void TestCheckCommand::warnings_and_hints()
{
    QFETCH(QString, file);
    QFETCH(int, status);
    QFETCH(QStringList, lines);

    const QString path = QStringLiteral(KVIZARD_FIXTURES "/check/") + file;
    const QStringList args =
        file.endsWith(u".ini") ? QStringList{u"--check"_qs, u"--settings"_qs, path} : QStringList{u"--check"_qs, path};
    const Run run = run_program(QStringLiteral(KVIZARD_BINARY), args);
    QStringList expected;
    for (const QString &line : lines)
        expected << (line.startsWith(u"FILE") ? path + line.sliced(4) : line);
    QCOMPARE(run.err.split(u'\n', Qt::SkipEmptyParts), expected);
    QCOMPARE(run.status, status);
}

namespace {

// The largest resident set, in KiB, of one run of the program with its
// output thrown away; -1 where it could not be run.
qint64 peak_of_run(const QStringList &args)
{
    QList<QByteArray> bytes{QByteArray(KVIZARD_BINARY)};
    for (const QString &arg : args)
        bytes << QFile::encodeName(arg);
    std::vector<char *> argv;
    for (QByteArray &arg : bytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return -1;
    return usage.ru_maxrss;
}

} // namespace

// A valid bank followed by 256 MiB of zero bytes and no line break, as a
// broken copy leaves one: refused at that line, quickly, without holding
// the line, and without quoting it.
void TestCheckCommand::huge_line()
{
    QTemporaryDir dir;
    const QString bank = dir.filePath(u"huge.txt"_qs);
    QVERIFY(QFile::copy(fixture_path(u"valid.txt"_qs), bank));
    QFile file(bank);
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    const qint64 lines = read_fixture(bank).count(u'\n');
    constexpr qint64 zeros = qint64(256) << 20;
    QVERIFY(file.resize(file.size() + zeros)); // a sparse file: no disk

    const Run run = run_program(QStringLiteral(KVIZARD_BINARY), {u"--check"_qs, bank});

    QCOMPARE(run.status, 1);
    QCOMPARE(
        run.err.split(u'\n', Qt::SkipEmptyParts).last(),
        bank + u':' + QString::number(lines + 1)
            + u": Ошибка! Слишком длинная строка: в ней больше 1 048 576 байт "
              u"(1 МиБ). Так длинно не пишут ни вопрос, ни ответ. Проверьте, что это файл базы данных, а не другой "
              u"файл."_qs);
    QVERIFY(run.err.size() < 2000);
    // Against the same check of the bank without the zeros, so that what
    // a build's own start costs (the sanitizers' is some 100 MiB) does not
    // count: a reader that held the line would take 256 MiB more.
    const QString alone = dir.filePath(u"alone.txt"_qs);
    QVERIFY(QFile::copy(fixture_path(u"valid.txt"_qs), alone));
    const qint64 base_kib = peak_of_run({u"--check"_qs, alone});
    const qint64 peak_kib = peak_of_run({u"--check"_qs, bank});
    QVERIFY(base_kib > 0 && peak_kib > 0);
    QVERIFY2(peak_kib - base_kib < 64 * 1024,
             qPrintable(QString::number(peak_kib) + u" KiB against "_qs + QString::number(base_kib) + u" KiB"_qs));
}

void TestCheckCommand::settings_beside_the_program()
{
    // A copy of the program in a folder of its own, so that its settings
    // file is ours.
    QTemporaryDir dir;
    const QString program = dir.filePath(u"kvizard"_qs);
    QVERIFY(QFile::copy(QStringLiteral(KVIZARD_BINARY), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));

    Run run = run_program(program, {u"--check"_qs});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err,
             settings_path_in(dir.path())
                 + u": Ошибка! В директории с программой Kvizard.exe должен находиться файл Kvizard.ini! "
                   u"Также, в системной папке вашего компьютера должен быть файл scrrun.dll!\n"_qs);

    QVERIFY(write_file(settings_path_in(dir.path()),
                       QString(u"// настройки\n"_qs + sample_bank + u"\n/tmp/log.txt\nСтудент\n"_qs).toUtf8()));
    run = run_program(program, {u"--check"_qs});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains(u"Вопросов в базе: 33\n"_qs));
    QVERIFY(run.out.contains(u"Групп: 3 (первые вопросы: 1, 12, 23)\n"_qs));
}

void TestCheckCommand::settings_search_order_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("in_config");
    QTest::addColumn<QString>("expected");
    QTest::addRow("named on the command line") << u"/x/mine.ini"_qs << true << true << u"/x/mine.ini"_qs;
    QTest::addRow("beside the program first") << QString() << true << true << u"/opt/kvizard/Kvizard.ini"_qs;
    QTest::addRow("then the configuration folder")
        << QString() << false << true << u"/home/u/.config/kvizard/Kvizard.ini"_qs;
    QTest::addRow("neither: the program's folder") << QString() << false << false << u"/opt/kvizard/Kvizard.ini"_qs;
}

void TestCheckCommand::settings_search_order()
{
    QFETCH(QString, named);
    QFETCH(bool, beside);
    QFETCH(bool, in_config);
    QFETCH(QString, expected);
    const auto exists = [&](const QString &path) {
        return (beside && path == u"/opt/kvizard/Kvizard.ini")
            || (in_config && path == u"/home/u/.config/kvizard/Kvizard.ini");
    };
    QCOMPARE(locate_settings(named, u"/opt/kvizard"_qs, u"/home/u/.config/kvizard"_qs, exists), expected);
}

void TestCheckCommand::settings_named_on_the_command_line()
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(u"другие настройки.ini"_qs);
    QVERIFY(write_file(settings, QString(sample_bank + u"\nlog\nname\n"_qs).toUtf8()));
    const Run run = run_program(QStringLiteral(KVIZARD_BINARY), {u"--settings"_qs, settings, u"--check"_qs});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);

    const Run missing =
        run_program(QStringLiteral(KVIZARD_BINARY), {u"--check"_qs, u"--settings"_qs, dir.filePath(u"нет.ini"_qs)});
    QCOMPARE(missing.status, 1);
    QVERIFY(missing.err.contains(u"должен находиться файл Kvizard.ini!"_qs));
}

// After the summary, a line says why answers are not recorded, when the
// settings name a log without the record file beside it.
void TestCheckCommand::answer_records_off_data()
{
    // What stands beside the log: "file", "folder" or "nothing"; whether the
    // bank is named on the command line (the settings are not read then);
    // the last line of the output, PATH standing for the record file.
    QTest::addColumn<QString>("beside");
    QTest::addColumn<bool>("bank_named");
    QTest::addColumn<QString>("last_line");

    const QString grades = u"  от 85%: отлично"_qs;
    QTest::addRow("record file there") << u"file"_qs << false << grades;
    QTest::addRow("no record file")
        << u"nothing"_qs << false
        << u"Ответы учеников не записываются: нет файла ответов PATH; чтобы ответы записывались, создайте пустой файл "
           u"с этим именем рядом с файлом учёта результатов, с теми же правами доступа, что у него"_qs;
    QTest::addRow("a folder in its place")
        << u"folder"_qs << false
        << u"Ответы учеников не записываются: на месте файла ответов PATH — папка; удалите её и создайте вместо неё "
           u"пустой файл"_qs;
    QTest::addRow("bank named, no settings read") << u"nothing"_qs << true << grades;
}

void TestCheckCommand::answer_records_off()
{
    QFETCH(QString, beside);
    QFETCH(bool, bank_named);
    QFETCH(QString, last_line);

    QTemporaryDir dir;
    const QString log = dir.filePath(u"журнал 7А.txt"_qs);
    const QString records = dir.filePath(u"журнал 7А.answers.jsonl"_qs);
    QCOMPARE(answer_record_path(log), records);
    QVERIFY(write_file(log, {}));
    if (beside == u"file")
        QVERIFY(write_file(records, {}));
    if (beside == u"folder")
        QVERIFY(QDir(dir.path()).mkdir(QFileInfo(records).fileName()));
    const QString settings = dir.filePath(u"Kvizard.ini"_qs);
    QVERIFY(write_file(settings, QString(sample_bank + u'\n' + log + u"\nСтудент\n"_qs).toUtf8()));

    const QStringList args = bank_named ? QStringList{u"--settings"_qs, settings, u"--check"_qs, sample_bank}
                                        : QStringList{u"--settings"_qs, settings, u"--check"_qs};
    const Run run = run_program(QStringLiteral(KVIZARD_BINARY), args);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.startsWith(u"База: "_qs));
    QCOMPARE(run.out.split(u'\n', Qt::SkipEmptyParts).last(), QString(last_line).replace(u"PATH"_qs, records));
}

void TestCheckCommand::help_and_version()
{
    const Run help = run_program(QStringLiteral(KVIZARD_BINARY), {u"--help"_qs});
    QCOMPARE(help.status, 0);
    for (const char *option : {"--check", "--settings <FILE>", "--init", "--help", "--version", "[DATABASE]"})
        QVERIFY2(help.out.contains(QString::fromLatin1(option)), option);
    const Run version = run_program(QStringLiteral(KVIZARD_BINARY), {u"--version"_qs});
    QCOMPARE(version.status, 0);
    QCOMPARE(version.out, u"kvizard " KVIZARD_VERSION "\n"_qs);
    const Run wrong = run_program(QStringLiteral(KVIZARD_BINARY), {u"--check"_qs, u"--no-such-option"_qs});
    QVERIFY(wrong.status != 0);
    QVERIFY(!wrong.err.isEmpty());
}

void TestCheckCommand::first_run_on_an_installed_system()
{
    QTemporaryDir dir;
    const QString program = install_copy(dir);
    const QString home = dir.filePath(u"home"_qs);
    const QString settings = home + u"/.config/kvizard/Kvizard.ini"_qs;
    const QString log = home + u"/.local/share/kvizard/results.txt"_qs;
    const QString records = home + u"/.local/share/kvizard/results.answers.jsonl"_qs;

    // Before --init there are no settings anywhere.
    QCOMPARE(run_program(program, {u"--check"_qs}, home).status, 1);

    const Run init = run_program(program, {u"--init"_qs}, home);
    QCOMPARE(init.status, 0);
    QVERIFY(init.out.contains(settings));
    QVERIFY(QFileInfo(log).isFile());
    QCOMPARE(QFileInfo(log).size(), 0);
    QVERIFY(QFileInfo(records).isFile());
    QCOMPARE(QFileInfo(records).size(), 0);
    QVERIFY(init.out.contains(u"  файл ответов учеников: "_qs + records + u" (создан пустым)\n"_qs));
    QFile written(settings);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    QVERIFY(text.contains(QDir::cleanPath(dir.filePath(u"share/kvizard/sample-bank.txt"_qs))));
    QVERIFY(text.contains(log));

    // The installed program now finds them in the configuration folder.
    const Run check = run_program(program, {u"--check"_qs}, home);
    QCOMPARE(check.err, QString());
    QCOMPARE(check.status, 0);
    QVERIFY(!check.out.contains(u"не записываются"_qs));

    // A second --init leaves them alone.
    QVERIFY(write_file(log, "line\r\n"));
    QVERIFY(write_file(records, "{}\n"));
    const Run again = run_program(program, {u"--init"_qs}, home);
    QCOMPARE(again.status, 0);
    QVERIFY(again.out.contains(u"уже есть"_qs));
    QCOMPARE(QFileInfo(log).size(), 6);
    QCOMPARE(QFileInfo(records).size(), 3);
}

QTEST_GUILESS_MAIN(TestCheckCommand)
#include "test_check_command.moc"
