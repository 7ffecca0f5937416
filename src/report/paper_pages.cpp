#include "report/paper_pages.h"

#include "core/layout/page_flow.h"
#include "core/records/identity.h"
#include "core/version.h"
#include "report/paper_sections.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <functional>
#include <memory>

namespace kvizard {

namespace {

using paper::Block;
using paper::char_format;
using paper::faint;
using paper::footer_mm;
using paper::ink;
using paper::Pages;
using paper::paint_section;
using paper::points_word;
using paper::points_word_from;
using paper::Section;
using paper::signed_points;

const QColor box_digit(150, 150, 150);

QString answer_points(const std::vector<AnswerPoints> &answers)
{
    QStringList parts;
    for (const AnswerPoints &a : answers)
        parts << QStringLiteral("%1: %2").arg(a.answer).arg(signed_points(a.points));
    return parts.join(QStringLiteral("; "));
}

// The fields a student fills in at the top of a variant and of its answer
// sheet: a title, name, class and date on lines, and what to do.
Block student_heading(Pages &pages, const QString &title, const QString &instruction)
{
    const double width = pages.width();
    const QFont title_font = pages.font(16, QFont::Bold);
    const QFont field_font = pages.font(11);
    const QFont note_font = pages.font(10);
    const double title_h = QFontMetricsF(title_font, &pages.device()).height();
    const double field_h = Pages::mm(11);
    const double note_h = pages.text_height(note_font, instruction, width);
    const double rule_gap = Pages::mm(2.5);

    Block block;
    block.height = title_h + field_h + note_h + 2 * rule_gap;
    block.paint = [=, &pages](QPainter &painter) {
        painter.setPen(ink);
        painter.setFont(title_font);
        painter.drawText(QRectF(0, 0, width, title_h), Qt::AlignLeft | Qt::AlignVCenter, title);

        // Each field: its label, then a line to write on up to the next.
        struct Field {
            QString label;
            double share; // of the width, label and line together
        };
        const Field fields[] = {
            {QStringLiteral("Фамилия, имя"), 0.56}, {QStringLiteral("Класс"), 0.18}, {QStringLiteral("Дата"), 0.26}};
        const QFontMetricsF metrics(field_font, &pages.device());
        const double baseline = title_h + field_h - Pages::mm(3);
        painter.setFont(field_font);
        double x = 0;
        for (const Field &field : fields) {
            const double end = x + field.share * width;
            painter.setPen(ink);
            painter.drawText(QPointF(x, baseline), field.label);
            const double line_from = x + metrics.horizontalAdvance(field.label) + Pages::mm(1.5);
            QPen pen(ink);
            pen.setWidthF(Pages::mm(0.25));
            painter.setPen(pen);
            painter.drawLine(QPointF(line_from, baseline + Pages::mm(0.8)),
                             QPointF(end - Pages::mm(4), baseline + Pages::mm(0.8)));
            x = end;
        }

        painter.setPen(ink);
        painter.setFont(note_font);
        const double note_top = title_h + field_h;
        painter.drawText(QRectF(0, note_top, width, note_h), Qt::TextWordWrap, instruction);
        QPen rule(faint);
        rule.setWidthF(Pages::mm(0.3));
        painter.setPen(rule);
        const double rule_y = note_top + note_h + rule_gap;
        painter.drawLine(QPointF(0, rule_y), QPointF(width, rule_y));
    };
    return block;
}

QTextTableFormat plain_table(const QList<QTextLength> &columns)
{
    QTextTableFormat format;
    format.setBorder(0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    format.setCellPadding(0);
    format.setCellSpacing(0);
    format.setMargin(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setColumnWidthConstraints(columns);
    return format;
}

void put(QTextTable *table, int row, int column, const QString &text, const QTextCharFormat &format,
         Qt::Alignment alignment = Qt::AlignLeft)
{
    QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
    QTextBlockFormat block = cursor.blockFormat();
    block.setAlignment(alignment);
    cursor.setBlockFormat(block);
    cursor.insertText(text, format);
}

// Space above the cells of a row.
void pad_row(QTextTable *table, int row, double top)
{
    for (int column = 0; column < table->columns(); ++column) {
        QTextTableCell cell = table->cellAt(row, column);
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        format.setTopPadding(top);
        cell.setFormat(format);
    }
}

// The question at position of a variant: its number and wording, then its
// answers under it, each numbered as the key that chooses it.
Block question_block(Pages &pages, const TestBank &bank, qint32 position, qint32 n, const AnswerSlots &slots)
{
    const Question &question = bank.questions[static_cast<size_t>(n)];
    std::vector<int> answers;
    for (int a = 1; a <= 9; ++a)
        if (!question.text[static_cast<size_t>(slots[size_t(a)])].isEmpty())
            answers.push_back(a);

    const QFont font = pages.font(12);
    auto document = pages.document(font);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    const double number_w = Pages::format_mm(9);
    const double answer_w = Pages::format_mm(8);
    QTextTable *table = cursor.insertTable(
        1 + static_cast<int>(answers.size()), 3,
        plain_table({QTextLength(QTextLength::FixedLength, number_w), QTextLength(QTextLength::FixedLength, answer_w),
                     QTextLength(QTextLength::VariableLength, 0)}));
    table->mergeCells(0, 1, 1, 2);
    const QTextCharFormat plain = char_format(font);
    put(table, 0, 0, QStringLiteral("%1.").arg(position), char_format(pages.font(12, QFont::Bold)));
    put(table, 0, 1, paper_wording(bank, n), plain);
    for (size_t r = 0; r < answers.size(); ++r) {
        const int row = static_cast<int>(r) + 1;
        put(table, row, 1, QStringLiteral("%1)").arg(answers[r]), plain);
        put(table, row, 2, question.text[static_cast<size_t>(slots[size_t(answers[r])])].trimmed(), plain);
        pad_row(table, row, Pages::format_mm(r == 0 ? 2 : 0.8));
    }
    cursor.endEditBlock();
    return Block{0, document, {}};
}

Section variant_section(Pages &pages, const TestBank &bank, const PaperVariant &variant, bool answer_sheet)
{
    const QString name = QStringLiteral("Вариант %1").arg(variant.number);
    const qint32 length = static_cast<qint32>(variant.order.size()) - 1;
    QString instruction = QStringLiteral("Вопросов: %1. Время: %2 мин. ").arg(length).arg(bank.time_limit);
    instruction += answer_sheet
        ? QStringLiteral("На каждый вопрос выберите один ответ и отметьте его номер в бланке ответов.")
        : QStringLiteral("На каждый вопрос выберите один ответ и обведите его номер.");
    Section section{name, {student_heading(pages, name, instruction)}, Pages::mm(5)};
    for (qint32 p = 1; p <= length; ++p)
        section.blocks.push_back(
            question_block(pages, bank, p, variant.order[static_cast<size_t>(p)], variant.answers_at(p)));
    return section;
}

// The answer sheet: for each question a row of boxes, one for each answer
// the question has, in the column of its number; in two columns of rows
// when the test is too long for one and the boxes leave room.
Section answer_sheet_section(Pages &pages, const TestBank &bank, const PaperVariant &variant)
{
    const QString title = QStringLiteral("Бланк ответов · Вариант %1").arg(variant.number);
    const QString instruction = QStringLiteral("Поставьте крестик в клетке с номером выбранного ответа, по одной "
                                               "клетке на вопрос. Чтобы исправить ответ, закрасьте клетку целиком "
                                               "и поставьте крестик в другой.");
    Section section{title, {student_heading(pages, title, instruction)}, 0};
    section.blocks.front().height += Pages::mm(3);
    const qint32 length = static_cast<qint32>(variant.order.size()) - 1;

    int columns = 1;
    for (qint32 p = 1; p <= length; ++p)
        columns = std::max(columns, answer_count(bank.questions[static_cast<size_t>(variant.order[size_t(p)])]));
    const double number_w = Pages::mm(12);
    const double box = Pages::mm(6.5);
    const double step = Pages::mm(9.5);
    const double row_h = Pages::mm(8.5);
    const double grid_w = number_w + columns * step;
    const double grid_gap = Pages::mm(14);

    const double body = pages.height() - Pages::mm(footer_mm);
    const double first_room = body - section.blocks.front().height;
    const bool one_page = length * row_h <= first_room;
    const bool two_columns = !one_page && 2 * grid_w + grid_gap <= pages.width();
    const qint32 rows = two_columns ? (length + 1) / 2 : length;

    const QFont number_font = pages.font(12, QFont::Bold);
    const QFont digit_font = pages.font(9);
    const auto paint_row = [=, &bank, &variant](QPainter &painter, double x, qint32 position) {
        const Question &question = bank.questions[static_cast<size_t>(variant.order[size_t(position)])];
        const AnswerSlots slots = variant.answers_at(position);
        painter.setPen(ink);
        painter.setFont(number_font);
        painter.drawText(QRectF(x, 0, number_w - Pages::mm(3), row_h), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("%1.").arg(position));
        QPen pen(ink);
        pen.setWidthF(Pages::mm(0.3));
        painter.setFont(digit_font);
        for (int a = 1; a <= 9; ++a) {
            if (question.text[static_cast<size_t>(slots[size_t(a)])].isEmpty())
                continue;
            const QRectF cell(x + number_w + (a - 1) * step, (row_h - box) / 2, box, box);
            painter.setPen(pen);
            painter.drawRect(cell);
            painter.setPen(box_digit);
            painter.drawText(cell, Qt::AlignCenter, QString::number(a));
        }
    };
    for (qint32 r = 1; r <= rows; ++r) {
        const qint32 right = r + rows;
        section.blocks.push_back({row_h, nullptr, [=](QPainter &painter) {
                                      paint_row(painter, 0, r);
                                      if (two_columns && right <= length)
                                          paint_row(painter, grid_w + grid_gap, right);
                                  }});
    }
    return section;
}

Section key_section(Pages &pages, const TestBank &bank, const VariantKey &key, const PaperTest &test)
{
    const QString name = QStringLiteral("Ключ · Вариант %1").arg(key.variant);
    const QFont font = pages.font(10.5);
    const QFont bold = pages.font(10.5, QFont::Bold);
    auto document = pages.document(font);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    cursor.insertText(name, char_format(pages.font(16, QFont::Bold)));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("База: %1. Число для повторной печати тех же вариантов: --seed %2%3.")
                          .arg(test.bank_name)
                          .arg(test.seed)
                          .arg(test.answers_shuffled ? QStringLiteral(" --shuffle-answers") : QString()),
                      char_format(font));
    QTextBlockFormat spaced;
    spaced.setTopMargin(Pages::format_mm(1));
    cursor.setBlockFormat(spaced);
    cursor.insertBlock(spaced);
    QString legend = QStringLiteral("«3: 5» — ответ 3 даёт 5 баллов; лучший ответ стоит первым. Оценка — по "
                                    "сумме баллов отмеченных ответов, как в программе.");
    if (test.answers_shuffled)
        legend += QStringLiteral(" Ответы в каждом варианте переставлены: номера — те, что напечатаны в нём.");
    cursor.insertText(legend, char_format(pages.font(9.5), faint));

    const bool penalties =
        std::any_of(key.lines.begin(), key.lines.end(), [](const KeyLine &line) { return !line.penalties.empty(); });
    // In per cent of the width: position, question, answers, penalties
    // where some answer has one, best score.
    const double question_share = penalties ? 42 : 58;
    QList<QTextLength> widths{QTextLength(QTextLength::PercentageLength, 5),
                              QTextLength(QTextLength::PercentageLength, question_share),
                              QTextLength(QTextLength::PercentageLength, penalties ? 30 : 29)};
    if (penalties)
        widths << QTextLength(QTextLength::PercentageLength, 15);
    widths << QTextLength(QTextLength::PercentageLength, 8);
    QTextTableFormat format = plain_table(widths);
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderBrush(faint);
    format.setBorderCollapse(true);
    format.setTopMargin(Pages::format_mm(2));
    format.setCellPadding(Pages::format_mm(1));
    format.setHeaderRowCount(1);
    const int columns = static_cast<int>(widths.size());
    QTextTable *table = cursor.insertTable(1 + static_cast<int>(key.lines.size()), columns, format);

    QStringList heads{QStringLiteral("№"), QStringLiteral("Вопрос базы"), QStringLiteral("Ответ: баллы")};
    if (penalties)
        heads << QStringLiteral("Штраф");
    heads << QStringLiteral("Макс.");
    for (int c = 0; c < columns; ++c)
        put(table, 0, c, heads[c], char_format(bold), c == 0 || c == columns - 1 ? Qt::AlignRight : Qt::AlignLeft);

    // The wording cut to its cell's one line, so that a row is one line.
    const double wording_w = pages.width() * question_share / 100 - Pages::mm(3);
    for (size_t i = 0; i < key.lines.size(); ++i) {
        const KeyLine &line = key.lines[i];
        const int row = static_cast<int>(i) + 1;
        const QString question = QStringLiteral("%1 · ").arg(line.question);
        put(table, row, 0, QString::number(line.position), char_format(font), Qt::AlignRight);
        put(table, row, 1, pages.elided(font, question + paper_wording(bank, line.question), wording_w),
            char_format(font));
        put(table, row, 2, answer_points(line.right), char_format(bold));
        int c = 3;
        if (penalties)
            put(table, row, c++, answer_points(line.penalties), char_format(font));
        put(table, row, c, QString::number(line.best), char_format(font), Qt::AlignRight);
    }

    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat after;
    after.setTopMargin(Pages::format_mm(3));
    cursor.insertBlock(after);
    cursor.insertText(QStringLiteral("Максимум варианта: %1 %2.").arg(key.max_points).arg(points_word(key.max_points)),
                      char_format(bold));
    for (const GradeFrom &grade : key.grades) {
        QTextBlockFormat line;
        line.setTopMargin(Pages::format_mm(0.8));
        cursor.insertBlock(line);
        const QString from = grade.points ? QStringLiteral("от %1 %2 из %3")
                                                .arg(*grade.points)
                                                .arg(points_word_from(*grade.points))
                                                .arg(key.max_points)
                                          : QStringLiteral("недостижима");
        cursor.insertText(QStringLiteral("«%1»: от %2 % — %3").arg(grade.name).arg(grade.threshold).arg(from),
                          char_format(font));
    }
    cursor.endEditBlock();
    return Section{name, {Block{0, document, {}}}, 0};
}

// The proof sheet's heading: the bank, its head as a teacher checks it,
// and what the marks mean.
Block proof_heading(Pages &pages, const TestBank &bank, const QString &bank_name)
{
    const QFont font = pages.font(10.5);
    auto document = pages.document(font);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral("Проверка базы: %1").arg(bank_name), char_format(pages.font(16, QFont::Bold)));
    QStringList groups;
    for (qint32 k = 1; k <= bank.group_count; ++k) {
        const qint32 start = bank.group_starts[static_cast<size_t>(k)];
        const qint32 last = bank.group_starts[static_cast<size_t>(k) + 1] - 1;
        groups << (last > start        ? QStringLiteral("%1 — вопросы %2–%3").arg(k).arg(start).arg(last)
                       : last == start ? QStringLiteral("%1 — вопрос %2").arg(k).arg(start)
                                       : QStringLiteral("%1 — пустая").arg(k));
    }
    QStringList grades;
    for (qint16 g = 1; g <= bank.grade_count; ++g)
        grades << QStringLiteral("от %1 % — «%2»")
                      .arg(bank.grade_thresholds[static_cast<size_t>(g)])
                      .arg(bank.grade_names[static_cast<size_t>(g)].trimmed());
    const QStringList lines{
        QStringLiteral("Вопросов в базе: %1. В тесте: %2. Время: %3 мин.")
            .arg(bank.total_questions)
            .arg(bank.test_length)
            .arg(bank.time_limit),
        QStringLiteral("Группы: ") + groups.join(QStringLiteral("; ")) + u'.',
        QStringLiteral("Оценки: ") + grades.join(QStringLiteral("; ")) + u'.',
        QStringLiteral("У каждого ответа стоят его баллы; ● и жирный шрифт — ответы с наибольшими баллами вопроса."),
    };
    for (const QString &line : lines) {
        QTextBlockFormat format;
        format.setTopMargin(Pages::format_mm(1));
        cursor.insertBlock(format);
        cursor.insertText(line, char_format(font));
    }
    QTextBlockFormat last = cursor.blockFormat();
    last.setBottomMargin(Pages::format_mm(2));
    cursor.setBlockFormat(last);
    cursor.endEditBlock();
    return Block{0, document, {}};
}

// One question of the proof sheet: number, group and line, the wording,
// and every answer with its points, the best marked. A slot with neither
// text nor points is a gap that the test leaves too, and is left out.
Block proof_block(Pages &pages, const TestBank &bank, qint32 n)
{
    const Question &question = bank.questions[static_cast<size_t>(n)];
    std::vector<int> answers;
    for (int a = 1; a <= 9; ++a)
        if (!question.text[static_cast<size_t>(a)].isEmpty() || question.score[static_cast<size_t>(a)] != 0)
            answers.push_back(a);
    const QFont font = pages.font(11);
    const QFont bold = pages.font(11, QFont::Bold);
    auto document = pages.document(font);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    QTextTable *table = cursor.insertTable(2 + static_cast<int>(answers.size()), 4,
                                           plain_table({QTextLength(QTextLength::FixedLength, Pages::format_mm(6)),
                                                        QTextLength(QTextLength::FixedLength, Pages::format_mm(8)),
                                                        QTextLength(QTextLength::FixedLength, Pages::format_mm(12)),
                                                        QTextLength(QTextLength::VariableLength, 0)}));
    table->mergeCells(0, 0, 1, 4);
    table->mergeCells(1, 0, 1, 4);
    const qint32 group = group_of(bank, n);
    QString place = QStringLiteral("Вопрос %1 · ").arg(n);
    place += group > 0 ? QStringLiteral("группа %1").arg(group) : QStringLiteral("вне групп");
    place += QStringLiteral(" · строка %1").arg(question.line);
    put(table, 0, 0, place, char_format(pages.font(9.5, QFont::Bold), faint));
    put(table, 1, 0, paper_wording(bank, n), char_format(font));
    pad_row(table, 1, Pages::format_mm(0.8));
    for (size_t i = 0; i < answers.size(); ++i) {
        const int a = answers[i];
        const int row = static_cast<int>(i) + 2;
        const qint16 points = question.score[static_cast<size_t>(a)];
        const bool best = points > 0 && points == question.score[0];
        const QTextCharFormat format = char_format(best ? bold : font);
        if (best)
            put(table, row, 0, QStringLiteral("●"), format, Qt::AlignRight);
        put(table, row, 1, QStringLiteral("%1)").arg(a), format, Qt::AlignRight);
        put(table, row, 2, signed_points(points), format, Qt::AlignRight);
        const QString &text = question.text[static_cast<size_t>(a)];
        if (text.isEmpty())
            put(table, row, 3, QStringLiteral("(нет текста: в тесте не показывается)"), char_format(font, faint));
        else
            put(table, row, 3, text.trimmed(), format);
        pad_row(table, row, Pages::format_mm(i == 0 ? 1.5 : 0.6));
        // The points stand apart from the wording.
        QTextTableCell cell = table->cellAt(row, 2);
        QTextTableCellFormat cell_format = cell.format().toTableCellFormat();
        cell_format.setRightPadding(Pages::format_mm(3));
        cell.setFormat(cell_format);
    }
    cursor.endEditBlock();
    return Block{0, document, {}};
}

} // namespace

bool write_paper_test(QIODevice &device, const TestBank &bank, const PaperTest &test)
{
    Pages pages(device, QStringLiteral("Kvizard: варианты теста"));
    if (!pages.begin())
        return false;
    for (const PaperVariant &variant : test.variants) {
        Section questions = variant_section(pages, bank, variant, test.answer_sheets);
        paint_section(pages, questions);
        if (test.answer_sheets) {
            Section sheet = answer_sheet_section(pages, bank, variant);
            paint_section(pages, sheet);
        }
    }
    if (test.keys) {
        for (const PaperVariant &variant : test.variants) {
            Section key = key_section(pages, bank, variant_key(bank, variant), test);
            paint_section(pages, key);
        }
    }
    return pages.end();
}

bool write_proof_sheet(QIODevice &device, const TestBank &bank, const QString &bank_name)
{
    Pages pages(device, QStringLiteral("Kvizard: проверка базы"));
    if (!pages.begin())
        return false;
    Section proof{
        QStringLiteral("Проверка базы %1").arg(bank_name), {proof_heading(pages, bank, bank_name)}, Pages::mm(4)};
    for (qint32 n = 1; n <= bank.total_questions; ++n)
        proof.blocks.push_back(proof_block(pages, bank, n));
    paint_section(pages, proof);
    return pages.end();
}

} // namespace kvizard
