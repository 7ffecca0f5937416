// What --import does with a large question file, in memory, beside the
// floor of each format in the same run:
// - GIFT: the text made of the bytes, the questions read, the bank made,
//   its answers ordered and its bytes written, beside decoding the same
//   bytes with QStringDecoder and counting the lines, keeping nothing;
// - Moodle XML whose texts hold HTML: the same from the XML's bytes, beside
//   QXmlStreamReader reading every token of them.
// The inputs are made here in the shape of kvizard --export (XML with
// format="html" and the markup Moodle's editor writes), at 10,000 and
// 100,000 questions. The stages (the text alone, the questions read) run
// too, so that a run shows where the time goes.
//
//   kvizard_import_bench [Google Benchmark flags]

#include "core/exchange/answer_order.h"
#include "core/exchange/bank_writer.h"
#include "core/exchange/exchange_text.h"
#include "core/exchange/gift_reader.h"
#include "core/exchange/html_text.h"
#include "core/exchange/import_bank.h"
#include "core/exchange/moodle_xml_reader.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cstdint>
#include <map>
#include <random>

namespace kvizard {

namespace {

using namespace exchange;

const char16_t *const words[] = {u"атмосфера", u"давление", u"температура", u"ветер",    u"облако",
                                 u"осадки",    u"климат",   u"широта",      u"долгота",  u"материк",
                                 u"океан",     u"река",     u"озеро",       u"равнина",  u"горы",
                                 u"вулкан",    u"течение",  u"влажность",   u"испарение"};

QString sentence(std::mt19937 &random, int low, int high)
{
    const int count = std::uniform_int_distribution<int>(low, high)(random);
    QString text;
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            text += u' ';
        text += QString::fromUtf16(words[random() % std::size(words)]);
    }
    text[0] = text[0].toUpper();
    return text;
}

struct Question {
    QString text;
    std::vector<QString> answers;
    std::vector<int> percent;
};

// Questions of four to nine answers, as scripts/generate-bank.py makes
// them: one right, some with part of the points.
std::vector<Question> questions(qint64 count)
{
    std::mt19937 random{std::uint32_t(count)};
    std::vector<Question> made(static_cast<size_t>(count));
    for (Question &question : made) {
        question.text = sentence(random, 6, 14) + u'?';
        const int answers = std::uniform_int_distribution<int>(4, 9)(random);
        const int right = int(random() % unsigned(answers));
        for (int a = 0; a < answers; ++a) {
            question.answers.push_back(sentence(random, 2, 5));
            question.percent.push_back(a == right ? 100 : random() % 4 == 0 ? 20 : 0);
        }
    }
    return made;
}

constexpr int groups = 3;

// As write_gift() writes a bank.
QByteArray gift_file(qint64 count)
{
    const std::vector<Question> all = questions(count);
    QString out = QStringLiteral("// Банк Kvizard «bank.txt», вопросов: %1; записан командой kvizard --export.\n"
                                 "// В GIFT нет оценки вопроса: ответ «=» даёт вопросу полную оценку, «~%50%» — "
                                 "половину.\n")
                      .arg(count);
    for (qint64 q = 0; q < count; ++q) {
        if (q * groups % count < groups)
            out += QStringLiteral("\n$CATEGORY: $course$/top/bank/Группа %1\n").arg(q * groups / count + 1);
        const Question &question = all[size_t(q)];
        out += QStringLiteral("\n::Вопрос %1:: ").arg(q + 1) + question.text + QStringLiteral(" {\n");
        for (size_t a = 0; a < question.answers.size(); ++a) {
            const int percent = question.percent[a];
            out += percent == 100 ? QStringLiteral("\t=") : QStringLiteral("\t~");
            if (percent != 100 && percent != 0)
                out += QStringLiteral("%%1%").arg(percent);
            out += question.answers[a] + u'\n';
        }
        out += QStringLiteral("}\n");
    }
    return out.toUtf8();
}

// As write_moodle_xml() writes a bank, but with the texts in HTML as
// Moodle's editor writes them: paragraphs with a style, emphasis, a
// superscript, an entity.
QByteArray xml_file(qint64 count)
{
    const std::vector<Question> all = questions(count);
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n"
                                 "  <!-- Банк Kvizard «bank.txt», вопросов: %1; записан программой Kvizard. -->\n")
                      .arg(count);
    for (qint64 q = 0; q < count; ++q) {
        if (q * groups % count < groups)
            out += QStringLiteral("  <question type=\"category\">\n    <category>\n      <text>$course$/top/bank/"
                                  "Группа %1</text>\n    </category>\n  </question>\n")
                       .arg(q * groups / count + 1);
        const Question &question = all[size_t(q)];
        out += QStringLiteral("  <question type=\"multichoice\">\n    <name>\n      <text>Вопрос %1</text>\n"
                              "    </name>\n    <questiontext format=\"html\">\n      <text><![CDATA[<p dir=\"ltr\" "
                              "style=\"text-align: left;\"><b>")
                   .arg(q + 1)
            + question.text
            + QStringLiteral("</b> 2<sup>%1</sup> &amp; <i>т. д.</i><br></p>]]></text>\n    </questiontext>\n"
                             "    <defaultgrade>5</defaultgrade>\n    <penalty>0</penalty>\n    <hidden>0</hidden>\n"
                             "    <single>true</single>\n    <shuffleanswers>false</shuffleanswers>\n"
                             "    <answernumbering>123</answernumbering>\n")
                  .arg(q % 100);
        for (size_t a = 0; a < question.answers.size(); ++a)
            out += QStringLiteral("    <answer fraction=\"%1\" format=\"html\">\n      <text>&lt;p&gt;")
                       .arg(question.percent[a])
                + question.answers[a] + QStringLiteral("&lt;/p&gt;</text>\n    </answer>\n");
        out += QStringLiteral("  </question>\n");
    }
    out += QStringLiteral("</quiz>\n");
    return out.toUtf8();
}

// Each input is made once in the process.
const QByteArray &input(bool xml, qint64 count)
{
    static std::map<std::pair<bool, qint64>, QByteArray> made;
    QByteArray &bytes = made[{xml, count}];
    if (bytes.isEmpty())
        bytes = xml ? xml_file(count) : gift_file(count);
    return bytes;
}

const QString file_name = QStringLiteral("bank.gift");

// What --import does between reading the file and writing the bank: the
// bank's bytes, and the bank, which --import leaves to the system at exit
// (app/left_to_the_system.h) and the benchmarks free outside the time.
struct Made {
    QByteArray bytes;
    NewBank bank;
};

Made bank_of(ImportedQuestions questions, ExchangeFormat format)
{
    ImportOptions options;
    options.source_name = file_name;
    options.format = format;
    Outcome<NewBank> bank = make_bank(std::move(questions), options, file_name, {});
    if (!bank)
        std::abort();
    QByteArray bytes = ordered_bank_bytes(bank.value(), TextEncoding::utf8).bytes;
    return {std::move(bytes), std::move(bank.value())};
}

void free_untimed(benchmark::State &state, Made &made)
{
    benchmark::DoNotOptimize(made.bytes);
    state.PauseTiming();
    made = Made();
    state.ResumeTiming();
}

void count_bytes(benchmark::State &state, const QByteArray &bytes)
{
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["MB"] = double(bytes.size()) / 1e6;
}

void bm_gift_floor(benchmark::State &state)
{
    const QByteArray &bytes = input(false, state.range(0));
    for (auto _ : state) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(bytes);
        std::int64_t lines = 0;
        for (const QChar c : text)
            lines += c == u'\n';
        benchmark::DoNotOptimize(lines);
    }
    count_bytes(state, bytes);
}

void bm_gift_text(benchmark::State &state)
{
    const QByteArray &bytes = input(false, state.range(0));
    for (auto _ : state) {
        QString text = decode_question_file(bytes, file_name, {}).value();
        benchmark::DoNotOptimize(text);
    }
    count_bytes(state, bytes);
}

void bm_gift_read(benchmark::State &state)
{
    const QByteArray &bytes = input(false, state.range(0));
    const HtmlToText html = html_to_text(ScriptForm::unicode_where_possible);
    for (auto _ : state) {
        const QString text = decode_question_file(bytes, file_name, {}).value();
        ImportedQuestions read = read_gift(text, file_name, html, {});
        benchmark::DoNotOptimize(read);
    }
    count_bytes(state, bytes);
}

void bm_gift_import(benchmark::State &state)
{
    const QByteArray &bytes = input(false, state.range(0));
    const HtmlToText html = html_to_text(ScriptForm::unicode_where_possible);
    for (auto _ : state) {
        const QString text = decode_question_file(bytes, file_name, {}).value();
        Made made = bank_of(read_gift(text, file_name, html, {}), ExchangeFormat::gift);
        free_untimed(state, made);
    }
    count_bytes(state, bytes);
}

// The bank made of questions read already: points, order, bytes.
void bm_gift_bank(benchmark::State &state)
{
    const QByteArray &bytes = input(false, state.range(0));
    const QString text = decode_question_file(bytes, file_name, {}).value();
    const ImportedQuestions read = read_gift(text, file_name, html_to_text(ScriptForm::unicode_where_possible), {});
    for (auto _ : state) {
        Made made = bank_of(read, ExchangeFormat::gift);
        free_untimed(state, made);
    }
    count_bytes(state, bytes);
}

void bm_xml_floor(benchmark::State &state)
{
    const QByteArray &bytes = input(true, state.range(0));
    for (auto _ : state) {
        QXmlStreamReader xml(bytes);
        std::int64_t tokens = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    count_bytes(state, bytes);
}

void bm_xml_read(benchmark::State &state)
{
    const QByteArray &bytes = input(true, state.range(0));
    const HtmlToText html = html_to_text(ScriptForm::unicode_where_possible);
    for (auto _ : state) {
        Outcome<ImportedQuestions> read = read_moodle_xml(bytes, file_name, html, {});
        benchmark::DoNotOptimize(read);
    }
    count_bytes(state, bytes);
}

void bm_xml_import(benchmark::State &state)
{
    const QByteArray &bytes = input(true, state.range(0));
    const HtmlToText html = html_to_text(ScriptForm::unicode_where_possible);
    for (auto _ : state) {
        Made made = bank_of(read_moodle_xml(bytes, file_name, html, {}).value(), ExchangeFormat::moodle_xml);
        free_untimed(state, made);
    }
    count_bytes(state, bytes);
}

void register_benchmarks()
{
    const auto add = [](const char *name, void (*function)(benchmark::State &)) {
        benchmark::RegisterBenchmark(name, function)
            ->Arg(10000)
            ->Arg(100000)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    };
    add("import_floor/gift", bm_gift_floor);
    add("import_stage/gift_text", bm_gift_text);
    add("import_stage/gift_read", bm_gift_read);
    add("import_stage/gift_bank", bm_gift_bank);
    add("import/gift", bm_gift_import);
    add("import_floor/xml", bm_xml_floor);
    add("import_stage/xml_read", bm_xml_read);
    add("import/xml", bm_xml_import);
}

} // namespace

} // namespace kvizard

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    kvizard::register_benchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
