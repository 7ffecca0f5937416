#include "report/mistakes_pdf.h"

#include "report/paper_sections.h"

#include <QBuffer>
#include <QTextBlockFormat>
#include <QTextCursor>

namespace kvizard {

namespace {

using paper::char_format;
using paper::faint;
using paper::Pages;
using paper::points_word;
using paper::points_word_from;
using paper::signed_points;

// "2) Париж — 2 балла", the text left out where the bank no longer has it.
QString answer_text(const SheetAnswer &answer)
{
    const QString points = QStringLiteral("%1 %2").arg(signed_points(answer.points), points_word(answer.points));
    if (answer.text.isEmpty())
        return QStringLiteral("%1) — %2").arg(answer.answer).arg(points);
    return QStringLiteral("%1) %2 — %3").arg(answer.answer).arg(answer.text, points);
}

QString score_text(const MistakeSheet &sheet)
{
    QString text = QStringLiteral("Результат: %1 из %2 %3, %4 %")
                       .arg(sheet.points)
                       .arg(sheet.maximum)
                       .arg(points_word_from(sheet.maximum), sheet.rating);
    if (!sheet.grade.isEmpty())
        text += QStringLiteral(", оценка «%1»").arg(sheet.grade);
    return text;
}

QString date_text(const MistakeSheet &sheet)
{
    if (!sheet.date.isValid())
        return QStringLiteral("Дата: не известна");
    QString text = QStringLiteral("Дата: %1").arg(sheet.date.toString(u"dd.MM.yyyy"));
    if (sheet.time.isValid())
        text += u' ' + sheet.time.toString(u"HH:mm");
    return text;
}

paper::Block heading_block(Pages &pages, const MistakeSheet &sheet)
{
    auto document = pages.document(pages.font(11));
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral("Работа над ошибками"), char_format(pages.font(11), faint));
    QTextBlockFormat spaced;
    spaced.setTopMargin(Pages::format_mm(1.5));
    cursor.insertBlock(spaced);
    cursor.insertText(sheet.name.isEmpty() ? QStringLiteral("(без имени)") : sheet.name,
                      char_format(pages.font(16, QFont::Bold)));
    cursor.insertBlock(spaced);
    cursor.insertText(QStringLiteral("Тест: %1").arg(sheet.test), char_format(pages.font(11)));
    cursor.insertBlock();
    cursor.insertText(date_text(sheet), char_format(pages.font(11)));
    cursor.insertBlock();
    cursor.insertText(score_text(sheet), char_format(pages.font(11)));
    cursor.insertBlock(spaced);
    const QString count = sheet.mistakes.empty()
        ? QStringLiteral("Ошибок нет: на каждый вопрос выбран ответ с наибольшим баллом.")
        : QStringLiteral("Вопросов с ошибкой или без ответа: %1 из %2.")
              .arg(sheet.mistakes.size())
              .arg(sheet.questions);
    cursor.insertText(count, char_format(pages.font(11, QFont::Bold)));
    cursor.endEditBlock();
    return paper::Block{0, document, {}};
}

paper::Block question_block(Pages &pages, const SheetQuestion &question)
{
    const QFont font = pages.font(10.5);
    const QFont bold = pages.font(10.5, QFont::Bold);
    auto document = pages.document(font);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral("Вопрос %1").arg(question.position), char_format(bold));
    cursor.insertText(QStringLiteral(" (№ %1 в банке)").arg(question.number), char_format(pages.font(9.5), faint));
    QTextBlockFormat below;
    below.setTopMargin(Pages::format_mm(0.6));
    cursor.insertBlock(below);
    if (question.known && !question.wording.isEmpty())
        cursor.insertText(question.wording, char_format(font));
    else
        cursor.insertText(QStringLiteral("Формулировки нет: этого вопроса в банке теперь нет (его изменили или "
                                         "удалили)."),
                          char_format(font, faint));
    cursor.insertBlock(below);
    cursor.insertText(QStringLiteral("Ваш ответ: "), char_format(bold));
    cursor.insertText(question.kind == AnswerKind::unanswered ? QStringLiteral("нет ответа")
                                                              : answer_text(question.chosen),
                      char_format(font));
    for (const SheetAnswer &best : question.best) {
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("Ответ с наибольшим баллом: "), char_format(bold));
        cursor.insertText(answer_text(best), char_format(font));
    }
    cursor.endEditBlock();
    return paper::Block{0, document, {}};
}

} // namespace

QByteArray mistakes_pdf(const std::vector<MistakeSheet> &sheets)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        Pages pages(buffer, QStringLiteral("Kvizard: работа над ошибками"));
        if (!pages.begin())
            return {};
        for (const MistakeSheet &sheet : sheets) {
            paper::Section section{QStringLiteral("Работа над ошибками: %1").arg(sheet.name), {}, Pages::mm(3.5)};
            section.blocks.push_back(heading_block(pages, sheet));
            for (const SheetQuestion &question : sheet.mistakes)
                section.blocks.push_back(question_block(pages, question));
            paper::paint_section(pages, section);
        }
        if (!pages.end())
            return {};
    }
    return bytes;
}

} // namespace kvizard
