#pragma once

// The whole program over a fixture bank, with fake seams.

#include "core/bank/settings_reader.h"
#include "ui/kvizard_app.h"
#include "ui/main_window.h"

#include "support/bank_files.h"
#include "support/fake_platform.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace kvizard::testing {

struct Harness {
    QTemporaryDir dir;
    FakePlatform fake;
    std::unique_ptr<KvizardApp> app;

    // Copies the fixture bank beside settings that name it and a log, with
    // the screen's twips per pixel x and y.
    explicit Harness(const QString &fixture, float x = 15, float y = 15)
        : Harness(fixture, {}, x, y)
    {
    }

    // The same with the fixture's text changed by edit first.
    Harness(const QString &fixture, const std::function<QString(QString)> &edit, float x = 15, float y = 15)
    {
        fake.screen.x = x;
        fake.screen.y = y;
        const QString bank = dir.filePath(QStringLiteral("bank.txt"));
        const QString log = dir.filePath(QStringLiteral("log.txt"));
        const QString settings = settings_text(bank, log);
        QString text = read_fixture(fixture_path(fixture));
        if (edit)
            text = edit(text);
        if (!write_file(settings_path_in(dir.path()), settings.toUtf8()) || !write_file(bank, text.toUtf8())
            || !write_file(log, QByteArray()))
            qFatal("cannot prepare the program folder");
        app = std::make_unique<KvizardApp>(fake.platform(), settings_path_in(dir.path()));
    }

    MainWindow &f1() { return app->f1(); }
    QString log_path() const { return dir.filePath(QStringLiteral("log.txt")); }
};

} // namespace kvizard::testing
