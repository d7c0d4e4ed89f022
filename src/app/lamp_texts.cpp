#include "app/lamp_texts.h"

#include "display/indicators.h"
#include "engine/translation.h"

namespace qm03app {

namespace {

QString utf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// The bits' texts follow each other in the table's order, so one pass takes them apart.
QString lampText(std::string_view text) {
    QString shown;
    for (const qm03::IndicatorBit& bit : qm03::indicatorBits()) {
        if (text.substr(0, bit.text.size()) != bit.text) continue;
        shown += qm03engine::coreText(bit.text);
        text.remove_prefix(bit.text.size());
    }
    return shown + utf8(text);
}

QString bitText(std::string_view name, std::string_view fallback) {
    for (const qm03::IndicatorBit& bit : qm03::indicatorBits()) {
        if (bit.name != name) continue;
        QString shown = qm03engine::coreText(bit.text);
        while (!shown.isEmpty() && (shown.back() == QLatin1Char(' ') || shown.back() == QLatin1Char(';'))) shown.chop(1);
        return shown;
    }
    return utf8(fallback);
}

}  // namespace qm03app
