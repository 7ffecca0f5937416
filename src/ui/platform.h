#pragma once

// The seams between the program and what it cannot control in a test: the
// message boxes, the clock and waiting, the random generator (core/session/random_source.h),
// the file system (its existence test and the character set of its text),
// the end of the program and the screen's measures. Production uses the
// implementations of app/qt_platform.h; tests hand in fakes that record each
// box and answer from a script.

#include "core/session/random_source.h"

#include <QByteArray>
#include <QDateTime>
#include <QRect>
#include <QString>

namespace kvizard {

enum class BoxButtons { ok, yes_no };
enum class BoxIcon { none, information };
enum class BoxAnswer { ok, yes, no };

struct MessageBox {
    // Empty: the box bears the program's title, "Kvizard".
    QString title;
    QString text;
    BoxButtons buttons = BoxButtons::ok;
    BoxIcon icon = BoxIcon::none;
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows a modal box and gives the button the user chose; closing a
    // Yes/No box any other way is no Yes.
    virtual BoxAnswer show(const MessageBox &box) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Milliseconds on a clock that only runs forward, from any start: for
    // measuring a wait, never for the time of day.
    virtual qint64 steady_ms() const = 0;
    // Lets about ms milliseconds pass with the events going on, so that the
    // windows keep painting; holding off the user's input meanwhile is the
    // caller's part.
    virtual void pause(int ms) = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // True when an ordinary file (not a folder) exists at the path.
    virtual bool file_exists(const QString &path) const = 0;
    // The name of the character set of the system's text, the locale's, as
    // nl_langinfo(CODESET) gives it: "UTF-8" on most Linux desktops,
    // "ANSI_X3.4-1968" in the C locale. The result log takes it when its own
    // text shows none (core/text/text_file.h, encoding_of_codeset).
    virtual QByteArray text_codeset() const = 0;
};

class ProgramExit {
public:
    virtual ~ProgramExit() = default;
    // Ends the program with the status; the caller returns at once and no
    // further handler runs.
    virtual void exit(int status) = 0;
};

class Screen {
public:
    virtual ~Screen() = default;
    // Twips (1/1440 inch) per pixel: 15 at 96 dots per inch.
    virtual float twips_per_pixel_x() const = 0;
    virtual float twips_per_pixel_y() const = 0;
    // The whole screen, in pixels.
    virtual QRect geometry() const = 0;
};

struct Platform {
    MessageBoxes &boxes;
    Clock &clock;
    RandomSource &random;
    FileSystem &files;
    ProgramExit &exit;
    Screen &screen;
};

} // namespace kvizard
