#include "app/diagnostic_print.h"

#include <QTextStream>

namespace kvizard {

void print_diagnostic(QTextStream &err, const Diagnostic &diagnostic, QStringView kind)
{
    QString message = diagnostic.message;
    message.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    err << diagnostic.file << ':';
    if (diagnostic.line > 0)
        err << diagnostic.line << ':';
    err << ' ' << kind << message << '\n';
    for (const QString &hint : diagnostic.hints)
        err << "  подсказка: " << hint << '\n';
}

void print_warning(QTextStream &err, const Diagnostic &warning)
{
    print_diagnostic(err, warning, u"предупреждение: ");
}

} // namespace kvizard
