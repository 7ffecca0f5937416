#pragma once

// An answer's option button: the round mark and, beside it, a caption that
// wraps at word boundaries within the button's box. QRadioButton draws its
// text on one line, so the button draws only its mark and a label child
// shows the words; the label lets every click through to the button.

#include <QRadioButton>

class QLabel;

namespace kvizard {

class AnswerOption final : public QRadioButton {
    Q_OBJECT
public:
    explicit AnswerOption(const QString &caption, QWidget *parent = nullptr);

    // Sets the button's text and the caption shown for it: the lines that
    // the box holds, the last of them ending with an ellipsis where the text
    // needs more. An ellipsised caption has the whole text as its tooltip;
    // the accessible name is the whole text in any case.
    void set_caption(const QString &text);

    // The label that shows the caption, its lines separated by '\n'.
    QLabel *caption() const { return caption_; }
    bool caption_elided() const { return elided_; }

protected:
    // Chosen by a click anywhere on its row, as on a paper form, not only
    // on its mark and words.
    bool hitButton(const QPoint &pos) const override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Where the words go: beside the mark, as QRadioButton puts its text.
    QRect caption_rect() const;
    void fit_caption();

    QLabel *caption_ = nullptr;
    bool elided_ = false;
};

} // namespace kvizard
