#include "engine/translation.h"

#include <QCoreApplication>

#include "common/translatable.h"

namespace qm03engine {

std::string coreLookup(const char* text) { return QCoreApplication::translate(qm03::textScope, text).toStdString(); }

QString coreText(std::string_view text) {
    const std::string source(text);
    return QCoreApplication::translate(qm03::textScope, source.c_str());
}

}  // namespace qm03engine
