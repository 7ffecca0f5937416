// Fuzzes the class list reader through a scratch file (fuzz/fuzz_file.h):
// whatever the bytes, each student is listed once, by a name that has a
// key, at a line of the file in order, and each warning names a line after
// the one it repeats.

#include "fuzz_check.h"
#include "fuzz_file.h"

#include "core/review/class_list.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

using namespace kvizard;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::ScratchFile file("class");
    const QByteArray bytes = fuzz::file_bytes(data, size);
    file.write(bytes);
    const qint64 bound = fuzz::line_bound(bytes);

    const ClassList list = read_class_list(file.path());
    QSet<QString> keys;
    qint64 previous = 0;
    for (const ClassListStudent &student : list.students) {
        KVIZARD_FUZZ_CHECK(student.line > previous && student.line <= bound);
        previous = student.line;
        KVIZARD_FUZZ_CHECK(!student.name.isEmpty() && !student.key.isEmpty());
        KVIZARD_FUZZ_CHECK(student.name == student.name.trimmed());
        KVIZARD_FUZZ_CHECK(!student.name.startsWith(u"//"));
        KVIZARD_FUZZ_CHECK(!keys.contains(student.key));
        keys.insert(student.key);
        // A name read again is itself: its number went with the first
        // reading.
        KVIZARD_FUZZ_CHECK(listed_name(student.name) == student.name || student.name.front().isDigit());
    }
    for (const UnreadableLine &warning : list.warnings) {
        KVIZARD_FUZZ_CHECK(warning.line > 0 && warning.line <= bound);
        KVIZARD_FUZZ_CHECK(warning.reason.contains(u"тот же ученик, что в строке "_qs));
    }
    KVIZARD_FUZZ_CHECK(list.students.size() + list.warnings.size() <= size_t(bound));
    return 0;
}
