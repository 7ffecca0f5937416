#pragma once

// A class list: the students of a class, one a line, in the order of the
// class journal, as a teacher copies it from the school's electronic
// journal. It sits beside the result log as <log without its last
// extension>.class.txt, or is named on the command line.

#include "core/base/unreadable.h"

#include <QString>

#include <vector>

namespace kvizard {

struct ClassListStudent {
    // The name as the list writes it, without its number and outer blanks.
    QString name;
    // NameKeys::key() of the name: the journal's student key.
    QString key;
    // Its line in the file, from 1.
    qint64 line = 0;
};

struct ClassList {
    QString path;
    // In the file's order; a second line of one student is left out.
    std::vector<ClassListStudent> students;
    // Lines that name a student already listed, with their line:
    // "«Петров Пётр» — тот же ученик, что в строке 3".
    std::vector<UnreadableLine> warnings;
    // The system's reason when the file could not be read to its end.
    QString error;
};

// The list beside a log: "9А.txt" → "9А.class.txt".
QString class_list_path(const QString &log_path);

// The students of a list read as a bank is (UTF-8 or Windows-1251). Blank
// lines and "//" lines are skipped; a number at the start of a line
// followed by ".", ")" or a tab is dropped ("1. Иванов", "2) Петров",
// "3<TAB>Сидоров").
ClassList read_class_list(const QString &path);

// The name a list's line gives, without its number and outer blanks; empty
// for a line that names no student.
QString listed_name(const QString &line);

} // namespace kvizard
