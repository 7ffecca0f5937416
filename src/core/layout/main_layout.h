#pragma once

// Where the main window's controls go, in twips (1/1440 inch), for the
// screen's twips per pixel X (horizontal) and Y (vertical). A few vertical
// values follow X on purpose: the layout has always been made that way and
// teachers' screenshots rely on it.

#include "core/layout/twips.h"

#include <QPoint>
#include <QRect>

namespace kvizard {

// The places and sizes the controls are designed with.
namespace design {
inline constexpr TwipsRect but_save{2850, 6300, 1215, 360};
inline constexpr TwipsRect txt_name{150, 6300, 465, 360};
inline constexpr TwipsRect opt_answer{3150, 150, 1215, 465};
inline constexpr TwipsRect opt_none{1800, 0, 855, 600};
inline constexpr TwipsRect txt_q{1800, 1050, 1215, 765};
inline constexpr TwipsRect fr1{1500, 750, 6315, 5265};
inline constexpr TwipsRect but_finish{7200, 6000, 1215, 465};
inline constexpr TwipsRect but_next{5850, 6000, 1215, 465};
inline constexpr TwipsRect but_prev{4500, 6000, 1215, 465};
inline constexpr TwipsRect lbl_timer{150, 5850, 750, 240};
inline constexpr TwipsRect img_zast{8850, 6450, 600, 450};
} // namespace design

struct MainLayout {
    float window_width = 0;
    float window_height = 0;
    TwipsRect img_zast;
    TwipsRect fr1;
    TwipsRect but_prev;
    TwipsRect but_next;
    TwipsRect but_finish;
    TwipsRect lbl_timer;
    TwipsRect txt_q;
    // Slot 0 is the hidden "no answer" option, 1..9 the answers.
    TwipsRect opt[10];
    // At their design places until a finished test moves them.
    TwipsRect txt_name;
    TwipsRect but_save;
};

// The layout of the window's start-up, with txt_q still at its design height.
MainLayout layout_main_twips(float x, float y);

// The height of txt_q in idle and test mode.
inline float question_box_height(float y)
{
    return 75 * y;
}

// The height of txt_q on the results screen. It follows X, as it always has.
inline float report_box_height(float x)
{
    return 200 * x;
}

// The results screen's name row, in pixels: the name box and the place of
// the save button, in a row under the frame that starts after the label.
struct NameRow {
    QRect txt_name;
    QPoint but_save;

    friend bool operator==(const NameRow &, const NameRow &) = default;
};

// The row from the label's and the frame's places, the save button's width
// and the name box's height, all in pixels. The arithmetic is done in twips;
// the gap under the frame follows X, as it always has.
NameRow name_row(const QRect &label, const QRect &frame, int save_width, int name_height, float x, float y);

// How far below the top of the client area under the menu bar the lowest
// control of any mode ends, in pixels: the navigation buttons, or the
// results' name row where it lies lower. The window's client area must
// reach this far below its menu bar.
int lowest_control_bottom(const MainLayout &l, float x, float y);

// How many lines of an answer's wrapped caption its option box shows, and
// whether the last of them must end with an ellipsis because more follow.
struct CaptionLines {
    int shown = 0;
    bool elided = false;

    friend bool operator==(const CaptionLines &, const CaptionLines &) = default;
};

// For a caption that wraps to `wrapped_lines` lines in a box `box_height`
// pixels high, with `line_spacing` pixels from one line to the next. A box
// lower than one line still shows one line rather than none.
CaptionLines caption_lines(int wrapped_lines, int box_height, int line_spacing);

} // namespace kvizard
