// What a test reads back from the window and from the files it writes.
#pragma once

#include <QFile>
#include <QLabel>
#include <QStringList>

#include "app/window_main.h"

namespace qm03app::test {

// The eight value labels of the "Status" page, Uin first.
inline QStringList valueTexts(const WindowMain& w) {
    QStringList texts;
    for (QLabel* label : w.valueLabels()) texts << label->text();
    return texts;
}

// The non-empty lines of a text file; none when it cannot be read.
inline QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace qm03app::test
