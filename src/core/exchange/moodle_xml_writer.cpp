#include "core/exchange/moodle_xml_writer.h"

#include "core/exchange/exchange_messages.h"
#include "core/exchange/exchange_text.h"
#include "core/exchange/export_questions.h"

#include <QFileInfo>
#include <QXmlStreamWriter>

namespace kvizard::exchange {

namespace {

// The characters of XML 1.0 alone.
QString xml_safe(QStringView text)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            safe += c;
            safe += text[++i];
        } else if (c.isSurrogate()) {
            safe += QChar::ReplacementCharacter;
        } else if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() >= 0xFFFE) {
            safe += u' ';
        } else {
            safe += c;
        }
    }
    return safe;
}

void write_text(QXmlStreamWriter &xml, const QString &element, const QString &text, bool plain = true)
{
    xml.writeStartElement(element);
    if (plain)
        xml.writeAttribute(QStringLiteral("format"), QStringLiteral("plain_text"));
    xml.writeTextElement(QStringLiteral("text"), xml_safe(text));
    xml.writeEndElement();
}

} // namespace

QByteArray write_moodle_xml(const TestBank &bank, const QString &bank_path, const WarningSink &warn)
{
    const std::vector<ExportedGroup> groups = exported_groups(bank, bank_path, warn);
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("quiz"));
    // A comment cannot hold "--".
    QString about = QStringLiteral(" Банк Kvizard «%1», вопросов: %2; записан программой Kvizard. ")
                        .arg(one_line(QFileInfo(bank_path).fileName()))
                        .arg(bank.total_questions);
    while (about.contains(u"--"))
        about.replace(QStringLiteral("--"), QStringLiteral("-"));
    xml.writeComment(xml_safe(about));
    for (const ExportedGroup &group : groups) {
        xml.writeStartElement(QStringLiteral("question"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("category"));
        write_text(xml, QStringLiteral("category"), group.category, false);
        xml.writeEndElement();
        for (const ExportedQuestion &question : group.questions) {
            if (question.answers.size() < 2 && warn)
                warn(at_line(bank_path, question.line, messages::one_answer_in_xml()));
            xml.writeStartElement(QStringLiteral("question"));
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("multichoice"));
            write_text(xml, QStringLiteral("name"), QStringLiteral("Вопрос %1").arg(question.number), false);
            write_text(xml, QStringLiteral("questiontext"), question.text);
            xml.writeTextElement(QStringLiteral("defaultgrade"), QString::number(question.best));
            xml.writeTextElement(QStringLiteral("penalty"), QStringLiteral("0"));
            xml.writeTextElement(QStringLiteral("hidden"), QStringLiteral("0"));
            xml.writeTextElement(QStringLiteral("single"), QStringLiteral("true"));
            // Kvizard shows the answers in the bank's order, numbered.
            xml.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("false"));
            xml.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("123"));
            for (const ExportedAnswer &answer : question.answers) {
                xml.writeStartElement(QStringLiteral("answer"));
                xml.writeAttribute(QStringLiteral("fraction"), fraction_text(answer.percent));
                xml.writeAttribute(QStringLiteral("format"), QStringLiteral("plain_text"));
                xml.writeTextElement(QStringLiteral("text"), xml_safe(answer.text));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

} // namespace kvizard::exchange
