// The results of a test.

#include "app/kvizard_app.h"

#include "ui/main_window.h"

#include <QTimer>

namespace kvizard {

void KvizardApp::finish_test(const QString &caption_prefix)
{
    (void)caption_prefix;
    store_answer();
    f1_->tmr1()->stop();
}

} // namespace kvizard
