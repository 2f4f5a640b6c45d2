/*
 * Pairs fields split at '|' into Qt name filters. For "Binary|*.bin;*.BIN|All|*.*|" this gives
 * "Binary (*.bin *.BIN)" and "All (*)".
 */
#include "desktop/FileFilters.h"

namespace tervane {

QStringList NameFiltersFromTable(std::string_view filter)
{
    const QStringList fields = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size())).split(u'|');
    QStringList filters;
    // The trailing empty field has no partner, so the condition i + 1 < size skips it.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : fields[i + 1].split(u';', Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            if (!trimmed.isEmpty()) patterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        if (!patterns.isEmpty()) filters << fields[i].trimmed() + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}

}  // namespace tervane
