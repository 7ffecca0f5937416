#pragma once

// kvizard --results [LOG…]: the teacher's results window over a result log
// and the answer records beside it, or over several logs (or folders of
// them), one a class. Without LOG, the log the settings name,
// the settings found as start-up finds them.

#include <QStringList>

class QTextStream;

namespace kvizard {

// logs are the files and folders named after "--results" (logs_named()).
// Runs the window until it is closed, in the QApplication that exists;
// returns the program's status: 0, or 2, with the reason on err, for a
// folder that holds no log.
int run_results(const QStringList &logs, const QString &settings_path, QTextStream &err,
                const QString &server_settings = {});

} // namespace kvizard
