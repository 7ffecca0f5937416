#include "core/exchange/gift_reader.h"

#include "core/base/parallel.h"
#include "core/exchange/exchange_messages.h"
#include "core/exchange/exchange_text.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace kvizard::exchange {

namespace {

// One character of a question after its escapes are resolved: whether it
// still has its meaning in GIFT (an unescaped ~ = # { } :), and its line
// (32 bits hold the lines of the largest file an import reads).
struct GiftChar {
    char16_t c = 0;
    bool special = false;
    qint32 line = 0;
};
using GiftText = std::vector<GiftChar>;

bool is_blank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\v' || c == 0xA0;
}

struct SourceLine {
    QStringView text;
    qint32 number = 0;
};

// The lines of one question joined with line ends. A backslash before one
// of ~ = # { } : or before a backslash stands for that character as text;
// "\n" stands for a line end.
void resolve_escapes(const std::vector<SourceLine> &lines, GiftText &text)
{
    text.clear();
    size_t size = lines.size();
    for (const SourceLine &line : lines)
        size += size_t(line.text.size());
    text.reserve(size);
    for (size_t k = 0; k < lines.size(); ++k) {
        const qint32 line = lines[k].number;
        if (k > 0)
            text.push_back({u'\n', false, line});
        const QStringView source = lines[k].text;
        for (qsizetype i = 0; i < source.size(); ++i) {
            const char16_t c = source[i].unicode();
            if (c == u'\\' && i + 1 < source.size()) {
                const char16_t next = source[i + 1].unicode();
                if (is_gift_special(next) || next == u'\\') {
                    text.push_back({next, false, line});
                    ++i;
                    continue;
                }
                if (next == u'n') {
                    text.push_back({u'\n', false, line});
                    ++i;
                    continue;
                }
            }
            text.push_back({c, is_gift_special(c), line});
        }
    }
}

// A block's characters after its escapes are resolved.
class ResolvedText {
public:
    explicit ResolvedText(const GiftText &chars) : chars_(chars) {}
    size_t size() const { return chars_.size(); }
    char16_t c(size_t i) const { return chars_[i].c; }
    bool special(size_t i) const { return chars_[i].special; }
    qint32 line(size_t i) const { return chars_[i].line; }

private:
    const GiftText &chars_;
};

// A block without a backslash whose lines follow one another in the
// file, each ended by LF: the file's own characters are the block's, as
// resolve_escapes() would give them, without a copy.
class FileText {
public:
    FileText(QStringView chars, const std::vector<SourceLine> &lines) : chars_(chars), lines_(lines) {}
    size_t size() const { return size_t(chars_.size()); }
    char16_t c(size_t i) const { return chars_[qsizetype(i)].unicode(); }
    bool special(size_t i) const { return is_gift_special(c(i)); }
    // The LF between two lines is the later line's, as resolve_escapes()
    // has it.
    qint32 line(size_t i) const
    {
        size_t k = lines_.size() - 1;
        while (k > 0 && size_t(lines_[k].text.data() - chars_.data()) > i + 1)
            --k;
        return lines_[k].number;
    }

private:
    QStringView chars_;
    const std::vector<SourceLine> &lines_;
};

// The block's lines as one view of the file's text, where they follow one
// another with LF between them and hold no backslash; nothing otherwise.
std::optional<QStringView> contiguous(const std::vector<SourceLine> &lines)
{
    for (size_t k = 0; k < lines.size(); ++k) {
        const QStringView line = lines[k].text;
        if (k + 1 < lines.size()
            && (lines[k + 1].text.data() != line.data() + line.size() + 1 || line.data()[line.size()] != u'\n'))
            return std::nullopt;
        if (line.contains(u'\\'))
            return std::nullopt;
    }
    const QStringView last = lines.back().text;
    return QStringView(lines.front().text.data(), last.data() + last.size());
}

template <typename Text>
QString plain(const Text &text, size_t begin, size_t end)
{
    QString plain(qsizetype(end - begin), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(plain.data());
    for (size_t i = begin; i < end; ++i)
        *out++ = text.c(i);
    return plain;
}

template <typename Text>
size_t find_special(const Text &text, char16_t c, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (text.special(i) && text.c(i) == c)
            return i;
    return to;
}

template <typename Text>
size_t find_marker(const Text &text, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (text.special(i) && (text.c(i) == u'=' || text.c(i) == u'~'))
            return i;
    return to;
}

template <typename Text>
size_t skip_blanks(const Text &text, size_t from, size_t to)
{
    while (from < to && is_blank(text.c(from)))
        ++from;
    return from;
}

template <typename Text>
bool is_blank_text(const Text &text, size_t begin, size_t end)
{
    return skip_blanks(text, begin, end) == end;
}

template <typename Text>
bool special_pair(const Text &text, size_t i, char16_t c)
{
    return i + 1 < text.size() && text.special(i) && text.c(i) == c && text.special(i + 1) && text.c(i + 1) == c;
}

// How a text is to be read. Moodle's own format, the default, renders the
// HTML that a text holds; [plain] shows it as written.
enum class TextFormat { moodle, html, plain, markdown };

// The format named at i, "[html]" and the like, moving i past it; nothing
// (and i unchanged) when no format is named there.
template <typename Text>
std::optional<TextFormat> read_format(const Text &text, size_t &i, size_t end)
{
    if (i >= end || text.c(i) != u'[')
        return std::nullopt;
    size_t j = i + 1;
    while (j < end && j < i + 10 && text.c(j) != u']')
        ++j;
    if (j >= end || text.c(j) != u']')
        return std::nullopt;
    const QString name = plain(text, i + 1, j).toLower();
    std::optional<TextFormat> format;
    if (name == u"moodle")
        format = TextFormat::moodle;
    else if (name == u"html")
        format = TextFormat::html;
    else if (name == u"plain")
        format = TextFormat::plain;
    else if (name == u"markdown")
        format = TextFormat::markdown;
    if (format)
        i = j + 1;
    return format;
}

// Whether the n characters that at() gives hold an HTML tag or comment:
// "<" before a letter, "/" or "!", and a ">" after it. "a < b" and "x<3"
// hold none.
template <typename At>
bool holds_tags_of(qsizetype n, const At &at)
{
    qsizetype last_closing = n - 1;
    while (last_closing >= 0 && at(last_closing) != u'>')
        --last_closing;
    for (qsizetype i = 0; i + 1 < last_closing; ++i) {
        if (at(i) != u'<')
            continue;
        const char16_t next = at(i + 1);
        const bool letter = (next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z');
        if (letter || next == u'/' || next == u'!')
            return true;
    }
    return false;
}

bool holds_tags(const QString &text)
{
    return holds_tags_of(text.size(), [&text](qsizetype i) { return text[i].unicode(); });
}

bool is_ascii_punctuation(char16_t c)
{
    return (c >= u'!' && c <= u'/') || (c >= u':' && c <= u'@') || (c >= u'[' && c <= u'`') || (c >= u'{' && c <= u'~');
}

// A run of "*" or "_" that may open or close emphasis.
struct Delimiter {
    char16_t c = 0;
    qsizetype start = 0;
    qsizetype length = 0;
    bool opens = false;
    bool closes = false;
};

// A Markdown text as a student reads it: the emphasis markers ("**", "*",
// "__", "_") that pair up and the backquotes around code are gone, and a
// backslash before punctuation leaves the punctuation. A marker without
// its pair, "2 * 3" or "snake_case", is text.
QString strip_markdown(const QString &text)
{
    const qsizetype n = text.size();
    std::vector<bool> removed(size_t(n), false);
    std::vector<Delimiter> runs;
    const auto run_length = [&](qsizetype at) {
        qsizetype k = at;
        while (k < n && text[k] == text[at])
            ++k;
        return k - at;
    };
    for (qsizetype i = 0; i < n;) {
        const char16_t c = text[i].unicode();
        if (c == u'\\' && i + 1 < n && is_ascii_punctuation(text[i + 1].unicode())) {
            removed[size_t(i)] = true;
            i += 2;
            continue;
        }
        const qsizetype length = c == u'`' || c == u'*' || c == u'_' ? run_length(i) : 1;
        if (c == u'`') {
            // Code runs to the next run of as many backquotes; what it holds
            // is text.
            qsizetype j = i + length;
            while (j < n && !(text[j] == u'`' && run_length(j) == length))
                j += text[j] == u'`' ? run_length(j) : 1;
            if (j < n) {
                std::fill(removed.begin() + i, removed.begin() + i + length, true);
                std::fill(removed.begin() + j, removed.begin() + j + length, true);
                i = j + length;
                continue;
            }
        } else if (c == u'*' || c == u'_') {
            const bool blank_before = i == 0 || text[i - 1].isSpace();
            const bool blank_after = i + length >= n || text[i + length].isSpace();
            Delimiter run{c, i, length, !blank_after, !blank_before};
            if (c == u'_') {
                // Underscores inside a word are part of it.
                run.opens = run.opens && (i == 0 || !text[i - 1].isLetterOrNumber());
                run.closes = run.closes && (i + length >= n || !text[i + length].isLetterOrNumber());
            }
            if (run.opens || run.closes)
                runs.push_back(run);
        }
        i += length;
    }
    // The openers not yet paired, one stack for "*" and one for "_", each
    // in the text's order.
    std::vector<Delimiter> stars;
    std::vector<Delimiter> lines;
    for (Delimiter run : runs) {
        std::vector<Delimiter> &same = run.c == u'*' ? stars : lines;
        std::vector<Delimiter> &other = run.c == u'*' ? lines : stars;
        if (run.closes && !same.empty()) {
            Delimiter &opener = same.back();
            const qsizetype paired = std::min(opener.length, run.length);
            opener.length -= paired;
            const auto from = removed.begin() + opener.start + opener.length;
            std::fill(from, from + paired, true);
            std::fill(removed.begin() + run.start, removed.begin() + run.start + paired, true);
            run.start += paired;
            run.length -= paired;
            // The other openers after the paired one stay text.
            while (!other.empty() && other.back().start > opener.start)
                other.pop_back();
            if (opener.length == 0)
                same.pop_back();
        }
        if (run.opens && run.length > 0)
            same.push_back(run);
    }
    QString plain;
    plain.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        if (!removed[size_t(i)])
            plain += text[i];
    return plain;
}

struct Item {
    bool right = false;
    std::optional<QString> weight;
    QString text;
    TextFormat format = TextFormat::moodle;
    qint64 line = 0;
    // Written "~=": a wrong answer without text before a right one, as
    // Cloze marks a right answer.
    bool before_right = false;
};

// What reading one block of lines gave: its warnings in their order, the
// questions it left out, and the question taken.
struct BlockResult {
    std::vector<std::pair<qint64, QString>> notes;
    qint32 skipped = 0;
    // Whether the question was given a group: the questions before the
    // first category make one, even where it is left out later.
    bool grouped = false;
    std::optional<ImportedQuestion> question;
};

// Reads blocks of lines, each on its own: the blocks of a large file are
// read on several cores, and GiftReader puts the results in order.
class BlockReader {
public:
    explicit BlockReader(const HtmlToText &html) : html_(html) {}

    BlockResult read(const std::vector<SourceLine> &block)
    {
        result_ = BlockResult();
        skipping_ = false;
        if (const std::optional<QStringView> chars = contiguous(block)) {
            const FileText text(*chars, block);
            read_question(text, block.front().number);
            if (skipping_)
                result_.skipped += held(text);
        } else {
            // One buffer for the blocks in turn.
            resolve_escapes(block, text_);
            const ResolvedText text(text_);
            read_question(text, block.front().number);
            if (skipping_)
                result_.skipped += held(text);
        }
        return std::move(result_);
    }

private:
    void note(qint64 line, QString what) { result_.notes.emplace_back(line, std::move(what)); }
    // Leaves out the block being read, counting the questions it holds
    // for the summary.
    void skip(qint64 line, const QString &why)
    {
        skipping_ = true;
        note(line, messages::skipped(why));
    }
    // The questions the block holds: an answer block that opens on a line
    // after the braces before it is a question of its own; two on one line
    // are one question with two gaps.
    template <typename Text>
    static qint32 held(const Text &text)
    {
        qint32 held = 0;
        qint32 last_brace = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text.c(i);
            if (!text.special(i) || (c != u'{' && c != u'}'))
                continue;
            if (c == u'{' && (held == 0 || text.line(i) > last_brace))
                ++held;
            last_brace = text.line(i);
        }
        return std::max(held, 1);
    }
    // The group is the reader's to give.
    size_t current_group()
    {
        result_.grouped = true;
        return 0;
    }

    // render() of characters [begin, end) of the text. A text that stays
    // as it is made one line from the characters, without a copy first.
    // closing: whether the characters may hold a ">", without which they
    // hold no tag.
    template <typename Text>
    QString render(const Text &text, size_t begin, size_t end, TextFormat format, bool &pictures, bool &scripts,
                   bool closing = true) const
    {
        const auto at = [&text, begin](qsizetype i) { return text.c(begin + size_t(i)); };
        const auto n = qsizetype(end - begin);
        if (format == TextFormat::plain || (format == TextFormat::moodle && (!closing || !holds_tags_of(n, at)))) {
            // A picture's mark is a blank, as plain_text() has it.
            return one_line_of(n, [&](qsizetype i) {
                const char16_t c = at(i);
                if (c != QChar::ObjectReplacementCharacter)
                    return c;
                pictures = true;
                return char16_t(u' ');
            });
        }
        return render(plain(text, begin, end), format, pictures, scripts);
    }

    QString render(const QString &text, TextFormat format, bool &pictures, bool &scripts) const
    {
        switch (format) {
        case TextFormat::html:
            return plain_text(text, true, html_, pictures, &scripts);
        case TextFormat::moodle:
            return plain_text(text, holds_tags(text), html_, pictures, &scripts);
        case TextFormat::markdown:
            return plain_text(strip_markdown(text), false, html_, pictures);
        case TextFormat::plain:
            break;
        }
        return plain_text(text, false, html_, pictures);
    }

    template <typename Text>
    void read_question(const Text &text, qint64 line);

    const HtmlToText &html_;
    BlockResult result_;
    GiftText text_;
    // Whether the block is left out: its questions are counted after.
    bool skipping_ = false;
};

// What a run of the file's lines says, in its order: a warning, a
// category, a block read.
struct Step {
    enum Kind { note, category, block } kind;
    qint64 line = 0;
    QString text;
    BlockResult read;
};

// Splits lines k in [begin, end) of the file into blocks and reads them.
// A blank line closes any block, so a run that starts after one is split
// as the whole file would be there.
std::vector<Step> read_lines(const std::vector<QStringView> &lines, size_t begin, size_t end, const HtmlToText &html)
{
    std::vector<Step> steps;
    BlockReader reader(html);
    // The lines without their byte order marks, while their block is read.
    std::deque<QString> cleaned;
    std::vector<SourceLine> block;
    // Whether the block's last brace is an opening one, and whether it
    // has closed an answer block: a comment line inside the braces is
    // passed over, one after them closes the question.
    bool in_braces = false;
    bool answered = false;
    const auto close_block = [&] {
        if (!block.empty())
            steps.push_back({Step::block, 0, {}, reader.read(block)});
        block.clear();
        cleaned.clear();
        in_braces = false;
        answered = false;
    };
    for (size_t k = begin; k < end; ++k) {
        const qint32 number = qint32(k) + 1;
        QStringView line = lines[k];
        // What the line holds, in one pass that the compiler makes many
        // characters at a time: most lines are answers without a brace or
        // an escape.
        bool mark = false;
        bool braces = false;
        for (const QChar c : line) {
            const char16_t u = c.unicode();
            mark |= u == QChar::ByteOrderMark;
            braces |= u == u'{' || u == u'}' || u == u'\\';
        }
        // A byte order mark inside the file is what is left of files
        // joined into one; it would hide a category or stay in a text.
        QString without_mark;
        if (mark) {
            without_mark = line.toString().remove(QChar::ByteOrderMark);
            line = without_mark;
            steps.push_back({Step::note, number, messages::byte_order_mark_dropped(), {}});
        }
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            close_block();
            continue;
        }
        if (trimmed.startsWith(u"$CATEGORY:")) {
            close_block();
            steps.push_back({Step::category, number, category_name(trimmed.sliced(10)), {}});
            continue;
        }
        if (trimmed.startsWith(u"//")) {
            if (answered && !in_braces)
                close_block();
            continue;
        }
        if (!without_mark.isNull()) {
            cleaned.push_back(std::move(without_mark));
            line = cleaned.back();
        }
        block.push_back({line, number});
        if (!braces)
            continue;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] == u'\\')
                ++i;
            else if (line[i] == u'{')
                in_braces = true;
            else if (line[i] == u'}' && in_braces) {
                in_braces = false;
                answered = true;
            }
        }
    }
    close_block();
    return steps;
}

class GiftReader {
public:
    GiftReader(const QString &file, const HtmlToText &html, const WarningSink &warn)
        : file_(file), html_(html), warn_(warn)
    {}

    ImportedQuestions run(QStringView text)
    {
        const std::vector<QStringView> lines = text_lines(text);
        // The file in runs of lines that each begin after a blank line,
        // read over the cores for a large file.
        constexpr size_t runs = 64;
        std::vector<size_t> from{0};
        for (size_t r = 1; r < runs; ++r) {
            size_t k = std::max(from.back(), lines.size() * r / runs);
            while (k < lines.size() && !lines[k].trimmed().isEmpty())
                ++k;
            from.push_back(std::min(k + 1, lines.size()));
        }
        from.push_back(lines.size());
        std::vector<std::vector<Step>> read(runs);
        const size_t fewest = lines.size() < 1000 ? runs : 1;
        for_each_piece(runs, fewest, [&](size_t begin, size_t end) {
            for (size_t r = begin; r < end; ++r)
                read[r] = read_lines(lines, from[r], std::max(from[r], from[r + 1]), html_);
        });

        ImportedQuestions result;
        size_t blocks = 0;
        for (const std::vector<Step> &steps : read)
            blocks += steps.size();
        result.questions.reserve(blocks);
        for (std::vector<Step> &steps : read)
            for (Step &step : steps) {
                if (step.kind == Step::note) {
                    note(step.line, std::move(step.text));
                    continue;
                }
                if (step.kind == Step::category) {
                    result.groups.push_back({std::move(step.text), step.line});
                    continue;
                }
                BlockResult &taken = step.read;
                for (auto &[line, what] : taken.notes)
                    note(line, std::move(what));
                result.skipped += taken.skipped;
                if (taken.grouped && result.groups.empty())
                    result.groups.push_back({});
                if (taken.question) {
                    taken.question->group = result.groups.size() - 1;
                    result.questions.push_back(std::move(*taken.question));
                }
            }
        return result;
    }

private:
    void note(qint64 line, QString what) const
    {
        if (warn_)
            warn_(at_line(file_, line, std::move(what)));
    }

    const QString &file_;
    const HtmlToText &html_;
    const WarningSink &warn_;
};

template <typename Text>
void BlockReader::read_question(const Text &text, qint64 line)
{
    const size_t n = text.size();
    size_t i = skip_blanks(text, 0, n);
    if (special_pair(text, i, u':')) {
        size_t j = i + 2;
        while (j < n && !special_pair(text, j, u':'))
            ++j;
        if (j >= n)
            return skip(line, messages::title_not_closed());
        i = skip_blanks(text, j + 2, n);
    }
    const TextFormat format = read_format(text, i, n).value_or(TextFormat::moodle);

    const size_t open = find_special(text, u'{', i, n);
    if (open == n)
        return skip(line, messages::description());
    const size_t close = find_special(text, u'}', open + 1, n);
    if (close == n)
        return skip(line, messages::no_closing_brace());
    if (find_special(text, u'{', open + 1, n) != n)
        return skip(line, messages::two_answer_blocks());
    // Text after the answers makes a "missing word" question: the answers
    // stand where the gap is.
    const bool gap = !is_blank_text(text, close + 1, n);
    QString wording;
    if (gap)
        wording = plain(text, i, open) + QStringLiteral("_____") + plain(text, close + 1, n);

    bool feedback = false;
    size_t end = close;
    for (size_t k = open + 1; k + 3 < close; ++k)
        if (text.c(k) == u'#' && special_pair(text, k, u'#') && special_pair(text, k + 2, u'#')) {
            end = k;
            feedback = !is_blank_text(text, k + 4, close);
            break;
        }
    const size_t start = skip_blanks(text, open + 1, end);
    if (start == end)
        return skip(line, messages::essay());
    if (text.special(start) && text.c(start) == u'#')
        return skip(line, messages::numerical());

    bool pictures = false;
    bool scripts = false;
    std::vector<Item> items;
    items.reserve(10);
    const size_t first = find_marker(text, start, end);
    if (first == end) {
        const size_t hash = find_special(text, u'#', start, end);
        const QString key = plain(text, start, hash).trimmed().toUpper();
        if (key != u"T" && key != u"TRUE" && key != u"F" && key != u"FALSE")
            return skip(line, messages::text_before_first_answer());
        feedback = feedback || !is_blank_text(text, std::min(hash + 1, end), end);
        const bool truth = key.startsWith(u'T');
        const qint64 at = text.line(start);
        items.push_back({truth, std::nullopt, QStringLiteral("Верно"), TextFormat::plain, at});
        items.push_back({!truth, std::nullopt, QStringLiteral("Неверно"), TextFormat::plain, at});
    } else {
        if (start != first)
            return skip(line, messages::text_before_first_answer());
        bool any_right = false;
        bool any_wrong = false;
        bool arrows = false;
        for (size_t m = first; m < end;) {
            const size_t next = find_marker(text, m + 1, end);
            Item item;
            item.right = text.c(m) == u'=';
            item.line = text.line(m);
            item.before_right = !item.right && next == m + 1 && next < end && text.c(next) == u'=';
            size_t b = m + 1;
            if (b < next && text.c(b) == u'%') {
                size_t closing = b + 1;
                while (closing < next && text.c(closing) != u'%')
                    ++closing;
                if (closing == next)
                    return skip(item.line, messages::weight_not_a_number(plain(text, b, next).trimmed()));
                item.weight = plain(text, b + 1, closing);
                b = closing + 1;
            }
            // An answer may name a format of its own, as Moodle writes one
            // wherever it differs from the question's.
            size_t marked = skip_blanks(text, b, next);
            const std::optional<TextFormat> own = read_format(text, marked, next);
            item.format = own.value_or(format);
            if (own)
                b = marked;
            // The answer's end (its feedback's "#"), its arrows "->" and
            // whether it has a ">" that may close a tag, in one pass.
            size_t hash = next;
            bool closing = false;
            for (size_t k = b; k < next; ++k) {
                const char16_t c = text.c(k);
                if (c == u'#' && text.special(k)) {
                    hash = k;
                    break;
                }
                if (c == u'>') {
                    closing = true;
                    arrows = arrows || (k > b && text.c(k - 1) == u'-');
                }
            }
            (item.right ? any_right : any_wrong) = true;
            item.text = render(text, b, hash, item.format, pictures, scripts, closing);
            if (hash < next && !is_blank_text(text, hash + 1, next))
                feedback = true;
            items.push_back(std::move(item));
            m = next;
        }
        // Matching pairs are "=" answers alone; beside a "~" answer, "->"
        // is text.
        if (!any_wrong)
            return skip(line, arrows ? messages::matching() : messages::short_answer());
        if (!any_right)
            return skip(line, messages::multiple_answer());
    }
    // A web quiz system passes over an answer without text; a question
    // needs two that are left.
    std::vector<Item> empty;
    for (Item &item : items)
        if (item.text.isEmpty())
            empty.push_back(item);
    std::erase_if(items, [](const Item &item) { return item.text.isEmpty(); });
    if (items.size() < 2 && !empty.empty())
        return skip(line, messages::no_answer_text(empty.front().line));
    if (items.size() > 9)
        return skip(line, messages::too_many_answers(qsizetype(items.size())));

    ImportedQuestion question;
    question.line = line;
    question.group = current_group();
    question.answers.reserve(items.size());
    bool any_positive = false;
    for (Item &item : items) {
        ImportedAnswer answer;
        answer.line = item.line;
        answer.percent = item.right ? 100 : 0;
        if (item.weight) {
            const auto weight = parse_decimal(*item.weight, &answer.percent_decimals);
            if (!weight)
                return skip(item.line, messages::weight_not_a_number(*item.weight));
            if (*weight < -100 || *weight > 100)
                return skip(item.line, messages::weight_out_of_range(*weight));
            answer.percent = *weight;
        }
        any_positive = any_positive || answer.percent > 0;
        answer.text = std::move(item.text);
        question.answers.push_back(std::move(answer));
    }
    if (!any_positive)
        return skip(line, messages::no_positive_weight());
    question.text = gap ? render(wording, format, pictures, scripts) : render(text, i, open, format, pictures, scripts);
    if (question.text.isEmpty())
        return skip(line, messages::no_question_text());
    if (feedback)
        note(line, messages::feedback_dropped());
    if (pictures)
        note(line, messages::pictures_dropped());
    if (scripts)
        note(line, messages::scripts_spelled_out());
    // One warning a line is enough where a line holds many.
    for (size_t k = 0; k < empty.size(); ++k)
        if (k == 0 || empty[k].line != empty[k - 1].line)
            note(empty[k].line, messages::empty_answer_dropped(empty[k].before_right));
    result_.question = std::move(question);
}

} // namespace

ImportedQuestions read_gift(QStringView text, const QString &file, const HtmlToText &html, const WarningSink &warn)
{
    return GiftReader(file, html, warn).run(text);
}

} // namespace kvizard::exchange
